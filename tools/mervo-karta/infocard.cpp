// info: what the card in the reader is, from the reader link's description of it, or where the
// reader cannot describe its card, from its status byte.
#include "cardcommands.h"
#include "session.h"

#include "reader/opiskarty.h"
#include "reader/polaczenie.h"

namespace cardtool {

int runInfo(const Session& s)
{
    TRodzajKarty kind = rkBrakKarty;
    if (!s.findReader(kind))
        return kExitError;
    s.mark(QStringLiteral("opis karty"));
    if (!s.link.capabilities(NumerPortu).has(Capability::CardInfo)) {
        // What the status byte tells, in the connect command's words.
        StatusCzytnika status = 0;
        if (const KodBledu code = OtworzPort(s.link, NumerPortu, status); code != 0) {
            s.error(QStringLiteral("opis karty: %1").arg(readerError(code)));
            return kExitError;
        }
        for (const QString& line : opisStatusu(status))
            s.result(line);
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
