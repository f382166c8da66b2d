#pragma once
// The pieces of a migration that stand on their own: how an old field's value is kept in a field of
// the catalogue, the guard against a key used twice, and what the old index files tell.
#include "datastore/catalogue.h"
#include "tool/paradox.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace glimra::migration {

// 1234567 -> "1.234.567".
QString thousands(qint64 n);
// Whether an old field can be kept in a field of the catalogue at all.
bool compatible(const FieldDef &to, const paradox::Field &from);
QString describeOld(const paradox::Field &f);
QString describeNew(const FieldDef &f);
// The value the new store keeps for an old value; false with the reason when it cannot hold it.
bool convert(const FieldDef &to, const QVariant &v, QVariant *out, QString *why, bool *shortened);
// Whether a secondary index of the old table exists: its index files name it in their header.
bool oldIndexNamed(const QString &tableFile, const QString &indexName);

// The records seen of a table by primary key (and by AutoInc number), to find a key used twice.
class KeyGuard {
public:
    explicit KeyGuard(const TableDef &def, const QList<int> &keyColumns, int autoIncColumn)
        : m_def(def), m_keys(keyColumns), m_auto(autoIncColumn)
    {
        m_packed = !m_keys.isEmpty() && m_keys.size() <= 2;
        for (const QString &k : def.primaryKey) {
            const FieldDef *f = def.field(k);
            m_packed = m_packed && f && f->type != FieldType::Text;
        }
    }
    // Empty when the key is new; else why the record is left out.
    QString check(const QVariantList &row, qint64 number);

private:
    const TableDef &m_def;
    QList<int> m_keys;
    int m_auto;
    bool m_packed = false;
    QHash<quint64, qint64> m_seenPacked;
    QHash<QString, qint64> m_seenText;
    QHash<int, qint64> m_seenAuto;
};

} // namespace glimra::migration
