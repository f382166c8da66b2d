#pragma once
// The structured filter of a table read: terms of a field, a comparison and a value, joined by
// AND. A value is always bound, never pasted into the statement.
#include <QList>
#include <QString>
#include <QVariant>

namespace glimra {

// A structured filter: terms joined by AND. Text is compared in the field's order (Icelandic
// for text fields), exactly as typed.
enum class FilterOp { Eq, Ne, Lt, Le, Gt, Ge };
struct FilterTerm {
    QString field;
    FilterOp op = FilterOp::Eq;
    QVariant value;
};
struct Filter {
    QList<FilterTerm> terms;
    Filter &where(const QString &field, FilterOp op, const QVariant &value)
    {
        terms.append({ field, op, value });
        return *this;
    }
    bool isEmpty() const { return terms.isEmpty(); }
};

// A prefix match on a text key in the Icelandic order, both ends included: from the text in small
// letters to the text followed by "öö" ("ö" is the last letter). Small letters sort before
// capitals in that order (the case decides only between texts that are otherwise equal), so the
// start is at or before every spelling of the text in any letter case: a name typed in capitals
// finds the same records as typed in small letters.
struct PrefixRange {
    QString start;
    QString end;
};
inline PrefixRange prefixRange(const QString &text) { return { text.toLower(), text + QStringLiteral("öö") }; }

} // namespace glimra
