/*
 * Counts the registry look-ups recorded in an event log and turns the counts into the text of a
 * report window. Registry_query_report checks the typed dates against today and against each
 * other, checks that the log file exists, then passes the day numbers to Count_registry_queries.
 * That function reads the log line by line and keeps a line when it names one of the hosts'
 * tjodarsyn paths and its time-stamp day lies in range. It sorts each kept line into one of three
 * kinds by a caption at a fixed position. A refusal returns its message and, for a date, the name
 * of the box to focus; only a full count sets ok.
 */
#include "patients/lookupstats.h"

#include "foundation/ansi.h"
#include "foundation/dates.h"
#include "foundation/texthelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace glimra {

namespace {
// The date of a log line's time stamp "YYYY.MM.DD hh:mm:ss.zzz" as a day number; -1 when it is
// not one.
int lineDay(const QString &line)
{
    // A line shorter than a full date cannot be read, and the -1 lets the caller skip it.
    if (line.size() < 10)
        return -1;
    // Rearranges the stamp into the DD.MM.YYYY text that Day_from_text reads: day, then the four
    // characters from index 4 (".MM." with both dots), then the year.
    return Day_from_text(line.mid(8, 2) + line.mid(4, 4) + line.left(4));
}

// Day 0 is an open bound and prints as empty.
QString dateText(int day) { return day > 0 ? Day_text_dd_mm_yyyy(day) : QString(); }
} // namespace

RegistryQueryCount Count_registry_queries(const QString &logPath, const QStringList &hosts, int fromDay, int toDay)
{
    RegistryQueryCount c;
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly)) {
        c.ok = false;
        c.error = file.errorString();
        return c;
    }
    QStringList markers;
    for (const QString &h : hosts)
        markers << h + QStringLiteral("/tjodarsyn/");
    // The file is opened first, so a missing file still reports its error. No hosts means no line
    // can match, and a to-day of 0 admits no day; both return an ok count of zero.
    if (toDay <= 0 || markers.isEmpty())
        return c;
    const QString kennitala = QStringLiteral("Kennitala ");
    const QString names = QStringLiteral("Nafnalisti");
    const QString families = QStringLiteral("Fjölskylda");
    while (!file.atEnd()) {
        // A line longer than the read limit comes back in pieces, and each piece is tested on its
        // own.
        const QString line = fromAnsi(file.readLine(64 * 1024));
        bool found = false;
        for (const QString &m : markers)
            if (line.contains(m, Qt::CaseInsensitive)) {
                found = true;
                break;
            }
        if (!found)
            continue;
        const int day = lineDay(line);
        // fromDay 0 sets no lower bound, because every readable day is above it.
        if (day < 0 || day < fromDay || day > toDay)
            continue;
        // The caption is the ten characters from index 25, past the time stamp. All three captions
        // are exactly ten characters long, which is why "Kennitala " keeps its trailing space. A
        // matching line with any other caption is counted nowhere.
        const QString caption = line.mid(25, 10);
        if (caption == kennitala)
            ++c.kennitala;
        else if (caption == names)
            ++c.names;
        else if (caption == families)
            ++c.families;
    }
    return c;
}

RegistryQueryReport Registry_query_report(
    const QString &fromText, const QString &toText, const QString &logPath, const QStringList &hosts)
{
    RegistryQueryReport r;
    const int today = Day_today();
    int from = 0, to = 0;
    if (!fromText.trimmed().isEmpty()) {
        from = Day_from_text(fromText);
        // A from-date outside day 1 to today is refused, and focus goes to its box.
        if (from < 1 || from > today) {
            r.text = QStringLiteral("Dagsetning frá er ógild!");
            r.focus = QStringLiteral("Ffdat");
            return r;
        }
    }
    if (!toText.trimmed().isEmpty()) {
        to = Day_from_text(toText);
        // The to-date may lie up to 30 days past today.
        if (to < 1 || to > today + 30) {
            r.text = QStringLiteral("Dagsetning til er ógild!");
            r.focus = QStringLiteral("Ftdat");
            return r;
        }
    }
    // The order check applies only when both dates were given.
    if (from > 0 && to > 0 && to < from) {
        r.text = QStringLiteral("Dagsetning frá er hærri en til!");
        r.focus = QStringLiteral("Ffdat");
        return r;
    }
    const QString path = QDir::toNativeSeparators(logPath);
    // Checked before counting, so a missing file gets its own message with the native path.
    if (logPath.isEmpty() || !QFileInfo(logPath).isFile()) {
        r.text = QStringLiteral("Logg-skráin finnst ekki!") + QStringLiteral("\r\n\r\n") + path;
        return r;
    }
    const RegistryQueryCount c = Count_registry_queries(logPath, hosts, from, to);
    if (!c.ok) {
        r.text = QStringLiteral("Ekki tókst að lesa logg-skrána ") + path + QStringLiteral(": ") + c.error;
        return r;
    }
    r.ok = true;
    r.text = QStringLiteral("Þjóðskrárfyrirspurnir á tímabilinu ") + dateText(from) + QStringLiteral(" - ")
        + dateText(to) + QStringLiteral("\r\n\r\n") + QStringLiteral("   ") + Thousands_text(c.kennitala)
        + QStringLiteral(" kennitöluflettingar") + QStringLiteral("\r\n") + QStringLiteral("   ")
        + Thousands_text(c.names) + QStringLiteral(" nafnaflettingar") + QStringLiteral("\r\n") + QStringLiteral("   ")
        + Thousands_text(c.families) + QStringLiteral(" fjölskyldulistar") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("Athugið:  Þetta eru aðeins fyrirspurnir framkvæmdar") + QStringLiteral("\r\n")
        + QStringLiteral("frá þessari tölvu skv. atburðaskráningu í skránni") + QStringLiteral("\r\n") + path;
    return r;
}

} // namespace glimra
