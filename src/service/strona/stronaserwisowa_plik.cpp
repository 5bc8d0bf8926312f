// "Zapis do pliku" and "Odczyt z pliku" on the service page, over the service data file.

#include "service/strona/stronaserwisowa.h"

#include "platform/core/prompts.h"
#include "platform/widgets/spinfield.h"
#include "service/karta/plikserwisowy.h"
#include "ui_stronaserwisowa.h"

int StronaSerwisowa::ZapisPlikuSerwisowego()
{
    const QString nazwa = NazwaPlikuSerwisowego;
    m_opisPliku.clear();
    if (!confirmSave(m_prompts, nazwa, m_opisPliku))
        return -1;
    const FileResult wynik = zapiszPlikSerwisowy(nazwa, zawartosc());
    if (!wynik.ok())
        m_opisPliku = fileLine(nazwa, wynik.problem.reason());
    else if (!wynik.note.isEmpty())
        m_opisPliku = fileLine(nazwa, wynik.note);
    return wynik.ok() ? 0 : -1;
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
