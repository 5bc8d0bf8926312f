#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool installQtTranslations(QCoreApplication& app)
{
    // Long dates and the calendar follow the default locale, whatever the system's is.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));

    // Installed once per application: a second call finds the translator already there.
    static const char* const kName = "mervo_qt_translations";
    if (auto* installed = app.findChild<QTranslator*>(QString::fromLatin1(kName)))
        return !installed->isEmpty();

    auto* translator = new QTranslator(&app);
    translator->setObjectName(QString::fromLatin1(kName));
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_pl"), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}
