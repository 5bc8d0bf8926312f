#pragma once

#include "reader/karta.h"
#include "recordingprompts.h"
#include "simulator/simulatedlink.h"
#include "simulator/virtualreader.h"

#include <optional>

// A reader on COM1 with the given card (none by default), the link to it and the recording
// boxes. NumerPortu is global: it starts at 0 here and is put back to 0 afterwards, so that
// one test's search does not leak into the next.
struct CzytnikTestowy
{
    explicit CzytnikTestowy(const std::optional<VirtualCard>& karta = std::nullopt)
    {
        NumerPortu = 0;
        if (karta)
            reader.insertCard(*karta);
    }
    ~CzytnikTestowy() { NumerPortu = 0; }
    CzytnikTestowy(const CzytnikTestowy&) = delete;
    CzytnikTestowy& operator=(const CzytnikTestowy&) = delete;

    // Only the commands that reached the reader, in order (status command 1 included).
    [[nodiscard]] std::vector<int> komendy() const
    {
        std::vector<int> out;
        for (const VirtualReader::Call& c : reader.log)
            out.push_back(c.command);
        return out;
    }

    VirtualReader reader;
    SimulatedLink link{reader, {1}, 1};
    RecordingPrompts prompts;
};
