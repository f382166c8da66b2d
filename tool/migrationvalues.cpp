/*
 * Decides how each value read from an old table is kept in a field of the catalogue, describes old
 * and new fields for the report, looks into old index files and catches keys used twice.
 * compatible() answers once per field whether an old kind can go into a catalogue type at all;
 * convert() then handles each value, turning nulls into per-type empty values and failing with a
 * reason when the value cannot be held. KeyGuard remembers, for one table, the record number where
 * each key and AutoInc number was first kept, so one guard serves one table and gets its rows in
 * read order.
 */
#include "tool/migrationvalues.h"

#include "foundation/dates.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <cmath>

namespace glimra::migration {

namespace {
QString tr8(const char *s) { return QString::fromUtf8(s); }
} // namespace

QString thousands(qint64 n)
{
    // Groups the magnitude and puts the sign back afterwards: for 1234567 the dots go in at index
    // 4, then 1, giving "1.234.567"; 999 gets none.
    QString digits = QString::number(n < 0 ? -n : n);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char('.'));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

// ---- Values ---------------------------------------------------------------------------------

using paradox::FieldKind;

// The kinds read as numbers, which integer, float and text fields can take.
bool isNumberKind(FieldKind k)
{
    return k == FieldKind::Short || k == FieldKind::Long || k == FieldKind::AutoInc || k == FieldKind::Number
        || k == FieldKind::Currency;
}
bool isBinaryKind(FieldKind k)
{
    return k == FieldKind::Blob || k == FieldKind::Graphic || k == FieldKind::Ole || k == FieldKind::FormattedMemo
        || k == FieldKind::Bytes;
}

// Whether an old field can be kept in a field of the catalogue at all.
bool compatible(const FieldDef &to, const paradox::Field &from)
{
    const FieldKind k = from.kind;
    switch (to.type) {
    case FieldType::Text:
        // A text field takes every kind except the binary ones and BCD; convert() writes numbers,
        // dates and logicals out as text.
        return !isBinaryKind(k) && k != FieldKind::Bcd;
    case FieldType::Integer:
    case FieldType::Short:
    case FieldType::AutoInc:
        // Integer fields also accept dates (kept as day numbers), logicals (0 or 1) and Alpha,
        // whose text convert() must then parse as a whole number.
        return isNumberKind(k) || k == FieldKind::Date || k == FieldKind::Logical || k == FieldKind::Alpha;
    case FieldType::Float:
        return isNumberKind(k) || k == FieldKind::Date || k == FieldKind::Timestamp || k == FieldKind::Alpha;
    case FieldType::Logical:
        return k == FieldKind::Logical || k == FieldKind::Short || k == FieldKind::Long;
    case FieldType::Bytes:
        // A Bytes field needs the old and new widths to match exactly, because convert() neither
        // pads nor cuts raw bytes.
        return k == FieldKind::Bytes && from.size == to.width;
    case FieldType::Memo:
        return k == FieldKind::Memo || k == FieldKind::Alpha;
    case FieldType::Blob:
        return isBinaryKind(k);
    }
    return false;
}

QString describeOld(const paradox::Field &f)
{
    // Alpha and Bytes fields show their byte width and blob kinds their leader length, e.g.
    // "Alpha(20)"; fixed-size kinds show only their name.
    return f.kind == FieldKind::Alpha || f.kind == FieldKind::Bytes || f.isBlob()
        ? QStringLiteral("%1(%2)").arg(paradox::kindName(f.kind)).arg(f.isBlob() ? f.leader() : f.size)
        : paradox::kindName(f.kind);
}
QString describeNew(const FieldDef &f)
{
    return f.width > 0 ? QStringLiteral("%1(%2)").arg(fieldTypeName(f.type)).arg(f.width) : fieldTypeName(f.type);
}

// Counts days from 30 December 1899, so 1 January 1900 is day 2; the same day number feeds text,
// integer and float fields.
int dayNumber(const QDate &d) { return int(QDate(1899, 12, 30).daysTo(d)); }

// The value the new store keeps for an old value; false with the reason when it cannot hold it.
bool convert(const FieldDef &to, const QVariant &v, QVariant *out, QString *why, bool *shortened)
{
    // A null old value becomes the new type's empty value: empty text, 0, 0.0 or false, but a null
    // string or null byte array for memo, bytes and blob fields.
    if (v.isNull()) {
        switch (to.type) {
        case FieldType::Text:
            *out = QString(QLatin1String(""));
            break;
        case FieldType::Float:
            *out = 0.0;
            break;
        case FieldType::Logical:
            *out = false;
            break;
        case FieldType::Memo:
            *out = QVariant(QMetaType::fromType<QString>());
            break;
        case FieldType::Bytes:
        case FieldType::Blob:
            *out = QVariant(QMetaType::fromType<QByteArray>());
            break;
        default:
            *out = 0;
            break;
        }
        return true;
    }
    const int type = v.typeId();
    switch (to.type) {
    case FieldType::Text:
    case FieldType::Memo: {
        QString s;
        if (type == QMetaType::QString)
            s = v.toString();
        else if (type == QMetaType::Double)
            s = QString::number(v.toDouble(), 'g', 15);
        else if (type == QMetaType::QDate)
            s = Day_text(dayNumber(v.toDate()));
        else if (type == QMetaType::Bool)
            s = v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        else
            s = v.toString();
        // Trailing spaces are dropped before the width test, so padded old text is not counted as
        // too long.
        while (s.endsWith(QLatin1Char(' ')))
            s.chop(1);
        // Only Text fields are cut to their width, and the cut is reported through *shortened
        // rather than as a failure; memo text is kept whole. Width 10 and "abcdefghijkl" keep
        // "abcdefghij".
        if (to.type == FieldType::Text && s.size() > to.width) {
            s.truncate(to.width);
            *shortened = true;
        }
        *out = s;
        return true;
    }
    case FieldType::Integer:
    case FieldType::Short:
    case FieldType::AutoInc: {
        qint64 n = 0;
        if (type == QMetaType::Int || type == QMetaType::Bool) {
            n = v.toInt();
        } else if (type == QMetaType::QDate) {
            n = dayNumber(v.toDate());
        } else if (type == QMetaType::Double) {
            const double d = v.toDouble();
            // A double is taken only when it is whole and within 32 bits: 12.0 gives 12, while
            // 12.5 fails.
            if (d != std::floor(d) || std::fabs(d) > 2147483647.0) {
                *why = tr8("%1 er ekki heil tala sem Glimra getur geymt").arg(QString::number(d, 'g', 15));
                return false;
            }
            n = qint64(d);
        } else {
            bool ok = false;
            const QString t = v.toString().trimmed();
            // Blank text counts as 0; any other text must parse as a whole number.
            n = t.isEmpty() ? 0 : t.toLongLong(&ok);
            if (!t.isEmpty() && !ok) {
                *why = tr8("„%1“ er ekki tala").arg(t);
                return false;
            }
        }
        // Short fields take -32768 to 32767 and the other integer types the 32-bit range, so 40000
        // fails for a Short field.
        const qint64 lo = to.type == FieldType::Short ? -32768 : -2147483647LL - 1;
        const qint64 hi = to.type == FieldType::Short ? 32767 : 2147483647LL;
        if (n < lo || n > hi) {
            *why = tr8("%1 kemst ekki í sviðið").arg(n);
            return false;
        }
        *out = int(n);
        return true;
    }
    case FieldType::Float:
        if (type == QMetaType::QDate) {
            *out = double(dayNumber(v.toDate()));
        } else if (type == QMetaType::QDateTime) {
            const QDateTime t = v.toDateTime();
            *out = double(dayNumber(t.date())) + t.time().msecsSinceStartOfDay() / 86400000.0;
        } else if (type == QMetaType::QString) {
            bool ok = false;
            const QString t = v.toString().trimmed();
            const double d = t.isEmpty() ? 0.0 : t.toDouble(&ok);
            if (!t.isEmpty() && !ok) {
                *why = tr8("„%1“ er ekki tala").arg(t);
                return false;
            }
            *out = d;
        } else {
            *out = v.toDouble();
        }
        return true;
    // A number counts as true when it is not zero.
    case FieldType::Logical:
        *out = type == QMetaType::Bool ? v.toBool() : v.toInt() != 0;
        return true;
    case FieldType::Bytes:
    case FieldType::Blob:
        *out = v.toByteArray();
        return true;
    }
    *why = tr8("óþekkt tegund");
    return false;
}

// Looks for files with the table's base name and a three-letter extension starting with X in any
// letter case, such as Patient.X02 for Patient.DB, and searches the first 4096 bytes of each for
// the index name between NUL bytes, ignoring case; files that cannot be opened are passed over.
bool oldIndexNamed(const QString &tableFile, const QString &indexName)
{
    const QFileInfo fi(tableFile);
    const QString base = fi.completeBaseName();
    for (const QString &f : fi.dir().entryList(QDir::Files)) {
        const QFileInfo x(f);
        if (x.completeBaseName().compare(base, Qt::CaseInsensitive) != 0)
            continue;
        const QString ext = x.suffix().toUpper();
        if (!ext.startsWith(QLatin1Char('X')) || ext.size() != 3)
            continue;
        QFile file(fi.dir().filePath(f));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray head = file.read(4096);
        if (head.toLower().contains(QByteArray(1, '\0') + indexName.toLatin1().toLower() + QByteArray(1, '\0')))
            return true;
    }
    return false;
}

// A repeated AutoInc number is caught first; only a record that passes both tests has its key and
// number recorded, so a rejected record leaves no trace and later copies are compared with the
// first kept record.
QString KeyGuard::check(const QVariantList &row, qint64 number)
{
    if (m_auto >= 0) {
        const int n = row[m_auto].toInt();
        const auto it = m_seenAuto.constFind(n);
        if (it != m_seenAuto.constEnd())
            return tr8("númerið %1=%2 er þegar á færslu %3").arg(m_def.autoIncField()).arg(n).arg(*it);
    }
    if (!m_keys.isEmpty()) {
        QString shown;
        // The shown key pairs the primary key's names with the key columns in the same order.
        for (int i = 0; i < m_keys.size(); ++i)
            shown += (i ? QStringLiteral(", ") : QString()) + m_def.primaryKey[i] + QLatin1Char('=')
                + row[m_keys[i]].toString();
        // Up to two non-text key columns fit in one 64-bit number of 32 bits each: keys 5 and 7
        // pack to (5 << 32) | 7.
        if (m_packed) {
            quint64 k = 0;
            for (int c : m_keys)
                k = (k << 32) | quint32(row[c].toInt());
            const auto it = m_seenPacked.constFind(k);
            if (it != m_seenPacked.constEnd())
                return tr8("lykillinn (%1) er þegar á færslu %2").arg(shown).arg(*it);
            m_seenPacked.insert(k, number);
        } else {
            QString k;
            // Other keys join their values as text, each followed by the unit separator 0x1F, so
            // ("a", "bc") and ("ab", "c") stay apart.
            for (int c : m_keys)
                k += row[c].toString() + QChar(0x1f);
            const auto it = m_seenText.constFind(k);
            if (it != m_seenText.constEnd())
                return tr8("lykillinn (%1) er þegar á færslu %2").arg(shown).arg(*it);
            m_seenText.insert(k, number);
        }
    }
    if (m_auto >= 0)
        m_seenAuto.insert(row[m_auto].toInt(), number);
    return QString();
}

} // namespace glimra::migration
