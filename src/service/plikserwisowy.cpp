/*
 * Defines one global string, shared program-wide and empty at start.
 */
#include "plikserwisowy.h"

QString NazwaPlikuSerwisowego;
