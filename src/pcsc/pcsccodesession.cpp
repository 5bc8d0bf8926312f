// The session of a card's security code in the PC/SC memory (pcsccardmemory.h): what the card's
// code is, opening the card for writes, formatting's claim, locking bytes.
#include "pcsccardmemory.h"

#include "pcsc/families/familycommands.h"

namespace {

using cardprotection::Code;

// The code of a code refused, by the tries the card has left.
KodBledu refusedWith(int tries)
{
    if (tries >= 2)
        return kCodeCodeRefused2;
    return tries == 1 ? kCodeCodeRefused1 : kCodeCodeRefused0;
}

} // namespace

KodBledu PcscCardMemory::readTries(int& tries)
{
    tries = -1;
    const CodeCommands& commands = *m_family->codeCommands();
    QByteArray data;
    const KodBledu code = exchange(commands.readCounter(), data);
    tries = commands.triesIn(data);
    wipeBytes(data); // what follows the counter is the card's code once presented
    if (code != 0)
        return code;
    if (tries < 0)
        return kCodeCardRejected;
    // A counter lower than the same card's before in this run: a try was spent while no answer
    // came, and counts as refused.
    CodeRun& run = m_codeRuns[cardprotection::identityIn(m_image)];
    if (run.tries >= 0 && tries < run.tries && !run.failed) {
        run.failed = true;
        note(QStringLiteral("licznik prób kodu karty spadł z %1 do %2: próba zużyta bez "
                            "odpowiedzi liczy się jako nieudana")
                 .arg(run.tries)
                 .arg(tries));
    }
    run.tries = tries;
    return 0;
}

KodBledu PcscCardMemory::protection(CardInfo& info)
{
    if (m_family->codeCommands() == nullptr)
        return 0;
    if (!m_connected || !m_started)
        return kCodeNoCard;
    const CodeCommands& commands = *m_family->codeCommands();
    int tries = -1;
    if (const KodBledu code = readTries(tries); code != 0)
        return code;
    QByteArray data;
    if (const KodBledu code = exchange(commands.readProtection(), data); code != 0)
        return code;
    const std::optional<std::uint32_t> locked = commands.lockedIn(data);
    if (!locked)
        return kCodeCardRejected;
    info.codeProtected = true;
    info.lockableBytes = family().lockableBytes;
    info.triesLeft = tries;
    info.lockedBytes = *locked;
    info.identity = cardprotection::identityIn(m_image);
    if (!m_station || !m_station->key)
        info.key = CardInfo::Key::NotGiven;
    else if (info.identity.isEmpty())
        info.key = CardInfo::Key::NoIdentity;
    else
        info.key = cardprotection::keyFits(*m_station->key, m_image) ? CardInfo::Key::Fits
                                                                     : CardInfo::Key::DoesNotFit;
    return 0;
}

// The card's own code, from the station's key and the card's identity; the key check first,
// so that a card of another key costs no try.
KodBledu PcscCardMemory::openCodeSession()
{
    if (!m_station || !m_station->key) {
        note(QStringLiteral("karta chroniona kodem: stanowisko nie ma klucza – zapis "
                            "niemożliwy, kod nie został podany"));
        return kCodeKeyNeeded;
    }
    const cardprotection::Key& key = *m_station->key;
    if (!cardprotection::keyFits(key, m_image)) {
        note(QStringLiteral("klucz stanowiska nie pasuje do karty (inny sprawdzian klucza) – kod "
                            "nie został podany"));
        return kCodeWrongKey;
    }
    Code code;
    cardprotection::deriveCode(key, cardprotection::identityIn(m_image), code);
    return openWith(code);
}

// The counter read, then `code` presented, as the rules of a run allow.
KodBledu PcscCardMemory::openWith(const Code& code)
{
    int tries = -1;
    if (const KodBledu failed = readTries(tries); failed != 0)
        return failed;
    const CodeRun& run = m_codeRuns[cardprotection::identityIn(m_image)];
    if (tries == 0)
        return kCodeCardLocked;
    if (run.failed) {
        note(QStringLiteral("kod tej karty nie został przyjęty wcześniej w tym przebiegu – "
                            "kolejnej próby nie będzie"));
        return refusedWith(tries);
    }
    if (tries == 1 && !m_station->lastTry) {
        note(QStringLiteral("karcie została jedna próba kodu – kod nie został podany"));
        return kCodeLastTry;
    }
    return present(code, tries);
}

KodBledu PcscCardMemory::present(const Code& code, int tries)
{
    const CodeCommands& commands = *m_family->codeCommands();
    QByteArray command = commands.presentCode(code.bytes());
    QByteArray answer;
    const KodBledu failed = transmit(command, answer);
    wipeBytes(command);
    if (failed != 0)
        return failed; // the counter read at the next session tells whether a try went
    CodeRun& run = m_codeRuns[cardprotection::identityIn(m_image)];
    const int after = commands.triesAfter(answer);
    if (after < 0) {
        run.failed = true; // a try may have gone
        return kCodeCardRejected;
    }
    run.tries = after;
    if (after == commands.fullTries())
        return 0;
    run.failed = true;
    note(QStringLiteral("karta nie przyjęła kodu (przed próbą %1, zostało %2)")
             .arg(tries)
             .arg(after));
    return refusedWith(after);
}

// The card's code changed to `code`, and read back: a card with its code presented shows it
// after its counter.
KodBledu PcscCardMemory::changeCode(const Code& code)
{
    const CodeCommands& commands = *m_family->codeCommands();
    QByteArray command = commands.changeCode(code.bytes());
    QByteArray none;
    ++m_writesSent;
    const KodBledu failed = exchange(command, none);
    wipeBytes(command);
    if (failed != 0)
        return failed;
    QByteArray data;
    if (const KodBledu read = exchange(commands.readCounter(), data); read != 0)
        return read;
    QByteArray shown = commands.codeIn(data);
    const bool taken = shown == code.bytes();
    wipeBytes(shown);
    wipeBytes(data);
    if (taken)
        return 0;
    note(QStringLiteral("karta nie przyjęła nowego kodu"));
    return kCodeCardRejected;
}

KodBledu PcscCardMemory::claim()
{
    if (m_family->codeCommands() == nullptr)
        return 0;
    if (!m_connected || !m_started)
        return kCodeNoCard;
    if (!m_station || !m_station->key) {
        note(QStringLiteral("formatowanie karty chronionej kodem wymaga klucza stanowiska"));
        return kCodeKeyNeeded;
    }
    if (cardprotection::identityIn(m_image).isEmpty())
        return claimBlank();
    if (m_preparedForWrites)
        return 0;
    if (const KodBledu code = openCodeSession(); code != 0)
        return code;
    m_preparedForWrites = true;
    return 0;
}

// A card without an identity: opened with the transport code, given an identity and its key
// check, then its code changed to the one of that identity.
KodBledu PcscCardMemory::claimBlank()
{
    if (const KodBledu code = openWith(m_station->transportCode); code != 0)
        return code;
    m_preparedForWrites = true;
    const QByteArray identity = cardprotection::newIdentity();
    if (identity.isEmpty()) {
        note(QStringLiteral("systemowe źródło liczb losowych zawiodło: karta nie dostała "
                            "identyfikatora"));
        return kCodeCardRejected;
    }
    const cardprotection::Key& key = *m_station->key;
    const QByteArray claimed = identity + cardprotection::keyCheckOf(key, identity);
    if (const KodBledu code = write(cardprotection::kIdentityAt, claimed); code != 0)
        return code;
    // The identity read back before the code changes: a code derived from an identity the
    // card does not hold would open it never again.
    if (const KodBledu code = confirmWrites(); code != 0)
        return code;
    if (m_image.mid(cardprotection::kIdentityAt, int(claimed.size())) != claimed) {
        note(QStringLiteral("karta nie zapisała identyfikatora – kod karty nie został zmieniony"));
        return kCodeCardRejected;
    }
    Code code;
    cardprotection::deriveCode(key, identity, code);
    if (const KodBledu failed = changeCode(code); failed != 0)
        return failed;
    m_codeRuns[identity] = {m_family->codeCommands()->fullTries(), false};
    return 0;
}

KodBledu PcscCardMemory::lock(int from, int count)
{
    const CodeCommands* commands = m_family->codeCommands();
    if (commands == nullptr)
        return 0;
    if (!m_connected || !m_started)
        return kCodeNoCard;
    if (from < 0 || count <= 0 || from + count > family().lockableBytes || from + count > m_size)
        return kCodeOutOfRange;
    if (const KodBledu code = prepareForWrites(); code != 0)
        return code;
    if (const KodBledu code = confirmWrites(); code != 0) // the bytes as the card holds them
        return code;
    QByteArray none;
    ++m_writesSent;
    if (const KodBledu code =
            exchange(commands->writeProtection(from, m_image.mid(from, count)), none);
        code != 0)
        return code;
    QByteArray data;
    if (const KodBledu code = exchange(commands->readProtection(), data); code != 0)
        return code;
    std::uint32_t wanted = 0;
    for (int n = from; n < from + count; ++n)
        wanted |= std::uint32_t{1} << n;
    const std::optional<std::uint32_t> locked = commands->lockedIn(data);
    if (locked && (*locked & wanted) == wanted)
        return 0;
    note(QStringLiteral("karta nie zablokowała bajtów %1–%2").arg(from).arg(from + count - 1));
    return kCodeCardRejected;
}
