// "Zapis do pliku" and "Odczyt z pliku" on the service page, over the service data file.

#include "service/strona/stronaserwisowa.h"

#include "platform/core/profilefile.h"
#include "platform/core/prompts.h"
#include "platform/widgets/spinfield.h"
#include "service/karta/plikserwisowy.h"
#include "ui_stronaserwisowa.h"

int StronaSerwisowa::ZapisPlikuSerwisowego()
{
    const QString nazwa = NazwaPlikuSerwisowego;
    if (ProfileFile::fileExists(nazwa) && !confirmOverwrite(m_prompts))
        return -1;
    return ZapiszPlikSerwisowy(nazwa, zawartosc()) ? 0 : -1;
}

int StronaSerwisowa::OdczytPlikuSerwisowego()
{
    ZawartoscStronySerwisowej obraz = zawartosc();
    if (!WczytajPlikSerwisowy(NazwaPlikuSerwisowego, obraz))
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
