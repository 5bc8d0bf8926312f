/*
 * Checks the link's wire format from both ends: encoding and decoding of single frames, then the
 * command server that answers them. The frame tests build a Frame, encode it and decode it whole
 * or byte by byte, some after damaging or cutting the bytes. The server tests feed encoded
 * commands to a ProtocolServer over a VirtualReader, then compare the reply bytes and, where it
 * matters, the reader's log, which shows whether a command really ran. Time is a number passed to
 * feed and poll, so timeouts are tested without waiting.
 */
#include "link/protocol.h"
#include "link/protocolserver.h"
#include "link/virtualreader.h"
#include "testsupport.h"

#include <QTest>

using protocol::Frame;
using protocol::FrameDecoder;
using Status = FrameDecoder::Status;

// Lets a Frame be held in a QVariant, which the "frame" column of roundTrip_data and its QFETCH
// depend on.
Q_DECLARE_METATYPE(protocol::Frame)

namespace {

Frame hostFrame(std::uint8_t seq, std::uint8_t command, const QByteArray& data = {})
{
    return Frame{protocol::kHostStart, seq, command, data};
}

Frame readerFrame(std::uint8_t seq, std::uint8_t code, const QByteArray& data = {})
{
    return Frame{protocol::kReaderStart, seq, code, data};
}

QByteArray ack()
{
    return QByteArray(1, char(protocol::kAck));
}

QByteArray nak()
{
    return QByteArray(1, char(protocol::kNak));
}

} // namespace

class TestProtocol : public QObject
{
    Q_OBJECT

private slots:
    // The check value pins the CRC variant as well as the arithmetic: the same polynomial started
    // from 0 instead of 0xFFFF would give 0x31C3.
    void crcCheckValue()
    {
        // CRC-16/CCITT-FALSE check value.
        QCOMPARE(protocol::crc16("123456789", 9), std::uint16_t(0x29B1));
    }

    // Fixes the layout byte by byte, since a round trip alone would also pass if encode and decode
    // shared a mistake. The length byte counts the data only (2 here, without the command), and
    // the CRC covers all that precedes it, start byte included, and goes low byte first.
    void exactBytes()
    {
        const QByteArray bytes = protocol::encode(hostFrame(7, 10, bajty({0x2C, 0x01})));
        const std::uint16_t crc = protocol::crc16(bytes.constData(), 6);
        QCOMPARE(bytes, bajty({0xA5, 7, 2, 10, 0x2C, 0x01, crc & 0xFF, crc >> 8}));
        QCOMPARE(bytes.size(), protocol::kFramingBytes + 1 + 2);
    }

    void roundTrip_data()
    {
        QTest::addColumn<Frame>("frame");
        QTest::newRow("status command") << hostFrame(0, 1);
        QTest::newRow("answer with data") << readerFrame(255, 0, bajty({0x43}));
        QTest::newRow("reader code, no data") << readerFrame(9, 52);
        // Start bytes inside the data must not restart the decoder; the length byte, not a marker,
        // decides where a frame ends.
        QTest::newRow("control bytes in data")
            << hostFrame(3, 8, bajty({0xA5, 0x5A, 0x06, 0x15, 0x00, 0xFF}));
        // The length is a single byte, so 255 is the most data a frame can carry.
        QTest::newRow("255 data bytes") << readerFrame(1, 0, QByteArray(255, char(0xA5)));
    }

    void roundTrip()
    {
        QFETCH(Frame, frame);
        Frame out;
        QCOMPARE(protocol::decode(protocol::encode(frame), frame.start, out), Status::Complete);
        QCOMPARE(out, frame);
        // Fed one byte at a time after line noise, the decoder finds the same frame.
        FrameDecoder decoder(frame.start);
        QCOMPARE(decoder.push(0x00), Status::Ignored);
        // An ACK ahead of the start byte has to be skipped, because the server sends one directly
        // before its answer frame.
        QCOMPARE(decoder.push(protocol::kAck), Status::Ignored);
        const QByteArray bytes = protocol::encode(frame);
        for (int i = 0; i < bytes.size() - 1; ++i)
            QCOMPARE(decoder.push(std::uint8_t(bytes[i])), Status::Partial);
        QCOMPARE(decoder.push(std::uint8_t(bytes.back())), Status::Complete);
        QCOMPARE(decoder.frame(), frame);
        QVERIFY(!decoder.inFrame());
    }

    // The frame is intact and its CRC matches; the start byte alone tells a host's frame from a
    // reader's.
    void wrongDirectionIsNotAFrame()
    {
        Frame out;
        QVERIFY(protocol::decode(protocol::encode(hostFrame(1, 1)), protocol::kReaderStart, out) !=
                Status::Complete);
    }

    void everyCorruptedByteIsCaught()
    {
        const Frame frame = readerFrame(42, 0, bajty({1, 2, 3, 4, 5}));
        const QByteArray good = protocol::encode(frame);
        for (int pos = 0; pos < good.size(); ++pos) {
            // Flips the lowest bit, the highest bit, then all bits of each byte. The test asks
            // only for "not Complete" because the outcome depends on the position: a length of 5
            // turned into 133 leaves the decoder waiting for more data, while a changed data byte
            // fails the CRC.
            for (int mask : {0x01, 0x80, 0xFF}) {
                QByteArray bad = good;
                bad[pos] = char(bad[pos] ^ mask);
                Frame out;
                const Status s = protocol::decode(bad, protocol::kReaderStart, out);
                QVERIFY2(s != Status::Complete, qPrintable(QStringLiteral("byte %1").arg(pos)));
            }
        }
    }

    void truncatedFrameStaysPartial()
    {
        const QByteArray good = protocol::encode(readerFrame(1, 0, bajty({9, 8, 7})));
        for (int n = 1; n < good.size(); ++n) {
            Frame out;
            QCOMPARE(protocol::decode(good.left(n), protocol::kReaderStart, out), Status::Partial);
        }
    }

    void decoderRecoversAfterCorruptFrame()
    {
        QByteArray bad = protocol::encode(readerFrame(1, 0, bajty({1})));
        // Index 4 is the single data byte, after start, sequence, length and code. With the length
        // intact the frame still ends where expected, so Corrupt comes on its last byte and the
        // good frame starts cleanly.
        bad[4] = char(bad[4] ^ 0x10);
        const QByteArray good = protocol::encode(readerFrame(2, 0, bajty({2})));
        FrameDecoder decoder(protocol::kReaderStart);
        Status last = Status::Ignored;
        for (char c : bad)
            last = decoder.push(std::uint8_t(c));
        QCOMPARE(last, Status::Corrupt);
        for (char c : good)
            last = decoder.push(std::uint8_t(c));
        QCOMPARE(last, Status::Complete);
        QCOMPARE(decoder.frame().seq, std::uint8_t(2));
    }

    // The reader's end: one command frame in, ACK and the answer frame out.
    void serverAnswersStatus()
    {
        VirtualReader reader;
        reader.insertCard(VirtualReader::sampleCustomerCard());
        ProtocolServer server(reader);
        const auto out = server.feed(protocol::encode(hostFrame(5, 1)), 0);
        QCOMPARE(out.bytes, ack() + protocol::encode(readerFrame(5, 0, bajty({0x43}))));
        QCOMPARE(out.executed.size(), std::size_t(1));
        QVERIFY(!out.portGone);
    }

    // A host that missed the answer repeats its command with the same sequence number. The server
    // must then replay the stored reply, or a write would be carried out twice; the log size shows
    // how often it ran.
    void repeatedSequenceIsAnsweredWithoutRunningAgain()
    {
        VirtualReader reader;
        reader.insertCard(VirtualReader::sampleCustomerCard());
        ProtocolServer server(reader);
        const QByteArray write = protocol::encode(hostFrame(9, 9, bajty({3, 1, 0, 0, 0})));
        const auto first = server.feed(write, 0);
        const auto again = server.feed(write, 10);
        QCOMPARE(again.bytes, first.bytes);
        QVERIFY(again.executed.empty());
        QCOMPARE(reader.log.size(), std::size_t(1));

        // NAK asks for the answer frame alone.
        const auto resent = server.feed(nak(), 20);
        // mid(1) drops the leading ACK of the first reply.
        QCOMPARE(resent.bytes, first.bytes.mid(1));

        // Once acknowledged, the same bytes are a new transaction.
        QVERIFY(server.feed(ack(), 30).bytes.isEmpty());
        const auto fresh = server.feed(write, 40);
        QCOMPARE(fresh.executed.size(), std::size_t(1));
        QCOMPARE(reader.log.size(), std::size_t(2));

        // Another sequence number with the same command is new as well.
        (void)server.feed(protocol::encode(hostFrame(10, 9, bajty({3, 1, 0, 0, 0}))), 50);
        QCOMPARE(reader.log.size(), std::size_t(3));
    }

    void corruptCommandIsRefused()
    {
        VirtualReader reader;
        ProtocolServer server(reader);
        QByteArray bad = protocol::encode(hostFrame(1, 2));
        // Changes the command from 2 to 3 but keeps the CRC computed for 2.
        bad[3] = char(3);
        QCOMPARE(server.feed(bad, 0).bytes, nak());
        QVERIFY(reader.log.empty());
    }

    void partialCommandEndsInReaderTimeout()
    {
        VirtualReader reader;
        ProtocolServer server(reader, 40);
        const QByteArray frame = protocol::encode(hostFrame(77, 2));
        // Three bytes hold start, sequence and length, enough for the server to know the sequence
        // number 77 that its timeout answer must carry. Fed at 100 with a limit of 40, the
        // deadline is 140: nothing at 139, the answer at 140.
        QVERIFY(server.feed(frame.left(3), 100).bytes.isEmpty());
        QCOMPARE(server.deadline(), std::optional<std::int64_t>(140));
        QVERIFY(server.poll(139).bytes.isEmpty());
        QCOMPARE(server.poll(140).bytes,
                 protocol::encode(readerFrame(77, ProtocolServer::kOwnReceiveTimeout)));
        QVERIFY(!server.deadline());
        QVERIFY(reader.log.empty());

        // Only the start byte: nothing to answer to.
        QVERIFY(server.feed(frame.left(1), 200).bytes.isEmpty());
        QVERIFY(server.poll(300).bytes.isEmpty());
        QVERIFY(!server.deadline());
    }

    void transportFaults()
    {
        VirtualReader reader;
        reader.insertCard(VirtualReader::sampleCustomerCard());
        ProtocolServer server(reader);
        const QByteArray cmd = protocol::encode(hostFrame(1, 2));

        reader.injectFault({Fault::Kind::Silent, 2, 1, 0});
        QVERIFY(server.feed(cmd, 0).bytes.isEmpty());
        QVERIFY(server.feed(cmd, 10).bytes.isEmpty()); // its retry stays unanswered too

        reader.injectFault({Fault::Kind::Garbage, 2, 1, 0});
        // A new sequence number, so that the server doesn't take this for another retry of the
        // silent command.
        const QByteArray cmd2 = protocol::encode(hostFrame(2, 2));
        const auto garbled = server.feed(cmd2, 20);
        QVERIFY(garbled.bytes.startsWith(ack()));
        Frame out;
        QCOMPARE(protocol::decode(garbled.bytes.mid(1), protocol::kReaderStart, out),
                 Status::Corrupt);
        // A NAK brings the same garbled answer again, so asking for a resend can't get round this
        // fault.
        const auto again = server.feed(nak(), 30);
        QCOMPARE(protocol::decode(again.bytes, protocol::kReaderStart, out), Status::Corrupt);

        reader.injectFault({Fault::Kind::PortGone, 2, 1, 0});
        const auto gone = server.feed(protocol::encode(hostFrame(3, 2)), 40);
        QVERIFY(gone.portGone);
        // Not even the ACK goes out once the port is gone.
        QVERIFY(gone.bytes.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
