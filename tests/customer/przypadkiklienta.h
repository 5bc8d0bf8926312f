#pragma once

// What the tests of the customer card routines (karta) and of the customer page (strona)
// share: the reference card, the data file bytes, and the rows of the cases both run, each
// asserting what its layer is answerable for.

#include "customer/karta/daneklienta.h"
#include "customer/karta/zawartoscstrony.h"
#include "platform/core/cp1250.h"
#include "simulator/virtualreader.h"
#include "testsupport.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <array>

namespace przypadki {

inline const QString kTytul = QStringLiteral("Edycja kart w systemie MERVO wer.1.32");

inline QByteArray blanki(int n)
{
    return QByteArray(n, ' ');
}

template <std::size_t N> void wpisz(std::array<std::uint8_t, N>& pole, const QByteArray& b)
{
    pole.fill(0);
    std::copy_n(b.begin(), std::min<std::size_t>(N, std::size_t(b.size())), pole.begin());
}

template <std::size_t N> QByteArray bajtyPola(const std::array<std::uint8_t, N>& pole)
{
    return QByteArray(reinterpret_cast<const char*>(pole.data()), qsizetype(N));
}

// A customer card with known contents in every field.
inline VirtualCard kartaWzorcowa()
{
    VirtualCard c;
    c.format = VirtualCard::Format::Customer;
    wpisz(c.customer.number, rawBytes({0xD2, 0x04, 0, 0, 0}));
    wpisz(c.customer.expiry, "261231");
    wpisz(c.customer.name, QByteArray("\x9D\xA2"
                                      "DZ") +
                               blanki(28));
    wpisz(c.customer.nip, "123-456-78-90");
    c.customer.points = {10, 20, 30, 40, 50, 60, 70, 4294967295u};
    return c;
}

// The page's content with these four fields (the date at midnight), every points row "0",
// cbNadpisywanie unchecked.
inline ZawartoscStronyKlienta stronaKlienta(const QString& numer, const QDate& data,
                                            const QString& nazwa, const QString& nip)
{
    ZawartoscStronyKlienta z;
    z.seNumerKarty = numer;
    z.dtData = QDateTime(data, QTime(0, 0));
    z.eNazwaUz = nazwa;
    z.eNIP = nip;
    z.lvRekordyPunktowe.fill(QStringLiteral("0"));
    return z;
}

// A read stopped by a failing command: which command, its nth call, the code, and how many
// commands reached the reader, the failing one included.
inline void wierszeOdczytuPrzerwanego()
{
    QTest::addColumn<int>("komenda");
    QTest::addColumn<int>("ktore");
    QTest::addColumn<int>("kod");
    QTest::addColumn<int>("wyslanych");

    QTest::newRow("numer") << 2 << 1 << 2 << 2;
    QTest::newRow("data") << 3 << 1 << 21 << 3;
    QTest::newRow("nazwa") << 4 << 1 << 24 << 4;
    QTest::newRow("NIP") << 20 << 1 << 50 << 5;
    QTest::newRow("rekord 1") << 5 << 1 << 23 << 6;
    QTest::newRow("rekord 5") << 5 << 5 << 2 << 10;
    QTest::newRow("rekord 8") << 5 << 8 << 99 << 13;
}

// A card whose date the page cannot hold, with a part of the box's text. The picker's latest
// date is 2026-12-15 + 18250 days, before the end of 2099.
inline const QDate kDzienZakresu(2026, 12, 15);
inline void wierszeZlejDaty()
{
    QTest::addColumn<QByteArray>("cyfry");
    QTest::addColumn<QString>("komunikat");

    QTest::newRow("szesc zer") << QByteArray("000000")
                               << QStringLiteral("'00-00-00' nie jest poprawną datą");
    QTest::newRow("miesiac 13") << QByteArray("261301") << QStringLiteral("'26-13-01'");
    QTest::newRow("30 lutego") << QByteArray("260230") << QStringLiteral("'26-02-30'");
    QTest::newRow("pusta karta") << QByteArray(6, '\xFF') << QStringLiteral("nie jest");
    QTest::newRow("poza zakresem")
        << QByteArray("991231")
        << QStringLiteral("Data ważności 99-12-31 wykracza poza dopuszczalny zakres");
}

// The page's number, date, name and NIP, the bytes they go to the card as, and the number
// text the page shows after the write.
inline void wierszeBajtowZapisu()
{
    QTest::addColumn<QString>("numer");
    QTest::addColumn<QDate>("data");
    QTest::addColumn<QString>("nazwa");
    QTest::addColumn<QString>("nip");
    QTest::addColumn<QByteArray>("bajtyNumeru");
    QTest::addColumn<QByteArray>("bajtyDaty");
    QTest::addColumn<QByteArray>("bajtyNazwy");
    QTest::addColumn<QByteArray>("bajtyNIP");
    QTest::addColumn<QString>("numerPo");

    QTest::newRow("1234, ŁÓDŹ") << "1234" << QDate(2026, 5, 14) << "ŁÓDŹ"
                                << "123-456-78-90" << rawBytes({0xD2, 0x04, 0, 0, 0})
                                << QByteArray("260514")
                                << rawBytes({157, 224, 68, 141}) + blanki(28)
                                << QByteArray("123-456-78-90") << "1234";
    QTest::newRow("2^40-1, 13 cyfr")
        << "1099511627775" << QDate(2031, 1, 5) << ""
        << "1234567890" << rawBytes({255, 255, 255, 255, 255}) << QByteArray("310105") << blanki(32)
        << QByteArray("1234567890   ") << "1099511627775";
    QTest::newRow("2^40 traci bity") << "1099511627776" << QDate(2000, 2, 29) << QString(32, u'x')
                                     << "" << rawBytes({0, 0, 0, 0, 0}) << QByteArray("000229")
                                     << QByteArray(32, 'x') << blanki(13) << "1099511627776";
    QTest::newRow("pusty numer, pierwszy dzien stulecia, 40 znakow")
        << "" << QDate(2000, 1, 1) << QString(32, u'a') + "12345678"
        << "12345678901234" << rawBytes({0, 0, 0, 0, 0}) << QByteArray("000101")
        << QByteArray(32, 'a') << QByteArray("1234567890123") << "0";
    QTest::newRow("litery w numerze") << "12a" << QDate(2026, 5, 14) << "é"
                                      << "" << rawBytes({0, 0, 0, 0, 0}) << QByteArray("260514")
                                      << rawBytes({233}) + blanki(31) << blanki(13) << "0";
    QTest::newRow("znak i blanki przed numerem")
        << "  -1" << QDate(2026, 5, 14) << ""
        << "" << rawBytes({255, 255, 255, 255, 255}) << QByteArray("260514") << blanki(32)
        << blanki(13) << "  -1";
    QTest::newRow("poza 64 bitami") << "99999999999999999999" << QDate(2026, 5, 14) << ""
                                    << "" << rawBytes({0, 0, 0, 0, 0}) << QByteArray("260514")
                                    << blanki(32) << blanki(13) << "0";
}

// Dates a write refuses, since a read could not give them back (the picker's range from
// kDzienZakresu), with the box's text; and the dates at the edges that it takes (empty text).
inline void wierszeDatyZapisu()
{
    QTest::addColumn<QDate>("data");
    QTest::addColumn<QString>("komunikat");
    const QString zakres =
        QStringLiteral(" WYKRACZA POZA DOPUSZCZALNY ZAKRES (OD 2000-01-01 DO %1)")
            .arg(kDzienZakresu.addDays(18250).toString(Qt::ISODate));
    QTest::newRow("data zerowa") << QDate(1899, 12, 30)
                                 << QStringLiteral("DATA WAŻNOŚCI 1899-12-30") + zakres;
    QTest::newRow("poprzednie stulecie")
        << QDate(1999, 5, 1) << QStringLiteral("DATA WAŻNOŚCI 1999-05-01") + zakres;
    QTest::newRow("dzien po najpozniejszej")
        << kDzienZakresu.addDays(18251)
        << QStringLiteral("DATA WAŻNOŚCI %1")
                   .arg(kDzienZakresu.addDays(18251).toString(Qt::ISODate)) +
               zakres;
    QTest::newRow("nastepne stulecie")
        << QDate(2100, 1, 1) << QStringLiteral("DATA WAŻNOŚCI 2100-01-01") + zakres;
    QTest::newRow("pierwszy dzien stulecia") << QDate(2000, 1, 1) << QString();
    QTest::newRow("najpozniejsza") << kDzienZakresu.addDays(18250) << QString();
}

// The points rows of a write, with and without cbNadpisywanie.
inline const QStringList kWierszePunktow{"999999999", "1", "2", "3", "4", "5", "6", "0"};
inline void wierszeNadpisywania()
{
    QTest::addColumn<bool>("nadpisywanie");
    QTest::newRow("bez punktow") << false;
    QTest::newRow("z punktami") << true;
}

// A write stopped by a failing command: how many fields were written before it, and whether
// cbNadpisywanie stays checked.
inline void wierszeZapisuPrzerwanego()
{
    QTest::addColumn<int>("komenda");
    QTest::addColumn<int>("ktore");
    QTest::addColumn<int>("kod");
    QTest::addColumn<int>("zapisanych");
    QTest::addColumn<bool>("nadpisywaniePo");

    QTest::newRow("numer") << 6 << 1 << 2 << 0 << true;
    QTest::newRow("data") << 7 << 1 << 20 << 1 << true;
    QTest::newRow("nazwa") << 8 << 1 << 24 << 2 << true;
    QTest::newRow("NIP") << 21 << 1 << 1 << 3 << true;
    QTest::newRow("rekord 3") << 9 << 3 << 23 << 4 << false;
}

// The data file.
inline QByteArray zawartosc(const QString& sciezka)
{
    QFile f(sciezka);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<brak>");
}

inline void zapisz(const QString& sciezka, const QByteArray& bajty)
{
    QFile f(sciezka);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bajty);
}

inline const QByteArray kPlikWzorcowy =
    "[dane karty klienta]\r\n=\r\n[numery]\r\nnumer_karty=1234\r\n"
    "data_wazn=26-05-14\r\n[uzytkownik]\r\nnazwa=" +
    toCp1250(QStringLiteral("ŁUKASZ")) + "\r\nnip=123-456-78-90\r\n";

// A save that cannot write: a read-only file, a read-only folder, a folder that is gone.
inline void wierszeNieudanegoZapisu()
{
    QTest::addColumn<QString>("przypadek");
    QTest::newRow("plik tylko do odczytu") << "plik";
    QTest::newRow("katalog tylko do odczytu") << "katalog";
    QTest::newRow("katalog zniknal") << "brak";
}

// A file and what it loads: number, date (the picker's range from kDzienZakresu), name, NIP.
inline void wierszeOdczytuPliku()
{
    QTest::addColumn<QByteArray>("plik");
    QTest::addColumn<QString>("numer");
    QTest::addColumn<QDate>("data");
    QTest::addColumn<QString>("nazwa");
    QTest::addColumn<QString>("nip");

    QTest::newRow("wzorcowy") << kPlikWzorcowy << "1234" << QDate(2026, 5, 14) << "ŁUKASZ"
                              << "123-456-78-90";
    QTest::newRow("wielkie litery w kluczach")
        << QByteArray("[NUMERY]\nNUMER_KARTY=12\nDATA_WAZN=30-01-02\n[Uzytkownik]\nNAZWA=EWA\n"
                      "NIP=1-2\n")
        << "12" << QDate(2030, 1, 2) << "EWA"
        << "1-2";
    QTest::newRow("cudzyslowy i blanki")
        << QByteArray("[numery]\r\nnumer_karty=  34 \r\n[uzytkownik]\r\nnazwa=\"JAN  KOWAL \"\r\n"
                      "nip=  'x'\r\n")
        << "34" << QDate(1899, 12, 30) << "JAN  KOWAL "
        << "x";
    QTest::newRow("pusty numer, brak kluczy")
        << QByteArray("[numery]\r\nnumer_karty=\r\n[uzytkownik]\r\ninne=1\r\n") << ""
        << QDate(1899, 12, 30) << ""
        << "";
    QTest::newRow("brak numeru, zla data")
        << QByteArray("[numery]\r\ndata_wazn=26-02-30\r\n[uzytkownik]\r\nnazwa=A\r\n") << "0"
        << QDate(1899, 12, 30) << "A"
        << "";
    QTest::newRow("data z godzina")
        << QByteArray("[numery]\r\ndata_wazn=26-05-14 10:20:30\r\n[uzytkownik]\r\nnip=1\r\n") << "0"
        << QDate(2026, 5, 14) << ""
        << "1";
    QTest::newRow("rok czterocyfrowy")
        << QByteArray("[numery]\r\ndata_wazn=1999-05-01\r\n[uzytkownik]\r\nnip=1\r\n") << "0"
        << QDate(1999, 5, 1) << ""
        << "1";
    // Beyond the picker's latest date: shown as that date.
    QTest::newRow("data poza zakresem")
        << QByteArray("[numery]\r\ndata_wazn=99-12-31\r\n[uzytkownik]\r\nnip=1\r\n") << "0"
        << kDzienZakresu.addDays(18250) << ""
        << "1";
    QTest::newRow("bez kontroli wartosci")
        << QByteArray("[numery]\r\nnumer_karty=12ab\r\n[uzytkownik]\r\nnazwa=" +
                      QByteArray(40, 'N') + "\r\nnip=12345678901234567\r\n")
        << "12ab" << QDate(1899, 12, 30) << QString(40, u'N') << "12345678901234567";
}

// A file that cannot be loaded; empty: no file at all.
inline void wierszeNieudanegoOdczytuPliku()
{
    QTest::addColumn<QByteArray>("plik");

    QTest::newRow("brak pliku") << QByteArray();
    QTest::newRow("plik serwisowy")
        << QByteArray("[dane karty serwisowej]\r\n=\r\n[przelicznik]\r\nwartosc=5\r\n");
    QTest::newRow("numery bez uzytkownika")
        << QByteArray("[numery]\r\nnumer_karty=99\r\ndata_wazn=27-01-01\r\n");
    QTest::newRow("uzytkownik tylko z pustym kluczem")
        << QByteArray("[numery]\r\nnumer_karty=99\r\n[uzytkownik]\r\n=\r\n");
    QTest::newRow("numery puste") << QByteArray("[numery]\r\n[uzytkownik]\r\nnazwa=X\r\n");
}

} // namespace przypadki

inline char* toString(const ZawartoscStronyKlienta& z)
{
    const QStringList punkty(z.lvRekordyPunktowe.begin(), z.lvRekordyPunktowe.end());
    return QTest::toString(QStringLiteral("[%1|%2|%3|%4|%5|%6]")
                               .arg(z.seNumerKarty, z.dtData.toString(Qt::ISODate), z.eNazwaUz,
                                    z.eNIP, punkty.join(u','), z.cbNadpisywanie ? "x" : "-"));
}

inline char* toString(const TDaneKlienta& d)
{
    QStringList punkty;
    for (std::uint32_t p : d.Punkty)
        punkty << QString::number(p);
    return QTest::toString(QStringLiteral("[%1|%2|%3|%4|%5]")
                               .arg(QString::number(d.NumerKarty),
                                    d.DataWaznosci.toString(Qt::ISODate), d.NazwaKlienta, d.NIP,
                                    punkty.join(u',')));
}
