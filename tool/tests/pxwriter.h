#pragma once
// Writing Paradox tables for the tests and the benchmark with pxlib's writer: a table file
// (.DB) with its memo file (.MB), text in the code page asked for, the sort-order name of the
// old engine's language setting ("iceland", "ascii", "ANSIINTL"), every field type the catalogue
// uses. paradoxLayout() gives the layout of a catalogue table as the old program kept it.
#include "datastore/catalogue.h"
#include "tool/paradox.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace glimra::test {

struct PxFieldSpec {
    QString name;
    paradox::FieldKind kind = paradox::FieldKind::Alpha;
    int size = 0; // bytes in the record (Memo and Blob: leader + 10)
};

// The old layout of a catalogue table: Text(n) as Alpha n, Integer as Long, Short, Float as
// Number, Logical, Bytes(n), Memo(n) as a memo with an n-byte leader, Blob with a 10-byte leader,
// AutoInc.
QList<PxFieldSpec> paradoxLayout(const TableDef &def);

class PxWriter {
public:
    // codePage: 437, 850, 861, 865 or 1252; language: the sort-order name in the header.
    PxWriter(const QString &dbPath, const QList<PxFieldSpec> &fields, int codePage = 1252,
        const QString &language = QStringLiteral("ANSIINTL"), int keyFields = 0);
    ~PxWriter();
    PxWriter(const PxWriter &) = delete;
    PxWriter &operator=(const PxWriter &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    const QList<PxFieldSpec> &fields() const { return m_fields; }

    // One record, a value per field: QString for Alpha and Memo (written in the table's code
    // page), int, double, bool, QDate, QTime, QDateTime, QByteArray; a null QVariant is blank.
    bool add(const QVariantList &values);
    // Closes the files and writes the sort-order name; false with error() on failure.
    bool close();

    // Text in a code page (characters it lacks become '?').
    static QByteArray encode(const QString &text, int codePage);

private:
    QString m_path;
    QList<PxFieldSpec> m_fields;
    int m_codePage;
    QString m_language;
    QString m_error;
    void *m_doc = nullptr; // pxdoc_t*
    QByteArray m_record;
    bool m_hasBlobs = false;
};

} // namespace glimra::test
