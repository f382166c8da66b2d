#pragma once
// A throw-away program folder for the start-up tests: the program's resources/ and default
// Vorp.ini copied from the source tree, a data folder with a patient table, and a
// component-state store of its own.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "testsupport/fakes.h"

namespace glimra::test {

inline bool copyTree(const QString &from, const QString &to)
{
    QDir src(from);
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo &fi : src.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(fi.fileName());
        if (fi.isDir()) {
            if (!copyTree(fi.filePath(), target))
                return false;
        } else if (!QFile::copy(fi.filePath(), target)) {
            return false;
        }
    }
    return true;
}

struct ProgramFolder {
    QTemporaryDir dir;
    ProgramFolder(bool withVorpIni = true)
    {
        copyTree(sourceDir() + QStringLiteral("/resources/program"), path());
        if (!withVorpIni)
            QFile::remove(file(QStringLiteral("Vorp.ini")));
        QDir().mkpath(file(QStringLiteral("DB")));
        touch(QStringLiteral("DB/patient.db"));
    }
    QString path() const { return dir.path(); }
    QString file(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
    void touch(const QString &name) const
    {
        QFile f(file(name));
        f.open(QIODevice::WriteOnly);
    }
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(file(name));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }
    QByteArray read(const QString &name) const
    {
        QFile f(file(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // Appends lines to Vorp.ini (a later section of the same name merges with the first).
    void appendIni(const QByteArray &text) const
    {
        QFile f(file(QStringLiteral("Vorp.ini")));
        f.open(QIODevice::Append);
        f.write("\n" + text + "\n");
    }
    QString lockFolder() const { return file(QStringLiteral("locks")); }
    QString storeFile() const { return file(QStringLiteral("state.ini")); }
};

} // namespace glimra::test
