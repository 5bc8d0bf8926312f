#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/stat.h>

// A test's own folder for station key files: emptied before each case, holding a folder "k"
// that only the user may write, as a key file's folder must be.
class KeyFolder
{
public:
    [[nodiscard]] QString root() const { return m_dir.path(); }
    [[nodiscard]] QString path(const QString& name) const { return m_dir.filePath(name); }

    // Empties the folder and makes "k" afresh, mode 0700; false when that failed.
    [[nodiscard]] bool reset() const
    {
        QDir(m_dir.path()).removeRecursively();
        return QDir().mkpath(path("k")) &&
               ::chmod(QFile::encodeName(path("k")).constData(), 0700) == 0;
    }

private:
    QTemporaryDir m_dir;
};
