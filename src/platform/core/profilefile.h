#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

// A profile (INI) file with the behaviour of the Windows profile functions: case-insensitive
// section and key names, trimmed and unquoted values, in-place replacement of entries, every
// other line kept byte for byte, CRLF line ends, Windows-1250 text.
// The file is read once when the object is made; writes collect in memory and save() writes
// the whole file once, atomically (temporary file in the same folder, flushed, renamed).
class ProfileFile
{
public:
    explicit ProfileFile(const QString& path);
    ~ProfileFile();
    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;

    [[nodiscard]] static bool fileExists(const QString& path);
    // Creates an empty file; false when it cannot be created.
    [[nodiscard]] static bool createEmpty(const QString& path);

    [[nodiscard]] bool sectionExists(const QString& section) const;
    [[nodiscard]] bool valueExists(const QString& section, const QString& key) const;
    [[nodiscard]] QString readString(const QString& section, const QString& key,
                                     const QString& def) const;
    [[nodiscard]] int readInteger(const QString& section, const QString& key, int def) const;
    [[nodiscard]] bool readBool(const QString& section, const QString& key, bool def) const;
    [[nodiscard]] QDateTime readDateTime(const QString& section, const QString& key,
                                         const QDateTime& def) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void writeDateTime(const QString& section, const QString& key, const QDateTime& value);

    // Writes the file if anything changed. False when it could not be written; the file
    // on disk then stays as it was.
    [[nodiscard]] bool save();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
