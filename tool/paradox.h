#pragma once
// Reading the tables of the old program: Paradox table files (.DB) and the memo and blob file
// beside them (.MB). The migration of an old data folder, the tariff tools and the patient import
// of another installation read through this one interface:
//
//   QString err;
//   auto t = paradox::Table::open(folder + "/Patient.DB", &err);
//   if (!t) { report(err); return; }
//   for (const paradox::Field &f : t->info().fields) ...;
//   paradox::Record r;
//   while (t->next(&r)) {
//       if (!r.ok()) { report(r.position() + ": " + r.errors.join("; ")); continue; }
//       use(r.values[t->info().fieldIndex("name")].toString());
//   }
//   for (const paradox::Problem &p : t->problems()) report(p.text); // records that could not be reached
//
// The reader is strict: every length, offset and pointer in the files is checked against the
// file before it is used, so a damaged or truncated file gives a message (per record where the
// damage is in one record, per table where a block or the block chain is damaged), never a crash,
// a hang or a value read from outside the record. Files are opened for reading only; nothing is
// locked or written.
//
// Values, by field type: Alpha and Memo: QString (decoded from the table's code page); Short,
// Long and AutoInc: int; Number and Currency: double; Logical: bool; Date: QDate; Time: QTime;
// Timestamp: QDateTime; Bytes: QByteArray of exactly the field's width (a first byte of 0 is
// data like any other); Blob, Formatted memo, OLE and Graphic: QByteArray. A blank field (what
// the old engine stores for "no value") is a null QVariant of the field's type.
#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace glimra::paradox {

// The field types of the table format (their codes in the file header).
enum class FieldKind : quint8 {
    Alpha = 0x01,
    Date = 0x02,
    Short = 0x03,
    Long = 0x04,
    Currency = 0x05,
    Number = 0x06,
    Logical = 0x09,
    Memo = 0x0C,
    Blob = 0x0D,
    FormattedMemo = 0x0E,
    Ole = 0x0F,
    Graphic = 0x10,
    Time = 0x14,
    Timestamp = 0x15,
    AutoInc = 0x16,
    Bcd = 0x17,
    Bytes = 0x18,
};

// "Alpha", "Short", ... (for messages).
QString kindName(FieldKind kind);

struct Field {
    QString name;
    FieldKind kind = FieldKind::Alpha;
    int size = 0; // bytes in the record
    int offset = 0; // position in the record
    // Memo, Blob, Formatted memo, OLE and Graphic: a leader of the first bytes kept in the
    // record, then 10 bytes locating the rest in the .MB file.
    bool isBlob() const;
    int leader() const { return isBlob() ? size - 10 : 0; }
};

struct TableInfo {
    QString name; // the file name as given ("Patient.DB")
    int fileVersion = 0; // the header's version code (3 = 3.0 ... 12 = 7.x)
    bool keyed = false; // a table with a primary key (its first keyFields fields)
    int keyFields = 0;
    int recordSize = 0;
    int blockSize = 0;
    qint64 headerRecords = 0; // the record count the header gives
    int codePage = 0; // 437, 850, 861, 865 or 1252: how text is decoded
    QString language; // the table's sort order ("iceland", "ascii", "ANSIINTL", ...)
    qint32 nextAutoInc = 0; // the header's AutoInc counter
    QList<Field> fields;
    QString memoFile; // the .MB file found beside the table (empty when there is none)
    // A field by name, without regard to letter case; -1 when there is none.
    int fieldIndex(const QString &name) const;
};

struct Record {
    qint64 number = 0; // 1, 2, ... in table order
    int block = 0; // the data block it was read from (1, 2, ...)
    int slot = 0; // its place in that block (1, 2, ...)
    QVariantList values; // one per field
    QStringList errors; // one line per field that could not be read (its value is then null)
    bool ok() const { return errors.isEmpty(); }
    // "færsla 12 (blokk 3, sæti 4)"
    QString position() const;
};

// Damage that cost whole blocks of records: a damaged block, a broken block chain, a header whose
// record count does not agree with the records found.
struct Problem {
    QString text;
    int block = 0; // the block concerned (0: the table as a whole)
};

class Table {
public:
    // Opens a table file for reading only, with the .MB file of the same name beside it (found
    // without regard to letter case). nullptr with an Icelandic message naming the cause when the
    // file is missing, unreadable, not a Paradox table, encrypted or has a damaged header.
    static std::unique_ptr<Table> open(const QString &dbPath, QString *error);
    // The same over open devices (tests and fuzzing); memo may be null (no memo file). name is
    // used in messages.
    static std::unique_ptr<Table> open(
        std::unique_ptr<QIODevice> db, std::unique_ptr<QIODevice> memo, const QString &name, QString *error);
    ~Table();
    Table(const Table &) = delete;
    Table &operator=(const Table &) = delete;

    const TableInfo &info() const { return m_info; }

    // The next record in table order (the order of the block chain: key order for a keyed
    // table). False at the end, also when the rest of the table cannot be reached (problems()
    // then says why). A record whose fields cannot all be read is given with its errors.
    bool next(Record *record);
    // Back to the first record.
    void rewind();

    qint64 recordsRead() const { return m_read; }
    // After the last record: how many records the header counts that were not found (0 when
    // every one was).
    qint64 recordsMissing() const;
    const QList<Problem> &problems() const { return m_problems; }

private:
    Table();
    struct Impl;
    bool nextBlock();
    void readRecord(const char *data, Record *record);
    QVariant readField(const Field &f, const char *data, QString *error);
    QVariant readBlobField(const Field &f, const char *data, QString *error);
    bool readMemoData(quint32 pointer, quint32 length, QByteArray *out, QString *error);
    QString decode(const char *data, int length) const;
    void problem(const QString &text, int block);

    TableInfo m_info;
    std::unique_ptr<Impl> d;
    QList<Problem> m_problems;
    qint64 m_read = 0;
};

// Text of a single-byte code page (437, 850, 861, 865, 1252) as Unicode; false for another.
bool decodeCodePage(int codePage, const char *data, int length, QString *out);

} // namespace glimra::paradox
