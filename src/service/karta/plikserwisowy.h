#pragma once

#include <QString>

// Path of the service data file; set at start and on the settings page.
extern QString NazwaPlikuSerwisowego;
