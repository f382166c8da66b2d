#pragma once
// The list of display texts, looked up by key ("man_0" .. "man_11" for the month names of the
// date-input window, "tact_" and three hexadecimal digits for the chart's actions, ...). It is
// filled at start-up from resources/Text.txt in the program folder (one "key=text" line per
// entry) and may be added to by the settings.
#include <QString>
#include <functional>

namespace glimra {

// A further source of display texts (the settings' own list, for example), asked first; an
// empty answer falls through to this list. An empty function removes it.
using DisplayTextSource = std::function<QString(const QString &key)>;
DisplayTextSource setDisplayTextSource(DisplayTextSource source);

// The text for the key, or the fallback when the list has none.
QString Display_text(const QString &key, const QString &fallback = QString());
void Set_display_text(const QString &key, const QString &text);
void Clear_display_texts();
// Adds the "key=text" lines of the file (UTF-8, or the ANSI code page when it is not valid
// UTF-8); lines without "=" and lines beginning with "#" or ";" are skipped. False, with the
// reason, when the file cannot be read.
bool Load_display_texts(const QString &fileName, QString *error = nullptr);

} // namespace glimra
