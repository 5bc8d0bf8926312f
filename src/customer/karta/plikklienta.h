#pragma once

#include <QString>

// Path of the customer data file; set at start and on the settings page.
extern QString NazwaPlikuKlienta;
