/*
 * Sorts a fault's words into fields by position, checking only their number and NTH: NTH "0"
 * passes, "-1" or "x" gives empty.
 */
#include "faultplan.h"

namespace faultplan {

std::optional<Words> split(const QStringList& words)
{
    if (words.size() != 3 && words.size() != 4)
        return std::nullopt;
    Words w;
    bool ok = false;
    w.target = words.at(0);
    w.nthCall = words.at(1).toInt(&ok);
    if (!ok || w.nthCall < 0)
        return std::nullopt;
    w.kind = words.at(2);
    if (words.size() == 4)
        w.value = words.at(3);
    return w;
}

} // namespace faultplan
