#pragma once

#include <QString>

// The program's title: the window caption and the caption of the plain interruption boxes.
[[nodiscard]] inline QString programTitle()
{
    return QStringLiteral("Edycja kart w systemie MERVO wer.1.32");
}
