#pragma once

#include "link/readerlink.h"

#include <QString>
#include <QStringList>

class PcscLink;

// The PC/SC readers there are, as PC/SC names them; none, with the reason, when they cannot
// be listed.
struct CzytnikiPcsc
{
    QStringList nazwy;
    PortProblem problem = PortProblem::None;
};

// Asks PC/SC (pcscd) for its readers, bound to a port or not: through the program's PC/SC link
// when it has one (`pcsc`), else through a link of its own.
[[nodiscard]] CzytnikiPcsc czytnikiPcsc(PcscLink* pcsc);

// --porty of both programs: COM1..COM<kMaxCom>, a line each (the device behind the port,
// whether it is there, the reason when not; where the link names the port's reader, its name
// and the station's network number; for a port bound to a PC/SC reader holding a card whose
// writes need a code, "(karta chroniona kodem (SLE4442))", the port opened for the question), then
// the PC/SC readers of `czytniki` and the COM ports each is bound to, or why none can be listed.
// Every line ends with a line break. `lacze`: the program's link without its trace.
[[nodiscard]] QString listaPortow(ReaderLink& lacze, const CzytnikiPcsc& czytniki);

// After a search that found no reader: the line naming the PC/SC readers of `czytniki` that no
// port of `lacze` is bound to and how to bind one ("Czytnik PC/SC bez portu COM: „NAZWA” –
// uruchom program z opcją --port N=pcsc (np. --port 1=pcsc)", `wolnyPort` the example's N);
// empty when every reader has a port or there is none.
[[nodiscard]] QString podpowiedzPcsc(const ReaderLink& lacze, const CzytnikiPcsc& czytniki,
                                     std::uint8_t wolnyPort);
