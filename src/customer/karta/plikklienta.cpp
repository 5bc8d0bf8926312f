#include "plikklienta.h"

QString NazwaPlikuKlienta;
