#include "pcscresults.h"

#include <array>

namespace pcscresults {

namespace {

using enum Meaning;

// clang-format off
constexpr std::array kResults{
    Result{SCARD_S_SUCCESS,              Done,        0,                    PortProblem::None},
    Result{SCARD_E_NO_SMARTCARD,         CardGone,    kCodeNoCard,          PortProblem::None},
    Result{SCARD_W_REMOVED_CARD,         CardGone,    kCodeNoCard,          PortProblem::None},
    Result{SCARD_W_RESET_CARD,           CardGone,    kCodeNoCard,          PortProblem::None},
    Result{SCARD_W_UNPOWERED_CARD,       CardGone,    kCodeNoCard,          PortProblem::None},
    Result{SCARD_E_NOT_TRANSACTED,       NoAnswer,    kCodeCardRejected,    PortProblem::None},
    Result{SCARD_F_COMM_ERROR,           NoAnswer,    kCodeCardRejected,    PortProblem::None},
    Result{SCARD_E_PROTO_MISMATCH,       NoAnswer,    kCodeCardRejected,    PortProblem::None},
    Result{SCARD_W_UNRESPONSIVE_CARD,    NoAnswer,    kCodeCardRejected,    PortProblem::None},
    Result{SCARD_W_UNSUPPORTED_CARD,     NoAnswer,    kCodeCardRejected,    PortProblem::None},
    Result{SCARD_E_TIMEOUT,              NoAnswer,    kCodeCardRejected,    PortProblem::None},
    Result{SCARD_E_SHARING_VIOLATION,    Busy,        kCodeNoCommunication, PortProblem::Busy},
    Result{SCARD_E_NO_READERS_AVAILABLE, ReaderGone,  kCodeNoCommunication, PortProblem::NoReader},
    Result{SCARD_E_UNKNOWN_READER,       ReaderGone,  kCodeNoCommunication, PortProblem::NoReader},
    Result{SCARD_E_READER_UNAVAILABLE,   ReaderGone,  kCodeNoCommunication, PortProblem::NoReader},
    // A handle or context pcscd does not know (it was restarted).
    Result{SCARD_E_INVALID_HANDLE,       ReaderGone,  kCodeNoCommunication, PortProblem::NoReader},
    Result{SCARD_E_NO_SERVICE,           ServiceGone, kCodeNoCommunication, PortProblem::NoService},
    Result{SCARD_E_SERVICE_STOPPED,      ServiceGone, kCodeNoCommunication, PortProblem::NoService},
};
// Any other result.
constexpr Result kUnknown{0, ServiceGone, kCodeNoCommunication, PortProblem::Other};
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
