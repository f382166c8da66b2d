#pragma once
// Money and prices as a person types them, read the Icelandic way: "." between the thousands
// and "," before the aurar. "16.900" is 16 900 kr, "2.500" is 2 500 kr, "16.900,50" is
// 16 900 kr and 50 aurar where aurar are allowed, "16900" and "16900,50" read as they stand.
// A text that could be meant another way ("2.5", "1,234", "16.900.5") is refused with a
// message saying how to write it, never guessed at. Every window where money or a price is
// typed reads it here; files with a format of their own (Grunn.txt, the insurer's tables as
// stored) keep their own readers.
#include "foundation/result.h"

#include <QString>

namespace glimra {

// Whole krónur: "16.900", "-2.500", "16900", "16.900,00". Aurar other than zero are refused.
Result<qint32> Kronur_from_text(const QString &text);
// Krónur with at most two decimals, as a whole number of aurar: "16.900,50" gives 1690050.
Result<qint64> Aurar_from_text(const QString &text);
// Aurar as plain text without thousands points: 1690050 gives "16900,50", 1690000 "16900".
QString Aurar_plain_text(qint64 aurar);

} // namespace glimra
