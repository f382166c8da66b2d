// The migration's report as text, and the command line: VorpTool /migrate.
#include "tool/migration.h"
#include "tool/migrationvalues.h"

#include <QFileInfo>
#include <atomic>
#include <csignal>
#include <cstdio>

namespace glimra {

namespace {
// Converts this file's UTF-8 literals, which hold Icelandic letters, into QString.
QString tr8(const char *s) { return QString::fromUtf8(s); }
using migration::thousands;
// Set by the SIGINT handler and read by the progress callback, whose false answer stops the
// migration; atomic because the handler can run between any two steps of the work.
std::atomic<bool> g_interrupted { false };
void onInterrupt(int) { g_interrupted = true; }
} // namespace

// Adds up one counter of every table, chosen by a pointer to member, so read(), written() and
// skipped() share one loop; with no tables each sum is 0.
qint64 MigrationReport::sum(qint64 MigrationTable::*count) const
{
    qint64 n = 0;
    for (const MigrationTable &t : tables)
        n += t.*count;
    return n;
}

QString MigrationReport::text() const
{
    QString s = tr8("Flutningur gagna úr eldra forriti\r\nFrá: %1\r\nTil: %2\r\n").arg(from, to);
    if (!localTo.isEmpty())
        s += tr8("Staðbundnar töflur til: %1\r\n").arg(localTo);
    if (!tables.isEmpty()) {
        // A negative field width in arg() pads on the right, so table names sit left-aligned in 16
        // columns while the counts are right-aligned.
        s += QStringLiteral("\r\n  %1 %2 %3 %4\r\n")
                 .arg(tr8("Tafla"), -16)
                 .arg(tr8("lesnar"), 10)
                 .arg(tr8("skrifaðar"), 10)
                 .arg(tr8("sleppt"), 8);
        for (const MigrationTable &t : tables) {
            // An unreadable table shows a word in the skipped column instead of a count, since how
            // many records it held is not known.
            s += QStringLiteral("  %1 %2 %3 %4\r\n")
                     .arg(t.table, -16)
                     .arg(thousands(t.read), 10)
                     .arg(thousands(t.written), 10)
                     .arg(t.unreadable ? tr8("öllu") : thousands(t.skipped), 8);
            for (const QString &r : t.reasons)
                s += tr8("      sleppt: ") + r + QStringLiteral("\r\n");
            for (const QString &n : t.notes)
                s += tr8("      athugið: ") + n + QStringLiteral("\r\n");
        }
        s += tr8("  Alls: lesnar %1, skrifaðar %2, sleppt %3.\r\n")
                 .arg(thousands(read()), thousands(written()), thousands(skipped()));
    }
    if (!otherFiles.isEmpty())
        s += tr8("\r\nTöflur sem Glimra notar ekki og voru ekki fluttar:\r\n  ")
            + otherFiles.join(QStringLiteral("\r\n  ")) + QStringLiteral("\r\n");
    if (!upgrade.isEmpty())
        s += tr8("\r\nUppfærsla eldri taflna:\r\n") + upgrade;
    if (nameEntries >= 0)
        s += tr8("\r\nNafnaskrá (Leit.DB) byggð: %1 færslur.\r\n").arg(thousands(nameEntries));
    if (!verification.isEmpty())
        s += tr8("\r\nSannprófun:\r\n") + verification + QStringLiteral("\r\n");
    // A stop is reported before the error, so a stopped run shows only the stop line even when
    // error is set.
    if (stopped)
        s += tr8("\r\nHætt við verkið; ekkert var flutt.\r\n");
    else if (!ok)
        s += QStringLiteral("\r\n") + error + QStringLiteral("\r\n");
    else
        s += tr8("\r\nFlutningi lokið. (%1 sek.)\r\n").arg(QString::number(milliseconds / 1000.0, 'f', 1));
    return s;
}

bool isMigrateCommand(const QStringList &arguments)
{
    // Only the first argument is tested, case-insensitively; runMigrateCommand takes the same list
    // and skips that first entry.
    return !arguments.isEmpty() && arguments.first().compare(QStringLiteral("/migrate"), Qt::CaseInsensitive) == 0;
}

int runMigrateCommand(const QStringList &arguments)
{
    // Each message is written as UTF-8 with a line end and flushed at once, so progress lines
    // appear while the migration is still running.
    auto out = [](const QString &text, FILE *to) {
        std::fputs(text.toUtf8().constData(), to);
        std::fputc('\n', to);
        std::fflush(to);
    };
    MigrationOptions o;
    QStringList positional;
    bool bad = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // Takes the next argument as the option's value and steps past it; an option given last,
        // with no value, marks the arguments wrong.
        auto value = [&](QString *into) {
            if (i + 1 < arguments.size())
                *into = arguments[++i];
            else
                bad = true;
        };
        // Options match in any letter case; an unknown argument starting with a slash still counts
        // as a path while fewer than two paths are in, so an absolute path such as /srv/old works,
        // and after that it is rejected unless a file of that name exists.
        if (a.compare(QStringLiteral("/accept-skips"), Qt::CaseInsensitive) == 0)
            o.acceptSkips = true;
        else if (a.compare(QStringLiteral("/local"), Qt::CaseInsensitive) == 0)
            value(&o.oldLocalFolder);
        else if (a.compare(QStringLiteral("/localtarget"), Qt::CaseInsensitive) == 0)
            value(&o.localTarget);
        else if (a.startsWith(QLatin1Char('/')) && !QFileInfo::exists(a) && positional.size() >= 2)
            bad = true;
        else
            positional << a;
    }
    // Exactly two paths are needed, the old folder and the target; anything else prints the usage
    // and gives exit code 2.
    if (bad || positional.size() != 2) {
        out(tr8("Notkun: VorpTool /migrate GAMLAMAPPA MARK [/local GAMLASTAÐBUNDNA] [/localtarget MAPPA] "
                "[/accept-skips]\n"
                "  GAMLAMAPPA: gagnamappa gamla forritsins (Patient.DB og hinar töflurnar); hún er aðeins lesin.\n"
                "  MARK: ný gagnamappa Glimra, eða postgresql://notandi@vél:gátt/gagnagrunnur.\n"
                "  /local: staðbundna mappa gamla forritsins (PNUM.DB, tjodskra.db, girolist.db).\n"
                "  /localtarget: mappan sem staðbundna gagnasafnið fer í (sjálfgefið MARK).\n"
                "  /accept-skips: flytja þótt færslum sé sleppt (annars er ekkert flutt ef einhverri er sleppt)."),
            stderr);
        return 2;
    }
    o.oldFolder = positional[0];
    o.target = positional[1];
    // Cleared before each run so that an interrupt from an earlier run in the same process does
    // not stop this one.
    g_interrupted = false;
    // The previous SIGINT handler is kept and put back after the migration, so Ctrl+C stops only
    // the migration while it runs.
    const auto previous = std::signal(SIGINT, onInterrupt);
    // Starting at -10 lets the first report at 0 percent print; after that a line prints only when
    // the percent has risen by at least 5, so calls at 0, 3, 5, 7 and 12 print at 0, 5 and 12,
    // while every call still answers the stop test.
    int lastPercent = -10;
    o.progress = [&](const QString &line, int percent) {
        if (percent >= lastPercent + 5) {
            lastPercent = percent;
            out(QStringLiteral("%1% %2").arg(percent, 3).arg(line), stdout);
        }
        return !g_interrupted.load();
    };
    const MigrationReport r = migrateOldFolder(o);
    std::signal(SIGINT, previous);
    // The report is built with CRLF line ends for the window; the console gets plain newlines, on
    // stdout when migrated and on stderr otherwise, matching exit code 0 or 1.
    out(r.text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")), r.ok ? stdout : stderr);
    return r.ok ? 0 : 1;
}

} // namespace glimra
