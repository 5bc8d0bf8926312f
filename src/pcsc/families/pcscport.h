#pragma once

#include <QString>

#include <optional>

// A COM port bound to a memory card reader over PC/SC instead of a device: "pcsc" (the first
// PC/SC reader) or "pcsc:NAME" (the reader whose name begins with NAME). The beginning of the
// reader's name (empty for the first reader); none for any other device.
[[nodiscard]] std::optional<QString> pcscReaderPrefix(const QString& device);
