#include "pcscresults.h"

#include <array>

namespace pcscresults {

namespace {

using enum Meaning;

// clang-format off
constexpr std::array kResults{
    Result{SCARD_S_SUCCESS,              Done,        0,                       PortProblem::None},
    Result{SCARD_E_NO_SMARTCARD,         CardGone,    kCodeNoCard,             PortProblem::None},
    Result{SCARD_W_REMOVED_CARD,         CardGone,    kCodeNoCard,             PortProblem::None},
    Result{SCARD_W_RESET_CARD,           CardReset,   kCodeCardUnresponsive,   PortProblem::None},
    Result{SCARD_W_UNPOWERED_CARD,       CardReset,   kCodeCardUnresponsive,   PortProblem::None},
    Result{SCARD_W_UNRESPONSIVE_CARD,    NoAnswer,    kCodeCardUnresponsive,   PortProblem::None},
    Result{SCARD_W_UNSUPPORTED_CARD,     NoAnswer,    kCodeCardUnresponsive,   PortProblem::None},
    // A real CCID driver's own timeout (the reader or the card went mute), and what the client
    // library says when pcscd went away in the middle of a call.
    Result{SCARD_E_TIMEOUT,              NoAnswer,    kCodeCommunicationError, PortProblem::None},
    Result{SCARD_F_COMM_ERROR,           NoAnswer,    kCodeCommunicationError, PortProblem::None},
    Result{SCARD_E_NOT_TRANSACTED,       NoAnswer,    kCodeCommunicationError, PortProblem::None},
    Result{SCARD_E_PROTO_MISMATCH,       NoAnswer,    kCodeCommunicationError, PortProblem::None},
    Result{SCARD_E_SHARING_VIOLATION,    Busy,        kCodeReaderBusy,         PortProblem::Busy},
    Result{SCARD_E_NO_READERS_AVAILABLE, ReaderGone,  kCodeReaderGone,         PortProblem::NoReader},
    Result{SCARD_E_UNKNOWN_READER,       ReaderGone,  kCodeReaderGone,         PortProblem::NoReader},
    Result{SCARD_E_READER_UNAVAILABLE,   ReaderGone,  kCodeReaderGone,         PortProblem::NoReader},
    // A handle or context pcscd does not know (it was started again). SCardIsValidContext
    // cannot tell: the client library answers it alone.
    Result{SCARD_E_INVALID_HANDLE,       ServiceGone, kCodeReaderGone,         PortProblem::NoReader},
    // So does a context of a pcscd that was started again, besides a pcscd that is not there.
    Result{SCARD_E_NO_SERVICE,           ServiceGone, kCodeServiceDown,        PortProblem::NoService},
    Result{SCARD_E_SERVICE_STOPPED,      ServiceGone, kCodeServiceDown,        PortProblem::NoService},
};
// Any other result.
constexpr Result kUnknown{0, ServiceGone, kCodeCommunicationError, PortProblem::Other};
// clang-format on

} // namespace

const Result& of(LONG rv)
{
    for (const Result& r : kResults) {
        if (r.rv == rv)
            return r;
    }
    return kUnknown;
}

PortProblem problemOf(LONG rv)
{
    const PortProblem problem = of(rv).problem;
    return problem == PortProblem::None ? PortProblem::Other : problem;
}

QString traceLine(const char* call, LONG rv)
{
    return QStringLiteral("%1: %2 (0x%3)")
        .arg(QLatin1String(call), QLatin1String(pcsc_stringify_error(rv)))
        .arg(quint32(rv), 8, 16, QLatin1Char('0'));
}

} // namespace pcscresults
