#pragma once

#include "service/strona/stronaserwisowa.h"
#include "shell/pasekpostepu.h"

#include <QApplication>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

// The service page and the progress bar in one shown window, wired as the editor's window
// wires them, for the benchmarks that run the page's own card routines.
class ServicePageWindow
{
public:
    ServicePageWindow(ReaderLink& link, Prompts& prompts)
        : page(new StronaSerwisowa(link, prompts)), progressBar(new QProgressBar), bar(*progressBar)
    {
        auto* layout = new QVBoxLayout(&window);
        progressBar->setRange(0, 100);
        progressBar->setFixedSize(97, 25); // the window's designed size of the bar
        layout->addWidget(page);
        layout->addWidget(progressBar);
        page->przygotujTabeleRabatow(1);
        page->przygotujBazePrezentow();
        QObject::connect(page, &StronaSerwisowa::pokazPasek, &bar, &PasekPostepu::pokaz);
        QObject::connect(page, &StronaSerwisowa::przesunPasek, &bar, &PasekPostepu::przesun);
        QObject::connect(page, &StronaSerwisowa::ukryjPasek, &bar, &PasekPostepu::ukryj);
        window.show();
        QApplication::processEvents();
    }

    QWidget window;
    StronaSerwisowa* page;     // owned by the window
    QProgressBar* progressBar; // owned by the window
    PasekPostepu bar;
};
