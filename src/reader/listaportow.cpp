#include "listaportow.h"

#include "karta.h"
#include "opiskarty.h"
#include "polaczenie.h"

#include "pcsc/systempcsc.h"

namespace {

// The card on a port bound to a PC/SC reader, where the link tells it: "karta chroniona kodem
// (SLE4442)" for a card whose writes need a code, the port opened for the question (the
// status command, then the description: no code, no write) and closed again; empty for any
// other card, port or link.
QString ochronaNaPorcie(ReaderLink& lacze, std::uint8_t com)
{
    const Capabilities moze = lacze.capabilities(com);
    if (!moze.has(Capability::BoundPort) || !moze.has(Capability::CardInfo))
        return {};
    StatusCzytnika status = 0;
    const QString dopisek =
        OtworzPort(lacze, com, status) == 0 ? ochronaKarty(lacze, com) : QString();
    lacze.UnInitializePort();
    return dopisek;
}

// A port's line of --porty.
QString liniaPortu(ReaderLink& lacze, std::uint8_t com, bool jest)
{
    QString linia =
        QStringLiteral("COM%1 = %2: %3")
            .arg(com)
            .arg(lacze.portDevice(com), jest ? QStringLiteral("jest") : QStringLiteral("brak"));
    // The name of the reader found for the port: none before it was found. Only a protected
    // card adds to what is said of it: every other line stays as it was.
    const Capabilities moze = lacze.capabilities(com);
    const QString nazwa = moze.has(Capability::ReaderName) ? lacze.readerName(com) : QString();
    const QString ochrona = jest ? ochronaNaPorcie(lacze, com) : QString();
    QStringList czytnik;
    if (!nazwa.isEmpty()) {
        czytnik << QStringLiteral("czytnik PC/SC „%1”").arg(nazwa);
        if (moze.has(Capability::StationNetwork))
            czytnik << QStringLiteral("numer sieci stanowiska %1").arg(lacze.stationNetwork(com));
    }
    if (!ochrona.isEmpty())
        czytnik << ochrona;
    if (!czytnik.isEmpty())
        linia += QStringLiteral(" (") + czytnik.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (const PortFailure problem = lacze.portFailure(com); problem.problem != PortProblem::None)
        linia += QStringLiteral(" (") + przyczynaProblemu(problem) + QLatin1Char(')');
    return linia;
}

} // namespace

CzytnikiPcsc czytnikiPcsc(PcscLink* pcsc)
{
    SystemPcscLink wlasne({});
    CzytnikiPcsc czytniki;
    czytniki.nazwy = (pcsc != nullptr ? *pcsc : wlasne).readers(czytniki.problem);
    return czytniki;
}

QString listaPortow(ReaderLink& lacze, const CzytnikiPcsc& czytniki)
{
    QString tekst;
    for (std::uint8_t com = 1; com <= kMaxCom; ++com)
        tekst += liniaPortu(lacze, com, lacze.SerialPortPresent(com)) + QLatin1Char('\n');

    if (czytniki.nazwy.isEmpty()) {
        const QString przyczyna = przyczynaProblemu({czytniki.problem, {}, {}, {}});
        return tekst + QStringLiteral("Czytniki PC/SC: brak") +
               (przyczyna.isEmpty() ? QString() : QStringLiteral(" (") + przyczyna + u')') + u'\n';
    }
    tekst += QStringLiteral("Czytniki PC/SC:\n");
    for (const QString& nazwa : czytniki.nazwy) {
        QStringList porty;
        for (std::uint8_t com = 1; com <= kMaxCom; ++com) {
            if (lacze.readerName(com) == nazwa)
                porty << QStringLiteral("COM%1").arg(com);
        }
        tekst += QStringLiteral("  %1: %2\n")
                     .arg(nazwa, porty.isEmpty() ? QStringLiteral("bez portu COM (--port N=pcsc)")
                                                 : porty.join(QStringLiteral(", ")));
    }
    return tekst;
}

QString podpowiedzPcsc(const ReaderLink& lacze, const CzytnikiPcsc& czytniki,
                       std::uint8_t wolnyPort)
{
    QStringList bezPortu;
    for (const QString& nazwa : czytniki.nazwy) {
        bool maPort = false;
        for (std::uint8_t com = 1; com <= kMaxCom; ++com)
            maPort = maPort || lacze.readerName(com) == nazwa;
        if (!maPort)
            bezPortu << QStringLiteral("„%1”").arg(nazwa);
    }
    if (bezPortu.isEmpty())
        return {};
    return QStringLiteral("%1 bez portu COM: %2 – uruchom program z opcją --port N=pcsc (np. "
                          "--port %3=pcsc)")
        .arg(bezPortu.size() == 1 ? QStringLiteral("Czytnik PC/SC")
                                  : QStringLiteral("Czytniki PC/SC"),
             bezPortu.join(QStringLiteral(", ")), QString::number(wolnyPort));
}
