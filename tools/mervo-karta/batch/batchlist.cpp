#include "batchlist.h"

#include "customer/karta/bajtyklienta.h"
#include "customer/karta/cp852.h"
#include "customer/karta/kartaklienta.h"
#include "customer/karta/zawartoscstrony.h"
#include "platform/core/cp1250.h"
#include "platform/core/dates.h"
#include "platform/core/numbers.h"
#include "reader/limity.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>

namespace cardtool {

namespace {

// The list's four columns as its header names them; punkty0..punkty7 may follow.
enum Column : std::uint8_t
{
    Number,
    Name,
    Nip,
    Expiry,
};
const QStringList kColumns{QStringLiteral("numer"), QStringLiteral("nazwa"), QStringLiteral("nip"),
                           QStringLiteral("data_wazn")};

QString pointsColumn(int k)
{
    return QStringLiteral("punkty%1").arg(k);
}

// What is wrong with a field whose quotes break the rules (CsvRecord::badQuotes).
QString strayQuote(const QString& field)
{
    return QStringLiteral("cudzysłów w polu „%1”, które nie jest całe ujęte w cudzysłów – pole z "
                          "cudzysłowem trzeba ująć w cudzysłów, a cudzysłów w nim podwoić")
        .arg(field);
}

// The largest card number: the card keeps 40 bits.
constexpr std::uint64_t kMaxCardNumber =
    (std::uint64_t{1} << (8 * commands::layoutOf(commands::CardNumber).itemBytes)) - 1;
// The editor's points field holds no more: a card issued with more could not be edited.
constexpr std::uint64_t kMaxPoints = kMaksPunktow;
constexpr int kMaxNip = commands::layoutOf(commands::Nip).itemBytes;
constexpr int kNipDigits = 10;

// A whole number of digits only, no larger than `max`.
enum class Whole
{
    Ok,
    NotANumber,
    TooLarge,
};
Whole wholeNumber(const QString& text, std::uint64_t max, std::uint64_t& value)
{
    const std::optional<std::uint64_t> digits = parseDigits(text);
    if (!digits)
        return Whole::NotANumber;
    value = *digits;
    return value <= max ? Whole::Ok : Whole::TooLarge;
}

// The characters of a name that do not come back from the card as they went: those Windows-1250
// lacks, control characters, and the codes a read turns into other letters.
QStringList lostCharacters(const QString& name)
{
    QStringList lost;
    for (const char32_t c : name.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        const QString back = fromCp1250(ZCP852(DoCP852(toCp1250(one))));
        if ((back != one || c < 0x20) && !lost.contains(one))
            lost << one;
    }
    return lost;
}

// Sets the row's card number only when the text is one the card can take (0 otherwise).
void checkNumber(BatchRow& row)
{
    std::uint64_t value = 0;
    switch (wholeNumber(row.number, kMaxCardNumber, value)) {
    case Whole::Ok:
        if (value == 0)
            row.problems << QStringLiteral("numer: 0 to numer czystej karty");
        row.cardNumber = value;
        return;
    case Whole::NotANumber:
        row.problems << (row.number.isEmpty()
                             ? QStringLiteral("numer: brak numeru")
                             : QStringLiteral("numer: „%1” nie jest liczbą całkowitą bez znaku")
                                   .arg(row.number));
        return;
    case Whole::TooLarge:
        row.problems << QStringLiteral("numer: %1 nie mieści się w 40 bitach karty (najwyżej %2)")
                            .arg(row.number)
                            .arg(kMaxCardNumber);
        return;
    }
}

// A character as a message names it: in quotes („Ω”), or, when it would not show there (a
// control character, a blank other than the space, a format character), by its code and, for
// the common ones, its name: "U+0009 (tabulator)".
QString shownCharacter(const QString& one)
{
    const char32_t c = one.toUcs4().value(0);
    const bool shows = QChar::isPrint(c) && (c == u' ' || !QChar::isSpace(c));
    if (shows)
        return QStringLiteral("„%1”").arg(one);
    const QString code = QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    switch (c) {
    case 0x00:
        return code + QStringLiteral(" (NUL)");
    case 0x09:
        return code + QStringLiteral(" (tabulator)");
    case 0x0A:
        return code + QStringLiteral(" (nowy wiersz)");
    case 0x0D:
        return code + QStringLiteral(" (powrót karetki)");
    default:
        return code;
    }
}

// A field that a spreadsheet opening the list or the report would run as a formula.
void checkFormula(BatchRow& row, const QString& column, const QString& text, bool allowed)
{
    if (!allowed && startsFormula(text))
        row.problems << QStringLiteral("%1: „%2” zaczyna się od „%3”, jak formuła arkusza "
                                       "kalkulacyjnego (opcja --pozwol-formuly pozwala ją zapisać)")
                            .arg(column, text, text.front());
}

void checkName(BatchRow& row, bool allowFormulas)
{
    checkFormula(row, kColumns[Name], row.name, allowFormulas);
    QStringList lost = lostCharacters(row.name);
    for (QString& one : lost)
        one = shownCharacter(one);
    if (!lost.isEmpty())
        row.problems << QStringLiteral("nazwa: karta nie przechowa znaków %1")
                            .arg(lost.join(QStringLiteral(", ")));
    const qsizetype length = DoCP852(toCp1250(row.name)).size();
    if (length > kDlugoscNazwy)
        row.problems << QStringLiteral("nazwa: %1 bajtów w stronie kodowej 852, karta mieści %2")
                            .arg(length)
                            .arg(kDlugoscNazwy);
}

void checkNip(BatchRow& row, bool checkDigit, bool allowFormulas)
{
    const QString& nip = row.nip;
    if (nip.size() > kMaxNip) {
        row.problems
            << QStringLiteral("nip: %1 znaków, karta mieści %2").arg(nip.size()).arg(kMaxNip);
        return;
    }
    QString digits;
    for (const QChar c : nip) {
        if (c.isDigit() && c.unicode() < 0x80) {
            digits += c;
        } else if (c != u'-') {
            row.problems << QStringLiteral("nip: „%1” zawiera znaki inne niż cyfry i „-”").arg(nip);
            return;
        }
    }
    checkFormula(row, kColumns[Nip], nip, allowFormulas);
    if (checkDigit && digits.size() == kNipDigits && !validNip(digits))
        row.problems << QStringLiteral("nip: %1 ma błędną cyfrę kontrolną").arg(nip);
}

void checkExpiry(BatchRow& row, const RowRules& rules)
{
    const QDate& today = rules.today;
    if (row.expiry.isEmpty()) {
        row.problems << QStringLiteral("data_wazn: brak daty");
        return;
    }
    resetDateConventions();
    const std::optional<QDate> date = StrToDate(row.expiry);
    if (!date) {
        row.problems << QStringLiteral("data_wazn: „%1” nie jest datą (rr-mm-dd lub rrrr-mm-dd)")
                            .arg(row.expiry);
        return;
    }
    // The card keeps two digits of the year; a read puts them in the current century and
    // takes no date past the page's latest one: the rule of the card write.
    const ZakresDaty range = zakresDatyWaznosci(today);
    if (!dataPozaKarta(*date, range).isEmpty()) {
        const ZakresDaty onCard = zakresNaKarcie(range);
        row.problems << QStringLiteral("data_wazn: %1 poza datami, które karta przechowa i odczyt "
                                       "przyjmie (od %2 do %3)")
                            .arg(date->toString(Qt::ISODate),
                                 onCard.najwczesniejsza.toString(Qt::ISODate),
                                 onCard.najpozniejsza.toString(Qt::ISODate));
        return;
    }
    if (*date < today && !rules.allowExpired) {
        row.problems << QStringLiteral("data_wazn: %1 już minęła (dziś %2; opcja "
                                       "--pozwol-przeterminowane pozwala ją zapisać)")
                            .arg(date->toString(Qt::ISODate), today.toString(Qt::ISODate));
        return;
    }
    row.expiryDate = *date;
}

void checkPoints(BatchRow& row)
{
    for (int k = 0; k < commands::kPointsRecords; ++k) {
        const QString& text = row.points[k];
        std::uint64_t value = 0;
        if (text.isEmpty())
            continue; // an empty cell: 0 points
        switch (wholeNumber(text, kMaxPoints, value)) {
        case Whole::Ok:
            break;
        case Whole::NotANumber:
            row.problems << QStringLiteral("%1: „%2” nie jest liczbą całkowitą bez znaku")
                                .arg(pointsColumn(k), text);
            break;
        case Whole::TooLarge:
            row.problems << QStringLiteral("%1: %2 to więcej niż %3, najwięcej punktów, "
                                           "jakie przyjmuje edytor kart")
                                .arg(pointsColumn(k), text)
                                .arg(kMaxPoints);
            break;
        }
    }
}

} // namespace

bool validNip(const QString& tenDigits)
{
    static constexpr std::array<int, 9> kWeights{6, 5, 7, 2, 3, 4, 5, 6, 7};
    if (tenDigits.size() != kNipDigits)
        return false;
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += tenDigits.at(i).digitValue() * kWeights[std::size_t(i)];
    return sum % 11 == tenDigits.at(9).digitValue();
}

QString decodeList(const QByteArray& bytes, bool& utf8, bool& byteOrderMark)
{
    static const QByteArray kBom("\xEF\xBB\xBF");
    byteOrderMark = bytes.startsWith(kBom);
    const QByteArray body = byteOrderMark ? bytes.mid(kBom.size()) : bytes;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(body);
    utf8 = byteOrderMark || !decoder.hasError();
    return utf8 ? text : fromCp1250(body);
}

namespace {

// Splits a CSV text one character at a time.
class CsvSplitter
{
public:
    explicit CsvSplitter(QChar separator) : m_separator(separator) {}

    CsvText split(const QString& text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (m_state == State::Quoted) {
                if (c != u'"')
                    m_field += c;
                else if (i + 1 < text.size() && text.at(i + 1) == u'"')
                    m_field += text.at(++i);
                else
                    m_state = State::Closed;
                continue;
            }
            if (c == m_separator) {
                endField();
            } else if (c == u'\r' || c == u'\n') {
                if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                    ++i;
                endRecord();
            } else {
                take(c);
            }
        }
        m_out.unclosed = m_state == State::Quoted;
        if (m_begun || !m_field.isEmpty())
            endRecord();
        return m_out;
    }

private:
    enum class State : std::uint8_t
    {
        Plain,  // an unquoted field, or one not begun
        Quoted, // inside the quotes of a quoted field
        Closed, // past the closing quote
    };

    // A character of the field that is neither a separator nor a line break.
    void take(QChar c)
    {
        m_begun = true;
        const bool blank = c == u' ' || c == u'\t';
        if (c == u'"' && m_state == State::Plain && m_field.trimmed().isEmpty()) {
            m_state = State::Quoted; // blanks before the opening quote do not count
            m_field.clear();
            return;
        }
        if (m_state == State::Closed && blank)
            return;
        // A quote within an unquoted field, or text after the closing one: the field is not
        // what it seems; it is kept as it stands, quotes and all, to be told.
        if (m_state == State::Closed) {
            m_field = u'"' + m_field.replace(u'"', QStringLiteral("\"\"")) + u'"';
            m_state = State::Plain;
            m_bad = true;
        }
        if (c == u'"')
            m_bad = true;
        m_field += c;
    }

    void endField()
    {
        if (m_bad)
            m_record.badQuotes << m_record.fields.size();
        m_record.fields << m_field;
        m_field.clear();
        m_state = State::Plain;
        m_bad = false;
        m_begun = true;
    }

    void endRecord()
    {
        endField();
        m_out.records << m_record;
        m_record = {};
        m_begun = false;
    }

    QChar m_separator;
    State m_state = State::Plain;
    QString m_field;
    bool m_bad = false;
    bool m_begun = false; // the record has begun
    CsvRecord m_record;
    CsvText m_out;
};

} // namespace

CsvText splitRecords(const QString& text, QChar separator)
{
    return CsvSplitter(separator).split(text);
}

bool startsFormula(const QString& text)
{
    return !text.isEmpty() && QStringLiteral("=+-@").contains(text.front());
}

QString csvField(const QString& text, QChar separator)
{
    if (!text.contains(separator) && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QStringLiteral("\"") + quoted + QStringLiteral("\"");
}

void checkRow(BatchRow& row, bool hasPoints, const RowRules& rules)
{
    checkNumber(row);
    checkName(row, rules.allowFormulas);
    checkNip(row, rules.nipCheckDigit, rules.allowFormulas);
    checkExpiry(row, rules);
    if (hasPoints)
        checkPoints(row);
}

namespace {

// Zero bytes at each place of a group of `width` bytes, over the first bytes of the list.
std::array<qsizetype, 4> zerosAt(const QByteArray& bytes, int width)
{
    constexpr qsizetype kLooked = 4096;
    std::array<qsizetype, 4> zeros{};
    const qsizetype n = std::min(bytes.size(), kLooked);
    for (qsizetype i = 0; i < n; ++i)
        zeros[std::size_t(i % width)] += bytes.at(i) == '\0' ? 1 : 0;
    return zeros;
}

// The encoding of a list that is neither UTF-8 nor Windows-1250, named: a byte order mark of
// UTF-16 or UTF-32, or text whose every second (fourth) byte is zero, as a spreadsheet's
// "Unicode text" is. A list holding zero bytes otherwise is no text. Empty for a text list.
QString encodingOf(const QByteArray& bytes)
{
    if (bytes.startsWith(QByteArrayLiteral("\xFF\xFE\0\0")))
        return QStringLiteral("UTF-32 LE");
    if (bytes.startsWith(QByteArrayLiteral("\0\0\xFE\xFF")))
        return QStringLiteral("UTF-32 BE");
    if (bytes.startsWith("\xFF\xFE"))
        return QStringLiteral("UTF-16 LE");
    if (bytes.startsWith("\xFE\xFF"))
        return QStringLiteral("UTF-16 BE");
    if (!bytes.contains('\0'))
        return {};
    const qsizetype groups4 = std::min<qsizetype>(bytes.size(), 4096) / 4;
    const std::array<qsizetype, 4> z4 = zerosAt(bytes, 4);
    const auto most = [](qsizetype zeros, qsizetype of) { return of > 0 && zeros * 10 >= of * 9; };
    if (most(z4[1], groups4) && most(z4[2], groups4) && most(z4[3], groups4))
        return QStringLiteral("UTF-32 LE");
    if (most(z4[0], groups4) && most(z4[1], groups4) && most(z4[2], groups4))
        return QStringLiteral("UTF-32 BE");
    const qsizetype pairs = std::min<qsizetype>(bytes.size(), 4096) / 2;
    const std::array<qsizetype, 4> z2 = zerosAt(bytes, 2);
    if (most(z2[1], pairs) && z2[0] * 10 < pairs)
        return QStringLiteral("UTF-16 LE");
    if (most(z2[0], pairs) && z2[1] * 10 < pairs)
        return QStringLiteral("UTF-16 BE");
    return QStringLiteral("?");
}

QString foreignEncoding(const QByteArray& bytes)
{
    const QString encoding = encodingOf(bytes);
    if (encoding.isEmpty())
        return {};
    if (encoding == u'?')
        return QStringLiteral("lista zawiera bajt zerowy (bajt %1) – to nie jest plik tekstowy; "
                              "lista ma być w UTF-8 albo Windows-1250")
            .arg(bytes.indexOf('\0') + 1);
    return QStringLiteral("lista jest zapisana w kodowaniu %1 – ma być w UTF-8 albo Windows-1250 "
                          "(w arkuszu: zapisz jako „CSV UTF-8”)")
        .arg(encoding);
}

// The columns by name from the header; false with the reason in `error`.
bool readHeader(const QStringList& header, QHash<QString, int>& column, bool& hasPoints,
                QString& error)
{
    for (int i = 0; i < header.size(); ++i) {
        const QString name = header.at(i).trimmed().toLower();
        if (column.contains(name)) {
            error = QStringLiteral("kolumna %1 powtórzona w nagłówku").arg(name);
            return false;
        }
        column.insert(name, i);
    }
    QStringList known = kColumns;
    for (int k = 0; k < commands::kPointsRecords; ++k)
        known << pointsColumn(k);
    for (auto it = column.cbegin(); it != column.cend(); ++it) {
        if (!known.contains(it.key())) {
            error = QStringLiteral("nieznana kolumna „%1” (znane: %2)")
                        .arg(header.at(it.value()).trimmed(), known.join(QStringLiteral(", ")));
            return false;
        }
    }
    for (const QString& name : kColumns) {
        if (!column.contains(name)) {
            error = QStringLiteral("brak kolumny %1").arg(name);
            return false;
        }
    }
    int pointsColumns = 0;
    for (int k = 0; k < commands::kPointsRecords; ++k)
        pointsColumns += column.contains(pointsColumn(k)) ? 1 : 0;
    if (pointsColumns != 0 && pointsColumns != commands::kPointsRecords) {
        error = QStringLiteral("kolumny punktów: potrzeba wszystkich od punkty0 do punkty7 "
                               "albo żadnej");
        return false;
    }
    hasPoints = pointsColumns != 0;
    return true;
}

// One record of the list as a row, its fields taken by the header's columns.
BatchRow rowOf(const CsvRecord& record, int number, const QHash<QString, int>& column,
               qsizetype headerSize, bool hasPoints)
{
    const QStringList& fields = record.fields;
    BatchRow row;
    row.row = number;
    const auto field = [&](const QString& name) {
        const int i = column.value(name);
        return i < fields.size() ? fields.at(i).trimmed() : QString();
    };
    row.number = field(kColumns[Number]);
    row.name = field(kColumns[Name]);
    row.nip = field(kColumns[Nip]);
    row.expiry = field(kColumns[Expiry]);
    for (int k = 0; k < commands::kPointsRecords && hasPoints; ++k)
        row.points[k] = field(pointsColumn(k));
    if (fields.size() != headerSize)
        row.problems
            << QStringLiteral("wiersz ma %1 pól, nagłówek %2").arg(fields.size()).arg(headerSize);
    for (const qsizetype i : record.badQuotes) {
        const QString name = column.key(int(i), QStringLiteral("pole %1").arg(i + 1));
        row.problems << QStringLiteral("%1: %2").arg(name, strayQuote(fields.at(i).trimmed()));
    }
    return row;
}

} // namespace

bool readBatchList(const QByteArray& bytes, const RowRules& rules, BatchList& list, QString& error)
{
    list = {};
    if (const QString other = foreignEncoding(bytes); !other.isEmpty()) {
        error = other;
        return false;
    }
    const QString text = decodeList(bytes, list.utf8, list.byteOrderMark);
    const qsizetype endOfHeader =
        std::find_if(text.begin(), text.end(), [](QChar c) { return c == u'\r' || c == u'\n'; }) -
        text.begin();
    list.separator = text.left(endOfHeader).contains(u';') ? u';' : u',';
    const CsvText csv = splitRecords(text, list.separator);
    const QList<CsvRecord>& records = csv.records;
    if (records.isEmpty() || records.first().fields.join(QString()).trimmed().isEmpty()) {
        error = QStringLiteral("lista nie ma wiersza nagłówka");
        return false;
    }
    if (csv.unclosed) {
        error = QStringLiteral("cudzysłów otwarty w wierszu %1 nie jest zamknięty do końca listy")
                    .arg(records.size() - 1);
        return false;
    }
    QHash<QString, int> column;
    const QStringList& header = records.first().fields;
    if (!records.first().badQuotes.isEmpty()) {
        error = QStringLiteral("nagłówek: ") +
                strayQuote(header.at(records.first().badQuotes.first()).trimmed());
        return false;
    }
    if (!readHeader(header, column, list.hasPoints, error))
        return false;

    QHash<std::uint64_t, int> firstRowOf; // card number -> the row that has it first
    for (qsizetype r = 1; r < records.size(); ++r) {
        const QStringList& fields = records.at(r).fields;
        if (std::all_of(fields.begin(), fields.end(),
                        [](const QString& f) { return f.trimmed().isEmpty(); }))
            continue;
        BatchRow row = rowOf(records.at(r), int(r), column, header.size(), list.hasPoints);
        checkRow(row, list.hasPoints, rules);
        // One card number for two customers would make the second card a copy of the first.
        if (row.cardNumber != 0) {
            if (const auto first = firstRowOf.constFind(row.cardNumber); first != firstRowOf.cend())
                row.problems << QStringLiteral("numer: %1 powtórzony z wiersza %2")
                                    .arg(row.cardNumber)
                                    .arg(first.value());
            else
                firstRowOf.insert(row.cardNumber, row.row);
        }
        list.rows << row;
    }
    return true;
}

} // namespace cardtool
