#pragma once

#include "link/readerlink.h"

#include <QString>

#include <functional>
#include <memory>

class PlikSladu;
class TracingLink;

// The trace of a program's reader link (--slad): its file, opened by the files rule and
// appended to, and the trace over the link below (TracingLink, OpisBledu its describer). The
// program's link stack puts it on top of the reader's link (LaczeCzytnika).
//
// The trace is no result of the run: a line that cannot be written (a full disk, a file-size
// limit, an I/O error) is told once, through the caller's `bladZapisu` ("nie można dopisać do
// pliku śladu PLIK: przyczyna – ślad nie będzie dalej zapisywany"), and from then on nothing
// more is written to the file; the calls go on through the link as before.
class SladCzytnika
{
public:
    // The trace over `spod`, which must outlive it; none, with the reason in Polish in `blad`,
    // when the file cannot be opened ("nie można otworzyć pliku śladu PLIK: przyczyna").
    [[nodiscard]] static std::unique_ptr<SladCzytnika>
    otworz(const QString& plik, ReaderLink& spod, QString& blad,
           std::function<void(const QString&)> bladZapisu);
    ~SladCzytnika();
    SladCzytnika(const SladCzytnika&) = delete;
    SladCzytnika& operator=(const SladCzytnika&) = delete;

    // The link that traces every call and hands it on to the link below.
    [[nodiscard]] ReaderLink& lacze() const;
    // A line of the program's own, stamped like the calls' (the first line, where a piece of
    // work begins, what a link below did inside one call).
    void notatka(const QString& tekst) const;
    // The same as a function, for a link below to be given (its repeats, its APDUs).
    [[nodiscard]] std::function<void(const QString&)> notatki() const;

private:
    SladCzytnika();

    std::unique_ptr<PlikSladu> m_plik;
    std::unique_ptr<TracingLink> m_slad;
};
