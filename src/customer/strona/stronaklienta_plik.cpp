// The customer page: saving the page to and loading it from the customer data file.
#include "stronaklienta.h"

#include "customer/karta/plikklienta.h"
#include "platform/core/profilefile.h"
#include "platform/core/prompts.h"
#include "ui_stronaklienta.h"

int StronaKlienta::ZapisPlikuKlienta()
{
    const QString plik = NazwaPlikuKlienta;
    if (plik.isEmpty())
        return -1;
    if (ProfileFile::fileExists(plik) && !confirmOverwrite(m_prompts))
        return -1;
    return zapiszPlikKlienta(plik, zawartosc()) ? 0 : -1;
}

int StronaKlienta::OdczytPlikuKlienta()
{
    ZawartoscStronyKlienta z = zawartosc();
    if (!wczytajPlikKlienta(NazwaPlikuKlienta, z, zakresDaty()))
        return -1;
    // The file holds the number, the date, the name and the NIP; nothing else is touched.
    ui->seNumerKarty->setText(z.seNumerKarty);
    ustawDate(z.dtData); // its time of day too
    ui->eNazwaUz->setText(z.eNazwaUz);
    ui->eNIP->setText(z.eNIP);
    return 1;
}
