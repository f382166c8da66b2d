#pragma once
// The small text, name, phone-number, e-mail, number, money and column helpers that the whole
// system shares. They keep no state and never fail: unreadable numbers give 0 (255 for the
// tenths reader), texts that fit no phone pattern come back as they were.
// The message boxes and questions are in foundation/seams.h (Show_error, Ask_warning, ...).
#include <QString>

namespace glimra {

// ---- Small text helpers ---------------------------------------------------------------
QString Pick_text(bool flag, const QString &a, const QString &b);
QString Text_if(bool flag, const QString &a);
// The singular when n mod 10 = 1 and n mod 100 != 11, else the plural.
QString Number_word(qint64 n, const QString &singular, const QString &plural);
// The part before the first separator; text keeps what follows it. Without the separator
// (or with an empty one) the head is the whole text and the text becomes empty.
QString Split_head(QString &text, const QString &separator);
QString Trim_blanks(const QString &text); // only the space character
QString Remove_percent(const QString &text);
QString Remove_dots(const QString &text);
QString Collapse_backslashes(const QString &text);
QString Show_control_chars(const QString &text); // "\t" -> "{9}"
// What can be seen of a typed or pasted text: control characters (NUL among them) and invisible
// format characters (zero-width spaces and joiners, direction marks, the byte-order mark, the
// soft hyphen) are removed; tabs, line ends and other spaces (a no-break space) become a plain
// space each.
QString Visible_text(const QString &text);
QString Percent_encode(const QString &text);
// More than one word and the last begins with a digit and is shorter than 5 characters.
bool Ends_with_number(const QString &text);
// Creates the folder and any missing parents; false when it does not exist afterwards.
bool Ensure_folder(const QString &path);

// ---- Names ----------------------------------------------------------------------------
struct NameParts {
    QString first;
    QString middle;
    QString last;
};
NameParts Name_split(const QString &fullName, const QString &separator);
QString Name_last_first(const QString &fullName, const QString &separator);

// ---- Phone numbers and e-mail ---------------------------------------------------------
// "tel:5551234" -> "555-1234" (hyphen on) or "555 1234"; other texts as they were.
QString Phone_display(const QString &text, bool hyphen);
bool Phone_valid(const QString &text);
bool Phone_is_mobile(const QString &text);
QString Phone_digits(const QString &text);
bool Email_valid(const QString &text);

// ---- Numbers --------------------------------------------------------------------------
// Decimal, or hexadecimal after "$"; 0 when the text holds no whole number. Never fails.
qint32 Text_to_int(const QString &text);
// "2,5" and "2.5" give 2.5; only thousandths are read.
double Text_to_decimal(const QString &text);
// 255 for an empty text; otherwise the value in tenths, rounded.
int Text_to_tenths(const QString &text);
QString Tenths_byte_text(int value); // 255 -> "", 20 -> "2", 25 -> "2.5"
QString Tenths_text(int value); // 25 -> "2.5", 20 -> "2.0"
QString Number_4(int value); // 5 -> "0005"
QString Money_text(qint32 kronur); // 1234567 -> "1.234.567"
QString Money_column(qint32 kronur, int width);
QString Thousands_text(qint64 value); // 19999 -> "19.999"

// ---- Column padding -------------------------------------------------------------------
QString Pad_right(const QString &text, int width); // padded, then cut to the width
QString Pad_right_min(const QString &text, int width); // padded; a longer text stays whole
QString Pad_left(const QString &text, int width); // padded; a longer text keeps its right end

} // namespace glimra
