// info: what the card in the reader is, from the reader link's description of it.
#include "cardcommands.h"
#include "session.h"

#include "reader/opiskarty.h"

namespace cardtool {

namespace {

// A card as the status command tells its kind: all a reader that cannot describe it says.
QString kindText(TRodzajKarty kind)
{
    QString text;
    switch (kind & ~rkBlednaSiec) {
    case rkBrakKarty:
        return QStringLiteral("brak karty w czytniku");
    case rkKlienta:
        text = QStringLiteral("karta klienta");
        break;
    case rkSerwisowa:
        text = QStringLiteral("karta serwisowa");
        break;
    case rkMaster:
        text = QStringLiteral("karta MASTER");
        break;
    default:
        return QStringLiteral("karta nierozpoznanego typu");
    }
    return (kind & rkBlednaSiec) != 0 ? text + QStringLiteral(" (błędny numer sieci)") : text;
}

} // namespace

int runInfo(const Session& s)
{
    TRodzajKarty kind = rkBrakKarty;
    if (!s.findReader(kind))
        return kExitError;
    s.mark(QStringLiteral("opis karty"));
    if (!s.link.capabilities(NumerPortu).has(Capability::CardInfo)) {
        s.result(QStringLiteral("Karta: %1").arg(kindText(kind)));
        s.result(QStringLiteral("Czytnik na porcie COM%1 nie sięga do pamięci karty: rodziny, "
                                "ochrony ani prób kodu nie poda (powie je czytnik kart "
                                "pamięciowych PC/SC, --port N=pcsc)")
                     .arg(NumerPortu));
        return kExitOk;
    }
    CardInfo info;
    if (const KodBledu code = s.link.readCardInfo(info); code != 0) {
        s.error(QStringLiteral("opis karty: %1").arg(readerError(code)));
        return kExitError;
    }
    for (const QString& line : opisKarty(info))
        s.result(line);
    return kExitOk;
}

} // namespace cardtool
