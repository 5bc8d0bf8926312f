/*
 * Gathers the card protection options one by one, then turns them into a Station. The methods that
 * take an option return an empty text on success or the error in Polish, and store nothing on
 * error. The key file is not opened until stanowisko runs, so an unreadable one is reported there.
 */
#include "opcjeochrony.h"

#include "platform/files/keyfile.h"

namespace {

const QString kKodFabryczny = QStringLiteral("--kod-fabryczny");
const QString kZamaskowany = QStringLiteral("** ** **");

bool cyfraSzesnastkowa(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

QString OpcjeOchrony::wezKlucz(const QString& plik)
{
    if (plik.isEmpty())
        return QStringLiteral("opcja --klucz wymaga nazwy pliku klucza");
    // Repeating the same file is accepted. Names are compared as text, so two spellings of one
    // path count as different files.
    if (!m_plikKlucza.isEmpty() && m_plikKlucza != plik)
        return QStringLiteral("opcja --klucz podana dwa razy, z różnymi plikami");
    m_plikKlucza = plik;
    return {};
}

QString OpcjeOchrony::wezKodFabryczny(const QString& hex)
{
    bool dobry = hex.size() == 2 * qsizetype(cardprotection::kCodeBytes);
    // Each character is checked because QByteArray::fromHex skips those that are not hex digits
    // instead of failing.
    for (const QChar c : hex)
        dobry = dobry && cyfraSzesnastkowa(c);
    if (!dobry)
        return QStringLiteral("błędna wartość --kod-fabryczny (dokładnie 6 cyfr szesnastkowych, "
                              "np. FFFFFF)");
    QByteArray bajty = QByteArray::fromHex(hex.toLatin1());
    auto kod = std::make_shared<cardprotection::Code>(bajty);
    wipeBytes(bajty);
    m_kodFabryczny = std::move(kod);
    return {};
}

std::shared_ptr<const cardprotection::Station> OpcjeOchrony::stanowisko(QString& blad) const
{
    blad.clear();
    auto stanowisko = std::make_shared<cardprotection::Station>();
    if (!m_plikKlucza.isEmpty()) {
        StationKey klucz;
        // The reason names the file and what is wrong with it, never a byte of the key.
        if (!readKeyFile(m_plikKlucza, klucz, blad))
            return nullptr;
        stanowisko->key.emplace(std::move(klucz));
    }
    if (m_kodFabryczny)
        stanowisko->transportCode.assign(m_kodFabryczny->bytes());
    stanowisko->lastTry = m_ostatniaProba;
    stanowisko->lockFormatted = m_zablokuj;
    return stanowisko;
}

QStringList OpcjeOchrony::bezTajemnic(const QStringList& argumenty)
{
    QStringList wynik;
    bool wartosc = false;
    for (const QString& argument : argumenty) {
        if (wartosc)
            wynik << kZamaskowany;
        else if (argument.startsWith(kKodFabryczny + u'='))
            wynik << kKodFabryczny + u'=' + kZamaskowany;
        else
            wynik << argument;
        // Only the argument right after the bare option is masked, whatever it looks like:
        // "--kod-fabryczny FFFFFF --x" becomes "--kod-fabryczny ** ** ** --x". The !wartosc keeps
        // a value that equals the option's name from masking the next argument as well.
        wartosc = !wartosc && argument == kKodFabryczny;
    }
    return wynik;
}
