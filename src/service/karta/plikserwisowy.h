#pragma once

#include "platform/files/fileproblem.h"
#include "service/karta/zawartoscstrony.h"

#include <QString>

// Path of the service data file; set at start and on the settings page.
extern QString NazwaPlikuSerwisowego;

// The service data file, an INI-style profile file holding one service page. Sections, in the
// order a new file gets them: "dane karty serwisowej" (one empty entry), "przelicznik",
// "rabaty", "prezenty", "konfig", "rozkaz".

// Saves the image into the file `nazwa`, key by key into the file as it stands, so that sections
// and keys the save does not write stay; a missing file is created with its whole content. The
// spin fields go as their values, the gifts as their texts, the flags as 1 or 0. Not ok, with
// the reason, when nothing was written (no name, the file could not be written); the old file
// then stays as it was and nothing new remains. A save that wrote but could not keep the
// replaced file's owner, group or mode says so in the note. Whether an existing file may be
// replaced is the caller's question.
[[nodiscard]] FileResult zapiszPlikSerwisowy(const QString& nazwa,
                                             const ZawartoscStronySerwisowej& obraz);

// Loads the file `nazwa` into the image: the point value, then row by row each end and each
// percent enabled and set through the table's rule (clamped to the field's limits at that
// moment), the gift texts as stored, the configuration and the flags; missing keys give the
// defaults (0; empty text for a gift; true for the flags). Not ok, with the reason and the
// image unchanged, when the file cannot be read (missing, no regular file, larger than 1 MiB,
// no permission) or any of its five sections (holding at least one key) is missing.
[[nodiscard]] FileResult wczytajPlikSerwisowy(const QString& nazwa,
                                              ZawartoscStronySerwisowej& obraz);

// True when the file holds the five sections a load needs.
[[nodiscard]] bool jestPlikiemSerwisowym(const QString& nazwa);
