#pragma once
// The event log Vorp.log: one line per event, "YYYY.MM.DD hh:mm:ss.zzz  caption     : text",
// in the ANSI code page. Four levels, each a check mark of the options menu: basic (on by
// default), details, very detailed and status updates.
#include <QDateTime>
#include <QString>
#include <functional>

namespace glimra {

struct LogLevels {
    bool basic = true; // M_debug
    bool details = false; // M_debug_details
    bool veryDetailed = false; // M_debug_very_detailed
    bool status = false; // status updates
};

// The file the log goes to; an empty name turns logging off.
void setEventLogFile(const QString &path);
QString eventLogFile();
LogLevels &logLevels();

// The formatted line for a time stamp, caption and text (without line end).
QString eventLogLine(const QDateTime &stamp, const QString &caption, const QString &text);

// Appends a line whenever called (callers of this level test logLevels().basic first).
void Log_event(const QString &caption, const QString &text);
// Through Log_event only when detailed logging is on.
void Log_details(const QString &caption, const QString &text);
// Through Log_event only when very detailed logging is on.
void Log_very_detailed(const QString &caption, const QString &text);

// The hidden developer window's list ("+ Table" / "- Table" lines); not written to the file.
void setDeveloperListSink(std::function<void(const QString &)> sink);
void Developer_list(const QString &line);

} // namespace glimra
