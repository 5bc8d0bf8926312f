#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

class FamilyCommands;

// A COM port bound to a memory card reader over PC/SC instead of a device: "pcsc" (a reader the
// program picks) or "pcsc:NAME" (the reader whose name begins with NAME), either followed by
// "@FAMILY" when the card's family is to be taken as named where its ATR does not tell it
// ("pcsc@sle4442", "pcsc:ACS ACR39U@SLE4442"; pcscNamedFamily). The beginning of the reader's
// name (empty for "pcsc"), without the family; none for any other device.
[[nodiscard]] std::optional<QString> pcscReaderPrefix(const QString& device);

// The family of cardfamilies::all() a port binding names after its last "@", in any case of the
// letters ("i2c", "SLE4442"); null when it names none. `word`: what follows the "@", empty
// without one (a word that names no family leaves the result null: the options refuse it).
[[nodiscard]] const FamilyCommands* pcscNamedFamily(const QString& device, QString* word = nullptr);

// Whether `reader` is one a port bound to `prefix` may take: its name begins with the prefix,
// whatever the case of the letters (drivers spell the same reader "ACS ACR39U" or "ACS ACR 39U";
// "pcsc:virtual" takes "Virtual PCD 00 00").
[[nodiscard]] bool pcscReaderMatches(const QString& reader, const QString& prefix);

// The reader each bound port takes of `readers` (in the order PC/SC lists them), ports bound
// one to another reader: first the ports bound by name, each the first matching reader no other
// port took; then the ports bound to "pcsc", in the order of their numbers, each of the readers
// left the one holding a card when exactly one of them does (`holdsCard`, asked only where it
// decides), else the first. A port with no reader left has no entry.
[[nodiscard]] std::map<std::uint8_t, QString>
assignPcscReaders(const std::map<std::uint8_t, QString>& prefixes, const QStringList& readers,
                  const std::function<bool(const QString& reader)>& holdsCard);
