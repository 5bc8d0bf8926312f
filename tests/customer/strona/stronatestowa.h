/*
 * Looks up the page's child widgets by object name and copies what they show into a value, so that
 * a test can drive the page and compare its state before and after a routine. KontrolkiKlienta
 * resolves the widgets once, on construction, and ObrazStrony::z reads through it. The pointers
 * belong to the page, so a KontrolkiKlienta must not be used after its page is gone.
 */
#pragma once

// Reaching the customer page's controls by name, as the window does, and a snapshot of
// everything the page shows, to tell whether a routine changed it.

#include "customer/strona/stronaklienta.h"
#include "platform/widgets/spinfield.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QTreeWidget>

struct KontrolkiKlienta
{
    explicit KontrolkiKlienta(StronaKlienta& s)
        : numer(znajdz<QLineEdit>(s, "seNumerKarty")), nazwa(znajdz<QLineEdit>(s, "eNazwaUz")),
          nip(znajdz<QLineEdit>(s, "eNIP")), data(znajdz<QDateEdit>(s, "dtData")),
          lista(znajdz<QTreeWidget>(s, "lvRekordyPunktowe")),
          rekPkt(znajdz<SpinField>(s, "seRekPkt")), lNr(znajdz<QLabel>(s, "lNr")),
          nadpisywanie(znajdz<QCheckBox>(s, "cbNadpisywanie"))
    {
    }

    template <typename T> static T* znajdz(StronaKlienta& s, const char* nazwa)
    {
        T* w = s.findChild<T*>(QString::fromLatin1(nazwa));
        // Stopping here names the control that is absent; returning null would only crash later,
        // at its first use.
        if (!w)
            qFatal("no control %s", nazwa);
        return w;
    }

    // Column 1 holds the points, column 0 the record's caption; k runs from 0 to 7.
    [[nodiscard]] QString punkty(int k) const { return lista->topLevelItem(k)->text(1); }
    void ustawPunkty(int k, const QString& t) { lista->topLevelItem(k)->setText(1, t); }

    QLineEdit* numer;
    QLineEdit* nazwa;
    QLineEdit* nip;
    QDateEdit* data;
    QTreeWidget* lista;
    SpinField* rekPkt;
    QLabel* lNr;
    QCheckBox* nadpisywanie;
};

// Everything the page shows of a card.
struct ObrazStrony
{
    QString numer, nazwa, nip;
    QDate data;
    QStringList punkty;
    bool nadpisywanie = false;

    static ObrazStrony z(const KontrolkiKlienta& k)
    {
        ObrazStrony o{k.numer->text(),
                      k.nazwa->text(),
                      k.nip->text(),
                      k.data->date(),
                      {},
                      k.nadpisywanie->isChecked()};
        for (int i = 0; i < 8; ++i)
            o.punkty << k.punkty(i);
        return o;
    }
    bool operator==(const ObrazStrony&) const = default;
};

// QCOMPARE finds this overload through the argument's namespace and frees the returned text.
inline char* toString(const ObrazStrony& o)
{
    return QTest::toString(QStringLiteral("[%1|%2|%3|%4|%5|%6]")
                               .arg(o.numer, o.nazwa, o.nip, o.data.toString(Qt::ISODate),
                                    o.punkty.join(u','), o.nadpisywanie ? "x" : "-"));
}
