#pragma once

#include <QString>

#include <cstdint>

// Why a data file could not be read or written, kept so that the operator can be told: the
// reason in Polish, the way the program's file boxes give it in their second line.
class FileProblem
{
public:
    enum class Kind : std::uint8_t
    {
        None,
        NoName,             // no file name given
        Missing,            // the file does not exist
        NotRegularFile,     // a folder, a device, a pipe
        TooLarge,           // larger than a data file can be (ProfileFile::kMaxFileSize)
        ReadDenied,         // no permission to read it
        WriteDenied,        // no permission to write it or its folder, or write-protected
        FolderMissing,      // the folder it should go into does not exist
        ReadOnlyFileSystem, // the folder lies on a file system mounted read-only
        DiskFull,           // no room left
        Busy,               // another save of the same file is running now
        MissingSection,     // the file lacks a section the load needs (`detail`: its name)
        UnsafeLink,         // a symbolic link a save would not follow (checkSaveTarget)
        NotDataFile,        // a file of something else, which a save would replace
        NotText,            // it holds a zero byte, which no text has (`detail`: its line)
        BadName,            // a name that cannot reach the system as given (no UTF-8, NUL)
        Other,              // any other error of the system (`detail`: its text)
    };

    FileProblem() = default;
    explicit FileProblem(Kind kind, QString detail = {}) : m_kind(kind), m_detail(std::move(detail))
    {
    }
    // The problem behind an error number of the system, for a read or a write.
    [[nodiscard]] static FileProblem fromErrno(int error, bool writing);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] bool ok() const { return m_kind == Kind::None; }
    // The reason in the operator's words, e.g. "brak uprawnień do zapisu"; empty for None.
    [[nodiscard]] QString reason() const;

    bool operator==(const FileProblem&) const = default;

private:
    Kind m_kind = Kind::None;
    QString m_detail;
};

// How a file routine ended: written or loaded when the problem is none; `note`, for a save that
// did write, says what of the replaced file could not be kept (its owner, group or mode).
struct FileResult
{
    FileProblem problem;
    QString note;

    [[nodiscard]] bool ok() const { return problem.ok(); }
    explicit operator bool() const { return ok(); }
};

// The second line of a file box: the file, a colon, what there is to say about it:
// "/proc/klient.txt: brak uprawnień do zapisu". The file's path is made absolute.
[[nodiscard]] QString fileLine(const QString& path, const QString& what);
