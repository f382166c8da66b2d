// The demo practice: the commands' way in, the folder lock and the move of the finished stores
// into place. The generator itself is in the demo*.cpp files of its sections (tool/demosections.h).
#include "tool/demo.h"

#include "datastore/engine.h"
#include "tool/demosections.h"
#include "tool/safefile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace glimra {

const char *const kDemoStopped = "Hætt við: engin gögn vistuð.";

namespace {
QString tr8(const char *s) { return QString::fromUtf8(s); }

// Where a run builds its stores, inside the practice folder (so that they move into place on the
// same disk). Only a run that holds the folder uses it; what a killed run left there is removed.
QString buildFolder(const DemoOptions &o) { return QDir(o.folder).filePath(QStringLiteral(".demo-in-progress")); }

QString dataStoreOf(const QString &dir) { return StoreLocation::sqliteFolder(dir, Folder::Data).path; }
QString localStoreOf(const QString &dir) { return StoreLocation::sqliteFolder(dir, Folder::Local).path; }

// Renames a store file (and its journal, which belongs to it) to a new name.
bool renameStore(const QString &from, const QString &to)
{
    if (!QFile::rename(from, to))
        return false;
    const QString journal = from + QStringLiteral("-journal");
    if (QFileInfo::exists(journal))
        QFile::rename(journal, to + QStringLiteral("-journal"));
    return true;
}

// Moves the finished stores of the build folder into DB/ and LocalDB/, the data store last (its
// presence says the practice is complete). An existing local store is set aside first.
bool moveStoresIntoPlace(const DemoOptions &o, DemoReport *report, QString *error)
{
    const QString build = buildFolder(o);
    const QString builtData = dataStoreOf(QDir(build).filePath(QStringLiteral("DB")));
    const QString builtLocal = localStoreOf(QDir(build).filePath(QStringLiteral("LocalDB")));
    const QString data = dataStoreOf(demoDataDir(o)), local = localStoreOf(demoLocalDir(o));
    if (!QDir().mkpath(demoDataDir(o)) || !QDir().mkpath(demoLocalDir(o))) {
        if (error)
            *error = tr8("Gat ekki búið til möppuna %1.").arg(QDir::toNativeSeparators(demoDataDir(o)));
        return false;
    }
    if (!syncFile(builtData, error))
        return false;
    QString aside;
    if (QFileInfo::exists(local)) {
        aside = local + QDateTime::currentDateTime().toString(QStringLiteral(".yyyyMMddHHmmss"))
            + QStringLiteral(".fyrri");
        if (!renameStore(local, aside)) {
            if (error)
                *error
                    = tr8("Gat ekki fært staðbundna gagnagrunninn %1 til hliðar.").arg(QDir::toNativeSeparators(local));
            return false;
        }
    }
    auto putBack = [&] {
        if (!aside.isEmpty())
            renameStore(aside, local);
    };
    if (!moveIntoPlace(builtLocal, local, error)) {
        putBack();
        return false;
    }
    if (!moveIntoPlace(builtData, data, error)) {
        QFile::rename(local, builtLocal);
        putBack();
        return false;
    }
    if (report && !aside.isEmpty())
        report->setAside << aside;
    return true;
}
} // namespace

// ---- The folder lock -------------------------------------------------------------------------
DemoFolderLock::DemoFolderLock(const QString &folder) : m_folder(folder) {}
DemoFolderLock::~DemoFolderLock() = default;

bool DemoFolderLock::tryLock(QString *error)
{
    if (m_lock && m_lock->isLocked())
        return true;
    if (!QDir().mkpath(m_folder)) {
        if (error)
            *error = tr8("Gat ekki búið til möppuna %1").arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(QStringLiteral("demo.lock")));
    m_lock->setStaleLockTime(0); // a long run keeps it; only a run that has ended gives it up
    if (m_lock->tryLock(0))
        return true;
    if (error) {
        qint64 pid = 0;
        QString host, program;
        m_lock->getLockInfo(&pid, &host, &program);
        *error = m_lock->error() == QLockFile::LockFailedError
            ? tr8("Verið er að búa til sýnistofu í %1 (ferli %2); reyndu aftur þegar því er lokið.")
                  .arg(QDir::toNativeSeparators(m_folder))
                  .arg(pid)
            : tr8("Gat ekki læst möppunni %1.").arg(QDir::toNativeSeparators(m_folder));
    }
    return false;
}

// ---- The practice ----------------------------------------------------------------------------
QString programFile(const QString &name)
{
    // Beside the program, or (a program of the build tree's tests/ or bench/) in its program folder.
    const QDir here(QCoreApplication::applicationDirPath());
    if (QFileInfo::exists(here.filePath(name)))
        return here.filePath(name);
    return QDir::cleanPath(here.filePath(QStringLiteral("../program/") + name));
}

QString demoDataDir(const DemoOptions &o) { return QDir(o.folder).filePath(QStringLiteral("DB")); }
QString demoLocalDir(const DemoOptions &o) { return QDir(o.folder).filePath(QStringLiteral("LocalDB")); }

QList<DemoPractitioner> demoPractitioners(const DemoOptions &options) { return demo::makePractitioners(options); }
DemoPractice demoPractice(const DemoOptions &options)
{
    return demo::makePracticeInfo(options, demo::makePractitioners(options));
}

bool makeDemoPractice(const DemoOptions &options, const DemoProgress &progress, DemoReport *report, QString *error)
{
    if (options.folder.isEmpty()) {
        if (error)
            *error = tr8("Það vantar möppu, fjölda sjúklinga og ár.");
        return false;
    }
    DemoFolderLock lock(options.folder);
    if (!lock.tryLock(error))
        return false;
    return demo::makeDemoPracticeLocked(options, progress, report, error);
}

bool demo::makeDemoPracticeLocked(
    const DemoOptions &options, const DemoProgress &progress, DemoReport *report, QString *error)
{
    if (options.folder.isEmpty() || options.patients < 1 || options.years < 1) {
        if (error)
            *error = tr8("Það vantar möppu, fjölda sjúklinga og ár.");
        return false;
    }
    if (QFileInfo::exists(dataStoreOf(demoDataDir(options)))) {
        if (error)
            *error = tr8("Gagnagrunnur er þegar til í %1; honum er ekki breytt.")
                         .arg(QDir::toNativeSeparators(demoDataDir(options)));
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    bool stopped = false;
    DemoProgress watch = [&](const QString &line, int percent) {
        if (progress && !progress(line, percent)) {
            stopped = true;
            return false;
        }
        return true;
    };
    QDir build(buildFolder(options));
    build.removeRecursively(); // what a run that was killed left
    QString err;
    bool ok = writePractice(options, build.filePath(QStringLiteral("DB")), build.filePath(QStringLiteral("LocalDB")),
                  watch, report, &err)
        && moveStoresIntoPlace(options, report, &err);
    build.removeRecursively();
    if (!ok) {
        if (error)
            *error = stopped ? QString::fromUtf8(kDemoStopped) : err;
        return false;
    }
    if (report) {
        report->dataDir = demoDataDir(options);
        report->localDir = demoLocalDir(options);
        report->milliseconds = clock.elapsed();
    }
    return true;
}

} // namespace glimra
