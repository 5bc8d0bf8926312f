// The customer page: saving the page to and loading it from the customer data file.
#include "stronaklienta.h"

#include "platform/core/daty.h"
#include "platform/core/profilefile.h"
#include "platform/core/prompts.h"
#include "plikklienta.h"
#include "ui_stronaklienta.h"

#include <QTime>

#include <algorithm>

namespace {

const QString SekcjaKarty = QStringLiteral("dane karty klienta");
const QString SekcjaNumery = QStringLiteral("numery");
const QString SekcjaUzytkownik = QStringLiteral("uzytkownik");

} // namespace

int StronaKlienta::ZapisPlikuKlienta()
{
    const QString plik = NazwaPlikuKlienta;
    if (plik.isEmpty())
        return -1;
    if (ProfileFile::fileExists(plik)) {
        const Prompts::Answer odp = m_prompts.message(
            QStringLiteral("Uwaga"), QStringLiteral(" Czy nadpisać istniejący plik?"),
            Prompts::Icon::Question, Prompts::Buttons::YesNo);
        if (odp != Prompts::Answer::Yes)
            return -1;
    } else if (!ProfileFile::createEmpty(plik)) {
        return -1;
    }

    ProfileFile ini(plik);
    ini.writeString(SekcjaKarty, QString(), QString());
    ini.writeString(SekcjaNumery, QStringLiteral("numer_karty"), ui->seNumerKarty->text());
    ini.writeString(SekcjaNumery, QStringLiteral("data_wazn"),
                    DateTimeToStr(QDateTime(ui->dtData->date(), QTime(0, 0))));
    ini.writeString(SekcjaUzytkownik, QStringLiteral("nazwa"), ui->eNazwaUz->text());
    ini.writeString(SekcjaUzytkownik, QStringLiteral("nip"), ui->eNIP->text());
    // A file that could not be written must not be reported as saved; the old file stays.
    return ini.save() ? 0 : -1;
}

int StronaKlienta::OdczytPlikuKlienta()
{
    const QString plik = NazwaPlikuKlienta;
    if (!ProfileFile::fileExists(plik))
        return -1;
    const ProfileFile ini(plik);
    // Both sections are checked first, so that a file that cannot be loaded leaves the page
    // as it was.
    if (!ini.sectionExists(SekcjaNumery) || !ini.sectionExists(SekcjaUzytkownik))
        return -1;

    const QString numer =
        ini.readString(SekcjaNumery, QStringLiteral("numer_karty"), QStringLiteral("0"));
    const std::optional<QDateTime> data =
        StrToDateTime(ini.readString(SekcjaNumery, QStringLiteral("data_wazn"), QString()));
    const QString nazwa = ini.readString(SekcjaUzytkownik, QStringLiteral("nazwa"), QString());
    const QString nip = ini.readString(SekcjaUzytkownik, QStringLiteral("NIP"), QString());

    ui->seNumerKarty->setText(numer);
    // The picker holds whole days within its range: a later date is shown as its latest one.
    const QDate dzien = (data ? *data : zeroDateTime()).date();
    ui->dtData->setDate(std::clamp(dzien, ui->dtData->minimumDate(), ui->dtData->maximumDate()));
    ui->eNazwaUz->setText(nazwa);
    ui->eNIP->setText(nip);
    return 1;
}
