/*
 * Writes a trace line for the calls it overrides, after the wrapped link has returned, so that the
 * line can carry the result. The overrides share one shape: forward, put the arguments and what
 * came back into words, hand the text to write, and return the inner result unchanged. write adds
 * the time and flushes files; result joins a code with its description. Anything noted while an
 * inner call is still running therefore stands above that call's own line.
 */
#include "tracinglink.h"

#include "card/bytes.h"

#include <QDateTime>
#include <QFileDevice>
#include <QIODevice>

namespace {

// What formatting found where the format goes, in a word of the trace.
QString heldWord(cardlayout::Found::Held held)
{
    switch (held) {
    case cardlayout::Found::Held::Nothing:
        return QStringLiteral("pusta");
    case cardlayout::Found::Held::Header:
        return QStringLiteral("nagłówek");
    case cardlayout::Found::Held::BrokenHeader:
        return QStringLiteral("uszkodzony nagłówek");
    case cardlayout::Found::Held::Data:
        return QStringLiteral("dane");
    }
    return {};
}

// Whether the station's key fits a card, in a word of the trace.
QString keyWord(CardInfo::Key key)
{
    switch (key) {
    case CardInfo::Key::NotAsked:
        break;
    case CardInfo::Key::NotGiven:
        return QStringLiteral("nie podano");
    case CardInfo::Key::Fits:
        return QStringLiteral("pasuje");
    case CardInfo::Key::DoesNotFit:
        return QStringLiteral("nie pasuje");
    case CardInfo::Key::NoIdentity:
        return QStringLiteral("karta bez identyfikatora");
    }
    return QStringLiteral("-");
}

// "3 próby", "1 próba", "0 prób": the code's tries left as the trace says them.
QString triesWord(int tries)
{
    // Below zero there is no count to print. Otherwise the noun's form is picked from the number,
    // so 5 gives "5 prób" just as 0 does.
    if (tries < 0)
        return QStringLiteral("próby nieznane");
    const QString word = tries == 1                 ? QStringLiteral("próba")
                         : tries >= 2 && tries <= 4 ? QStringLiteral("próby")
                                                    : QStringLiteral("prób");
    return QStringLiteral("%1 %2").arg(tries).arg(word);
}

} // namespace

TracingLink::TracingLink(ReaderLink& inner, QIODevice& trace, Describer describe)
    : ForwardingLink(inner), m_trace(trace), m_describe(std::move(describe))
{
}

bool TracingLink::SerialPortPresent(std::uint8_t port)
{
    const bool present = inner().SerialPortPresent(port);
    write(QStringLiteral("SerialPortPresent(%1) = %2").arg(port).arg(present ? 1 : 0));
    return present;
}

KodBledu TracingLink::iInitializePort(std::uint8_t port, int baud, int p1, int p2)
{
    const KodBledu code = inner().iInitializePort(port, baud, p1, p2);
    // The result goes in last, here and in the other lines: QString::arg also replaces markers in
    // text already inserted, so a description holding something like %1 must meet no later arg
    // call.
    write(QStringLiteral("iInitializePort(%1, %2, %3, %4) = %5")
              .arg(port)
              .arg(baud)
              .arg(p1)
              .arg(p2)
              .arg(result(code)));
    return code;
}

void TracingLink::WylaczCTS()
{
    inner().WylaczCTS();
    write(QStringLiteral("WylaczCTS()"));
}

KodBledu TracingLink::readCardHeader(std::optional<cardlayout::Header>& header)
{
    const KodBledu code = inner().readCardHeader(header);
    // The header is looked at after the call and regardless of the code, so a dash means the inner
    // link left it empty.
    const QString found =
        header ? QStringLiteral("format %1 sieć %2").arg(int(header->format)).arg(header->network)
               : QStringLiteral("-");
    write(QStringLiteral("readCardHeader() odebrano %1 = %2").arg(found, result(code)));
    return code;
}

KodBledu TracingLink::formatCard(cardlayout::Format format, cardlayout::Overwrite overwrite,
                                 cardlayout::Found& found)
{
    const KodBledu code = inner().formatCard(format, overwrite, found);
    // Overwriting anything is marked in the arguments: format 2 gives "formatCard(2, nadpisz)"
    // instead of "formatCard(2)".
    const QString over =
        overwrite == cardlayout::Overwrite::Anything ? QStringLiteral(", nadpisz") : QString();
    write(QStringLiteral("formatCard(%1%2) odebrano %3 bajtów, %4 = %5")
              .arg(int(format))
              .arg(over)
              .arg(found.cardBytes)
              .arg(heldWord(found.held), result(code)));
    return code;
}

KodBledu TracingLink::readCardInfo(CardInfo& info)
{
    const KodBledu code = inner().readCardInfo(info);
    QString found = info.family.isEmpty()
                        ? QStringLiteral("-")
                        : QStringLiteral("%1 %2 bajtów").arg(info.family).arg(info.bytes);
    // The tries and the key word belong to a card with a code, so the line of another card ends
    // after its size.
    if (info.codeProtected)
        found +=
            QStringLiteral(", kod: %1, klucz %2").arg(triesWord(info.triesLeft), keyWord(info.key));
    write(QStringLiteral("readCardInfo() odebrano %1 = %2").arg(found, result(code)));
    return code;
}

KodBledu TracingLink::waitForCard(bool present, int timeoutMs)
{
    const KodBledu code = inner().waitForCard(present, timeoutMs);
    write(QStringLiteral("waitForCard(%1, %2) = %3")
              .arg(present ? 1 : 0)
              .arg(timeoutMs)
              .arg(result(code)));
    return code;
}

void TracingLink::UnInitializePort()
{
    inner().UnInitializePort();
    write(QStringLiteral("UnInitializePort()"));
}

KodBledu TracingLink::RSSequenceMervo(std::uint8_t command, std::uint8_t replyLen,
                                      std::uint8_t sendLen, std::uint8_t reply2Len, Buffer& reply,
                                      Buffer& reply2, const Buffer& send)
{
    const KodBledu code =
        inner().RSSequenceMervo(command, replyLen, sendLen, reply2Len, reply, reply2, send);
    // The answer's data: what the caller takes from the buffer it made room in, and only
    // when the command succeeded (the buffers mean nothing otherwise).
    QString received = bytes::hex(nullptr, 0);
    if (code == 0) {
        // A command answers in reply when replyLen is above zero and otherwise in reply2; the last
        // byte of either is left out. A replyLen of 33 gives 32 data bytes, and a reply2Len of 1
        // gives none, printed as a dash. The check on reply2Len keeps a zero from becoming a
        // length of -1.
        received = replyLen > 0 ? bytes::hex(reply.data(), replyLen - 1)
                                : bytes::hex(reply2.data(), reply2Len > 0 ? reply2Len - 1 : 0);
    }
    write(QStringLiteral("RSSequenceMervo(%1, %2, %3, %4) wysłano %5 odebrano %6 = %7")
              .arg(command)
              .arg(replyLen)
              .arg(sendLen)
              .arg(reply2Len)
              .arg(bytes::hex(send.data(), sendLen), received, result(code)));
    return code;
}

void TracingLink::note(const QString& text)
{
    write(text);
}

void TracingLink::write(const QString& text)
{
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    m_trace.write((stamp + QLatin1Char(' ') + text + QLatin1Char('\n')).toUtf8());
    // Flushing hands the line to the system at once, so it is not lost in the program's buffer if
    // the program crashes. QIODevice itself has no flush, hence the cast.
    if (auto* file = qobject_cast<QFileDevice*>(&m_trace))
        file->flush();
}

QString TracingLink::result(KodBledu code) const
{
    // The describer may be empty, and calling an empty std::function throws. With no text the bare
    // number remains, without a trailing blank.
    const QString text = m_describe ? m_describe(code) : QString();
    return text.isEmpty() ? QString::number(code) : QString::number(code) + QLatin1Char(' ') + text;
}
