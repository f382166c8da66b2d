/*
 * Prints diary days. fromSection reads the Dagbók print switches, dagbokWidths sizes the columns
 * from them, and dagbokDayLines lays out one day's page as text lines. DagbokPrenta walks the
 * practitioners and the days, reads each day through the job's dayOf and sends the lines of every
 * day with bookings to the print engine, with the print progress window open. A stop, a failed
 * read or a failed engine call ends the walk, and the job is then thrown away.
 */
#include "diary/dagbokprint.h"

#include "foundation/dates.h"
#include "foundation/seams.h"
#include "foundation/texthelpers.h"
#include "printing/printprogress.h"
#include "printing/printsettings.h"
#include "printing/ritvel.h"
#include "settings/settings.h"

namespace glimra::diary {

namespace {
QString tr8(const char *s) { return QString::fromUtf8(s); }
} // namespace

DagbokPrintOptions DagbokPrintOptions::fromSection(const ValueList &section)
{
    DagbokPrintOptions o;
    // Negative values in the section are raised to 0; the switches count as on for any number
    // other than 0.
    o.yOffset = qMax(0, lenientNumber(section, QStringLiteral("YOffset")));
    o.indent = qMax(0, lenientNumber(section, QStringLiteral("Inndrag")));
    o.number = lenientNumber(section, tr8("PrentNúmer")) != 0;
    o.kennitala = lenientNumber(section, QStringLiteral("PrentKenn")) != 0;
    o.gender = lenientNumber(section, QStringLiteral("PrentKyn")) != 0;
    o.phones = lenientNumber(section, tr8("PrentSími")) != 0;
    o.address = lenientNumber(section, QStringLiteral("PrentHeimili")) != 0;
    o.text = lenientNumber(section, QStringLiteral("PrentTexta")) != 0;
    o.guardian = lenientNumber(section, QStringLiteral("PrentForr")) != 0;
    return o;
}

DagbokPageWidths dagbokWidths(const DagbokPrintOptions &options, int numberWidth)
{
    DagbokPageWidths p;
    // Never narrower than 4 characters, the width of the "Núm" heading column.
    p.numberWidth = qMax(4, numberWidth);
    // 36 is the time column (6) plus the name column (30). Each switched-on column adds its width:
    // a number width of 5 with kennitala and phones on gives 36 + 6 + 12 + 25 = 79.
    p.w = 36 + (options.number ? p.numberWidth + 1 : 0) + (options.kennitala ? 12 : 0) + (options.gender ? 6 : 0)
        + (options.address ? 25 : 0) + (options.phones ? 25 : 0) + (options.guardian ? 25 : 0);
    // The text column fills the line out to 95 characters after the indent, and falls back to 31
    // once indent + w passes 94. Indent 0 and w 79 give o = 16; w 100 gives 31.
    p.o = options.indent + p.w > 94 ? 31 : 95 - (options.indent + p.w);
    // The rule spans the text column only when that column is printed.
    p.rule = options.text ? p.w + p.o : p.w;
    return p;
}

QStringList dagbokDayLines(const DagbokPrintOptions &o, const SchedulerConfig &config, const DayBuffer &day, int dag,
    const QString &practitionerName)
{
    // The digit count of the largest patient number among the booked slots. Free slots are not
    // counted, so a day with no bookings gives 0, which dagbokWidths raises to 4.
    int widest = 0;
    for (const SlotRec &r : day.recs)
        if (!r.isFree())
            widest = qMax(widest, int(QString::number(r.patient).size()));
    const DagbokPageWidths p = dagbokWidths(o, widest);
    const QString indent(o.indent, u' ');
    QStringList lines;
    // The practitioner's name is never cut: it takes the width it needs past the rule.
    const int nameWidth = qMax(p.rule - 32, int(practitionerName.size()));
    lines << indent + Pad_right(tr8("Dagbók sjúklinga ") + Day_text(dag), 32) + Pad_left(practitionerName, nameWidth);
    lines << QString();
    QString heading = indent + Pad_right(tr8("Tími"), 6);
    if (o.number)
        heading += Pad_left(tr8("Núm"), p.numberWidth) + u' ';
    if (o.kennitala)
        heading += Pad_right(QStringLiteral("Kennitala"), 12);
    if (o.gender)
        heading += Pad_right(QStringLiteral("Kyn"), 6);
    heading += Pad_right(QStringLiteral("Nafn"), 30);
    if (o.address)
        heading += Pad_right(QStringLiteral("Heimili"), 25);
    if (o.phones)
        heading += Pad_right(tr8("Símar"), 25);
    if (o.guardian)
        heading += Pad_right(tr8("Forráðandi"), 25);
    if (o.text)
        heading += Pad_right(QStringLiteral("Texti"), p.o);
    lines << heading;
    // The dashes stop at 100 even when the columns are wider.
    lines << indent + QString(qMin(p.rule, 100), u'-');
    for (int s = 0; s < int(day.recs.size()); ++s) {
        const SlotRec &r = day.recs[size_t(s)];
        // Each row cell is one character narrower than its heading, followed by a blank, so the
        // cells line up under the headings (kennitala: 11 + 1 = 12).
        QString line = indent + Pad_right(slottimi(config, s), 6);
        if (o.number)
            line += Pad_left(r.isFree() ? QString() : QString::number(r.patient), p.numberWidth) + u' ';
        if (o.kennitala)
            line += Pad_right(r.kennitala, 11) + u' ';
        if (o.gender)
            line += Pad_right(r.gender, 5) + u' ';
        line += Pad_right(r.name, 29) + u' ';
        if (o.address)
            line += Pad_right(r.address, 24) + u' ';
        if (o.phones)
            line += Pad_right(r.phones, 24) + u' ';
        if (o.guardian)
            line += Pad_right(r.guardian, 24) + u' ';
        if (o.text)
            line += Pad_right(r.text, p.o);
        lines << line;
    }
    return lines;
}

bool DagbokPrenta(Ritvel &engine, const DagbokPrintJob &job, int fra, int til, int laeknir)
{
    // fra 0 or below means the job's current day; a til before from prints only that one day.
    const int from = fra > 0 ? fra : job.currentDay;
    const int to = til < from ? from : til;
    PrintProgress &progress = printProgress();
    progress.opnamaeli(QString());
    engine.prentstyring(QStringLiteral("12cpi"));
    bool printed = false;
    bool ended = false; // stopped, failed or the job ended
    // Practitioners are numbered from 1 here, while the job's functions take the 0-based index n -
    // 1. laeknir 0 prints every practitioner.
    for (int n = 1; n <= kPractitioners && !ended; ++n) {
        if (laeknir != 0 && n != laeknir)
            continue;
        for (int dag = from; dag <= to && !ended; ++dag) {
            const QString date = Day_text(dag);
            engine.prenttitill(tr8("Dagbókardagur ") + date);
            progress.echo_AB(tr8("Er að prenta"), tr8("Dagbók ") + date);
            progress.keepAlive();
            // The stop is checked before each day, after its title and progress line are set.
            if (progress.stopped()) {
                ended = true;
                break;
            }
            const Result<DayBuffer> day = job.dayOf(n - 1, dag);
            if (!day) {
                Show_error(tr8("Gat ekki lesið dagbókina!\r\n\r\nVilla: \r\n") + day.error());
                ended = true;
                break;
            }
            // A day with no bookings gets no page and does not count as printed.
            if (day->bookedSlots() == 0)
                continue;
            // Once one engine call fails, ok stays false and the short-circuit skips the later
            // calls for this page.
            bool ok = engine.prentsida() && engine.prentlinur(job.options.yOffset);
            for (const QString &line : dagbokDayLines(job.options, job.config, *day, dag, job.practitionerName(n - 1)))
                ok = ok && engine.prentlina(line);
            ok = ok && engine.prentsidulok();
            if (!ok)
                ended = true;
            // printed becomes true once any page has finished, and stays true for the rest of the
            // walk.
            printed = printed || ok;
        }
    }
    // The job is thrown away both when the walk ended early and when nothing was printed. The "no
    // booking" warning is shown only in the second case, because an ended walk has already told
    // the user or was stopped.
    if (ended || !printed) {
        engine.prenthaetta();
        progress.loka();
        if (!ended)
            Show_warning(tr8("Engin bókun er á þessu tímabili!"));
        return false;
    }
    // Sets the engine back to 10cpi before the job is closed.
    engine.prentstyring(QStringLiteral("10cpi"));
    const bool ok = engine.prentloka();
    progress.loka();
    return ok;
}

} // namespace glimra::diary
