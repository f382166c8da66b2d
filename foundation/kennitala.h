#pragma once
// The kennitala (Icelandic national id, DDMMYY-NNNC) and the personal data derived from it and
// from a person's name: validity, the stored and displayed forms, birth year and date, ages,
// and the gender that a first name suggests. None of these touches a table.
//
// Stored forms: the patient field `id` holds the kennitala with its hyphen (Kt_hyphenate) or a
// bare birth date DDMMYY; the local registry copy holds the ten digits.
#include <QString>

namespace glimra {

// Ten digits, or eleven with "-" in the 7th place; day 01-31 (41-71 for a company), month
// 01-12, century digit 5, 8, 9 or 0, and the check digit of the weights 3 2 7 6 5 4 3 2.
bool Kt_valid(const QString &text);
QString Kt_strip(const QString &text); // without "-" and " "
QString Kt_hyphenate(const QString &text); // "0101302989" -> "010130-2989"
QString Kt_display(const QString &text); // hyphen after the 6th character
QString Kt_birth_year(const QString &text); // "1930"
QString Kt_birth_date_text(const QString &text); // "01.01.1930"; "31.12.1899" when none
// The age; it rises on the day after the birthday. -1 when it cannot be worked out.
int Kt_age(const QString &text);
// The age; it rises on the birthday. -1 when it cannot be worked out or is above 120.
int Kt_age_on_birthday(const QString &text);
// The day number of the day the person turns n (0 when the text is too short).
int Kt_date_at_age(const QString &kennitala, int n);
// Whether a typed search text looks like a kennitala or a birth date.
bool Looks_like_id(const QString &text);

// Gender from a name: 0 male, 1 female, 5 unknown.
int Gender_from_name(const QString &name);
// The patient record's gender code from a name: 1 man, 2 woman, 3 not known.
int Gender_code_from_name(const QString &name);

// Patient_by_kt (kennitala -> punique or -1) is in the data store, beside the patient table.

} // namespace glimra
