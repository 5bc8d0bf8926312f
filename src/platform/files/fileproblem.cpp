/*
 * Turns an errno into a FileProblem, and a FileProblem into the Polish words the operator reads.
 * fromErrno picks the Kind and adds a detail only for Kind::Other; reason() later chooses the
 * sentence by Kind and inserts the detail where that sentence has a place for it. fileLine joins
 * such a text to an absolute path and works on plain strings.
 */
#include "fileproblem.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

// `writing` changes the result only for ENOENT, EACCES and EPERM. Callers that retry on ELOOP test
// the raw errno, since here it becomes Kind::Other like several other errors.
FileProblem FileProblem::fromErrno(int error, bool writing)
{
    switch (error) {
    // Zero yields a problem whose ok() is true, so pass the errno of a call that failed, taken
    // before another call can overwrite it.
    case 0:
        return {};
    // An open with O_CREAT makes a missing file itself, so for a write ENOENT points at the
    // folder.
    case ENOENT:
        return FileProblem(writing ? Kind::FolderMissing : Kind::Missing);
    case ENOTDIR:
        return FileProblem(Kind::FolderMissing);
    case EACCES:
    case EPERM:
        return FileProblem(writing ? Kind::WriteDenied : Kind::ReadDenied);
    case EISDIR:
        return FileProblem(Kind::NotRegularFile);
    case ELOOP:
        return FileProblem(Kind::Other, QStringLiteral("za dużo dowiązań symbolicznych"));
    case EFBIG:
        return FileProblem(
            Kind::Other,
            QStringLiteral("plik osiągnął największy rozmiar, na jaki pozwala system"));
    case EIO:
        return FileProblem(Kind::Other,
                           QStringLiteral("błąd wejścia-wyjścia dysku lub urządzenia"));
    case ENAMETOOLONG:
        return FileProblem(Kind::Other, QStringLiteral("nazwa pliku jest za długa"));
    // ENXIO is also what a non-blocking, write-only open of a FIFO without a reader gives.
    case ENXIO:
    case ENODEV:
    case ENOTTY:
        return FileProblem(Kind::NotRegularFile);
    case EBUSY:
    case ETXTBSY:
        return FileProblem(Kind::Other, QStringLiteral("plik jest zajęty"));
    case EROFS:
        return FileProblem(Kind::ReadOnlyFileSystem);
    case ENOSPC:
    case EDQUOT:
        return FileProblem(Kind::DiskFull);
    default:
        // strerror answers in the locale's encoding, hence fromLocal8Bit.
        return FileProblem(Kind::Other, QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString FileProblem::reason() const
{
    switch (m_kind) {
    case Kind::None:
        return {};
    case Kind::NoName:
        return QStringLiteral("nie podano nazwy pliku");
    case Kind::Missing:
        return QStringLiteral("plik nie istnieje");
    case Kind::NotRegularFile:
        return QStringLiteral("to nie jest zwykły plik");
    // The limit is written out in the text, so it has to change together with
    // ProfileFile::kMaxFileSize.
    case Kind::TooLarge:
        return QStringLiteral("plik jest za duży (plik danych ma najwyżej 1 MiB)");
    case Kind::ReadDenied:
        return QStringLiteral("brak uprawnień do odczytu");
    case Kind::WriteDenied:
        return QStringLiteral("brak uprawnień do zapisu");
    case Kind::FolderMissing:
        return QStringLiteral("folder nie istnieje");
    case Kind::ReadOnlyFileSystem:
        return QStringLiteral("dysk tylko do odczytu");
    case Kind::DiskFull:
        return QStringLiteral("brak miejsca na dysku");
    case Kind::Busy:
        return QStringLiteral("plik jest właśnie zapisywany przez inny program");
    case Kind::MissingSection:
        return QStringLiteral("brak sekcji [%1]").arg(m_detail);
    case Kind::UnsafeLink:
        return QStringLiteral("dowiązanie symboliczne innego użytkownika w folderze, do którego "
                              "każdy może pisać – program nie zapisuje przez nie");
    case Kind::NotDataFile:
        return QStringLiteral("to nie jest plik danych kart – program go nie zastąpi");
    // A detail of "3" gives "(wiersz 3)".
    case Kind::NotText:
        return QStringLiteral("plik zawiera bajt zerowy (wiersz %1) – to nie jest plik tekstowy")
            .arg(m_detail);
    case Kind::BadName:
        return QStringLiteral("nazwa pliku zawiera znak, którego nie da się przekazać systemowi "
                              "bez zmiany nazwy (bajt spoza UTF-8 albo znak NUL) – program nie "
                              "utworzy pliku pod inną nazwą niż podana");
    case Kind::Other:
        return QStringLiteral("błąd systemu: %1").arg(m_detail);
    }
    // The switch has no default, so a compiler can warn about a Kind left without a text.
    return {};
}

QString fileLine(const QString& path, const QString& what)
{
    // The file need not exist, and a symbolic link keeps its own name.
    const QString name = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    if (name.isEmpty())
        return what;
    return what.isEmpty() ? name : name + QStringLiteral(": ") + what;
}
