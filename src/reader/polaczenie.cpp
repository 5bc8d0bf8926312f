/*
 * Carries out the connect command and words its outcome, along with port failures and status
 * bytes, in Polish. polaczZCzytnikiem() first gets a port and a status, by searching or by testing
 * one port, and then builds the lines. On success the status goes through opisStatusu() and a
 * PC/SC reader adds its name; on failure przyczynaBrakuPortu() asks the link what went wrong with
 * the ports. The failure texts are layered: przyczynaProblemu() gives the bare reason and
 * opisProblemuPortu() puts the port and device before it. The search hands its port over through
 * the global NumerPortu.
 */
#include "polaczenie.h"

#include "karta.h"

namespace {

using statusbyte::hasFormat;

[[nodiscard]] bool maFormat(StatusCzytnika s)
{
    return hasFormat(s, statusbyte::kCustomerFormat) || hasFormat(s, statusbyte::kServiceFormat) ||
           hasFormat(s, statusbyte::kMasterFormat);
}

// The card line for a status byte; empty when no card line applies.
[[nodiscard]] QString opisKarty(StatusCzytnika s)
{
    // The missing card is settled first, so the format bits are looked at only when a card is
    // present.
    if (!statusbyte::has(s, statusbyte::kCard))
        return QStringLiteral("Brak karty w czytniku");
    if (hasFormat(s, statusbyte::kCustomerFormat))
        return QStringLiteral("W czytniku karta klienta");
    if (hasFormat(s, statusbyte::kServiceFormat))
        return QStringLiteral("W czytniku karta o formacie SERWIS");
    if (hasFormat(s, statusbyte::kMasterFormat))
        return QStringLiteral("W czytniku karta o formacie MASTER");
    // An exact comparison: the card bit with no other bit set. A card without a known format but
    // with some further bit set, such as service mode, gets no card line.
    if (s == statusbyte::kCard)
        return QStringLiteral("W czytniku karta o nieznanym formacie");
    return {};
}

// A reader with a name of its own (a PC/SC reader), in one line: its name and, where the
// program sets it, the station's network number its cards are checked against; empty for a
// serial reader.
[[nodiscard]] QString opisCzytnikaPcsc(const ReaderLink& czytnik, std::uint8_t port)
{
    const Capabilities moze = czytnik.capabilities(port);
    if (!moze.has(Capability::ReaderName))
        return {};
    QString linia = QStringLiteral("Czytnik PC/SC: ") + czytnik.readerName(port);
    // Asked only for a reader that has a name, so a serial reader's line never shows a station
    // number.
    if (moze.has(Capability::StationNetwork))
        linia += QStringLiteral(", numer sieci stanowiska: ") +
                 QString::number(czytnik.stationNetwork(port));
    return linia;
}

// How pcscd and a reader's driver are installed, as the package recommends them (pcscd,
// libacsccid1 | libccid) and README and the guide tell which driver for which reader.
const QString kInstalacjaPcsc =
    QStringLiteral("jeśli jej nie ma, zainstaluj ją ze sterownikiem czytnika: sudo apt install "
                   "pcscd libacsccid1; do ACR39U i starszego ACR38U tylko ten sterownik "
                   "producenta, do innych czytników CCID tej rodziny także libccid");

} // namespace

QString przyczynaProblemu(const PortFailure& problem)
{
    switch (problem.problem) {
    // None leaves the switch and gives an empty text, which the callers take as nothing to report.
    case PortProblem::None:
        break;
    case PortProblem::NoDevice:
        return QStringLiteral("nie ma takiego urządzenia");
    case PortProblem::PermissionDenied:
        // Without a known group the usermod command cannot be spelled out, so the text gives the
        // advice in general words.
        if (problem.group.isEmpty())
            return QStringLiteral("brak uprawnień do urządzenia – dołącz do grupy, do której "
                                  "należy urządzenie, i zaloguj się ponownie");
        return QStringLiteral("brak uprawnień do urządzenia – dołącz do grupy %1 (sudo usermod "
                              "-aG %1 $USER) i zaloguj się ponownie")
            .arg(problem.group);
    case PortProblem::Busy:
        if (!problem.lockFile.isEmpty())
            return QStringLiteral("urządzenie zajęte przez inny program albo przez blokadę portu, "
                                  "którą zostawił przerwany program (plik %1; jeśli żaden "
                                  "program nie używa portu, usuń ten plik)")
                .arg(problem.lockFile);
        return QStringLiteral("urządzenie zajęte przez inny program");
    case PortProblem::NotSerial:
        return QStringLiteral("to nie jest port szeregowy");
    case PortProblem::Other:
        return QStringLiteral("nie można otworzyć urządzenia");
    case PortProblem::NoService:
        return QStringLiteral("usługa kart PC/SC (pcscd) nie działa – uruchom ją: sudo "
                              "systemctl start pcscd (") +
               kInstalacjaPcsc + u')';
    case PortProblem::NoReader:
        return QStringLiteral("nie ma takiego czytnika PC/SC – podłącz czytnik (pcsc_scan z "
                              "pakietu pcsc-tools pokazuje czytniki)");
    }
    return {};
}

QString opisProblemuPortu(std::uint8_t port, const PortFailure& problem)
{
    const QString przyczyna = przyczynaProblemu(problem);
    if (przyczyna.isEmpty())
        return {};
    QString nazwa = QStringLiteral("COM") + QString::number(port);
    if (!problem.device.isEmpty())
        nazwa += QStringLiteral(" = ") + problem.device;
    return nazwa + QStringLiteral(": ") + przyczyna;
}

QString przyczynaBrakuPortu(const ReaderLink& czytnik, bool automatycznie, std::uint8_t port)
{
    if (!automatycznie)
        return opisProblemuPortu(port, czytnik.portFailure(port));
    // The lowest port with a real problem wins: with COM1 absent, COM2 free of failure and COM3
    // busy, COM3 is reported. The counter is one byte wide, so kMaxCom has to stay below 255 for
    // the loop to end.
    for (std::uint8_t p = 1; p <= kMaxCom; ++p) {
        const PortFailure problem = czytnik.portFailure(p);
        if (problem.problem != PortProblem::None && problem.problem != PortProblem::NoDevice)
            return opisProblemuPortu(p, problem);
    }
    return {};
}

QStringList opisStatusu(StatusCzytnika s)
{
    QStringList linie;
    if (statusbyte::has(s, statusbyte::kServiceMode))
        linie << QStringLiteral("Czytnik w trybie serwisowym");
    if (const QString karta = opisKarty(s); !karta.isEmpty())
        linie << karta;
    // The network bit is judged only for a card of a known format; an empty reader or an unknown
    // card would otherwise be reported as having a wrong number.
    if (!statusbyte::has(s, statusbyte::kNetworkCorrect) && maFormat(s))
        linie << QStringLiteral("Błędny numer sieci!");
    return linie;
}

WynikPolaczenia polaczZCzytnikiem(ReaderLink& czytnik, bool automatycznie,
                                  const QString& tekstPortu, bool wlaczony,
                                  const std::function<QString()>& podpowiedzPcsc)
{
    // Cleared before either path, so a number left from an earlier search does not outlive this
    // command; the manual test leaves it at 0 here.
    NumerPortu = 0;
    bool znaleziony = false;
    StatusCzytnika status = 0;
    std::uint8_t port = 0;

    if (automatycznie) {
        SzukajCzytnika(czytnik, znaleziony, status);
        // The search returns its port through the global, not through an argument, so it is read
        // only after a hit.
        if (znaleziony)
            port = NumerPortu;
    } else if (wlaczony) {
        // The port is only tested here, not remembered; the next card operation searches
        // for itself.
        if (tekstPortu.size() >= 5 && tekstPortu.at(4) >= u'0' && tekstPortu.at(4) <= u'9') {
            // For "COM 3" index 4 holds the digit, and 3 comes from subtracting the character
            // zero; the size test before it keeps the index inside shorter texts.
            port = static_cast<std::uint8_t>(tekstPortu.at(4).unicode() - u'0');
            znaleziony = OtworzPort(czytnik, port, status) == 0;
        }
    }

    WynikPolaczenia wynik;
    if (!znaleziony) {
        if (automatycznie) {
            // The lines differ by what was tried: a whole search, no port to choose from, or the
            // one port named in the box, whose text is repeated as it stands.
            wynik.linie << QStringLiteral("Przeszukano porty COM1 - COM%1").arg(kMaxCom)
                        << QStringLiteral("BRAK PODŁACZONEGO CZYTNIKA");
        } else if (tekstPortu.isEmpty()) {
            wynik.linie << QStringLiteral("BRAK WOLNYCH COM-ÓW W SYSTEMIE");
        } else {
            wynik.linie << QStringLiteral("NA PORCIE ") + tekstPortu +
                               QStringLiteral(" BRAK PODŁACZONEGO CZYTNIKA");
        }
        // After a manual attempt, port 0 means no port number was taken from the box, for instance
        // because it is disabled, so there is no failure to ask about.
        if (automatycznie || port != 0) {
            if (const QString przyczyna = przyczynaBrakuPortu(czytnik, automatycznie, port);
                !przyczyna.isEmpty())
                wynik.linie << przyczyna;
        }
        // The hint belongs to searches alone, and the function is tested before the call because
        // calling an empty std::function throws.
        if (const QString p = automatycznie && podpowiedzPcsc ? podpowiedzPcsc() : QString();
            !p.isEmpty())
            wynik.linie << p;
        return wynik;
    }

    wynik.linie << QStringLiteral("Czytnik wykryty na porcie COM") + QString::number(port);
    // After a manual test the field stays 0, as the box already shows the port that was tested.
    if (automatycznie)
        wynik.portDoWybrania = port;
    wynik.linie << opisStatusu(status);
    // After the lines every reader gets, so that they stay in the box's view.
    if (const QString pcsc = opisCzytnikaPcsc(czytnik, port); !pcsc.isEmpty())
        wynik.linie << pcsc;
    return wynik;
}
