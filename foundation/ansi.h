#pragma once
// The Windows ANSI code page of Icelandic installations (Windows-1252), in which the event
// log, the settings file and files for other programs are kept.
#include <QByteArray>
#include <QString>

namespace glimra {

// Characters outside the code page become '?'.
QByteArray toAnsi(const QString &text);
QString fromAnsi(const QByteArray &bytes);
// True when every character can be written in the code page.
bool fitsAnsi(const QString &text);

} // namespace glimra
