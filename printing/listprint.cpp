/*
 * Prints already laid-out pages through Ritvel while driving the shared print progress. Each step
 * is chained through ok, so the first failure or a press of stop skips the rest. The job is then
 * cancelled with prenthaetta instead of closed with prentloka.
 */
#include "printing/listprint.h"

#include "printing/printprogress.h"
#include "printing/ritvel.h"

namespace glimra {

bool prentaSidur(Ritvel &engine, const QList<QStringList> &pages, const ListPrintOptions &options)
{
    int indent = options.indent;
    if (indent < 0) {
        const PrinterSettings *s = engine.environment().settings;
        // A negative indent is read as Inndrag from the list printer section. With no settings the
        // indent is 0, and a negative stored value is raised to 0.
        indent = s ? qMax(0, lenientNumber(s->documents[ListaPrentari], QStringLiteral("Inndrag"))) : 0;
    }
    const QString lead(indent, QLatin1Char(' '));
    int rows = 0;
    for (const QStringList &page : pages)
        rows += qMax(0, int(page.size()) - options.headingLines);

    PrintProgress &progress = printProgress();
    progress.opnamaeli(QString());
    progress.echo_AB(options.progressA, options.progressB);
    engine.prenttitill(options.title);
    bool ok = engine.prentstyring(QStringLiteral("12cpi"));
    int done = 0;
    for (const QStringList &page : pages) {
        ok = ok && engine.prentsida() && engine.prentlinur(engine.YOffset());
        for (int i = 0; ok && i < page.size(); ++i) {
            ok = engine.prentlina(lead + page[i]);
            if (i >= options.headingLines) {
                ++done;
                progress.echo_C(options.countRows ? QString::number(done) : page[i].left(60).trimmed());
                // Dividing by rows + 1 avoids division by zero and keeps the percentage below 100:
                // for example, 4 rows give 20, 40, 60 and 80.
                progress.prosent(done * 100 / (rows + 1));
            }
            // Stop is checked after every line, so it ends the page at once.
            ok = ok && !progress.stopped();
        }
        ok = ok && engine.prentsidulok();
        if (!ok)
            break;
    }
    ok = ok && engine.prentstyring(QStringLiteral("10cpi"));
    // The progress closes whether the job succeeded or not.
    progress.loka();
    if (!ok) {
        engine.prenthaetta();
        return false;
    }
    return engine.prentloka();
}

} // namespace glimra
