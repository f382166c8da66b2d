// The demo practice: the commands' way in. The generator itself is in the demo*.cpp files of its
// sections (tool/demosections.h).
#include "tool/demo.h"

#include "datastore/engine.h"
#include "tool/demosections.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace glimra {

const char *const kDemoStopped = "Hætt við: engin gögn vistuð.";

namespace {
QString tr8(const char *s) { return QString::fromUtf8(s); }

// Removes the store files a failed or stopped run made (never a file that was there before).
void removeStores(const DemoOptions &o, bool dataExisted, bool localExisted)
{
    if (!dataExisted) {
        const QString f = StoreLocation::sqliteFolder(demoDataDir(o), Folder::Data).path;
        QFile::remove(f);
        QFile::remove(f + QStringLiteral("-journal"));
    }
    if (!localExisted) {
        const QString f = StoreLocation::sqliteFolder(demoLocalDir(o), Folder::Local).path;
        QFile::remove(f);
        QFile::remove(f + QStringLiteral("-journal"));
    }
}

} // namespace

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
    if (options.folder.isEmpty() || options.patients < 1 || options.years < 1) {
        if (error)
            *error = tr8("Það vantar möppu, fjölda sjúklinga og ár.");
        return false;
    }
    const bool dataExisted = QFileInfo::exists(StoreLocation::sqliteFolder(demoDataDir(options), Folder::Data).path);
    const bool localExisted = QFileInfo::exists(StoreLocation::sqliteFolder(demoLocalDir(options), Folder::Local).path);
    if (dataExisted) {
        if (error)
            *error = tr8("Gagnagrunnur er þegar til í %1; honum er ekki breytt.")
                         .arg(QDir::toNativeSeparators(demoDataDir(options)));
        return false;
    }
    bool stopped = false;
    DemoProgress watch = [&](const QString &line, int percent) {
        if (progress && !progress(line, percent)) {
            stopped = true;
            return false;
        }
        return true;
    };
    QString err;
    const bool ok = demo::writePractice(options, watch, report, &err);
    if (!ok) {
        removeStores(options, dataExisted, localExisted);
        if (error)
            *error = stopped ? QString::fromUtf8(kDemoStopped) : err;
    }
    return ok;
}

} // namespace glimra
