#pragma once

// The PC/SC link of tst_pcsclink with its pcscd and the card in its reader: the scripted pcscd
// in the process (fakepcsc.h), or inside a PC/SC rig a real one with mervo-sim --pcsc playing
// the card (MERVO_SIM_PATH: the program's path, from CMake).
#include "pcsc/pcsclink.h"
#include "pcsc/systempcsc.h"

#include "card/commands.h"
#include "fakepcsc.h"
#include "pcsccardsim.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <memory>
#include <span>

inline constexpr std::uint8_t kCom = 4;
inline constexpr std::uint8_t kNoReaderCom = 6;
inline const QString kReader = QStringLiteral("Virtual PCD 00 00");

// A pcscd with one reader and the card in it, steered with the simulator's command language.
class Backend
{
public:
    virtual ~Backend() = default;
    [[nodiscard]] virtual bool ready() const = 0;
    [[nodiscard]] virtual bool control(const QString& line) = 0;
    // The memory of the card in the reader; empty without one.
    [[nodiscard]] virtual QByteArray dump() = 0;
    // A PC/SC link over this pcscd, as a program makes it.
    [[nodiscard]] virtual std::unique_ptr<PcscLink> link(PcscLink::Bindings bindings) = 0;
};

class FakeBackend : public Backend
{
public:
    explicit FakeBackend(const QString& insert, const FamilyCommands& family)
        : reader(pcsc.addReader(kReader, family))
    {
        (void)reader.control.insert(insert);
    }
    bool ready() const override { return true; }
    bool control(const QString& line) override
    {
        return reader.control.execute(line).startsWith(QLatin1String("OK"));
    }
    QByteArray dump() override { return reader.slot.cardImage().value_or(QByteArray()); }
    std::unique_ptr<PcscLink> link(PcscLink::Bindings bindings) override
    {
        auto memory = std::make_unique<PcscCardMemory>(pcsc, families);
        return std::make_unique<PcscLink>(pcsc, std::move(memory), std::move(bindings));
    }

    FakePcsc pcsc;
    FakePcsc::Reader& reader;
    std::span<const FamilyCommands* const> families = cardfamilies::all();
};

class RigBackend : public Backend
{
public:
    explicit RigBackend(const QString& insert)
        : m_sim(QStringLiteral(MERVO_SIM_PATH), {QStringLiteral("--insert"), insert})
    {
    }
    bool ready() const override { return m_sim.ready(); }
    bool control(const QString& line) override { return m_sim.control(line); }
    QByteArray dump() override { return m_sim.dump(); }
    std::unique_ptr<PcscLink> link(PcscLink::Bindings bindings) override
    {
        return std::make_unique<SystemPcscLink>(std::move(bindings));
    }

private:
    PcscCardSim m_sim;
};

struct Rig
{
    explicit Rig(const QString& backendName, const QString& insert = QStringLiteral("customer"),
                 const FamilyCommands& family = cardfamilies::first())
    {
        if (backendName == QLatin1String("rig")) {
            backend = std::make_unique<RigBackend>(insert);
        } else {
            auto f = std::make_unique<FakeBackend>(insert, family);
            fake = f.get();
            backend = std::move(f);
        }
        link = backend->link({{kCom, QStringLiteral("Virtual PCD")},
                              {kNoReaderCom, QStringLiteral("No such reader")}});
        link->setApduObserver([this](const QString& line) { apdus << line; });
    }
    [[nodiscard]] bool open() { return backend->ready() && openPort() == 0; }
    [[nodiscard]] KodBledu openPort() { return link->iInitializePort(kCom, 19200, 2, 2); }
    // One command with the lengths of its line; the answer's data when `answer` is given.
    KodBledu run(const commands::Command& c, const QByteArray& sent = {},
                 QByteArray* answer = nullptr)
    {
        return commands::run(*link, c, sent, answer);
    }
    [[nodiscard]] int status()
    {
        QByteArray s;
        const KodBledu code = run(commands::kStatus, {}, &s);
        return code == 0 ? std::uint8_t(s.at(0)) : -int(code);
    }
    [[nodiscard]] QStringList apdusMatching(const QString& start) const
    {
        return apdus.filter(QRegularExpression(QStringLiteral("^APDU wysłano ") + start));
    }
    [[nodiscard]] bool control(const QString& line) { return backend->control(line); }
    [[nodiscard]] QByteArray dump() { return backend->dump(); }

    std::unique_ptr<Backend> backend;
    FakeBackend* fake = nullptr; // the scripted pcscd, when it is the backend
    std::unique_ptr<PcscLink> link;
    QStringList apdus;
};

// A customer name as the card holds it: blank-filled to 32 bytes.
inline QByteArray name(const char* text)
{
    return QByteArray(text).leftJustified(32, ' ');
}

// The pcscds here: the scripted one always, a real one inside a rig.
inline QStringList backends()
{
    QStringList out{QStringLiteral("fake")};
    if (PcscCardSim::whyNoRig().isEmpty())
        out << QStringLiteral("rig");
    return out;
}

// A row per pcscd, for a case with no data of its own.
inline void backendRows()
{
    QTest::addColumn<QString>("backend");
    for (const QString& b : backends())
        QTest::newRow(qPrintable(b)) << b;
}
