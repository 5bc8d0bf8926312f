#pragma once

#include "platform/files/fileproblem.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

// A profile (INI) file with the behaviour of the Windows profile functions: case-insensitive
// section and key names, trimmed and unquoted values, in-place replacement of entries, every
// other line kept byte for byte, CRLF line ends, Windows-1250 text.
// The file is read once when the object is made; writes collect in memory and save() writes
// the whole file once, atomically (temporary file in the same folder, flushed, renamed), so
// that the file on disk is at every moment the old one or the new one, whole.
class ProfileFile
{
public:
    // A data file is a few kilobytes; a larger file is not read at all.
    static constexpr qint64 kMaxFileSize = 1024 * 1024;

    // Reads the file, unless it does not exist (then it counts as empty), is no regular file,
    // is larger than kMaxFileSize, holds a zero byte (NotText: no text file has one), or cannot
    // be read: readProblem() says which.
    explicit ProfileFile(const QString& path);
    ~ProfileFile();
    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;

    [[nodiscard]] static bool fileExists(const QString& path);
    // Creates an empty file; false when it cannot be created.
    [[nodiscard]] static bool createEmpty(const QString& path);

    // Why the file was not read: Missing when it does not exist (a save creates it), or what
    // kept it from being read (the file is then never overwritten); none when it was read.
    [[nodiscard]] const FileProblem& readProblem() const;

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

    // Writes the file if anything changed: a temporary file of our own naming beside it
    // (tempPath(), one left by an earlier save that died is removed first), written and flushed,
    // given the replaced file's owner, group and mode, renamed over the file. A new file appears
    // only with its whole content. Fails, with the file on disk as it was and no temporary file
    // left, when the file could not be read, is write-protected, or the system refuses; the
    // result says why. A save that wrote but could not keep the owner, group or mode says so
    // in its note.
    [[nodiscard]] FileResult save();

    // The temporary file a save of `path` writes before it takes the file's place.
    [[nodiscard]] static QString tempPath(const QString& path);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
