// "Zapis do pliku" and "Odczyt z pliku" on the service page, over the service data file.

#include "service/strona/stronaserwisowa.h"

#include "platform/files/saveconfirm.h"
#include "platform/widgets/spinfield.h"
#include "service/karta/plikserwisowy.h"
#include "ui_stronaserwisowa.h"

int StronaSerwisowa::ZapisPlikuSerwisowego()
{
    const QString nazwa = NazwaPlikuSerwisowego;
    const bool zapisany = confirmAndSave(m_prompts, nazwa, m_opisPliku, [this](const QString& p) {
        return zapiszPlikSerwisowy(p, zawartosc());
    });
    return zapisany ? 0 : -1;
}

int StronaSerwisowa::OdczytPlikuSerwisowego()
{
    ZawartoscStronySerwisowej obraz = zawartosc();
    const FileResult wynik = wczytajPlikSerwisowy(NazwaPlikuSerwisowego, obraz);
    m_opisPliku = wynik.ok() ? QString() : fileLine(NazwaPlikuSerwisowego, wynik.problem.reason());
    if (!wynik)
        return -1;
    // The table's fields are set with the focus in them, the last one spr9: that needs the
    // page showing, and the page that was showing comes back afterwards.
    emit uaktywnijStrone();
    pokaz(obraz);
    ui->spr9->setFocus();
    emit przywrocStrone();
    wyczyscHistorie();
    return 1;
}
