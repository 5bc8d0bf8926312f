// The customer page: reading a customer card into the page.
#include "stronaklienta.h"

#include "bajtyklienta.h"
#include "cp852.h"
#include "daneklienta.h"
#include "platform/core/cp1250.h"
#include "platform/core/daty.h"
#include "platform/core/prompts.h"
#include "platform/core/tytul.h"
#include "reader/karta.h"
#include "ui_stronaklienta.h"

namespace {

// Runs a plain read: the answer lands in the reply buffer.
KodBledu czytaj(ReaderLink& czytnik, std::uint8_t komenda, std::uint8_t dlugosc, Buffer& odpowiedz)
{
    Buffer drugaOdpowiedz{};
    const Buffer nadawane{};
    return czytnik.RSSequenceMervo(komenda, dlugosc, 0, 0, odpowiedz, drugaOdpowiedz, nadawane);
}

} // namespace

void StronaKlienta::pokazBladCzytnika(KodBledu kod)
{
    m_prompts.message(programTitle(), OpisBledu(kod), Prompts::Icon::None);
}

KodBledu StronaKlienta::CzytajNumerKarty(std::uint64_t& numer)
{
    Buffer odpowiedz{};
    const KodBledu kod = czytaj(m_czytnik, 2, 6, odpowiedz);
    if (kod == 0)
        numer = numerZBajtow(odpowiedz.data());
    return kod;
}

KodBledu StronaKlienta::CzytajDateWaznosci(QString& data)
{
    Buffer odpowiedz{};
    const KodBledu kod = czytaj(m_czytnik, 3, 7, odpowiedz);
    if (kod == 0)
        data = cyfryNaTekstDaty(odpowiedz.data());
    return kod;
}

KodBledu StronaKlienta::CzytajNazweKlienta(QByteArray& nazwa852)
{
    Buffer odpowiedz{};
    const KodBledu kod = czytaj(m_czytnik, 4, 33, odpowiedz);
    if (kod == 0)
        nazwa852 = tekstZKarty(odpowiedz.data(), 32);
    return kod;
}

KodBledu StronaKlienta::CzytajNIP(QByteArray& nip)
{
    Buffer odpowiedz{};
    const KodBledu kod = czytaj(m_czytnik, 20, 14, odpowiedz);
    if (kod == 0)
        nip = tekstZKarty(odpowiedz.data(), 13);
    return kod;
}

KodBledu StronaKlienta::CzytajRekordPunktow(std::uint8_t rekord, std::uint32_t& punkty)
{
    Buffer odpowiedz{};
    Buffer drugaOdpowiedz{};
    Buffer nadawane{};
    nadawane[0] = rekord;
    const KodBledu kod = m_czytnik.RSSequenceMervo(5, 0, 1, 5, odpowiedz, drugaOdpowiedz, nadawane);
    if (kod == 0)
        punkty = punktyZBajtow(drugaOdpowiedz.data());
    return kod;
}

bool StronaKlienta::sprawdzDateKarty(const QString& tekst, QDate& data)
{
    resetDateConventions();
    const std::optional<QDate> d = StrToDate(tekst);
    if (!d) {
        m_prompts.message(QStringLiteral("Błąd"), invalidDateMessage(tekst), Prompts::Icon::None);
        return false;
    }
    if (*d < ui->dtData->minimumDate() || *d > ui->dtData->maximumDate()) {
        m_prompts.message(
            QStringLiteral("Błąd"),
            QStringLiteral("Data ważności %1 wykracza poza dopuszczalny zakres").arg(tekst),
            Prompts::Icon::None);
        return false;
    }
    data = *d;
    return true;
}

void StronaKlienta::pokazKarte(const TDaneKlienta& dane)
{
    ui->eNazwaUz->setText(dane.NazwaKlienta);
    ui->eNIP->setText(dane.NIP);
    ui->seNumerKarty->setText(QString::number(dane.NumerKarty));
    ui->dtData->setDate(dane.DataWaznosci);
    for (int k = 0; k < 8; ++k)
        ui->lvRekordyPunktowe->topLevelItem(k)->setText(1, QString::number(dane.Punkty[k]));
    ui->cbNadpisywanie->setChecked(false);
}

bool StronaKlienta::OdczytKartyKlienta()
{
    if (!SprawdzKarteKlienta(m_czytnik, m_prompts))
        return false;

    const auto przerwij = [this](KodBledu kod) {
        pokazBladCzytnika(kod);
        m_czytnik.UnInitializePort();
        return true;
    };

    TDaneKlienta dane;
    QString tekstDaty;
    QByteArray nazwa;
    QByteArray nip;
    if (const KodBledu kod = CzytajNumerKarty(dane.NumerKarty); kod != 0)
        return przerwij(kod);
    if (const KodBledu kod = CzytajDateWaznosci(tekstDaty); kod != 0)
        return przerwij(kod);
    if (const KodBledu kod = CzytajNazweKlienta(nazwa); kod != 0)
        return przerwij(kod);
    dane.NazwaKlienta = fromCp1250(przedZerem(ZCP852(nazwa)));
    if (const KodBledu kod = CzytajNIP(nip); kod != 0)
        return przerwij(kod);
    dane.NIP = fromCp1250(przedZerem(nip));
    for (std::uint8_t n = 1; n <= 8; ++n) {
        if (const KodBledu kod = CzytajRekordPunktow(n, dane.Punkty[n - 1]); kod != 0)
            return przerwij(kod);
    }

    // A date the page cannot hold must not leave the page half filled: it is checked before
    // anything goes in, and the read counts as interrupted (the port stays open).
    if (!sprawdzDateKarty(tekstDaty, dane.DataWaznosci))
        return true;

    pokazKarte(dane);
    return false;
}
