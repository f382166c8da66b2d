/*
 * Turns a folder setting written the way a Windows workstation writes it into a path on this
 * system. It returns the path, whether the path differs from the setting's text, or an error when
 * no path can be given.
 */
#include "settings/localfolder.h"

#include <QDir>
#include <QRegularExpression>

namespace glimra {

LocalFolder localFolderFor(const QString &configured, const QString &homeFolder)
{
    LocalFolder r;
    const QString text = configured.trimmed();
#ifdef Q_OS_WIN
    Q_UNUSED(homeFolder);
    r.path = QDir::cleanPath(QDir::fromNativeSeparators(text));
    return r;
#else
    const QString home = homeFolder.isEmpty() ? QDir::homePath() : homeFolder;
    static const QRegularExpression drive(QStringLiteral("^([A-Za-z]):[\\\\/]?(.*)$"));
    if (text.startsWith(QLatin1String("\\\\"))) {
        r.error = QStringLiteral("%1 er netslóð Windows, sem þessi tölva nær ekki til. Tilgreindu möppu sem tölvan "
                                 "nær til (til dæmis tengt drif) í stillingunni Path/Skjalasafn.")
                      .arg(text);
        return r;
    }
    if (const QRegularExpressionMatch m = drive.match(text); m.hasMatch()) {
        QString rest = m.captured(2);
        rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString letter = m.captured(1).toUpper();
        // Drive C maps to the home folder itself and any other letter to a subfolder of it: with
        // home /home/a, "d:\x\y" gives /home/a/D/x/y.
        const QString base = letter == QLatin1String("C") ? home : QDir(home).filePath(letter);
        r.path = QDir::cleanPath(QDir(base).filePath(rest));
        r.mapped = true;
        return r;
    }
    QString path = text;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    r.path = QDir::cleanPath(path);
    // This compares with the trimmed text, so surrounding spaces alone do not make the folder
    // count as mapped.
    r.mapped = r.path != text;
    return r;
#endif
}

} // namespace glimra
