#pragma once

// What the core tests (karta/) and the page tests (strona/) of the service card share: the
// table's shape after a completed edit, the table edits every layer must get right, random
// edits, cards whose tables a read must lay out, service data files and saves that must fail.

#include "service/karta/tabelarabatow.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// The state the table keeps after every completed edit. Returns what is wrong, or nothing.
inline QString bladTabeli(const TabelaRabatow& t)
{
    constexpr int kSzczyt = 999999999;
    const auto& w = t.wiersze();
    if (w[0].poczatek != QLatin1String("0"))
        return QStringLiteral("p0 shows %1").arg(w[0].poczatek);
    if (!w[0].koniec.wlaczone || !w[0].procent.wlaczone)
        return QStringLiteral("row 1 disabled");
    if (w[0].koniec.min != 0 || w[0].koniec.max != kSzczyt)
        return QStringLiteral("sp0 limits changed");
    int m = 1;
    while (m < 10 && w[m].koniec.wlaczone)
        ++m;
    for (int k = 0; k < 10; ++k) {
        if (w[k].procent.min != 0 || w[k].procent.max != 99)
            return QStringLiteral("spr%1 limits changed").arg(k);
        if (k >= m) {
            if (w[k].koniec.wlaczone || w[k].procent.wlaczone || w[k].koniec.tekst != "0" ||
                w[k].procent.tekst != "0" || w[k].poczatek != "0" || w[k].koniec.min != 0 ||
                w[k].koniec.max != kSzczyt)
                return QStringLiteral("row %1 (after last row %2) not free").arg(k + 1).arg(m);
            continue;
        }
        const int v = t.koniec(k);
        if (k > 0) {
            const int poprzedni = t.koniec(k - 1);
            if (!w[k].procent.wlaczone)
                return QStringLiteral("spr%1 disabled in a row in use").arg(k);
            if (w[k].poczatek != QString::number(poprzedni + 1))
                return QStringLiteral("p%1 shows %2 after end %3")
                    .arg(k)
                    .arg(w[k].poczatek)
                    .arg(poprzedni);
            if (w[k].koniec.min != poprzedni + 2 || w[k].koniec.max != kSzczyt)
                return QStringLiteral("sp%1 limits %2..%3")
                    .arg(k)
                    .arg(w[k].koniec.min)
                    .arg(w[k].koniec.max);
            if (v < poprzedni + 2 || v > kSzczyt)
                return QStringLiteral("sp%1 = %2 outside its limits").arg(k).arg(v);
        }
        const bool ostatni = k == m - 1;
        if (!ostatni && !(v > 0 && v < 999999998))
            return QStringLiteral("row %1 ends at %2 before the last row").arg(k + 1).arg(v);
        if (ostatni && !(v >= 999999998 || (m == 1 && v == 0)))
            return QStringLiteral("last row %1 ends at %2").arg(m).arg(v);
        if (ostatni && m == 10 && v != kSzczyt)
            return QStringLiteral("row 10 ends at %1").arg(v);
    }
    return {};
}

// The table's edge cases as rows of a data function with the columns "edycje" (edits
// "field=text", each typed and then left) and "oczekiwane" (checked after the last edit:
// "name=text", "name+" enabled, "name-" disabled, "name>=n" lower limit).
inline void edycjeTabeli()
{
    QTest::addColumn<QStringList>("edycje");
    QTest::addColumn<QStringList>("oczekiwane");

    QTest::newRow("1000 in sp0 opens row 2")
        << QStringList{"sp0=1000"}
        << QStringList{"p1=1001", "sp1=999999999", "sp1+", "spr1+", "sp1>=1002", "sp2-"};
    QTest::newRow("5000 in sp1 opens row 3")
        << QStringList{"sp0=1000", "sp1=5000"}
        << QStringList{"p2=5001", "sp2=999999999", "sp2+", "spr2+", "sp2>=5002", "sp3-"};
    QTest::newRow("sp0 to 2000 clears row 3, keeps spr1")
        << QStringList{"sp0=1000", "spr1=7", "sp1=5000", "spr2=5", "sp0=2000"}
        << QStringList{"p1=2001", "sp1=999999999", "spr1=7", "spr1+", "p2=0",
                       "sp2=0",   "spr2=0",        "sp2-",   "spr2-", "sp2>=0"};
    QTest::newRow("999999999 in sp1 clears rows 3 on")
        << QStringList{"sp0=100", "sp1=200", "sp2=300", "sp3=400", "sp1=999999999"}
        << QStringList{"sp1=999999999", "sp2-", "sp2=0", "p2=0", "sp3=0", "sp4=0", "sp4-"};
    QTest::newRow("999999998 in sp2 clears rows 4 on")
        << QStringList{"sp0=100", "sp1=200", "sp2=300", "sp3=400", "sp2=999999998"}
        << QStringList{"sp2=999999998", "sp3-", "sp3=0", "p3=0", "spr3-", "sp4=0"};
    QTest::newRow("999999999 in sp8 clears row 10")
        << QStringList{"sp0=1",  "sp1=3",  "sp2=5",  "sp3=7",        "sp4=9",
                       "sp5=11", "sp6=13", "sp7=15", "sp8=999999999"}
        << QStringList{"sp8=999999999", "sp9-", "sp9=0", "p9=0", "spr9-"};
    QTest::newRow("0 in sp0 clears rows 2 on")
        << QStringList{"sp0=1000", "sp1=2000", "sp0=0"}
        << QStringList{"sp0=0", "sp1-", "sp1=0", "p1=0", "sp2=0", "sp2-"};
    QTest::newRow("999999997 leaves one value for row 2")
        << QStringList{"sp0=999999997"}
        << QStringList{"p1=999999998", "sp1=999999999", "sp1>=999999999", "sp2-"};
    QTest::newRow("row after 999999997 keeps the top after typing")
        << QStringList{"sp0=999999997", "sp1=5"} << QStringList{"sp1=999999999", "sp2-"};
    QTest::newRow("emptied sp0 reads 0")
        << QStringList{"sp0=1000", "sp1=2000", "sp0="} << QStringList{"sp0=", "sp1-", "sp1=0"};
    QTest::newRow("emptied sp1 reads sp0 + 2 and stays empty")
        << QStringList{"sp0=1000", "sp1="}
        << QStringList{"sp1=", "p2=1003", "sp2=999999999", "sp2>=1004", "sp2+"};
}

// One random edit of an end: the row, and the text typed into it.
struct LosowaEdycja
{
    int k = 0;
    QString tekst;
};

// Half of the edits go to the last row in use, so that the table grows to all ten rows; the
// texts run through every kind the rule tells apart.
inline LosowaEdycja losowaEdycja(QRandomGenerator& los, const TabelaRabatow& t)
{
    int uzywane = 1;
    while (uzywane < 10 && t.wiersz(uzywane).koniec.wlaczone)
        ++uzywane;
    const int k = los.bounded(2) != 0 ? uzywane - 1 : los.bounded(uzywane);
    const int dol = k == 0 ? 0 : t.koniec(k - 1);
    switch (los.bounded(10)) {
    case 0:
    case 1:
    case 2:
        return {k, QString::number(dol + 1 + los.bounded(2000))};
    case 3:
        return {k, QString::number(los.bounded(1000000))};
    case 4:
        return {k, QStringLiteral("999999998")};
    case 5:
        return {k, QStringLiteral("999999999")};
    case 6:
        return {k, QString()};
    case 7:
        return {k, QStringLiteral("-")};
    case 8:
        return {k, QString::number(999999990 + los.bounded(10))};
    default:
        return {k, QString::number(dol + 2)};
    }
}

using Progi = QList<quint32>;

// Tables on a card and how a read lays them out, as rows with the columns "progi" (the card's
// ends), "p" and "sp" (the texts after the read) and "wUzyciu" (ends enabled in rows
// 1..wUzyciu, disabled after).
inline void tabeleZKarty()
{
    QTest::addColumn<Progi>("progi");
    QTest::addColumn<QStringList>("p");
    QTest::addColumn<QStringList>("sp");
    QTest::addColumn<int>("wUzyciu");

    QTest::newRow("100, 200, 999999999")
        << Progi{100, 200, 999999999, 0, 0, 0, 0, 0, 0, 0}
        << QStringList{"0", "101", "201", "0", "0", "0", "0", "0", "0", "0"}
        << QStringList{"100", "200", "999999999", "0", "0", "0", "0", "0", "0", "0"} << 3;
    // A 0 after an end below 999999998 is raised to the lowest end the row allows.
    QTest::newRow("100, 200, potem 0")
        << Progi{100, 200, 0, 0, 0, 0, 0, 0, 0, 0}
        << QStringList{"0", "101", "201", "203", "205", "207", "209", "211", "213", "215"}
        << QStringList{"100", "200", "202", "204", "206", "208", "210", "212", "214", "999999999"}
        << 10;
    QTest::newRow("wiersz 1 zerem")
        << Progi{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}
        << QStringList{"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}
        << QStringList{"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"} << 1;
    // 2147483648 and more come in negative and stop at the row's lower bound.
    QTest::newRow("prog ujemny w wierszu 2")
        << Progi{100, 2147483648u, 999999998, 0, 0, 0, 0, 0, 0, 0}
        << QStringList{"0", "101", "103", "0", "0", "0", "0", "0", "0", "0"}
        << QStringList{"100", "102", "999999998", "0", "0", "0", "0", "0", "0", "0"} << 3;
    QTest::newRow("prog ujemny w wierszu 1")
        << Progi{2147483648u, 0, 0, 0, 0, 0, 0, 0, 0, 0}
        << QStringList{"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}
        << QStringList{"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"} << 1;
}

// A complete service file, sections in `pominiete` left out; "rabaty" ends with row 2.
inline QByteArray plikSerwisowy(const QStringList& pominiete = {})
{
    QByteArray tekst = "[dane karty serwisowej]\r\n=\r\n";
    const auto sekcja = [&](const char* nazwa, const QByteArray& wpisy) {
        if (!pominiete.contains(QLatin1String(nazwa)))
            tekst += QByteArray("[") + nazwa + "]\r\n" + wpisy;
    };
    sekcja("przelicznik", "punkt=25\r\n");
    QByteArray rabaty = "poz0=300\r\nproc0=4\r\npoz1=999999999\r\nproc1=8\r\n";
    for (int n = 2; n < 10; ++n)
        rabaty += "poz" + QByteArray::number(n) + "=0\r\nproc" + QByteArray::number(n) + "=0\r\n";
    sekcja("rabaty", rabaty);
    QByteArray prezenty;
    for (int i = 0; i < 300; ++i)
        prezenty += "prez" + QByteArray::number(i) + "=" + QByteArray::number(i * 3) + "\r\n";
    sekcja("prezenty", prezenty);
    sekcja("konfig", "rabat=0\r\naktywny_rekord=6\r\n");
    sekcja("rozkaz", "prezenty=0\r\nrabaty=1\r\npunkt=0\r\nkonfig=1\r\n");
    return tekst;
}

// The whole content of a file; empty when it cannot be read.
inline QByteArray trescPliku(const QString& sciezka)
{
    QFile f(sciezka);
    return !f.fileName().isEmpty() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void zapiszPlik(const QString& sciezka, const QByteArray& tekst)
{
    QFile f(sciezka);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(tekst);
}

// Places where a save must fail, as rows with the column "gdzie": the data file or its folder
// write-protected, a read-only file system, a missing folder, no name.
inline void miejscaNieudanegoZapisu()
{
    QTest::addColumn<QString>("gdzie");

    QTest::newRow("plik tylko do odczytu") << "plik";
    QTest::newRow("folder tylko do odczytu") << "folder";
    QTest::newRow("system plikow tylko do odczytu") << "/proc/version";
    QTest::newRow("brak folderu") << "brak";
    QTest::newRow("brak nazwy") << "";
}

// A complete data file at `sciezka` in `katalog`, and the name a save must fail on for the
// place `gdzie`, with the content it holds; the permissions come back when it goes. The save
// runs as a plain user owning the folder and the file (`PlainUser`, with `wlasne`): root
// writes files whatever their permissions say.
struct NieudanyZapis
{
    NieudanyZapis(const QString& gdzie, const QTemporaryDir& katalog, const QString& sciezka)
        : folder(katalog.path()), plik(sciezka), nazwa(sciezka)
    {
        zapiszPlik(sciezka, plikSerwisowy());
        if (gdzie == "plik")
            QFile::setPermissions(sciezka, QFile::ReadOwner);
        else if (gdzie == "folder")
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        else if (gdzie == "brak")
            nazwa = katalog.filePath("brak/serwis.txt");
        else
            nazwa = gdzie;
        stary = trescPliku(nazwa);
    }
    ~NieudanyZapis()
    {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(plik, QFile::ReadOwner | QFile::WriteOwner);
    }
    NieudanyZapis(const NieudanyZapis&) = delete;
    NieudanyZapis& operator=(const NieudanyZapis&) = delete;

    QString folder;
    QString plik;
    QString nazwa;
    QByteArray stary;
    // What the plain user owns.
    [[nodiscard]] QStringList wlasne() const { return {folder, plik}; }
};
