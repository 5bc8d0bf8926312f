// The service data file: an INI-style profile file holding one service page.

#include "service/plikserwisowy.h"

#include "service/stronaserwisowa.h"
#include "ui_stronaserwisowa.h"

#include "platform/core/profilefile.h"
#include "platform/core/prompts.h"
#include "platform/widgets/spinfield.h"

#include <QCheckBox>
#include <QTabWidget>
#include <QTreeWidget>

#include <array>

QString NazwaPlikuSerwisowego;

namespace {

const QString SekcjaDane = QStringLiteral("dane karty serwisowej");
const QString SekcjaPrzelicznik = QStringLiteral("przelicznik");
const QString SekcjaRabaty = QStringLiteral("rabaty");
const QString SekcjaPrezenty = QStringLiteral("prezenty");
const QString SekcjaKonfig = QStringLiteral("konfig");
const QString SekcjaRozkaz = QStringLiteral("rozkaz");

constexpr int LiczbaPrezentow = 300;
constexpr int KolumnaPunktow = 1;

std::array<QCheckBox*, 4> flagiRozkazu(Ui::StronaSerwisowa& ui)
{
    return {ui.cb1, ui.cb2, ui.cb3, ui.cb4};
}

// Keys of the "rozkaz" section, in the order of cb1..cb4.
const std::array<QString, 4> KluczeRozkazu = {QStringLiteral("prezenty"), QStringLiteral("rabaty"),
                                              QStringLiteral("punkt"), QStringLiteral("konfig")};

QString klucz(const char* przedrostek, int numer)
{
    return QLatin1String(przedrostek) + QString::number(numer);
}

} // namespace

void StronaSerwisowa::uaktywnijStrone()
{
    QTabWidget* strony = m_okno.TPageControl1;
    if (strony == nullptr) {
        return;
    }
    for (int i = 0; i < strony->count(); ++i) {
        QWidget* strona = strony->widget(i);
        if (strona == this || strona->isAncestorOf(this)) {
            strony->setCurrentIndex(i);
            return;
        }
    }
}

int StronaSerwisowa::ZapisPlikuSerwisowego()
{
    const QString nazwa = NazwaPlikuSerwisowego;
    if (nazwa.isEmpty()) {
        return -1;
    }
    if (ProfileFile::fileExists(nazwa)) {
        const Prompts::Answer odpowiedz = m_prompts.message(
            QStringLiteral("Uwaga"), QStringLiteral(" Czy nadpisać istniejący plik?"),
            Prompts::Icon::Question, Prompts::Buttons::YesNo);
        if (odpowiedz != Prompts::Answer::Yes) {
            return -1;
        }
    } else if (!ProfileFile::createEmpty(nazwa)) {
        return -1;
    }

    // Key by key into the file's image; sections and keys we do not write stay as they are.
    ProfileFile plik(nazwa);
    plik.writeString(SekcjaDane, QString(), QString());
    plik.writeInteger(SekcjaPrzelicznik, QStringLiteral("punkt"), ui->sePrzelicz->value());

    for (int n = 0; n < 10; ++n) {
        plik.writeInteger(SekcjaRabaty, klucz("poz", n), m_sp[n]->value());
        plik.writeInteger(SekcjaRabaty, klucz("proc", n), m_spr[n]->value());
    }

    for (int i = 0; i < LiczbaPrezentow; ++i) {
        const QTreeWidgetItem* pozycja = ui->lvBaza->topLevelItem(i);
        plik.writeString(SekcjaPrezenty, klucz("prez", i),
                         pozycja != nullptr ? pozycja->text(KolumnaPunktow) : QString());
    }

    plik.writeBool(SekcjaKonfig, QStringLiteral("rabat"), ui->cb6->isChecked());
    plik.writeInteger(SekcjaKonfig, QStringLiteral("aktywny_rekord"), ui->seRekord->value());

    const auto cb = flagiRozkazu(*ui);
    for (std::size_t i = 0; i < cb.size(); ++i) {
        plik.writeBool(SekcjaRozkaz, KluczeRozkazu[i], cb[i]->isChecked());
    }

    // One write of the whole file: when it fails the old file stays untouched, and the
    // operator must hear that nothing was saved.
    return plik.save() ? 0 : -1;
}

int StronaSerwisowa::OdczytPlikuSerwisowego()
{
    const QString nazwa = NazwaPlikuSerwisowego;
    if (nazwa.isEmpty() || !ProfileFile::fileExists(nazwa)) {
        return -1;
    }
    const ProfileFile plik(nazwa);
    // An incomplete file is refused before anything on the page changes.
    for (const QString& sekcja :
         {SekcjaPrzelicznik, SekcjaRabaty, SekcjaPrezenty, SekcjaKonfig, SekcjaRozkaz}) {
        if (!plik.sectionExists(sekcja)) {
            return -1;
        }
    }

    ui->sePrzelicz->setValue(plik.readInteger(SekcjaPrzelicznik, QStringLiteral("punkt"), 0));

    QTabWidget* strony = m_okno.TPageControl1;
    const int aktywna = strony != nullptr ? strony->currentIndex() : -1;

    // Each upper end runs the table rule in turn, so every row is set with the rows above
    // it already in place. Focus needs the page showing.
    for (int n = 0; n < 10; ++n) {
        uaktywnijStrone();
        m_sp[n]->setEnabled(true);
        m_sp[n]->setFocus();
        m_sp[n]->setValue(plik.readInteger(SekcjaRabaty, klucz("poz", n), 0));
        uaktywnijStrone();
        m_spr[n]->setEnabled(true);
        m_spr[n]->setFocus();
        m_spr[n]->setValue(plik.readInteger(SekcjaRabaty, klucz("proc", n), 0));
    }

    for (int i = 0; i < LiczbaPrezentow; ++i) {
        if (QTreeWidgetItem* pozycja = ui->lvBaza->topLevelItem(i)) {
            pozycja->setText(KolumnaPunktow,
                             plik.readString(SekcjaPrezenty, klucz("prez", i), QString()));
        }
    }

    ui->cb6->setChecked(plik.readBool(SekcjaKonfig, QStringLiteral("rabat"), true));
    ui->seRekord->setValue(plik.readInteger(SekcjaKonfig, QStringLiteral("aktywny_rekord"), 0));

    const auto cb = flagiRozkazu(*ui);
    for (std::size_t i = 0; i < cb.size(); ++i) {
        cb[i]->setChecked(plik.readBool(SekcjaRozkaz, KluczeRozkazu[i], true));
    }

    if (strony != nullptr && aktywna >= 0) {
        strony->setCurrentIndex(aktywna);
    }
    return 1;
}
