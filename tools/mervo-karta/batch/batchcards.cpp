#include "batchcards.h"

#include "cardcommands.h"
#include "session.h"

#include "card/cardlayout.h"
#include "customer/karta/bajtyklienta.h"
#include "customer/karta/kartaklienta.h"
#include "customer/karta/porownanieklienta.h"

#include <QElapsedTimer>

#include <algorithm>

namespace cardtool {

namespace {

// Status polls in a row that may fail before the reader counts as gone.
constexpr int kPollFailures = 3;
// The shortest pause between two polls of a reader without card events. The pause grows with
// the wait, a quarter of the time waited so far, up to --odstep: an operator quick to act is
// seen at once, and the polls of a long wait cost the line little.
constexpr int kFirstPollMs = 10;
// The longest wait for pcscd's word on a card, so that a stop signal is heard in time.
constexpr int kEventSliceMs = 250;

// Where the expected value of a difference comes from when a card is compared with its row.
const QString kWWierszu = QStringLiteral("w wierszu");

// The page a row writes: its card number, date, texts and, when the list has them, its
// points records (cbNadpisywanie checked).
ZawartoscStronyKlienta pageOf(const BatchRow& row, bool withPoints)
{
    ZawartoscStronyKlienta page = pustaStronaKlienta(QDate::currentDate());
    page.seNumerKarty = QString::number(row.cardNumber);
    page.dtData = QDateTime(row.expiryDate, QTime(0, 0));
    page.eNazwaUz = row.name;
    page.eNIP = row.nip;
    for (int k = 0; k < commands::kPointsRecords && withPoints; ++k)
        page.lvRekordyPunktowe[k] = QString::number(row.points[k].toULongLong());
    page.cbNadpisywanie = withPoints;
    return page;
}

QString rowList(const QList<int>& rows)
{
    QStringList out;
    for (const int r : rows)
        out << QString::number(r);
    return out.join(QStringLiteral(", "));
}

// The expiry date of a card nobody has issued: none (zero bytes or zero digits, as formatting
// left it before it wrote a date) or the one formatting writes.
bool blankDate(const QString& text)
{
    static const QString kFormatted =
        cyfryNaTekstDaty(cardlayout::formattedImage({cardlayout::Format::Customer, 0})
                             .mid(cardlayout::addressOf(commands::ExpiryDate, 0),
                                  commands::layoutOf(commands::ExpiryDate).itemBytes));
    if (text == kFormatted)
        return true;
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c == u'\0' || c == u'0' || c == u'-'; });
}

// A NIP a blank card may hold: none, or zeros.
bool blankNip(const QString& nip)
{
    return std::all_of(nip.begin(), nip.end(), [](QChar c) { return c == u'0'; });
}

// A blank card: number 0, no name, no NIP (or zeros), no points in any record, and the
// expiry date of a card nobody has issued. Anything else was put there by somebody.
bool isBlank(const OdczytKlienta& card)
{
    const TDaneKlienta& d = card.dane;
    return d.NumerKarty == 0 && d.NazwaKlienta.isEmpty() && blankNip(d.NIP) &&
           std::all_of(d.Punkty.begin(), d.Punkty.end(), [](std::uint32_t p) { return p == 0; }) &&
           blankDate(card.tekstDaty);
}

// What a card holds beyond its number and name, as the refusal goes on: ", NIP 999, datę
// ważności 26-01-31, punkty (Rekord 0: 5000, Rekord 3: 12)"; empty when nothing.
QString restHeld(const OdczytKlienta& card)
{
    const TDaneKlienta& d = card.dane;
    QString out;
    if (!blankNip(d.NIP))
        out += QStringLiteral(", NIP %1").arg(d.NIP);
    if (!blankDate(card.tekstDaty))
        out += QStringLiteral(", datę ważności %1").arg(card.tekstDaty);
    QStringList points;
    for (int k = 0; k < commands::kPointsRecords; ++k) {
        if (d.Punkty[k] != 0)
            points << QStringLiteral("Rekord %1: %2").arg(k).arg(d.Punkty[k]);
    }
    if (!points.isEmpty())
        out += QStringLiteral(", punkty (%1)").arg(points.join(QStringLiteral(", ")));
    return out;
}

} // namespace

QString rowLabel(const BatchRow& row)
{
    return row.name.isEmpty()
               ? QStringLiteral("Wiersz %1 (numer %2)").arg(row.row).arg(row.cardNumber)
               : QStringLiteral("Wiersz %1 (numer %2, %3)")
                     .arg(row.row)
                     .arg(row.cardNumber)
                     .arg(row.name);
}

QString BatchCards::prompt(const BatchRow& row) const
{
    return rowLabel(row) + (s.options.overwriteIssued ? QStringLiteral(": włóż kartę.")
                                                      : QStringLiteral(": włóż czystą kartę."));
}

BatchCards::WaitEnd BatchCards::waitFor(Waiting what, TRodzajKarty& kind)
{
    QElapsedTimer clock;
    clock.start();
    int failures = 0;
    for (;;) {
        // The port stays open from poll to poll: one status command each. It is opened afresh
        // for the run's first poll and whenever the link no longer calls it usable (a call on
        // it failed, or it closed).
        const KodBledu code = m_polled && s.link.portUsable()
                                  ? badajKarteNaOtwartymPorcie(s.link, kind)
                                  : BadajKarte(s.link, kind);
        m_polled = true;
        if (code != 0) {
            m_lastCode = code;
            if (++failures >= kPollFailures)
                return WaitEnd::ReaderGone;
        } else {
            failures = 0;
            const bool present = kind != rkBrakKarty;
            if (present == (what == Waiting::ForCard))
                return WaitEnd::Done;
        }
        if (s.stopSignal() != 0)
            return WaitEnd::Interrupted;
        if (s.options.waitSeconds > 0 && clock.elapsed() >= s.options.waitSeconds * 1000LL)
            return WaitEnd::TimedOut;
        if (s.env.waiting)
            s.env.waiting(what);
        pause(what, int(clock.elapsed()));
    }
}

void BatchCards::pause(Waiting what, int waitedMs) const
{
    const std::uint8_t port = NumerPortu;
    if (port != 0 && s.link.portUsable() && s.link.capabilities(port).has(Capability::CardEvents)) {
        // pcscd says when the card comes or goes: no polls meanwhile. A failing wait is told
        // by the status command that follows.
        int slice = kEventSliceMs;
        if (s.options.waitSeconds > 0)
            slice = std::clamp(int(s.options.waitSeconds * 1000LL - waitedMs), 1, slice);
        (void)s.link.waitForCard(what == Waiting::ForCard, slice);
        return;
    }
    if (s.env.sleep)
        s.env.sleep(std::clamp(waitedMs / 4, kFirstPollMs, s.options.pollMs));
}

QString BatchCards::refusal(const BatchRow& row, TRodzajKarty kind, Previous& previous)
{
    if (kind != rkKlienta) {
        const WynikSprawdzenia check = sprawdzKarte(s.link, rkKlienta);
        if (!check.ok)
            return opisOdmowy(check.komunikat);
    }
    OdczytKlienta card;
    if (const KodBledu code = czytajDaneKlienta(s.link, card.dane, card.tekstDaty); code != 0) {
        return QStringLiteral("nie można odczytać, co karta zawiera: %1").arg(readerError(code));
    }
    if (isBlank(card))
        return {};
    const TDaneKlienta& held = card.dane;
    if (held.NumerKarty == row.cardNumber) {
        previous.ownCard = true;
        return {};
    }
    const QString numberAndName = held.NazwaKlienta.isEmpty()
                                      ? QStringLiteral("karta ma już numer %1").arg(held.NumerKarty)
                                      : QStringLiteral("karta ma już numer %1, %2")
                                            .arg(held.NumerKarty)
                                            .arg(held.NazwaKlienta);
    // A card of this list, written by this run or an earlier one, is never written again.
    if (const auto done = m_report.written.constFind(held.NumerKarty);
        done != m_report.written.cend())
        return numberAndName + QStringLiteral(" (zapisana z wiersza %1)").arg(done.value());
    if (!s.options.overwriteIssued)
        return numberAndName + restHeld(card);
    previous = {QString::number(held.NumerKarty), held.NazwaKlienta};
    return {};
}

BatchCards::WaitEnd BatchCards::waitForCard(const BatchRow& row, Previous& previous)
{
    for (;;) {
        TRodzajKarty kind = rkBrakKarty;
        if (const WaitEnd end = waitFor(Waiting::ForCard, kind); end != WaitEnd::Done)
            return end;
        previous = {};
        const QString why = refusal(row, kind, previous);
        if (why.isEmpty())
            return WaitEnd::Done;
        s.warning(
            QStringLiteral("wiersz %1: %2 – wyjmij ją i włóż czystą kartę.").arg(row.row).arg(why));
        if (const WaitEnd end = waitFor(Waiting::ForRemoval, kind); end != WaitEnd::Done)
            return end;
        s.info(prompt(row));
    }
}

ReportLine BatchCards::write(const BatchRow& row, const Previous& previous)
{
    ReportLine line{row.row,      QString::number(row.cardNumber),
                    row.name,     Report::kWritten,
                    {},           previous.number,
                    previous.name};
    ZawartoscStronyKlienta page = pageOf(row, m_list.hasPoints);
    const ZapisKlienta written = postacZapisu(page);
    const WynikKartyKlienta result =
        zapiszKarteKlienta(s.link, page, zakresDatyWaznosci(QDate::currentDate()),
                           s.options.protection.tylkoChronione());
    s.progress({});
    if (!result.gotowe()) {
        line.outcome = Report::kFailed;
        const QString what = QStringLiteral("zapis karty");
        line.details = s.whyNot(what, customer::failure(result, what));
        // Commands sent before the failing one stay on the card; so do those before a second
        // signal.
        if ((result.rodzaj == WynikKartyKlienta::Rodzaj::BladCzytnika &&
             !stoppedBeforeWriting(result.kod)) ||
            s.stopNow())
            line.details.prepend(QStringLiteral("karta mogła zostać zapisana tylko częściowo; "));
        return line;
    }
    OdczytKlienta card;
    const WynikKartyKlienta readBack = odczytajDaneKlienta(s.link, card);
    s.progress({});
    if (!readBack.gotowe()) {
        line.outcome = Report::kFailed;
        const QString what = QStringLiteral("odczyt po zapisie");
        line.details = QStringLiteral("karta zapisana, lecz nie sprawdzona; ") +
                       s.whyNot(what, customer::failure(readBack, what));
        return line;
    }
    const Roznice differences = roznicePoZapisie(written, card);
    line.outcome = differences.isEmpty() ? Report::kWritten : Report::kDiffers;
    line.details = opisyRoznic(differences, kZapisano).join(QStringLiteral("; "));
    return line;
}

ReportLine BatchCards::ownCard(const BatchRow& row, const Previous& previous)
{
    OdczytKlienta card;
    const WynikKartyKlienta read = odczytajDaneKlienta(s.link, card);
    s.progress({});
    if (!read.gotowe()) {
        // A second signal: no write after it; the card stays as the earlier run left it.
        if (s.stopNow())
            return {row.row,
                    QString::number(row.cardNumber),
                    row.name,
                    Report::kFailed,
                    QStringLiteral("karta mogła zostać zapisana tylko częściowo; ") +
                        interrupted(QStringLiteral("odczyt karty"), kCodeStopped),
                    previous.number,
                    previous.name};
        s.info(QStringLiteral("%1: karta w czytniku ma numer tego wiersza, lecz nie można jej "
                              "odczytać (%2) – zapisuję ją ponownie.")
                   .arg(rowLabel(row), customer::failure(read, QStringLiteral("odczyt karty"))));
        return write(row, previous);
    }
    const ZapisKlienta expected = postacZapisu(pageOf(row, m_list.hasPoints));
    const Roznice differences = roznicePoZapisie(expected, card);
    if (!differences.isEmpty()) {
        s.info(QStringLiteral("%1: karta w czytniku ma numer tego wiersza, lecz różni się od "
                              "niego (%2) – zapisuję ją ponownie.")
                   .arg(rowLabel(row),
                        opisyRoznic(differences, kWWierszu).join(QStringLiteral("; "))));
        return write(row, previous);
    }
    s.info(QStringLiteral("%1: karta w czytniku ma już numer tego wiersza i zgadza się z nim w "
                          "każdym polu (zapisana przez przerwane uruchomienie) – nie zapisuję "
                          "jej ponownie.")
               .arg(rowLabel(row)));
    return {row.row,
            QString::number(row.cardNumber),
            row.name,
            Report::kWritten,
            QStringLiteral("karta zapisana wcześniej, zgodna z wierszem – nie zapisano jej "
                           "ponownie"),
            {},
            {}};
}

bool BatchCards::record(const BatchRow& row, const ReportLine& line) const
{
    const FileProblem problem = m_report.add(line);
    if (line.outcome == Report::kWritten)
        s.result(rowLabel(row) + QStringLiteral(": zapisano."));
    else
        s.result(
            QStringLiteral("%1: %2: %3").arg(rowLabel(row), line.outcome.toUpper(), line.details));
    if (problem.ok())
        return true;
    // The card is written (or may be, in part), and nothing says so: no other card before
    // the report can say it.
    const bool written = line.outcome == Report::kWritten || line.outcome == Report::kDiffers;
    s.error(QStringLiteral("nie można dopisać wiersza %1 do raportu %2: %3")
                .arg(row.row)
                .arg(m_report.path(), problem.reason()));
    s.error(QStringLiteral("%1: karta %2, lecz raport tego nie pokazuje; seria zatrzymana przed "
                           "następną kartą. Karta tego wiersza zostanie przy wznowieniu porównana "
                           "z wierszem, jeśli będzie w czytniku; %3")
                .arg(rowLabel(row),
                     written ? QStringLiteral("została zapisana")
                             : QStringLiteral("mogła zostać zapisana"),
                     resumeHint(row.row)));
    return false;
}

QList<const BatchRow*> BatchCards::unwritten() const
{
    QList<const BatchRow*> rows;
    for (const BatchRow& row : m_list.rows) {
        if (row.problems.isEmpty() && !m_report.isWritten(row.row, row.cardNumber))
            rows << &row;
    }
    return rows;
}

QString BatchCards::resumeHint(int next) const
{
    int from = next;
    QList<int> failed;
    for (const BatchRow* row : unwritten()) {
        from = std::min(from, row->row);
        if (m_report.failed.contains(row->row))
            failed << row->row;
    }
    QString hint = QStringLiteral("dalej: mervo-karta seria %1 --od %2")
                       .arg(s.options.file, QString::number(from));
    if (!failed.isEmpty())
        hint += QStringLiteral(" (zapisze też wiersze z błędem: %1)").arg(rowList(failed));
    return hint;
}

int BatchCards::stop(WaitEnd end, Waiting what, int next) const
{
    const QString hint = resumeHint(next);
    switch (end) {
    case WaitEnd::Done:
        break;
    case WaitEnd::Interrupted:
        s.result(QStringLiteral("Seria przerwana (%1); %2").arg(signalName(s.stopSignal()), hint));
        return signalExit(s.stopSignal());
    case WaitEnd::TimedOut:
        s.error(QStringLiteral("nie doczekano się %1 w ciągu %2 s; %3")
                    .arg(what == Waiting::ForCard ? QStringLiteral("włożenia karty")
                                                  : QStringLiteral("wyjęcia karty"))
                    .arg(s.options.waitSeconds)
                    .arg(hint));
        return kExitError;
    case WaitEnd::ReaderGone:
        s.error(QStringLiteral("czytnik przestał odpowiadać: %1; %2")
                    .arg(readerError(m_lastCode), hint));
        return kExitError;
    }
    return kExitError;
}

int BatchCards::finish(int writtenRows, qsizetype rowCount, int newlyInvalid) const
{
    QString summary =
        QStringLiteral("Seria zakończona: zapisano %1 z %2 kart.").arg(writtenRows).arg(rowCount);
    const QList<const BatchRow*> left = unwritten();
    QStringList notWritten;
    for (const BatchRow* row : left)
        notWritten << QStringLiteral("%1 (%2)").arg(row->row).arg(
            m_report.failed.value(row->row, QStringLiteral("przed --od")));
    if (!notWritten.isEmpty())
        summary += QStringLiteral(" Niezapisane wiersze: %1.").arg(notWritten.join(", "));
    QList<int> invalid;
    for (const BatchRow& row : m_list.rows) {
        if (!row.problems.isEmpty())
            invalid << row.row;
    }
    if (!invalid.isEmpty())
        summary += QStringLiteral(" Wiersze błędne listy: %1.").arg(rowList(invalid));
    s.result(summary);
    if (!left.isEmpty()) {
        s.result(QStringLiteral("Ponowienie niezapisanych: mervo-karta seria %1 --od %2")
                     .arg(s.options.file, QString::number(left.first()->row)));
        return kExitDiffers;
    }
    return newlyInvalid > 0 ? kExitBadRows : kExitOk;
}

int BatchCards::run(const QList<const BatchRow*>& rows, int newlyInvalid)
{
    int writtenRows = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const BatchRow& row = *rows.at(i);
        s.mark(QStringLiteral("seria: wiersz %1, numer %2").arg(row.row).arg(row.cardNumber));
        s.info(prompt(row));
        Previous previous;
        if (const WaitEnd end = waitForCard(row, previous); end != WaitEnd::Done)
            return stop(end, Waiting::ForCard, row.row);
        if (!previous.number.isEmpty())
            s.info(QStringLiteral("%1: karta nr %2%3 zostanie nadpisana (--nadpisuj-wydane).")
                       .arg(rowLabel(row), previous.number,
                            previous.name.isEmpty() ? QString()
                                                    : QStringLiteral(", ") + previous.name));

        const ReportLine line = previous.ownCard ? ownCard(row, previous) : write(row, previous);
        if (!record(row, line))
            return kExitError;
        writtenRows += line.outcome == Report::kWritten ? 1 : 0;

        const bool last = i + 1 == rows.size();
        const int next = last ? row.row + 1 : rows.at(i + 1)->row;
        if (s.stopSignal() != 0)
            return stop(WaitEnd::Interrupted, Waiting::ForCard, next);
        if (last)
            break;
        s.info(rowLabel(row) + QStringLiteral(": wyjmij kartę."));
        TRodzajKarty kind = rkBrakKarty;
        if (const WaitEnd end = waitFor(Waiting::ForRemoval, kind); end != WaitEnd::Done)
            return stop(end, Waiting::ForRemoval, next);
    }
    return finish(writtenRows, rows.size(), newlyInvalid);
}

} // namespace cardtool
