#pragma once
// The code pages of the old tables' text, for the Paradox reader.
#include <QString>

namespace glimra::paradox {

// The code page of a table's text: the ANSI language drivers hold Windows-1252 whatever the DOS
// code page was; the DOS drivers hold the DOS code page the table was made under, which the
// header records from version 4 on (and the driver's name tells for older tables). 0: a DOS code
// page this reader does not know.
int codePageOf(const QString &language, int headerCodePage);
// Whether the reader can read text of a code page.
bool knownCodePage(int codePage);

} // namespace glimra::paradox
