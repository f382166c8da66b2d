/*
 * Carries out the start-up steps that need no window: the per-session instance lock, the
 * program-folder paths, the checks of the data folder, name index, printer format and chart
 * pictures with their messages, and the loading of the print resources. A check first calls its
 * registered StartupHooks function. When none is registered, it falls back to looking for files by
 * name in any letter case through findFileNoCase. startupHooks is one static for the process, so
 * hooks must be installed before the checks run.
 */
#include "shell/startup.h"
#include "datastore/pgserver.h"
#include "foundation/seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace glimra {

InstanceGuard::InstanceGuard(const QString &applicationTitle, const QString &lockFolder)
{
    QString folder = lockFolder.isEmpty() ? defaultLockFolder() : lockFolder;
    QDir().mkpath(folder);
    // The lock file is PREVINST_<title>.lock, so programs with different titles never block each
    // other.
    m_path = QDir(folder).filePath(QStringLiteral("PREVINST_%1.lock").arg(applicationTitle));
    m_lock = std::make_unique<QLockFile>(m_path);
    // Only a lock whose process has ended is stale; a long run never makes it so.
    m_lock->setStaleLockTime(0);
    // A zero wait makes tryLock return at once; m_first stays false while another running process
    // holds the file, and the held lock is released when the guard and its m_lock are destroyed.
    m_first = m_lock->tryLock(0);
}

QString InstanceGuard::defaultLockFolder()
{
    // The run-time folder is per user and per logon session on Linux; elsewhere the user's
    // temporary folder, with the session's name when the system gives one.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    const QByteArray sessionName = qgetenv("SESSIONNAME");
    // With SESSIONNAME set to, say, "Console", the lock goes into <folder>/Console, so each logon
    // session gets its own lock.
    if (!sessionName.isEmpty())
        folder = QDir(folder).filePath(QString::fromLocal8Bit(sessionName));
    return folder;
}

bool allowsSecondInstance(const QStringList &arguments)
{
    // The comparison is exact: "/m" does not count, and neither does "/M" as a later argument.
    return !arguments.isEmpty() && arguments.first() == QLatin1String("/M");
}

void initProgramState(ProgramState &s, const QString &programDir)
{
    QString dir = QDir::cleanPath(QDir(programDir).absolutePath());
    s.programFolder = dir;
    // cleanPath drops a trailing slash except on a root such as "/", so "C:/Glimra/" gives
    // programFolder "C:/Glimra", ProgramDir "C:/Glimra/" and tempDir "C:/Glimra/Temp".
    s.ProgramDir = dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
    s.tempDir = s.ProgramDir + QStringLiteral("Temp");
    s.logFile = s.ProgramDir + QStringLiteral("Vorp.log");
}

bool makeProgramFolders(const ProgramState &s)
{
    bool ok = true;
    for (const char *name : { "Temp", "Afrit", "Prent" })
        ok = QDir().mkpath(s.ProgramDir + QString::fromLatin1(name)) && ok;
    return ok;
}

QString resourcePath(const ProgramState &s, const QString &file)
{
    const QString folder = findFileNoCase(s.programFolder, QStringLiteral("resources"));
    // When no "resources" folder exists in any letter case, the path is still built under
    // ProgramDir, so it may not exist.
    return (folder.isEmpty() ? s.ProgramDir + QStringLiteral("resources") : folder) + QLatin1Char('/') + file;
}

StartupHooks &startupHooks()
{
    static StartupHooks hooks;
    return hooks;
}

void mapSharedDrive(const Settings &settings)
{
    const QString shared = settings.sharedSettingsPath();
    // Nothing is started when no shared file is named, when it is already reachable, or when no
    // mapping program is named.
    if (shared.isEmpty() || QFile::exists(shared) || settings.driveMapPath().isEmpty())
        return;
    launcher().open(QUrl::fromLocalFile(settings.driveMapPath()));
    const int delay = settings.driveMapDelay();
    // The mapping program is only opened and never waited for; the fixed delay gives it time, e.g.
    // 3000 waits three seconds while 0 or 15000 do not wait.
    if (delay > 0 && delay < 10000)
        appClock().sleep(delay);
}

QString findFileNoCase(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    // The exact name is tried first. Only then are all entries, hidden ones and folders included,
    // scanned, and the first case-insensitive match in listing order is returned.
    if (dir.exists(name))
        return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return QString();
}

QString displayLocation(const QString &dataDir)
{
    return isServerAddress(dataDir) ? storeLocationFor(dataDir, Folder::Data).path : QDir::toNativeSeparators(dataDir);
}

bool checkDataFolder(const QString &dataDir, QString *message, QString *readOnlyWarning)
{
    DataLocationCheck check;
    // A registered hook decides alone. Without one, a server address always fails, and a folder
    // passes when it holds patient.db in any letter case.
    if (const auto &hook = startupHooks().checkDataStore) {
        check = hook(dataDir);
    } else if (isServerAddress(dataDir)) {
        check.cause = QStringLiteral("Gagnagrunnsþjónn er ekki tengdur þessari ræsingu.");
    } else {
        check.ok = !findFileNoCase(dataDir, QStringLiteral("patient.db")).isEmpty();
        // When the path is not a folder at all, the cause comes from the facts of a store file at
        // that path.
        if (!check.ok)
            check.cause = QFileInfo(dataDir).isDir() ? QStringLiteral("Í möppunni er engin sjúklingatafla.")
                                                     : storeFileFault(storeFileFacts(dataDir));
    }
    if (check.ok) {
        // A read-only store still returns true; it only fills the warning, with the cause first
        // and then the location.
        if (readOnlyWarning && !check.readOnly.isEmpty())
            *readOnlyWarning = startup_text::readOnlyStore.arg(check.readOnly, displayLocation(dataDir));
        return true;
    }
    if (message) {
        *message = startup_text::noTables + QStringLiteral("\r\n\r\n") + displayLocation(dataDir);
        if (!check.cause.isEmpty())
            *message += QStringLiteral("\r\n\r\nOrsök: ") + check.cause;
    }
    return false;
}

QStringList credentialKeyFolders(const ProgramState &s, const Settings &settings)
{
    QStringList folders;
    // A folder practice at D:/Data gives D:/Data and then the program folder; a server practice
    // without a shared settings file gets the program folder alone.
    if (!isServerAddress(s.DataDir))
        folders << s.DataDir;
    else if (!settings.sharedSettingsPath().isEmpty())
        folders << QFileInfo(settings.sharedSettingsPath()).absolutePath();
    folders << s.programFolder;
    return folders;
}

bool nameIndexMissing(const QString &dataDir)
{
    const auto &hook = startupHooks().hasNameIndex;
    // Without a hook, the index counts as present when Leit.db in any letter case is in the
    // folder.
    return hook ? !hook(dataDir) : findFileNoCase(dataDir, QStringLiteral("Leit.db")).isEmpty();
}

QString iniFormatCause(const IniFile &ini)
{
    const IniFile::Shape &shape = ini.shape();
    // The causes are tried from coarsest to finest and the first one found is returned: an empty
    // file, control bytes or no section, no [Prentarar], no IniFormat, then a value that is not a
    // number.
    if (shape.lines == 0)
        return QStringLiteral("Vorp.ini er tóm.");
    if (shape.sections == 0 || shape.controlBytes > 0)
        return shape.controlBytes > 0
            ? QStringLiteral("Vorp.ini er ekki stillingaskrá: í henni eru stýritákn sem eiga ekki heima í textaskrá "
                             "(hún er skemmd eða önnur skrá hefur verið sett í hennar stað).")
            : QStringLiteral("Vorp.ini er ekki stillingaskrá: í henni er enginn hluti á borð við [Path].");
    const QString section = QStringLiteral("Prentarar"), key = QStringLiteral("IniFormat");
    if (!ini.hasSection(section))
        return QStringLiteral("Í Vorp.ini vantar hlutann [Prentarar] (með IniFormat=3).");
    if (!ini.hasKey(section, key))
        return QStringLiteral("Í hlutanum [Prentarar] í Vorp.ini vantar IniFormat.");
    qint64 n = 0;
    const QString value = ini.value(section, key);
    if (!parseSettingNumber(value, &n))
        return QStringLiteral("IniFormat=%1 í hlutanum [Prentarar] er ekki tala.").arg(value.left(40));
    // Reaching here means IniFormat parsed as a number; e.g. IniFormat=1 gives the older-format
    // cause.
    return QStringLiteral("IniFormat=%1: prentarastillingarnar eru á sniði eldri útgáfu.").arg(n);
}

bool checkJawPictures(const ProgramState &s, QString *message)
{
    for (const char *name : { "ef8.bmp", "ne8.bmp" }) {
        const QString path = resourcePath(s, QString::fromLatin1(name));
        // A picture counts as present under its exact path or in any letter case in the same
        // folder; the check stops at the first missing one, trying ef8.bmp before ne8.bmp.
        if (!QFileInfo::exists(path) && findFileNoCase(QFileInfo(path).path(), QString::fromLatin1(name)).isEmpty()) {
            if (message)
                *message = startup_text::missingFile + QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(path);
            return false;
        }
    }
    return true;
}

void loadPrintResources(ProgramState &s)
{
    auto lines = [&](const QString &file) {
        QFile f(resourcePath(s, file));
        if (!f.open(QIODevice::ReadOnly))
            return QStringList();
        QString text = decodeSettingsText(f.readAll());
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        QStringList out = text.split(QLatin1Char('\n'));
        // Line ends become "\n" and trailing empty lines are dropped, so "a\r\nb\r\n\r\n" gives
        // ["a", "b"]; a file that will not open gives an empty list.
        while (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    };
    s.ctrlLines = lines(QStringLiteral("Ctrl.txt"));
    // Clearing first leaves exactly the four table names as keys, each with an empty list when its
    // file is missing.
    s.charTables.clear();
    for (const char *name : { "Latin1", "PC861", "Roman8", "PC850" })
        s.charTables.insert(QString::fromLatin1(name), lines(QString::fromLatin1(name) + QStringLiteral(".txt")));
}

QString phoneButtonCaption(bool webService, const QString &directoryUrl)
{
    if (webService)
        return QStringLiteral("Sækja símanúmer");
    QString host = QUrl(directoryUrl).host();
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    return host.isEmpty() ? QStringLiteral("Skoða símaskrá") : QStringLiteral("Skoða ") + host;
}

// The result is negative when from lies after the clock seam's now.
qint64 Elapsed_ms(const QDateTime &from) { return from.msecsTo(appClock().now()); }

} // namespace glimra
