/*
 * Looks up a PostgreSQL server password in the libpq password-file format. serverPasswordFile
 * chooses the file. serverPasswordFromFile checks and reads it, then hands the text to
 * findServerPassword, which splits each line with fieldsOf and compares the fields through
 * matches. installServerPasswordFile registers that chain as the data store's password provider.
 */
#include "settings/pgpass.h"
#include "foundation/eventlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace glimra {

namespace {
// The fields of one line, with the escapes undone; a field that is "*" unescaped is kept as a
// null string (it matches anything).
QStringList fieldsOf(const QString &line)
{
    QStringList out;
    QString field;
    bool escaped = false, anyEscape = false;
    for (const QChar c : line) {
        if (escaped) {
            field += c;
            escaped = false;
            anyEscape = true;
        } else if (c == QLatin1Char('\\')) {
            escaped = true;
        } else if (c == QLatin1Char(':') && out.size() < 4) {
            // A star counts as the wildcard only when it stands bare: "\*" sets anyEscape, so it
            // is kept as a literal star.
            out << (field == QLatin1String("*") && !anyEscape ? QString() : field);
            field.clear();
            anyEscape = false;
        } else {
            field += c;
        }
    }
    out << field;
    return out;
}

bool matches(const QString &pattern, const QString &value) { return pattern.isNull() || pattern == value; }

QString systemUser()
{
    // PGUSER comes first, then USER, then USERNAME; the result is empty when none of them is set.
    QString user = qEnvironmentVariable("PGUSER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    return user;
}
} // namespace

QString serverPasswordFile(const ServerAddress &a)
{
    if (const QString f = a.options.value(QStringLiteral("passfile")); !f.isEmpty())
        return f;
    if (const QString f = qEnvironmentVariable("PGPASSFILE"); !f.isEmpty())
        return f;
#ifdef Q_OS_WIN
    return QDir(qEnvironmentVariable("APPDATA")).filePath(QStringLiteral("postgresql/pgpass.conf"));
#else
    return QDir::home().filePath(QStringLiteral(".pgpass"));
#endif
}

bool findServerPassword(const QString &fileText, const ServerAddress &a, QString *password)
{
    const QString user = a.user.isEmpty() ? systemUser() : a.user;
    // The port becomes decimal text so it compares directly with the file's port field, for
    // example 5432.
    const QString port = QString::number(a.port);
    for (QString line : fileText.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // A comment needs # in the first column, and a line holding only spaces is skipped.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = fieldsOf(line);
        if (f.size() != 5)
            continue;
        if (matches(f[0], a.host) && matches(f[1], port) && matches(f[2], a.database) && matches(f[3], user)) {
            *password = f[4];
            return true;
        }
    }
    return false;
}

QString serverPasswordFromFile(const ServerAddress &a, QString *why)
{
    const QString path = serverPasswordFile(a);
    auto none = [&](const QString &reason) {
        if (why)
            *why = reason;
        return QString();
    };
    QFile file(path);
    if (!file.exists())
        return none(QStringLiteral("Lykilorðaskrá PostgreSQL %1 er ekki til").arg(QDir::toNativeSeparators(path)));
#ifndef Q_OS_WIN
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Any group or other permission bit refuses the file, so mode 640 is rejected and 600
    // accepted; the check applies only to a regular file.
    if (QFileInfo(path).isFile() && (file.permissions() & others))
        return none(QStringLiteral("Lykilorðaskrá PostgreSQL %1 er ekki notuð: aðrir en eigandinn mega lesa hana "
                                   "(chmod 600)")
                        .arg(QDir::toNativeSeparators(path)));
#endif
    if (!file.open(QIODevice::ReadOnly))
        return none(QStringLiteral("Gat ekki lesið lykilorðaskrá PostgreSQL %1: %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    QString password;
    if (!findServerPassword(QString::fromUtf8(file.readAll()), a, &password))
        return none(QStringLiteral("Engin lína fyrir %1 í lykilorðaskrá PostgreSQL %2")
                        .arg(a.display(), QDir::toNativeSeparators(path)));
    return password;
}

void installServerPasswordFile()
{
    setServerPasswordProvider([](const ServerAddress &a) {
        QString why;
        const QString password = serverPasswordFromFile(a, &why);
        // This set is shared by every call of this provider for the life of the process and keyed
        // by the address's display text, so each address is logged once however often its lookup
        // fails.
        static QSet<QString> told;
        if (password.isEmpty() && !told.contains(a.display())) {
            told.insert(a.display());
            Log_event(QStringLiteral("Gagnagrunnur"), why);
        }
        return password;
    });
}

} // namespace glimra
