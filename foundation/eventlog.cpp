/*
 * Writes time-stamped lines to a log file named at run time, gated by the flags of one shared
 * LogLevels, and passes developer lines to an optional callback. Each call opens, appends to and
 * closes the file, so no handle is held between calls.
 */
#include "foundation/eventlog.h"
#include "foundation/ansi.h"
#include "foundation/seams.h"

#include <QDateTime>
#include <QFile>

namespace glimra {

namespace {
QString g_file;
LogLevels g_levels;
std::function<void(const QString &)> g_devSink;
} // namespace

void setEventLogFile(const QString &path) { g_file = path; }
QString eventLogFile() { return g_file; }
LogLevels &logLevels() { return g_levels; }

QString eventLogLine(const QDateTime &stamp, const QString &caption, const QString &text)
{
    QString line = stamp.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz")) + QStringLiteral("  ");
    // With no text the line ends at the caption, without a colon.
    if (text.isEmpty())
        return line + caption;
    QString cap = caption;
    // Short captions are padded to 12 characters so the ": " lines up, as in "Opna" giving "Opna
    // : text"; longer captions are kept whole.
    if (cap.size() < 12)
        cap = cap.leftJustified(12, QLatin1Char(' '));
    return line + cap + QStringLiteral(": ") + text;
}

void Log_event(const QString &caption, const QString &text)
{
    if (g_file.isEmpty())
        return;
    QFile file(g_file);
    // The stamp comes from appClock(), so a test clock sets it; every line ends in CRLF.
    const QByteArray bytes = toAnsi(eventLogLine(appClock().now(), caption, text)) + "\r\n";
    // A failed open or a short write is reported through Show_error, and the line is not retried.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size()) {
        Show_error(QStringLiteral("Villa kom upp við skrift í skrána: ") + g_file + QStringLiteral(": \r\nOrsök: ")
            + file.errorString());
    }
}

void Log_details(const QString &caption, const QString &text)
{
    if (g_levels.details)
        Log_event(caption, text);
}

void Log_very_detailed(const QString &caption, const QString &text)
{
    if (g_levels.veryDetailed)
        Log_event(caption, text);
}

void setDeveloperListSink(std::function<void(const QString &)> sink) { g_devSink = std::move(sink); }

void Developer_list(const QString &line)
{
    if (g_devSink)
        g_devSink(line);
}

} // namespace glimra
