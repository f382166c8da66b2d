/*
 * Builds the SQL text and bound values of table reads and writes, and values never appear in the
 * text. readSql runs a ReadBuilder over one ReadQuery, which adds conditions, binds and shape
 * marks in one fixed order: range, filter, locate, row id, equal, atLeast, then after. Each bind
 * therefore lines up with its placeholder. The shape records each condition's kind and count, so
 * text built once serves every read of the same shape, and text is built only when withText is
 * set. Update and delete match on row id and version, and the update also raises the version.
 */
#include "datastore/tablesql.h"

#include <QStringList>

namespace glimra {

namespace {

QString tr8(const char *s) { return QString::fromUtf8(s); }

// Builds the conditions of one read in the order they are bound.
class ReadBuilder {
public:
    ReadBuilder(const SqlDialect &d, const ReadOrder &o, bool withText, ReadSql *out)
        : m_d(d), m_o(o), m_text(withText), m_out(out)
    {
    }

    // Adds the code and n as two bytes, low byte first. For example, n = 300 gives 0x2C then 0x01,
    // so counts up to 65535 stay distinct in the shape.
    void mark(char code, int n)
    {
        m_out->shape.append(code);
        m_out->shape.append(char(n));
        m_out->shape.append(char(n >> 8));
    }

    void cond(const QString &text)
    {
        // The binds and the shape are always collected; the text only when asked for, since a
        // cache hit needs no text.
        if (m_text)
            m_conds << text;
    }

    // The first n key fields of key, bound as the fields keep them.
    void bindKey(const QVariantList &key, int n)
    {
        for (int i = 0; i < n; ++i) {
            const int pos = m_o.keyPos.value(i, -1);
            // A key value is converted as its field stores it, compared untruncated. A position of
            // -1 binds the value as given.
            m_out->binds.append(pos >= 0 ? storedValue(m_o.table->fields[pos], key[i], true) : key[i]);
        }
    }

    QString tuple(int n, bool withRowId) const
    {
        QStringList parts;
        for (int i = 0; i < n; ++i)
            parts << keySql(m_d, m_o, i);
        if (withRowId)
            parts << m_d.quoteName(m_o.rowId);
        // A single field stands bare; more than one becomes a parenthesised row value, as in
        // (k1,k2,rowid).
        return parts.size() == 1 ? parts.first() : QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
    }

    static QString params(int n)
    {
        return n == 1 ? QStringLiteral("?") : QLatin1Char('(') + QStringList(n, QStringLiteral("?")).join(u',') + u')';
    }

    // A key of several fields compared as a whole: a row value, which SQLite will not seek on
    // through a collation. The same bound on the first field alone comes first and lets it seek;
    // the whole comparison then only sorts out the records with an equal first field.
    void keyBound(const char *op, const QVariantList &key, int n, bool withRowId)
    {
        const int all = n + (withRowId ? 1 : 0);
        if (all > 1) {
            // ">=" and "<=" are kept as they are, while ">" widens to ">=" and "<" to "<=".
            // Records with an equal first field may still pass the full comparison. Example: after
            // ("B", 7, row 12) gives k1 >= ? bound to "B", then (k1,k2,rowid) > (?,?,?), four
            // binds in all.
            const QLatin1String first(op[1] == '=' ? op : (op[0] == '>' ? ">=" : "<="));
            cond(keySql(m_d, m_o, 0) + u' ' + first + QStringLiteral(" ?"));
            bindKey(key, 1);
        }
        cond(tuple(n, withRowId) + u' ' + QLatin1String(op) + u' ' + params(all));
        bindKey(key, n);
        if (withRowId)
            m_out->binds.append(key.last());
    }

    // A condition on a field by name; false (with the message) when the table has no such field.
    bool fieldCond(char code, const FilterTerm &t)
    {
        // Indexed by the FilterOp value, so this order must follow the order of that enum.
        static const char *ops[] = { " = ", " <> ", " < ", " <= ", " > ", " >= " };
        const int pos = m_o.table->fieldIndex(t.field);
        if (pos < 0) {
            m_out->error = tr8("Taflan %1 hefur ekkert svið sem heitir %2.").arg(m_o.table->fileName, t.field);
            return false;
        }
        const FieldDef &fd = m_o.table->fields[pos];
        mark(code, pos);
        // The operator goes into the shape because it changes the text.
        m_out->shape.append(char(t.op));
        cond(m_d.quoteName(fd.name) + QLatin1String(ops[int(t.op)]) + QLatin1Char('?'));
        m_out->binds.append(storedValue(fd, t.value, true));
        return true;
    }

    bool build(const ReadQuery &q)
    {
        const int nIndex = int(m_o.index.fields.size());
        // A search can name at most as many values as the index has fields.
        if ((q.equal && q.equal->size() > nIndex) || (q.atLeast && q.atLeast->size() > nIndex)) {
            m_out->error = tr8("Of mörg lyksvið fyrir röðunina.");
            return false;
        }
        // After a keyset key inside the range, the bound behind it is implied; leaving it out
        // lets the index seek start at the key rather than at the range's start.
        const bool skipStart = q.after && !q.backward;
        const bool skipEnd = q.after && q.backward;
        // A range longer than the index is cut to the index's field count.
        const int ns = q.rangeStart && !skipStart ? qMin(int(q.rangeStart->size()), nIndex) : 0;
        const int ne = q.rangeEnd && !skipEnd ? qMin(int(q.rangeEnd->size()), nIndex) : 0;
        if (ns > 0) {
            mark('S', ns);
            keyBound(">=", *q.rangeStart, ns, false);
        }
        if (ne > 0) {
            mark('E', ne);
            keyBound("<=", *q.rangeEnd, ne, false);
        }
        if (q.filter)
            for (const FilterTerm &t : *q.filter)
                if (!fieldCond('F', t))
                    return false;
        if (q.locate && !fieldCond('X', { q.locate->field, FilterOp::Eq, q.locate->value }))
            return false;
        if (q.rowId >= 0) {
            mark('R', 0);
            cond(m_d.quoteName(m_o.rowId) + QStringLiteral(" = ?"));
            m_out->binds.append(q.rowId);
        }
        if (q.equal) {
            const int n = int(q.equal->size());
            mark('Q', n);
            cond(tuple(n, false) + QStringLiteral(" = ") + params(n));
            bindKey(*q.equal, n);
        }
        if (q.atLeast) {
            const int n = int(q.atLeast->size());
            mark('A', n);
            keyBound(">=", *q.atLeast, n, false);
        }
        if (q.after) {
            mark(q.backward ? 'P' : 'N', nIndex);
            // A keyset step compares every index field and the row id, so records with equal keys
            // are still passed in row id order.
            keyBound(q.backward ? "<" : ">", *q.after, nIndex, true);
        }
        if (m_text && !m_conds.isEmpty())
            m_out->where = QStringLiteral(" WHERE ") + m_conds.join(QStringLiteral(" AND "));
        return true;
    }

private:
    const SqlDialect &m_d;
    const ReadOrder &m_o;
    bool m_text;
    ReadSql *m_out;
    QStringList m_conds;
};

} // namespace

QVariant storedValue(const FieldDef &f, const QVariant &v, bool forComparison)
{
    switch (f.type) {
    case FieldType::Text: {
        // Example: "ab  " is stored as "ab". With a width of 3, "abcd" is written as "abc", but it
        // is compared in full.
        QString s = v.isNull() ? QString(QLatin1String("")) : v.toString();
        // Trailing spaces are not kept, so a key is compared without them too.
        int n = s.size();
        while (n > 0 && s[n - 1] == QLatin1Char(' '))
            --n;
        s.truncate(forComparison ? n : qMin(n, f.width > 0 ? f.width : n));
        // Keeps an empty result a non-null empty string, as the null case gives.
        if (s.isNull())
            s = QLatin1String("");
        return s;
    }
    case FieldType::Integer:
    case FieldType::Short:
        return v.isNull() ? QVariant(0) : QVariant(v.toInt());
    case FieldType::AutoInc:
        return v.isNull() ? QVariant() : QVariant(v.toInt());
    case FieldType::Float:
        return v.isNull() ? QVariant(0.0) : QVariant(v.toDouble());
    case FieldType::Logical:
        // Any value becomes 1 or 0, and null becomes 0.
        return QVariant(v.toBool() ? 1 : 0);
    case FieldType::Bytes: {
        if (v.isNull())
            return QVariant(QMetaType(QMetaType::QByteArray));
        QByteArray b = v.toByteArray();
        if (b.isEmpty())
            return QVariant(QMetaType(QMetaType::QByteArray));
        // Cut or padded with zero bytes to exactly the width. With a width of 4, "ab" becomes "ab"
        // followed by two zero bytes; empty input stays an empty byte array.
        if (f.width > 0) {
            b.truncate(f.width);
            if (b.size() < f.width)
                b.append(QByteArray(f.width - b.size(), '\0'));
        }
        return b;
    }
    case FieldType::Memo:
        return v.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v.toString());
    case FieldType::Blob:
        return v.isNull() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(v.toByteArray());
    }
    return v;
}

QString keySql(const SqlDialect &d, const ReadOrder &o, int keyField)
{
    const QString &f = o.index.fields[keyField];
    QString e = d.quoteName(f);
    const FieldDef *fd = o.table->field(f);
    // Only text fields get the collation; other fields of a case-insensitive index compare as
    // stored.
    if ((o.index.options & IxCaseInsensitive) && fd && fd->type == FieldType::Text)
        e += d.collateClause(true);
    return e;
}

ReadSql readSql(const SqlDialect &d, const ReadOrder &o, const ReadQuery &q, bool withText)
{
    ReadSql out;
    ReadBuilder(d, o, withText, &out).build(q);
    return out;
}

QString orderSql(const SqlDialect &d, const ReadOrder &o, bool backward)
{
    QStringList order;
    const QString dir = backward ? QStringLiteral(" DESC") : QString();
    for (int i = 0; i < o.index.fields.size(); ++i)
        order << keySql(d, o, i) + dir;
    // The row id ends every order, so the order is total and a keyset step never skips or repeats
    // a record.
    order << d.quoteName(o.rowId) + dir;
    return QStringLiteral(" ORDER BY ") + order.join(QLatin1Char(','));
}

QString fieldSql(const SqlDialect &d, const TableDef &t, const QString &rowId, const QString &field)
{
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
        .arg(d.quoteName(field), d.quoteName(t.sqlName()), d.quoteName(rowId));
}

QString updateSql(const SqlDialect &d, const TableDef &t, const QString &rowId, const QStringList &fields)
{
    QStringList sets;
    for (const QString &f : fields)
        sets << d.quoteName(f) + QStringLiteral(" = ?");
    const QString ver = d.quoteName(QString::fromLatin1(kRowVersionColumn));
    // The version rises with each update, so a later update or delete that carries the old version
    // matches no row.
    sets << ver + QStringLiteral(" = ") + ver + QStringLiteral(" + 1");
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ? AND %4 = ?")
        .arg(d.quoteName(t.sqlName()), sets.join(QLatin1Char(',')), d.quoteName(rowId), ver);
}

QString deleteSql(const SqlDialect &d, const TableDef &t, const QString &rowId)
{
    return QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?")
        .arg(d.quoteName(t.sqlName()), d.quoteName(rowId), d.quoteName(QString::fromLatin1(kRowVersionColumn)));
}

} // namespace glimra
