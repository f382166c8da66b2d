/*
 * Puts finished files in place so they survive a crash. syncFile forces a file's data to disk,
 * moveIntoPlace syncs the source, refuses an existing target, renames, then (outside Windows)
 * syncs the target's folder so the new name also lasts. uniqueNameBeside names the temporary file
 * to write before moving it.
 */
#include "tool/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace glimra {

namespace {
QString tr8(const char *s) { return QString::fromUtf8(s); }

#ifndef Q_OS_WIN
bool syncPath(const QString &path, bool folder)
{
    // O_CLOEXEC keeps the descriptor out of child processes; a folder is opened with O_DIRECTORY
    // so fsync flushes its entries.
    const int fd
        = ::open(QFile::encodeName(path).constData(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
#endif
} // namespace

bool syncFile(const QString &path, QString *error)
{
#ifdef Q_OS_WIN
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    // FlushFileBuffers needs a handle with write access; the share flags let others keep the file
    // open.
    HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool ok = h != INVALID_HANDLE_VALUE && FlushFileBuffers(h);
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
#else
    const bool ok = syncPath(path, false);
#endif
    if (!ok && error)
        *error = tr8("Gat ekki skrifað skrána %1 á diskinn.").arg(QDir::toNativeSeparators(path));
    return ok;
}

bool moveIntoPlace(const QString &from, const QString &to, QString *error)
{
    // Syncing first means the final name is only given to data already on disk.
    if (!syncFile(from, error))
        return false;
    if (QFileInfo::exists(to)) {
        if (error)
            *error = tr8("Skráin %1 er þegar til; henni er ekki breytt.").arg(QDir::toNativeSeparators(to));
        return false;
    }
    // QFile::rename never replaces a file that another process put there meanwhile.
    QFile file(from);
    if (!file.rename(to)) {
        if (error)
            *error = tr8("Gat ekki fært %1 í %2: %3")
                         .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to), file.errorString());
        return false;
    }
#ifndef Q_OS_WIN
    // A failed folder sync is ignored; the move still succeeds.
    syncPath(QFileInfo(to).absolutePath(), true);
#endif
    return true;
}

QString uniqueNameBeside(const QString &path, const QString &suffix)
{
    for (;;) {
        // Eight zero-padded hex digits of a random 32-bit number, e.g. "a.db.00f3a1c2.tmp".
        const QString name = QStringLiteral("%1.%2.%3")
                                 .arg(path)
                                 .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'))
                                 .arg(suffix);
        if (!QFileInfo::exists(name))
            return name;
    }
}

} // namespace glimra
