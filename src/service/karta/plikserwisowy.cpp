#include "service/karta/plikserwisowy.h"

#include "platform/files/profilefile.h"

QString NazwaPlikuSerwisowego;

namespace {

const QString kSekcjaDane = QStringLiteral("dane karty serwisowej");
const QString kSekcjaPrzelicznik = QStringLiteral("przelicznik");
const QString kSekcjaRabaty = QStringLiteral("rabaty");
const QString kSekcjaPrezenty = QStringLiteral("prezenty");
const QString kSekcjaKonfig = QStringLiteral("konfig");
const QString kSekcjaRozkaz = QStringLiteral("rozkaz");

const QString kKluczPunkt = QStringLiteral("punkt");
const QString kKluczRabat = QStringLiteral("rabat");
const QString kKluczRekord = QStringLiteral("aktywny_rekord");
// Keys of the "rozkaz" section, flag by flag (cb1..cb4).
const std::array<QString, kFlagiRozkazu> kKluczeRozkazu = {
    QStringLiteral("prezenty"), QStringLiteral("rabaty"), QStringLiteral("punkt"),
    QStringLiteral("konfig")};

// Keys of numbered entries: a prefix and the number from 0 (row n+1, gift k+1).
constexpr char kPrzedrostekPozycji[] = "poz";   // "rabaty": the end of a discount row
constexpr char kPrzedrostekProcentu[] = "proc"; // "rabaty": the percent of a discount row
constexpr char kPrzedrostekPrezentu[] = "prez"; // "prezenty": the price of a gift

QString klucz(const char* przedrostek, int numer)
{
    return QLatin1String(przedrostek) + QString::number(numer);
}

} // namespace

FileResult zapiszPlikSerwisowy(const QString& nazwa, const ZawartoscStronySerwisowej& obraz)
{
    if (nazwa.isEmpty())
        return {FileProblem(FileProblem::Kind::NoName), {}};

    // Key by key into the file's image; sections and keys we do not write stay as they are.
    ProfileFile plik(nazwa);
    plik.writeString(kSekcjaDane, QString(), QString());
    plik.writeInteger(kSekcjaPrzelicznik, kKluczPunkt, obraz.przelicznik.wartosc());
    for (int n = 0; n < commands::kDiscountRows; ++n) {
        const TabelaRabatow::Wiersz& wiersz = obraz.tabela.wiersz(n);
        plik.writeInteger(kSekcjaRabaty, klucz(kPrzedrostekPozycji, n), wiersz.koniec.wartosc());
        plik.writeInteger(kSekcjaRabaty, klucz(kPrzedrostekProcentu, n), wiersz.procent.wartosc());
    }
    for (int i = 0; i < commands::kGifts; ++i)
        plik.writeString(kSekcjaPrezenty, klucz(kPrzedrostekPrezentu, i), obraz.prezenty[i]);
    plik.writeBool(kSekcjaKonfig, kKluczRabat, obraz.rabat);
    plik.writeInteger(kSekcjaKonfig, kKluczRekord, obraz.rekord.wartosc());
    for (int i = 0; i < kFlagiRozkazu; ++i)
        plik.writeBool(kSekcjaRozkaz, kKluczeRozkazu[i], obraz.rozkaz[i]);

    // One write of the whole file: when it fails the old file stays untouched.
    return plik.save();
}

namespace {

// The first of the five sections a load needs that the file lacks; empty when it holds them all.
QString brakujacaSekcja(const ProfileFile& plik)
{
    for (const QString& sekcja :
         {kSekcjaPrzelicznik, kSekcjaRabaty, kSekcjaPrezenty, kSekcjaKonfig, kSekcjaRozkaz}) {
        if (!plik.sectionExists(sekcja))
            return sekcja;
    }
    return {};
}

} // namespace

bool jestPlikiemSerwisowym(const QString& nazwa)
{
    return !nazwa.isEmpty() && ProfileFile::fileExists(nazwa) &&
           brakujacaSekcja(ProfileFile(nazwa)).isEmpty();
}

FileResult wczytajPlikSerwisowy(const QString& nazwa, ZawartoscStronySerwisowej& obraz)
{
    if (nazwa.isEmpty())
        return {FileProblem(FileProblem::Kind::NoName), {}};
    const ProfileFile plik(nazwa);
    if (!plik.readProblem().ok())
        return {plik.readProblem(), {}};
    // An incomplete file is refused before anything changes.
    if (const QString sekcja = brakujacaSekcja(plik); !sekcja.isEmpty())
        return {FileProblem(FileProblem::Kind::MissingSection, sekcja), {}};

    obraz.przelicznik.ustawWartosc(plik.readInteger(kSekcjaPrzelicznik, kKluczPunkt, 0));

    // Each end runs the table's rule in turn, so every row is set with the rows above it
    // already in place. Every field is enabled, free rows too.
    TabelaRabatow& tabela = obraz.tabela;
    for (int n = 0; n < commands::kDiscountRows; ++n) {
        tabela.wlaczKoniec(n, true);
        tabela.ustawKoniec(n, plik.readInteger(kSekcjaRabaty, klucz(kPrzedrostekPozycji, n), 0));
        tabela.wlaczProcent(n, true);
        tabela.ustawProcent(n, plik.readInteger(kSekcjaRabaty, klucz(kPrzedrostekProcentu, n), 0));
    }

    for (int i = 0; i < commands::kGifts; ++i)
        obraz.prezenty[i] =
            plik.readString(kSekcjaPrezenty, klucz(kPrzedrostekPrezentu, i), QString());

    obraz.rabat = plik.readBool(kSekcjaKonfig, kKluczRabat, true);
    obraz.rekord.ustawWartosc(plik.readInteger(kSekcjaKonfig, kKluczRekord, 0));
    for (int i = 0; i < kFlagiRozkazu; ++i)
        obraz.rozkaz[i] = plik.readBool(kSekcjaRozkaz, kKluczeRozkazu[i], true);
    return {};
}
