// VorpTool /demo FOLDER [/patients N] [/seed S] [/years Y] [/today D.M.YYYY] [/keep]
#include "tool/demo.h"
#include "tool/demosections.h"

#include "datastore/engine.h"
#include "foundation/dates.h"
#include "settings/inifile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

namespace glimra {

namespace {
// Converts a UTF-8 literal to QString, so the Icelandic messages and the usage text decode the
// same way everywhere they are printed.
QString tr8(const char *s) { return QString::fromUtf8(s); }

// Prints one line as UTF-8 and flushes at once, so each progress line shows as soon as it is
// written, even when stdout is a pipe or a file.
void out(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Printed after any rejected switch and when no folder is given; both cases return exit code 2.
const char *const kUsage
    = "Notkun: VorpTool /demo MAPPA [/patients N] [/seed S] [/years ÁR] [/today D.M.ÁÁÁÁ] [/keep]\n"
      "  Býr til sýnistofu í MAPPA (DB, LocalDB og Vorp.ini): N sjúklinga (sjálfgefið 2000) með\n"
      "  sögu ÁR ára (sjálfgefið 20). Sama S gefur sömu gögn. Með /keep er heil stofa sem er til\n"
      "  látin halda sér og aðeins stillingum sem vantar bætt við; tómur, hálfgerður eða skemmdur\n"
      "  gagnagrunnur er færður til hliðar (nýtt nafn) og ný stofa búin til í hans stað.";

// What is found where a practice's data store should be.
struct ExistingStore {
    // The checks in examineStore run in a fixed order, and the first one that fails picks the
    // state. A store that gets past every check is Complete.
    enum State { Missing, Unreadable, Damaged, Empty, Incomplete, Complete } state = Missing;
    // Filled in once the Patient rows have been counted; zero for any state found before that.
    qint64 patients = 0;
    // Reason shown to the user next to the state; empty for Missing and Complete.
    QString why;
};

// Looks at the data file without changing it, cheapest checks first: does it exist, can it be
// opened, is its size zero, does it have the 16-byte SQLite header, does it open as a Store, does
// it have a patient table with rows, and is its patient counter above the highest patient number.
// A missing file returns the default Missing.
ExistingStore examineStore(const QString &dataDir)
{
    const StoreLocation where = StoreLocation::sqliteFolder(dataDir, Folder::Data);
    const QFileInfo fi(where.path);
    if (!fi.exists())
        return {};
    {
        // Scoped so this raw handle is closed before Store::open opens the same file.
        QFile f(where.path);
        if (!f.open(QIODevice::ReadOnly))
            return { ExistingStore::Unreadable, 0, f.errorString() };
        // The size is tested after opening, so an empty file that cannot be opened is reported as
        // Unreadable, not Empty.
        if (fi.size() == 0)
            return { ExistingStore::Empty, 0, tr8("skráin er tóm") };
        // Standard SQLite files start with the text "SQLite format 3" and a NUL. A file shorter
        // than 16 bytes returns fewer bytes here, fails the compare and counts as Damaged.
        if (f.read(16) != QByteArray("SQLite format 3\0", 16))
            return { ExistingStore::Damaged, 0, tr8("hún er ekki SQLite-gagnagrunnur") };
    }
    // SQLite's own word that the file is damaged; any other failure (busy, no access) leaves the
    // store alone.
    auto failed = [](const QString &err, qint64 patients = 0) {
        // Only these two SQLite messages mark the file as damaged. Any other error is reported as
        // Unreadable, and the caller then leaves the store untouched.
        const bool damaged = err.contains(QStringLiteral("malformed"), Qt::CaseInsensitive)
            || err.contains(QStringLiteral("not a database"), Qt::CaseInsensitive);
        return ExistingStore { damaged ? ExistingStore::Damaged : ExistingStore::Unreadable, patients, err };
    };
    QString err;
    // Opened read-only so that examining a store never writes to it.
    std::unique_ptr<Store> s = Store::open(where, Folder::Data, Store::OpenMode::ReadOnly, &err);
    if (!s)
        return failed(err);
    if (!s->hasTable(QStringLiteral("Patient.DB")))
        return { ExistingStore::Damaged, 0, tr8("þar er engin sjúklingaskrá") };
    const SqlDialect &d = s->dialect();
    QList<QVariantList> rows;
    // COALESCE turns the NULL that MAX gives on an empty table into 0. The row count then selects
    // Empty before the counter is read.
    if (!s->exec(QStringLiteral("SELECT COUNT(*), COALESCE(MAX(%1), 0) FROM %2")
                     .arg(d.quoteName(QStringLiteral("punique")), d.quoteName(QStringLiteral("Patient"))),
            {}, &err, &rows)
        || rows.isEmpty())
        return failed(err);
    // For example, patients numbered 1 to 2000 give patients = 2000 and highest = 2000.
    const qint64 patients = rows.first().value(0).toLongLong(), highest = rows.first().value(1).toLongLong();
    if (patients == 0)
        return { ExistingStore::Empty, 0, tr8("þar eru engir sjúklingar") };
    // The patient counter is written when every patient is in; a practice whose counter is not
    // above its patients' numbers was left half-made (and would give out numbers in use).
    QList<QVariantList> counter;
    // If the counter table is missing or cannot be read, the result goes through failed with the
    // patient count kept.
    if (!s->hasTable(QStringLiteral("puniq.db"))
        || !s->exec(QStringLiteral("SELECT %1 FROM %2")
                        .arg(d.quoteName(QStringLiteral("punique")), d.quoteName(QStringLiteral("puniq"))),
            {}, &err, &counter))
        return failed(err, patients);
    // An empty counter table reads as 0. For example, a counter of 2001 over highest 2000 is
    // Complete, while a counter of 2000 is Incomplete.
    const qint64 next = counter.isEmpty() ? 0 : counter.first().value(0).toLongLong();
    if (next <= highest)
        return { ExistingStore::Incomplete, patients,
            tr8("teljari sjúklinganúmera (%1) er ekki hærri en hæsta sjúklinganúmerið (%2)").arg(next).arg(highest) };
    return { ExistingStore::Complete, patients, QString() };
}

// Moves a store that is not a practice to keep out of the way: renamed, never deleted.
bool setAside(const QString &store, const QString &suffix, QString *aside)
{
    *aside = store + QDateTime::currentDateTime().toString(QStringLiteral(".yyyyMMddHHmmss.")) + suffix;
    // The new name is the store path plus ".yyyyMMddHHmmss." plus the state suffix. If the rename
    // fails, the store stays where it is and the caller stops.
    if (!QFile::rename(store, *aside))
        return false;
    // The journal is moved along with the store, so a new store created under the old name does
    // not start next to a leftover journal.
    if (QFileInfo::exists(store + QStringLiteral("-journal")))
        QFile::rename(store + QStringLiteral("-journal"), *aside + QStringLiteral("-journal"));
    return true;
}
} // namespace

// Only the first argument is checked, ignoring case, so "/DEMO" is accepted too.
bool isDemoCommand(const QStringList &arguments)
{
    return !arguments.isEmpty() && arguments.first().compare(QStringLiteral("/demo"), Qt::CaseInsensitive) == 0;
}

// Exit codes: 0 when a practice is made or kept, 1 on any failure, 2 on bad usage.
int runDemoCommand(const QStringList &arguments)
{
    DemoOptions o;
    bool keep = false;
    // Starts at 1 to skip "/demo". A switch takes the next argument as its value and skips past
    // it; when that value is missing, next is empty, the parse fails and the run is rejected.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString a = arguments[i];
        const QString next = i + 1 < arguments.size() ? arguments[i + 1] : QString();
        bool ok = true;
        if (a.compare(QStringLiteral("/patients"), Qt::CaseInsensitive) == 0) {
            o.patients = next.toInt(&ok);
            ok = ok && o.patients > 0;
            ++i;
        } else if (a.compare(QStringLiteral("/seed"), Qt::CaseInsensitive) == 0) {
            // Any value that parses as unsigned is accepted, 0 included.
            o.seed = next.toUInt(&ok);
            ++i;
        } else if (a.compare(QStringLiteral("/years"), Qt::CaseInsensitive) == 0) {
            o.years = next.toInt(&ok);
            // Only 1 to 60 years of history are accepted.
            ok = ok && o.years > 0 && o.years <= 60;
            ++i;
        } else if (a.compare(QStringLiteral("/today"), Qt::CaseInsensitive) == 0) {
            o.today = Day_from_text(next);
            // Day_from_text must return a positive day, otherwise the date is rejected.
            ok = o.today > 0;
            ++i;
        } else if (a.compare(QStringLiteral("/keep"), Qt::CaseInsensitive) == 0) {
            keep = true;
        } else if (!a.startsWith(QLatin1Char('/')) || o.folder.isEmpty()) {
            if (o.folder.isEmpty() && !a.isEmpty())
                o.folder = QDir(a).absolutePath();
            else
                ok = false;
        } else {
            ok = false;
        }
        if (!ok) {
            // The failing argument is printed with the one after it, even for arguments that take
            // no value.
            out(tr8("Ólöglegur rofi: %1 %2").arg(a, next));
            out(tr8(kUsage));
            return 2;
        }
    }
    if (o.folder.isEmpty()) {
        out(tr8(kUsage));
        return 2;
    }
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(o.folder)) {
        out(tr8("Gat ekki búið til möppuna %1").arg(QDir::toNativeSeparators(o.folder)));
        return 1;
    }

    // The folder is held from the look at what is there to the end of the run.
    DemoFolderLock lock(o.folder);
    QString err;
    if (!lock.tryLock(&err)) {
        out(err);
        return 1;
    }
    // This is the same path that examineStore derives from the same data folder. setAside needs it
    // to rename the file.
    const QString store = StoreLocation::sqliteFolder(demoDataDir(o), Folder::Data).path;
    const ExistingStore existing = examineStore(demoDataDir(o));
    const QString where = QDir::toNativeSeparators(demoDataDir(o));
    switch (existing.state) {
    case ExistingStore::Missing:
        break;
    case ExistingStore::Unreadable:
        out(tr8("Gat ekki lesið gagnagrunninn í %1 (%2); honum er ekki breytt.").arg(where, existing.why));
        return 1;
    case ExistingStore::Complete:
        // With /keep a complete practice stays as it is. Settings are written only when the
        // Læknir/Nafn value in Vorp.ini is empty, for example when the file has no such entry.
        if (keep) {
            IniFile ini;
            const QString iniPath = QDir(o.folder).filePath(QStringLiteral("Vorp.ini"));
            ini.load(iniPath, nullptr);
            if (ini.value(tr8("Læknir"), QStringLiteral("Nafn")).isEmpty()) {
                if (!writeDemoSettings(o, nullptr, &err)) {
                    out(err);
                    return 1;
                }
                out(tr8("Stillingar sýnistofunnar skrifaðar í %1").arg(QDir::toNativeSeparators(iniPath)));
            }
            out(tr8("Stofan í %1 er til (%2 sjúklingar); henni er ekki breytt.")
                    .arg(QDir::toNativeSeparators(o.folder))
                    .arg(existing.patients));
            return 0;
        }
        out(tr8("Gagnagrunnur er þegar til í %1; honum er ekki breytt.").arg(where));
        return 1;
    // Empty, half-made and damaged stores are replaced only with /keep. Even then they are renamed
    // with a suffix for their state, never deleted.
    case ExistingStore::Empty:
    case ExistingStore::Incomplete:
    case ExistingStore::Damaged: {
        const QString what = existing.state == ExistingStore::Empty
            ? tr8("Tómur gagnagrunnur")
            : (existing.state == ExistingStore::Incomplete ? tr8("Hálfgerður gagnagrunnur")
                                                           : tr8("Skemmdur gagnagrunnur"));
        const QString suffix = existing.state == ExistingStore::Empty
            ? QStringLiteral("tom")
            : (existing.state == ExistingStore::Incomplete ? QStringLiteral("halfgerd") : QStringLiteral("skemmd"));
        if (!keep) {
            out(tr8("Gagnagrunnur er þegar til í %1; honum er ekki breytt. %2: %3. Með /keep er hann færður til "
                    "hliðar og ný stofa búin til.")
                    .arg(where, what, existing.why));
            return 1;
        }
        QString aside;
        if (!setAside(store, suffix, &aside)) {
            out(tr8("Gat ekki fært gagnagrunninn %1 til hliðar.").arg(QDir::toNativeSeparators(store)));
            return 1;
        }
        out(tr8("%1 (%2) færður til hliðar: %3").arg(what, existing.why, QDir::toNativeSeparators(aside)));
        break;
    }
    }

    out(tr8("Bý til sýnistofu með %1 sjúklingum í %2").arg(o.patients).arg(QDir::toNativeSeparators(o.folder)));
    // Prints a progress line only when the percent changes, so many steps within one percent give
    // a single line.
    int lastPercent = -1;
    const DemoProgress progress = [&](const QString &line, int percent) {
        if (percent != lastPercent) {
            out(QStringLiteral("%1%  %2").arg(percent, 3).arg(line));
            lastPercent = percent;
        }
        return true;
    };
    DemoReport report;
    if (!demo::makeDemoPracticeLocked(o, progress, &report, &err)) {
        out(tr8("Villa: %1").arg(err));
        return 1;
    }
    for (const auto &r : report.rows)
        out(QStringLiteral("  %1 %2").arg(r.first, -16).arg(r.second, 10));
    for (const QString &aside : report.setAside)
        out(tr8("Fyrri staðbundni gagnagrunnurinn færður til hliðar: %1").arg(QDir::toNativeSeparators(aside)));
    // The run time is shown in seconds with one decimal: 12345 ms prints as 12.3.
    out(tr8("Lokið á %1 s. Gögn: %2  Stillingar: %3")
            .arg(QString::number(report.milliseconds / 1000.0, 'f', 1), QDir::toNativeSeparators(report.dataDir),
                QDir::toNativeSeparators(report.iniPath)));
    return 0;
}

} // namespace glimra
