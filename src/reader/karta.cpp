#include "karta.h"

#include "link/commands.h"
#include "platform/core/prompts.h"

std::uint8_t NumerPortu = 0;

KodBledu OtworzPort(ReaderLink& link, std::uint8_t port, StatusCzytnika& status)
{
    link.UnInitializePort();
    KodBledu kod = link.iInitializePort(port, 19200, 2, 2);
    link.WylaczCTS();
    if (kod != 0)
        return kod;

    QByteArray odpowiedz;
    try {
        kod = commands::run(link, commands::kStatus, {}, &odpowiedz);
    } catch (...) {
        // A link that throws must not take the window down; the status byte is unknown.
        return kKodWyjatkuStatusu;
    }
    if (kod != 0)
        return kod;
    status = StatusCzytnika(odpowiedz.at(0));
    return 0;
}

void SzukajCzytnika(ReaderLink& link, bool& znaleziony, StatusCzytnika& status)
{
    link.UnInitializePort();
    znaleziony = false;
    for (std::uint8_t port = 1; port <= 9 && !znaleziony; ++port) {
        if (link.SerialPortPresent(port) && OtworzPort(link, port, status) == 0) {
            znaleziony = true;
            NumerPortu = port;
        }
    }
}

KodBledu BadajKarte(ReaderLink& link, TRodzajKarty& rodzaj)
{
    rodzaj = rkBrakKarty;
    StatusCzytnika s = 0;
    KodBledu kod = 0;
    if (NumerPortu == 0) {
        bool znaleziony = false;
        SzukajCzytnika(link, znaleziony, s);
        kod = znaleziony ? 0 : kCodeNoCommunication;
    } else {
        // A reader moved elsewhere is found again only through the connect command.
        kod = OtworzPort(link, NumerPortu, s);
    }
    if (kod != 0)
        return kod;

    std::uint8_t k = 0;
    if (statusbyte::hasFormat(s, statusbyte::kCustomerFormat))
        k = rkKlienta;
    else if (statusbyte::hasFormat(s, statusbyte::kServiceFormat))
        k = rkSerwisowa;
    else if (statusbyte::hasFormat(s, statusbyte::kMasterFormat))
        k = rkMaster;
    if (!statusbyte::has(s, statusbyte::kNetworkCorrect))
        k += rkBlednaSiec;
    if (!statusbyte::has(s, statusbyte::kCard))
        k = rkBrakKarty;
    if (s == statusbyte::kCard)
        k = rkNierozpoznana;
    rodzaj = static_cast<TRodzajKarty>(k);
    return 0;
}

void OpisBledu(int kod, QString& tekst)
{
    tekst = OpisBledu(kod);
}

QString OpisBledu(int kod)
{
    switch (kod) {
    case 0:
        return {};
    case 1:
        return QStringLiteral("DANA PRZESŁANA DO CZYTNIKA POZA ZAKRESEM");
    case 2:
    case 21:
        return QStringLiteral("TIMEOUT ODBIERANIA");
    case 20:
        return QStringLiteral("BRAK KOMUNIKACJI Z CZYTNIKIEM (TIMEOUT NADAWANIA)");
    case 23:
        return QStringLiteral("NIEPOPRAWNA ODPOWIEDŹ Z CZYTNIKA");
    case 24:
        return QStringLiteral("NAK NA SEKWENCJĘ STERUJĄCĄ");
    case 50:
        return QStringLiteral("BRAK KARTY W CZYTNIKU");
    case 51:
        return QStringLiteral("W CZYTNIKU KARTA NIEWŁAŚCIWEGO TYPU");
    case 52:
        return QStringLiteral("BLEDNY NUMER SIECI");
    case kCodeCardRejected:
        return QStringLiteral("CZYTNIK ODRZUCIŁ POLECENIE KARTY PAMIĘCIOWEJ");
    default:
        return QStringLiteral("NIEZNANY BŁĄD");
    }
}

QString opisPortu(const ReaderLink& link, std::uint8_t port)
{
    const QString urzadzenie = port != 0 ? link.portDevice(port) : QString();
    return urzadzenie.isEmpty() ? QString()
                                : QStringLiteral("COM%1 = %2").arg(int(port)).arg(urzadzenie);
}

namespace {

const QString kFormatRabat = QStringLiteral("NIEWŁAŚCIWA KARTA W CZYTNIKU (FORMAT RABAT)");
const QString kFormatSerwis = QStringLiteral("NIEWŁAŚCIWA KARTA W CZYTNIKU (FORMAT SERWIS)");
const QString kFormatMaster = QStringLiteral("NIEWŁAŚCIWA KARTA W CZYTNIKU (FORMAT MASTER)");
const QString kBlednaSiecNaKarcie = QStringLiteral("BŁĘDNY NUMER SIECI NA KARCIE");

} // namespace

WynikSprawdzenia sprawdzKarte(ReaderLink& link, TRodzajKarty oczekiwany)
{
    TRodzajKarty rodzaj = rkBrakKarty;
    const KodBledu kod = BadajKarte(link, rodzaj);
    if (kod != 0)
        return {false, OpisBledu(kod)};
    if (rodzaj == oczekiwany)
        return {true, {}};

    switch (rodzaj) {
    case rkBrakKarty:
        return {false, QStringLiteral("BRAK KARTY W CZYTNIKU")};
    case rkNierozpoznana:
        return {false, QStringLiteral("W CZYTNIKU KARTA NIEROZPOZNANEGO TYPU")};
    default:
        break;
    }
    // Another kind is named by its format whatever its network number; only the awaited
    // kind with a wrong network number is told so. Kind 128 (no format bit, wrong network)
    // fails without a text.
    const int format = rodzaj & ~rkBlednaSiec;
    if (format == oczekiwany)
        return {false, kBlednaSiecNaKarcie};
    if (format == rkKlienta)
        return {false, kFormatRabat};
    if (format == rkSerwisowa)
        return {false, kFormatSerwis};
    if (format == rkMaster)
        return {false, kFormatMaster};
    return {false, {}};
}

void pokazOdmowe(Prompts& prompts, const QString& komunikat)
{
    if (!komunikat.isEmpty())
        prompts.message(QStringLiteral("BŁĄD"), komunikat, Prompts::Icon::Error,
                        Prompts::Buttons::Ok);
}

namespace {

bool sprawdz(ReaderLink& link, Prompts& prompts, TRodzajKarty oczekiwany)
{
    const WynikSprawdzenia wynik = sprawdzKarte(link, oczekiwany);
    if (!wynik.ok)
        pokazOdmowe(prompts, wynik.komunikat);
    return wynik.ok;
}

} // namespace

bool SprawdzKarteKlienta(ReaderLink& link, Prompts& prompts)
{
    return sprawdz(link, prompts, rkKlienta);
}

bool SprawdzKarteSerwisowa(ReaderLink& link, Prompts& prompts)
{
    return sprawdz(link, prompts, rkSerwisowa);
}
