/*
 * Finds the reader's port, reads the reader's status byte and turns that byte into a card kind,
 * which the checks compare with the kind they await. Control runs from the two checks at the end
 * through sprawdzKarte and BadajKarte to OtworzPort, or to the port search while no port is known.
 * NumerPortu carries the found port from one call to the next. Failures travel up as codes, 0
 * meaning success, and become Polish texts in OpisBledu before pokazOdmowe shows them.
 */
#include "karta.h"

#include "polaczenie.h"

#include "card/commands.h"
#include "platform/core/prompts.h"

// 0 means that no port is known, which makes BadajKarte search. A search that finds a reader
// stores its port here; one that finds none leaves the value alone.
std::uint8_t NumerPortu = 0;

namespace {

// The status command on the open port.
KodBledu czytajStatus(ReaderLink& link, StatusCzytnika& status)
{
    QByteArray odpowiedz;
    KodBledu kod = 0;
    try {
        kod = commands::run(link, commands::kStatus, {}, &odpowiedz);
    } catch (...) {
        // A link that throws must not take the window down; the status byte is unknown.
        return kKodWyjatkuStatusu;
    }
    // On a failure `status` keeps the value the caller gave it, so it may be used only after code
    // 0.
    if (kod != 0)
        return kod;
    status = StatusCzytnika(odpowiedz.at(0));
    return 0;
}

} // namespace

KodBledu OtworzPort(ReaderLink& link, std::uint8_t port, StatusCzytnika& status)
{
    // Whatever port was open is closed first, so each call starts afresh, also when it names the
    // same port again.
    link.UnInitializePort();
    KodBledu kod = link.iInitializePort(port, 19200, 2, 2);
    // Runs before the code is looked at, so also after a failed opening.
    link.WylaczCTS();
    if (kod != 0)
        return kod;
    // An opened port is not enough: the reader must also answer the status command. The search
    // relies on this to pass over ports that open but have no reader behind them.
    return czytajStatus(link, status);
}

void SzukajCzytnika(ReaderLink& link, bool& znaleziony, StatusCzytnika& status)
{
    link.UnInitializePort();
    znaleziony = false;
    // Ports are tried in rising order and the first that answers ends the loop: with readers on 3
    // and 5, NumerPortu becomes 3 and port 5 is not tried.
    for (std::uint8_t port = 1; port <= kMaxCom && !znaleziony; ++port) {
        // The presence test comes first, so an absent port costs no attempt to open it. The code
        // of a port that fails is dropped here; the caller learns only that nothing was found.
        if (link.SerialPortPresent(port) && OtworzPort(link, port, status) == 0) {
            znaleziony = true;
            NumerPortu = port;
        }
    }
}

KodBledu BadajKarte(ReaderLink& link, TRodzajKarty& rodzaj)
{
    // Set before anything can fail, so a caller that gets an error code finds "no card" here and
    // not the kind of an earlier card.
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
    rodzaj = rodzajKarty(s);
    return 0;
}

// The order of the tests matters, as each later one may overrule what the earlier ones put in `k`.
TRodzajKarty rodzajKarty(StatusCzytnika s)
{
    std::uint8_t k = 0;
    if (statusbyte::hasFormat(s, statusbyte::kCustomerFormat))
        k = rkKlienta;
    else if (statusbyte::hasFormat(s, statusbyte::kServiceFormat))
        k = rkSerwisowa;
    else if (statusbyte::hasFormat(s, statusbyte::kMasterFormat))
        k = rkMaster;
    // The wrong network is a flag of 128 added to the format, so a customer card of another
    // network gives rkKlienta + 128. sprawdzKarte masks the flag off again to name the format.
    if (!statusbyte::has(s, statusbyte::kNetworkCorrect))
        k += rkBlednaSiec;
    // Without the card bit the format and network results above are discarded, the 128 included.
    if (!statusbyte::has(s, statusbyte::kCard))
        k = rkBrakKarty;
    // Equality, not a bit test: the card bit is set and no other. Without this line such a card
    // would keep kind 128, which sprawdzKarte refuses without a text.
    if (s == statusbyte::kCard)
        k = rkNierozpoznana;
    return static_cast<TRodzajKarty>(k);
}

// Neither opens nor searches, unlike BadajKarte: the port must already be open, as OtworzPort
// leaves it after success.
KodBledu badajKarteNaOtwartymPorcie(ReaderLink& link, TRodzajKarty& rodzaj)
{
    rodzaj = rkBrakKarty;
    StatusCzytnika s = 0;
    const KodBledu kod = czytajStatus(link, s);
    if (kod == 0)
        rodzaj = rodzajKarty(s);
    return kod;
}

void OpisBledu(int kod, QString& tekst)
{
    // Picks the one-argument overload defined below, so this is no recursion.
    tekst = OpisBledu(kod);
}

namespace {

// Shown alone for kCodeReaderGone; kCodeCommunicationError adds the advice to restart the service.
const QString kCzytnikPcscOdlaczony = QStringLiteral("CZYTNIK PC/SC ODŁĄCZONY");
const QString kNicNieZapisano = QStringLiteral(" – nic nie zapisano");

// The codes of cards whose writes need a code (an SLE4442): what stopped the write, and what
// to do about it. None spends a try the operator did not ask for.
QString opisBleduOchrony(int kod)
{
    switch (kod) {
    case kCodeWrongKey:
        return QStringLiteral("klucz stanowiska nie pasuje do tej karty – karta sformatowana "
                              "innym kluczem");
    case kCodeKeyNeeded:
        return QStringLiteral("karta chroniona kodem: do zapisu potrzebny jest plik klucza "
                              "stanowiska – uruchom program z opcją --klucz PLIK") +
               kNicNieZapisano;
    case kCodeLastTry:
        return QStringLiteral("karcie została jedna próba kodu – nie podjęto jej, bo po "
                              "nieudanej karta zablokuje się na zawsze. Sprawdź, czy plik "
                              "klucza jest tym, którym kartę sformatowano; świadomie ostatnią "
                              "próbę podejmuje tylko mervo-karta z opcją --ostatnia-proba");
    case kCodeCardLocked:
        return QStringLiteral("karta zablokowana: po trzech błędnych kodach nie da się jej już "
                              "zapisać, można ją tylko odczytać");
    // Each count of remaining tries has its own code, since the code is all that reaches this
    // function.
    case kCodeCodeRefused2:
        return QStringLiteral("karta odrzuciła kod – zostały 2 próby; sprawdź plik klucza "
                              "(--klucz), zanim spróbujesz ponownie");
    case kCodeCodeRefused1:
        return QStringLiteral("karta odrzuciła kod – została 1 próba; sprawdź plik klucza "
                              "(--klucz), zanim spróbujesz ponownie");
    case kCodeCodeRefused0:
        return QStringLiteral("karta odrzuciła kod – nie zostało już prób: karta jest teraz "
                              "zablokowana i można ją tylko odczytać");
    case kCodeLockedBytes:
        return QStringLiteral("na karcie są zablokowane bajty tam, gdzie formatowanie zapisuje "
                              "dane – tej karty nie da się sformatować; użyj innej karty");
    case kCodeCardNotProtected:
        return QStringLiteral("karta klienta nie jest chroniona kodem, a stanowisko zapisuje "
                              "tylko karty chronione (--tylko-chronione) – użyj karty SLE4442 "
                              "sformatowanej kluczem sieci") +
               kNicNieZapisano;
    default:
        return QStringLiteral("NIEZNANY BŁĄD");
    }
}

} // namespace

QString OpisBledu(int kod)
{
    switch (kod) {
    case 0:
        return {};
    case kCodeOutOfRange:
        return QStringLiteral("DANA PRZESŁANA DO CZYTNIKA POZA ZAKRESEM");
    case kCodeReaderTimeout:
    case kCodeReceiveTimeout:
        return QStringLiteral("TIMEOUT ODBIERANIA");
    case kCodeNoCommunication:
        return QStringLiteral("BRAK KOMUNIKACJI Z CZYTNIKIEM (TIMEOUT NADAWANIA)");
    case kCodeBadAnswer:
        return QStringLiteral("NIEPOPRAWNA ODPOWIEDŹ Z CZYTNIKA");
    case kCodeNak:
        return QStringLiteral("NAK NA SEKWENCJĘ STERUJĄCĄ");
    case kCodeNoCard:
        return QStringLiteral("BRAK KARTY W CZYTNIKU");
    case kCodeWrongCardKind:
        return QStringLiteral("W CZYTNIKU KARTA NIEWŁAŚCIWEGO TYPU");
    case kCodeWrongNetwork:
        return QStringLiteral("BLEDNY NUMER SIECI");
    case kCodeCardRejected:
        return QStringLiteral("CZYTNIK ODRZUCIŁ POLECENIE KARTY PAMIĘCIOWEJ");
    case kCodeNoCardMemory:
        return QStringLiteral("TEN CZYTNIK NIE FORMATUJE KART");
    case kCodeServiceDown:
        return QStringLiteral("USŁUGA KART PC/SC (pcscd) NIE DZIAŁA – URUCHOM JĄ: "
                              "sudo systemctl start pcscd");
    case kCodeReaderBusy:
        return QStringLiteral("CZYTNIK PC/SC JEST UŻYWANY PRZEZ INNY PROGRAM – ZAMKNIJ GO I "
                              "SPRÓBUJ PONOWNIE");
    case kCodeReaderGone:
        return kCzytnikPcscOdlaczony;
    case kCodeCardUnresponsive:
        return QStringLiteral("KARTA NIE ODPOWIADA LUB ZOSTAŁA ZRESETOWANA – WYJMIJ JĄ I WŁÓŻ "
                              "PONOWNIE");
    case kCodeCommunicationError:
        // A real CCID driver says so when the reader or its card went mute; so does the
        // client library when pcscd went away in the middle of a call.
        return kCzytnikPcscOdlaczony + QStringLiteral(" LUB NIE ODPOWIADA – SPRAWDŹ, CZY JEST "
                                                      "PODŁĄCZONY, I URUCHOM PONOWNIE USŁUGĘ "
                                                      "KART PC/SC: sudo systemctl restart pcscd");
    default:
        // Codes not listed above go on to the second switch, and only one missing from both reads
        // as unknown. A new code therefore needs a case in one of the two.
        return opisBleduOchrony(kod);
    }
}

QString opisPortu(const ReaderLink& link, std::uint8_t port)
{
    // Port 0 stands for no known port and is not asked about; it gives an empty text, as does a
    // port without a device name. Port 3 on /dev/ttyUSB0 gives "COM3 = /dev/ttyUSB0".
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

QString przyczynaPcsc(const ReaderLink& link)
{
    for (std::uint8_t port = 1; port <= kMaxCom; ++port) {
        const PortFailure problem = link.portFailure(port);
        // Only ports with the ReaderName capability count, so a failed port without it is passed
        // over. The lowest port with a problem supplies the text.
        if (link.capabilities(port).has(Capability::ReaderName) &&
            problem.problem != PortProblem::None)
            return opisProblemuPortu(port, problem);
    }
    return {};
}

WynikSprawdzenia sprawdzKarte(ReaderLink& link, TRodzajKarty oczekiwany)
{
    TRodzajKarty rodzaj = rkBrakKarty;
    // A search reduces the failures of all ports to one code, so only then is a PC/SC cause looked
    // up. With a known port the code already comes from that port.
    const bool szukano = NumerPortu == 0;
    const KodBledu kod = BadajKarte(link, rodzaj);
    if (kod != 0) {
        QString tekst = OpisBledu(kod);
        // The search's own text says nothing of a PC/SC reader that is there but failed.
        if (const QString przyczyna = szukano ? przyczynaPcsc(link) : QString();
            !przyczyna.isEmpty())
            tekst += u'\n' + przyczyna;
        return {false, tekst};
    }
    // The whole value is compared, network flag included, so the awaited format with a wrong
    // network does not pass here.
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
    // When rkKlienta is awaited, rkKlienta + 128 is masked to rkKlienta and gets the network text,
    // while rkSerwisowa + 128 falls through to the service format text.
    if (format == oczekiwany)
        return {false, kBlednaSiecNaKarcie};
    if (format == rkKlienta)
        return {false, kFormatRabat};
    if (format == rkSerwisowa)
        return {false, kFormatSerwis};
    if (format == rkMaster)
        return {false, kFormatMaster};
    // A refusal with an empty text, so callers must judge by `ok` and not by whether there is a
    // text.
    return {false, {}};
}

void pokazOdmowe(Prompts& prompts, const QString& komunikat)
{
    // An empty text opens no box: the refusal of kind 128 stays silent here.
    if (!komunikat.isEmpty())
        prompts.message(QStringLiteral("BŁĄD"), komunikat, Prompts::Icon::Error,
                        Prompts::Buttons::Ok);
}

QString opisOdmowy(const QString& komunikat)
{
    // For callers that must show something: the silent refusal gets a text of its own, and any
    // other text passes unchanged.
    return komunikat.isEmpty() ? QStringLiteral("karta odrzucona (błędny numer sieci)") : komunikat;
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

// True only for a customer card with the right network number; otherwise the box, if there is a
// text, has been closed by the time this returns. Nothing here closes the port after success.
bool SprawdzKarteKlienta(ReaderLink& link, Prompts& prompts)
{
    return sprawdz(link, prompts, rkKlienta);
}

bool SprawdzKarteSerwisowa(ReaderLink& link, Prompts& prompts)
{
    return sprawdz(link, prompts, rkSerwisowa);
}
