#pragma once

class QTabWidget;
class QProgressBar;
class QWidget;

// The parts of the main window that the card pages reach: the page control (a file load
// switches pages), the progress bar of the card routines and the "Odczyt z karty" button
// (the end of the customer page's Enter path).
struct ElementyOkna
{
    QTabWidget* TPageControl1 = nullptr;
    QProgressBar* pb = nullptr;
    QWidget* bOdczytKarta1 = nullptr;
};
