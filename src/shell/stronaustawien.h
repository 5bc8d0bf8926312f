#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class ReaderLink;
class Prompts;

namespace Ui {
class StronaUstawien;
}

// The settings page "Ustawienia programu" (object name Kom): the port choice with the
// connect command, the names of the two data files and the step of the points fields.
// Nothing here outlives the run; the main window puts the defaults in at every start.
class StronaUstawien : public QWidget
{
    Q_OBJECT

public:
    StronaUstawien(ReaderLink& czytnik, Prompts& prompts, QWidget* parent = nullptr);
    ~StronaUstawien() override;

    // Start-up: both file name fields, then the two globals from what the fields show.
    void ustawPlikiDanych(const QString& plikKlienta, const QString& plikSerwisowy);
    // Start-up: "COM N" for every port up to kMaxCom that exists, or the no-port line in mStatus.
    void wypelnijListePortow();
    // Start-up: the first port entry, or no text when the list is empty.
    void wybierzPierwszyPort();
    // The current value of seKrok (the step of every points field).
    [[nodiscard]] int krok() const;
    // The line "Połącz" adds after a search that found no reader (the PC/SC readers without a
    // port, LaczeCzytnika::podpowiedzPcsc); unset: none.
    void ustawPodpowiedzPcsc(std::function<QString()> podpowiedz)
    {
        m_podpowiedzPcsc = std::move(podpowiedz);
    }

    void CheckBox3Click();
    void sbPlikUzClick();
    void sbPlikSerwClick();
    void ePlikUzExit();
    void ePlikSerwExit();
    void seKrokChange();
    void SpeedButton2Click();

signals:
    // seKrokChange settled on a new step; the card pages take it over.
    void krokZmieniony(int krok);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dopiszStatus(const QString& linia);

    std::unique_ptr<Ui::StronaUstawien> ui;
    ReaderLink& m_czytnik;
    Prompts& m_prompts;
    std::function<QString()> m_podpowiedzPcsc;
};
