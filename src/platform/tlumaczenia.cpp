#include "tlumaczenia.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool zainstalujTlumaczeniaQt(QCoreApplication& app)
{
    // Long dates and the calendar follow the default locale, whatever the system's is.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));

    // Installed once per application: a second call finds the translator already there.
    static const char* const kNazwa = "mervo_tlumaczenia_qt";
    if (auto* istniejacy = app.findChild<QTranslator*>(QString::fromLatin1(kNazwa)))
        return !istniejacy->isEmpty();

    auto* tlumacz = new QTranslator(&app);
    tlumacz->setObjectName(QString::fromLatin1(kNazwa));
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!tlumacz->load(QStringLiteral("qtbase_pl"), folder) ||
        !QCoreApplication::installTranslator(tlumacz)) {
        delete tlumacz;
        return false;
    }
    return true;
}
