#pragma once
// The table catalogue: every table of the data folder and of the local folder, each field in its
// stored order with type and width, the primary key, the named indexes with their options and
// the computed fields. This is the one place the layouts live; creating a new store, the schema
// upgrade (TDataForm::uppfaera), verification and import all read it.
//
// Table and field names are matched without regard to letter case. A table is named by its
// file name as the programs know it ("Patient.DB", "rec.db"); in SQL it is the file name
// without the extension ("Patient", "rec").
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstddef>
#include <functional>

namespace glimra {

// A table, field or index name fixed when the program is built (the constants of fields.h). It
// converts to a QString that wraps the text where it lies, without copying it.
class Name {
public:
    template <std::size_t N>
    consteval Name(const char16_t (&text)[N]) : m_text(text), m_size(N - 1)
    {
    }
    operator QString() const
    {
        return QString::fromRawData(reinterpret_cast<const QChar *>(m_text), qsizetype(m_size));
    }
    QString toString() const { return *this; }

private:
    const char16_t *m_text;
    std::size_t m_size;
};

enum class FieldType {
    Text, // Text(n): at most n characters, trailing spaces not significant
    Integer, // signed 32-bit
    Short, // signed 16-bit
    Float, // 8-byte floating point
    Logical, // true / false
    Bytes, // exactly n raw bytes
    Memo, // text of any length (n: bytes kept in the record by the old engine)
    Blob, // binary data of any length
    AutoInc, // 32-bit integer the engine assigns, rising, on insert
};

// "Text", "Integer", ... (for messages and metadata listings).
QString fieldTypeName(FieldType type);

// Which folder (alias) a table lives in.
enum class Folder { Data, Local };

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int width = 0; // characters for Text, bytes for Bytes, in-record bytes for Memo; 0 otherwise
};

// Index options, as the metadata reports them (letters P, U, D, E, C in this order).
enum IndexOption : int {
    IxPrimary = 0x1,
    IxUnique = 0x2,
    IxDescending = 0x4,
    IxExpression = 0x8,
    IxCaseInsensitive = 0x10,
};
// "P", "U", "D", "E", "C" for the options set, in that order ("PU" for a primary key).
QString indexOptionLetters(int options);

struct IndexDef {
    QString name; // empty for the primary key
    QStringList fields; // in key order
    int options = 0;
};

// A computed field: not stored, filled from the stored values of the record each time it is read.
struct ComputedDef {
    QString name;
    FieldType type = FieldType::Text; // Text or Integer
    int width = 0;
    // Gets a stored field's value by name (case-insensitive) and gives the computed value.
    std::function<QVariant(const std::function<QVariant(const QString &)> &field)> compute;
};

struct TableDef {
    QString fileName; // "Patient.DB"
    QString componentName; // the data module's component ("PatientTable")
    Folder folder = Folder::Data;
    QList<FieldDef> fields; // stored order
    QStringList primaryKey; // empty for a table without one (records then keep insertion order)
    QList<IndexDef> indexes; // secondary indexes
    QList<ComputedDef> computed;
    bool icelandic = true; // language setting "iceland": Icelandic order on every text field

    // The name in SQL: the file name without its extension.
    QString sqlName() const;
    // Position of a stored field by name (case-insensitive), -1 when there is none.
    int fieldIndex(const QString &name) const;
    const FieldDef *field(const QString &name) const;
    const ComputedDef *computedField(const QString &name) const;
    // A secondary index by name (case-insensitive); nullptr when none.
    const IndexDef *index(const QString &name) const;
    // The primary key as an index (name empty, options P and U); fields empty without one.
    IndexDef primaryIndex() const;
    // The AutoInc field's name, or empty.
    QString autoIncField() const;
};

// Every table of both folders, in a fixed order (the data folder's first).
const QList<TableDef> &catalogue();
// By file name ("patient.db"), SQL name ("Patient") or component name, case-insensitive.
const TableDef *findTable(const QString &name);
QList<const TableDef *> tablesOf(Folder folder);

// The fee fields of fee.db in price-list order 0..3: fee0, fee1, fee2, radherra.
const QStringList &feeFieldNames();
// "tooth_strukt00" .. "tooth_strukt51" for tooth 0..51.
QString toothFieldName(int tooth);

// Hooks for computed fields whose display form another subsystem owns. Until the chart
// registers its forms, the tooth shows as its number and the surfaces as their bit letters;
// until set, TRalag is 0.
void setToothTextHook(std::function<QString(int toothValue)> hook);
void setSurfacesTextHook(std::function<QString(int surfaceBits)> hook);
// TRalag of a card line from its stored fields.
void setTRalagHook(std::function<int(const std::function<QVariant(const QString &)> &field)> hook);

} // namespace glimra
