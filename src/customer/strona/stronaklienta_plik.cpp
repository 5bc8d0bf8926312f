// The customer page: saving the page to and loading it from the customer data file.
#include "stronaklienta.h"

#include "customer/karta/plikklienta.h"
#include "platform/files/saveconfirm.h"
#include "ui_stronaklienta.h"

int StronaKlienta::ZapisPlikuKlienta()
{
    const QString plik = NazwaPlikuKlienta;
    const bool zapisany = confirmAndSave(m_prompts, plik, m_opisPliku, [this](const QString& p) {
        return zapiszPlikKlienta(p, zawartosc());
    });
    return zapisany ? 0 : -1;
}

int StronaKlienta::OdczytPlikuKlienta()
{
    ZawartoscStronyKlienta z = zawartosc();
    const FileResult wynik = wczytajPlikKlienta(NazwaPlikuKlienta, z, zakresDaty());
    m_opisPliku = wynik.ok() ? QString() : fileLine(NazwaPlikuKlienta, wynik.problem.reason());
    if (!wynik)
        return -1;
    // The file holds the number, the date, the name and the NIP; nothing else is touched.
    ui->seNumerKarty->setText(z.seNumerKarty);
    ustawDate(z.dtData); // its time of day too
    ui->eNazwaUz->setText(z.eNazwaUz);
    ui->eNIP->setText(z.eNIP);
    return 1;
}
