/*
 * Logs each distinct caption-and-text pair only once, remembered in a process-wide set. It then
 * passes every report to the installed handler if there is one; with none, the error box is shown
 * only the first time a pair is met.
 */
#include "foundation/programfault.h"

#include "foundation/eventlog.h"
#include "foundation/seams.h"

#include <QSet>

namespace glimra {

namespace {
FaultHandler &handler()
{
    static FaultHandler h;
    return h;
}
QSet<QString> &reported()
{
    static QSet<QString> texts;
    return texts;
}
} // namespace

void Report_fault(const QString &caption, const QString &text)
{
    const QString key = caption + QLatin1Char('\n') + text;
    const bool first = !reported().contains(key);
    if (first) {
        reported().insert(key);
        Log_event(caption, text); // once: a fault in a loop would fill the log
    }
    // An installed handler replaces the message box entirely, even on the first report of a text.
    if (handler()) {
        handler()(caption, text);
        return;
    }
    if (first)
        Show_error(QStringLiteral("Villa í forritinu: ") + text);
}

FaultHandler setFaultHandler(FaultHandler h)
{
    FaultHandler before = std::move(handler());
    handler() = std::move(h);
    return before;
}

} // namespace glimra
