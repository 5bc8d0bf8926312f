#pragma once

class QCoreApplication;

// Installs Qt's own Polish texts (standard buttons, file dialog, calendar) from the
// system's Qt translations, and the Polish locale for dates. False when none was found.
bool installQtTranslations(QCoreApplication& app);
