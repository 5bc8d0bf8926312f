/*
 * Checks the serial protocol's framing and the reader's end of it in memory, without a port or a
 * clock. The first tests compare the bytes of encode with ones written out by hand, then hand
 * frames, whole, cut or spoilt, to decode and FrameDecoder. The later ones feed encoded commands
 * to a ProtocolServer on top of a VirtualReader and pass the time in milliseconds as an argument,
 * so repeats and timeouts are exact. The reader's log tells whether a command ran again or only
 * its kept answer was sent again. Within a server test the calls depend on their order and on
 * rising times.
 */
#include "card/bytes.h"
#include "card/commands.h"
#include "serial/protocol.h"
#include "serial/protocolserver.h"
#include "simulator/virtualreader.h"
#include "testsupport.h"

#include <QTest>

using protocol::Frame;
using protocol::FrameDecoder;
using protocol::Sender;
using Status = FrameDecoder::Status;

// Puts Frame into Qt's type system, which addColumn and QFETCH go through to store and fetch table
// cells. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(protocol::Frame)

namespace {

// The sequence number goes in unreduced; encode keeps its low six bits, so 64 + 63 = 127 ends up
// as 63.
Frame hostFrame(std::uint8_t seq, std::uint8_t command, const QByteArray& data = {})
{
    return Frame{Sender::Host, seq, command, data};
}

Frame readerFrame(std::uint8_t seq, std::uint8_t code, const QByteArray& data = {})
{
    return Frame{Sender::Reader, seq, code, data};
}

QByteArray nak()
{
    return QByteArray(1, char(protocol::kNak));
}

// The bytes of a frame: `body` and its CRC, low byte first.
QByteArray withCrc(const QByteArray& body)
{
    // The CRC runs over the whole body, first byte included, so a changed sequence number shows as
    // well. A CRC of 0x29B1 is appended as B1 29.
    const std::uint16_t crc = bytes::crc16(body.constData(), std::size_t(body.size()));
    return body + char(crc & 0xFF) + char(crc >> 8);
}

// Nine bytes: the first with sequence number 9, the command 15, five of data and two of CRC. It is
// a write, so a second run of it would matter.
QByteArray giftWrite()
{
    return protocol::encode(hostFrame(9, 15, rawBytes({0x2C, 0x01, 0x10, 0x27, 0x00})));
}

} // namespace

class TestProtocol : public QObject
{
    Q_OBJECT

private slots:
    void crcCheckValue()
    {
        // CRC-16/CCITT-FALSE check value.
        QCOMPARE(bytes::crc16("123456789", 9), std::uint16_t(0x29B1));
    }

    // The first byte of a body is 0x80 for the host or 0xC0 for the reader, plus the sequence
    // number: 0x80 + 7 = 0x87, 0xC0 + 7 = 0xC7.
    void exactBytes_data()
    {
        QTest::addColumn<Frame>("frame");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("command, short form")
            << hostFrame(7, 10, rawBytes({0x2C, 0x01})) << rawBytes({0x87, 10, 0x2C, 0x01});
        QTest::newRow("sequence number modulo 64") << hostFrame(64 + 63, 1) << rawBytes({0xBF, 1});
        QTest::newRow("answer with data") << readerFrame(7, 0, rawBytes({0x10, 0x27, 0x00}))
                                          << rawBytes({0xC7, 0, 0x10, 0x27, 0x00});
        QTest::newRow("answer with a code carries no data")
            << readerFrame(0, 50, rawBytes({1, 2})) << rawBytes({0xC0, 50});
        // The long form puts 0 where a short frame has its command, then the command, the data
        // length and the data: 0, 22, 1, 5. It also serves a table command whose length differs
        // from the table's, as in the next row.
        QTest::newRow("unknown command, long form")
            << hostFrame(1, 22, rawBytes({5})) << rawBytes({0x81, 0, 22, 1, 5});
        QTest::newRow("known command, other length: long form")
            << hostFrame(2, 2, rawBytes({5})) << rawBytes({0x82, 0, 2, 1, 5});
    }

    void exactBytes()
    {
        QFETCH(Frame, frame);
        QFETCH(QByteArray, body);
        QCOMPARE(protocol::encode(frame), withCrc(body));
    }

    // Every command of the table goes out in the short form: three bytes of framing.
    void everyCommandHasTheShortForm()
    {
        for (const commands::Command& c : commands::kAll) {
            QVERIFY(protocol::shortForm(c.number, c.sendLen));
            const QByteArray bytes =
                protocol::encode(hostFrame(1, c.number, QByteArray(c.sendLen, '\x11')));
            // The 1 is the command byte here and the code byte in the reply: five data bytes make
            // 3 + 1 + 5 = 9.
            QCOMPARE(bytes.size(), protocol::kFramingBytes + 1 + c.sendLen);
            const QByteArray reply =
                protocol::encode(readerFrame(1, 0, QByteArray(c.answerBytes(), '\x22')));
            QCOMPARE(reply.size(), protocol::kFramingBytes + 1 + c.answerBytes());
            QCOMPARE(protocol::exchangeBytes(c.number, c.sendLen, c.answerBytes()),
                     int(bytes.size() + reply.size()));
        }
        // The long form's two bytes count as well.
        QCOMPARE(protocol::exchangeBytes(kUnknownCommand, 1, 0),
                 int(protocol::encode(hostFrame(1, kUnknownCommand, rawBytes({1}))).size() +
                     protocol::encode(readerFrame(1, 0)).size()));
        QVERIFY(!protocol::shortForm(0, 0));
        QVERIFY(!protocol::shortForm(kUnknownCommand, 0));
        QVERIFY(!protocol::shortForm(1, 1));
    }

    // An answer frame carries no length of its own, so the receiver has to be told how many data
    // bytes to expect. Command rows give 0, as their length follows from the table or from the
    // long form's length byte.
    void roundTrip_data()
    {
        QTest::addColumn<Frame>("frame");
        QTest::addColumn<int>("answerBytes");
        QTest::newRow("status command") << hostFrame(0, 1) << 0;
        QTest::newRow("answer with data") << readerFrame(63, 0, rawBytes({0x43})) << 1;
        QTest::newRow("reader code, no data") << readerFrame(9, 52) << 5;
        // Once a frame is open, bytes that look like a frame's start must count as data: 0xC5
        // could open a reader's frame, 0x85 a host's.
        QTest::newRow("control bytes in data")
            << hostFrame(3, 9, rawBytes({0xC5, 0x85, 0x15, 0x00, 0xFF})) << 0;
        QTest::newRow("32 bytes of name") << hostFrame(4, 8, QByteArray(32, char(0xC0))) << 0;
        QTest::newRow("long form, no data") << hostFrame(5, kUnknownCommand) << 0;
        QTest::newRow("long form, 255 bytes")
            << hostFrame(6, 200, QByteArray(255, char(0x80))) << 0;
        QTest::newRow("255 answer bytes") << readerFrame(1, 0, QByteArray(255, char(0xC1))) << 255;
    }

    void roundTrip()
    {
        QFETCH(Frame, frame);
        QFETCH(int, answerBytes);
        Frame out;
        QCOMPARE(protocol::decode(protocol::encode(frame), frame.from, out, answerBytes),
                 Status::Complete);
        QCOMPARE(out, frame);
        // Fed one byte at a time after line noise, the decoder finds the same frame.
        FrameDecoder decoder(frame.from, answerBytes);
        // A frame start of the other direction must not open a frame, or the real one behind it
        // would be swallowed as its contents.
        const std::uint8_t otherMark =
            frame.from == Sender::Host ? protocol::kReaderMark : protocol::kHostMark;
        QCOMPARE(decoder.push(0x00), Status::Ignored);
        QCOMPARE(decoder.push(protocol::kNak), Status::Ignored);
        QCOMPARE(decoder.push(otherMark | frame.seq), Status::Ignored);
        const QByteArray bytes = protocol::encode(frame);
        for (int i = 0; i < bytes.size() - 1; ++i)
            QCOMPARE(decoder.push(std::uint8_t(bytes[i])), Status::Partial);
        QCOMPARE(decoder.push(std::uint8_t(bytes.back())), Status::Complete);
        QCOMPARE(decoder.frame(), frame);
        QCOMPARE(decoder.raw(), bytes);
        QVERIFY(!decoder.inFrame());
    }

    void wrongDirectionIsNotAFrame()
    {
        Frame out;
        QVERIFY(protocol::decode(protocol::encode(hostFrame(1, 1)), Sender::Reader, out) !=
                Status::Complete);
        QVERIFY(protocol::decode(protocol::encode(readerFrame(1, 0, rawBytes({0x43}))),
                                 Sender::Host, out) != Status::Complete);
    }

    // The code byte tells a bare code from the start of an answer with data.
    void answerLengthFollowsTheCode()
    {
        // The decoder expects three data bytes, yet a code other than 0 ends the frame after four
        // bytes: first byte, code and CRC.
        FrameDecoder decoder(Sender::Reader, 3);
        const QByteArray coded = protocol::encode(readerFrame(4, 51));
        QCOMPARE(coded.size(), 4);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(decoder.push(std::uint8_t(coded[i])), Status::Partial);
        QCOMPARE(decoder.push(std::uint8_t(coded[3])), Status::Complete);
        QCOMPARE(decoder.frame(), readerFrame(4, 51));

        // The same decoder goes on without a reset. Code 0 now makes it wait for all 3 + 1 + 3 = 7
        // bytes.
        const QByteArray data = protocol::encode(readerFrame(5, 0, rawBytes({7, 8, 9})));
        for (int i = 0; i < data.size() - 1; ++i)
            QCOMPARE(decoder.push(std::uint8_t(data[i])), Status::Partial);
        QCOMPARE(decoder.push(std::uint8_t(data.back())), Status::Complete);
        QCOMPARE(decoder.frame().data, rawBytes({7, 8, 9}));
    }

    void everyCorruptedByteIsCaught_data()
    {
        QTest::addColumn<Frame>("frame");
        QTest::addColumn<int>("answerBytes");
        QTest::newRow("answer") << readerFrame(42, 0, rawBytes({1, 2, 3, 4, 5})) << 5;
        QTest::newRow("answer with a code") << readerFrame(42, 50) << 5;
        QTest::newRow("command") << hostFrame(42, 16, rawBytes({10, 1, 2, 3, 4, 5})) << 0;
        QTest::newRow("command, long form") << hostFrame(42, 30, rawBytes({1, 2})) << 0;
    }

    void everyCorruptedByteIsCaught()
    {
        QFETCH(Frame, frame);
        QFETCH(int, answerBytes);
        const QByteArray good = protocol::encode(frame);
        for (int pos = 0; pos < good.size(); ++pos) {
            // The masks flip the lowest bit, the highest bit and the whole byte. The host's first
            // byte 0xAA becomes 0xAB, another sequence number, or 0x2A or 0x55, neither of them a
            // frame start.
            for (int mask : {0x01, 0x80, 0xFF}) {
                QByteArray bad = good;
                bad[pos] = char(bad[pos] ^ mask);
                Frame out;
                // A changed code or length byte moves the place where the frame seems to end, so
                // Partial is as good a result as Corrupt here; only Complete would be wrong.
                const Status s = protocol::decode(bad, frame.from, out, answerBytes);
                QVERIFY2(s != Status::Complete, qPrintable(QStringLiteral("byte %1").arg(pos)));
            }
        }
    }

    void truncatedFrameStaysPartial()
    {
        const QByteArray good = protocol::encode(readerFrame(1, 0, rawBytes({9, 8, 7})));
        // The frame has seven bytes, so prefixes of one to six are tried; the longest lacks only
        // the second CRC byte.
        for (int n = 1; n < good.size(); ++n) {
            Frame out;
            QCOMPARE(protocol::decode(good.left(n), Sender::Reader, out, 3), Status::Partial);
        }
    }

    // A command byte the table does not know cannot open a short command frame.
    void unknownCommandInShortFormIsCorrupt()
    {
        FrameDecoder decoder(Sender::Host);
        // 0x85 opens a host frame with sequence number 5. The next byte settles it: a short frame
        // takes its length from the table, so without an entry there is no end to wait for.
        QCOMPARE(decoder.push(0x85), Status::Partial);
        QCOMPARE(decoder.push(kUnknownCommand), Status::Corrupt);
        QVERIFY(!decoder.inFrame());
        QCOMPARE(decoder.raw(), rawBytes({0x85, kUnknownCommand}));
    }

    void decoderRecoversAfterCorruptFrame()
    {
        QByteArray bad = protocol::encode(readerFrame(1, 0, rawBytes({1})));
        // Byte 2 is the only data byte. Changing it leaves the length alone, so the damage shows
        // at the last CRC byte and nothing of the bad frame runs into the good one.
        bad[2] = char(bad[2] ^ 0x10);
        const QByteArray good = protocol::encode(readerFrame(2, 0, rawBytes({2})));
        FrameDecoder decoder(Sender::Reader, 1);
        Status last = Status::Ignored;
        for (char c : bad)
            last = decoder.push(std::uint8_t(c));
        QCOMPARE(last, Status::Corrupt);
        for (char c : good)
            last = decoder.push(std::uint8_t(c));
        QCOMPARE(last, Status::Complete);
        QCOMPARE(decoder.frame().seq, std::uint8_t(2));
    }

    // The reader's end: one command frame in, the answer frame out, no acknowledgement bytes.
    void serverAnswersStatus()
    {
        VirtualReader reader;
        reader.insertCard(VirtualReader::sampleCustomerCard());
        ProtocolServer server(reader);
        const auto out = server.feed(protocol::encode(hostFrame(5, 1)), 0);
        QCOMPARE(out.bytes, protocol::encode(readerFrame(5, 0, rawBytes({0x43}))));
        QCOMPARE(out.executed.size(), std::size_t(1));
        QVERIFY(!out.portGone);
    }

    void repeatedSequenceIsAnsweredWithoutRunningAgain()
    {
        VirtualReader reader;
        reader.insertCard(VirtualReader::sampleServiceCard());
        ProtocolServer server(reader);
        const QByteArray write = giftWrite();
        const auto first = server.feed(write, 0);
        QCOMPARE(first.bytes, protocol::encode(readerFrame(9, 0)));
        const auto again = server.feed(write, 10);
        QCOMPARE(again.bytes, first.bytes);
        // `executed` lists what this one call ran, while the log counts over the reader's whole
        // life.
        QVERIFY(again.executed.empty());
        QCOMPARE(reader.log.size(), std::size_t(1));

        // NAK asks for the answer again.
        const auto resent = server.feed(nak(), 20);
        QCOMPARE(resent.bytes, first.bytes);
        QCOMPARE(reader.log.size(), std::size_t(1));

        // A repeat may come as long as the host keeps trying.
        QCOMPARE(server.feed(write, 20 + protocol::kHostRepeatsWithinMs).bytes, first.bytes);
        QCOMPARE(reader.log.size(), std::size_t(1));

        // Another sequence number with the same command is a new command, and it releases the
        // kept answer: the first frame once more is new as well.
        const auto next = server.feed(
            protocol::encode(hostFrame(10, 15, rawBytes({0x2C, 0x01, 0x10, 0x27, 0x00}))), 2000);
        QCOMPARE(next.bytes, protocol::encode(readerFrame(10, 0)));
        QCOMPARE(reader.log.size(), std::size_t(2));
        QCOMPARE(server.feed(write, 2010).executed.size(), std::size_t(1));
        QCOMPARE(reader.log.size(), std::size_t(3));

        // So is the same frame after the host has been quiet longer than any of its repeats.
        QCOMPARE(server.feed(write, 2020 + protocol::kReaderKeepsAnswerMs).executed.size(),
                 std::size_t(1));
        QCOMPARE(reader.log.size(), std::size_t(4));
    }

    void corruptCommandIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray badCrc = protocol::encode(hostFrame(1, 2));
        // Command 2 turns into 3 while the CRC still belongs to 2. In the next row the CRC is
        // right and the command byte is at fault.
        badCrc[1] = char(3);
        QTest::newRow("CRC") << badCrc;
        QTest::newRow("unknown command in the short form") << withCrc(rawBytes({0x81, 22}));
    }

    void corruptCommandIsRefused()
    {
        QFETCH(QByteArray, bytes);
        VirtualReader reader;
        ProtocolServer server(reader);
        // Only the first byte is compared: the short-form row is refused at its second byte, and
        // the two CRC bytes behind it are still fed to the server.
        QCOMPARE(server.feed(bytes, 0).bytes.left(1), nak());
        QVERIFY(reader.log.empty());
    }

    // The reader runs the long form like any command; it knows neither an unknown command nor a
    // status command carrying data.
    void longFormReachesTheReader()
    {
        VirtualReader reader;
        reader.insertCard(VirtualReader::sampleCustomerCard());
        ProtocolServer server(reader);
        QCOMPARE(
            server.feed(protocol::encode(hostFrame(1, kUnknownCommand, rawBytes({1, 2}))), 0).bytes,
            protocol::encode(readerFrame(1, kCodeOutOfRange)));
        QCOMPARE(server.feed(protocol::encode(hostFrame(2, 1, rawBytes({1}))), 10).bytes,
                 protocol::encode(readerFrame(2, kCodeOutOfRange)));
        // Both calls are logged although both got an error code, so the refusal comes from the
        // reader and not from the framing.
        QCOMPARE(reader.log.size(), std::size_t(2));
        QCOMPARE(reader.log[0].command, kUnknownCommand);
        QCOMPARE(reader.log[0].sent, rawBytes({1, 2}));
        QCOMPARE(reader.log[1].sent, rawBytes({1}));
    }

    void partialCommandEndsInReaderTimeout()
    {
        VirtualReader reader;
        // 40 is the receive timeout in milliseconds: bytes fed at 100 set the deadline to 140,
        // where 139 is too early and 140 already counts.
        ProtocolServer server(reader, 40);
        const QByteArray frame = protocol::encode(hostFrame(37, 2));
        QVERIFY(server.feed(frame.left(3), 100).bytes.isEmpty());
        QCOMPARE(server.deadline(), std::optional<std::int64_t>(140));
        QVERIFY(server.poll(139).bytes.isEmpty());
        QCOMPARE(server.poll(140).bytes,
                 protocol::encode(readerFrame(37, ProtocolServer::kOwnReceiveTimeout)));
        QVERIFY(!server.deadline());
        QVERIFY(reader.log.empty());

        // The first byte alone names the sequence number, so it is answered as well.
        QVERIFY(server.feed(frame.left(1), 200).bytes.isEmpty());
        QCOMPARE(server.poll(300).bytes,
                 protocol::encode(readerFrame(37, ProtocolServer::kOwnReceiveTimeout)));
        QVERIFY(!server.deadline());
    }

    // A write whose answer was lost, repeated with a byte missing, then repeated whole: the
    // reader answers its receive timeout, keeps the write's answer, and runs the write once.
    void cutRepeatKeepsTheAnswer()
    {
        VirtualReader reader;
        reader.insertCard(VirtualReader::sampleServiceCard());
        ProtocolServer server(reader, 40);
        const QByteArray write = giftWrite();
        const QByteArray answer = server.feed(write, 0).bytes;
        QCOMPARE(reader.log.size(), std::size_t(1));

        QByteArray cut = write;
        // Eight of nine bytes are left, so the decoder goes on waiting and only the timeout ends
        // the frame.
        cut.remove(3, 1);
        QVERIFY(server.feed(cut, 100).bytes.isEmpty());
        const QByteArray timeout = protocol::encode(readerFrame(9, kCodeReaderTimeout));
        QCOMPARE(server.poll(140).bytes, timeout);
        // NAK repeats the last answer sent, here the timeout. The whole repeat after it still gets
        // the write's own answer, so the server must hold the two apart.
        QCOMPARE(server.feed(nak(), 150).bytes, timeout);

        QCOMPARE(server.feed(write, 200).bytes, answer);
        QCOMPARE(reader.log.size(), std::size_t(1));
    }

    void transportFaults()
    {
        VirtualReader reader;
        reader.insertCard(VirtualReader::sampleServiceCard());
        ProtocolServer server(reader);
        const QByteArray cmd = protocol::encode(hostFrame(1, 12));

        // Silence is kept like an answer: the same frame at 10 and the NAK at 15 get nothing
        // either. The next fault therefore needs a command with a new sequence number.
        reader.injectFault({Fault::Kind::Silent, 12, 1, 0});
        QVERIFY(server.feed(cmd, 0).bytes.isEmpty());
        QVERIFY(server.feed(cmd, 10).bytes.isEmpty()); // its retry stays unanswered too
        QVERIFY(server.feed(nak(), 15).bytes.isEmpty());

        // A garbled answer has the length of the command's answer; so has every repeat of it.
        reader.injectFault({Fault::Kind::Garbage, 12, 1, 0});
        const QByteArray cmd2 = protocol::encode(hostFrame(2, 12));
        const auto garbled = server.feed(cmd2, 20);
        QCOMPARE(garbled.bytes.size(),
                 protocol::kFramingBytes + 1 + commands::kReadPointValue.answerBytes());
        Frame out;
        const int answerBytes = commands::kReadPointValue.answerBytes();
        // With the right length the receiver reaches the end of the frame and finds the CRC wrong,
        // rather than waiting for more bytes.
        QCOMPARE(protocol::decode(garbled.bytes, Sender::Reader, out, answerBytes),
                 Status::Corrupt);
        QCOMPARE(server.feed(nak(), 30).bytes, garbled.bytes);
        QCOMPARE(server.feed(cmd2, 35).bytes, garbled.bytes);
        // One run for each of the two sequence numbers; the repeats and the NAKs added none.
        QCOMPARE(reader.log.size(), std::size_t(2));

        reader.injectFault({Fault::Kind::PortGone, 12, 1, 0});
        const auto gone = server.feed(protocol::encode(hostFrame(3, 12)), 40);
        QVERIFY(gone.portGone);
        QVERIFY(gone.bytes.isEmpty());
    }
};

// Supplies a main without a GUI that runs the private slots. The .moc include has to follow,
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
