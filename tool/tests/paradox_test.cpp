// The Paradox reader: tables written by pxlib from the catalogue read back field by field (every
// table and field type, memo and blob values in the record and in both kinds of memo block,
// Icelandic text in the old code pages, the extremes of each type, bytes beginning with 0), and
// damaged files (truncated, memo file missing or cut, a bad block, a looping block chain, a bad
// header) giving messages instead of crashes.
#include "datastore/catalogue.h"
#include "tool/paradox.h"
#include "tool/tests/pxwriter.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTime>
#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::test;
using paradox::FieldKind;

namespace {

// Holds letters outside ASCII in both cases, so the round trip through each old code page is
// tested.
const QString kIcelandic = QStringLiteral("Þórður Ægisson á Ísafirði ÁÉÍÓÚÝÞÆÖ áéíóúýþæöðÐ");

// The remaining bytes come from the index and the seed modulo 256; bytePattern(3, 1) gives 0, 38,
// 75.
QByteArray bytePattern(int n, int seed)
{
    QByteArray b(n, '\0');
    for (int i = 1; i < n; ++i) // the first byte stays 0
        b[i] = char((i * 37 + seed) & 0xff);
    return b;
}

// The values a field of a type takes in turn; a null QVariant is a blank field.
QVariantList samples(const PxFieldSpec &f)
{
    // recordValues takes entry (r + i) % count, so with 8 rows every entry of a pool with at most
    // 8 entries is written at least once.
    switch (f.kind) {
    case FieldKind::Alpha:
        return { kIcelandic.left(f.size), QVariant(), QStringLiteral("x").repeated(f.size), QStringLiteral("a"),
            QStringLiteral("Jón Jónsson").left(f.size), QStringLiteral("0101302-2").left(f.size) };
    case FieldKind::Long:
    case FieldKind::AutoInc:
        // Long and AutoInc share one pool, so both are tested at the range ends.
        return { 2147483647, -2147483647, 0, QVariant(), 1, -1, 36526 };
    case FieldKind::Short:
        return { 32767, -32767, 0, QVariant(), -1, 255 };
    case FieldKind::Number:
    case FieldKind::Currency:
        // The reader is checked by exact double equality, so the smallest denormal and 1e300 must
        // come back bit for bit.
        return { 0.0, -1.5, 1e300, QVariant(), -123456789.125, 4.9e-324 };
    case FieldKind::Logical:
        return { true, false, QVariant() };
    case FieldKind::Bytes:
        return { bytePattern(f.size, 1), QByteArray(f.size, '\xff'), QByteArray(f.size, '\0'), bytePattern(f.size, 7) };
    case FieldKind::Memo: {
        // One entry is exactly leader characters long and the next one is one character longer.
        // The last two are much longer texts.
        const int leader = f.size - 10;
        return { QStringLiteral("stutt"), QVariant(), QStringLiteral("Ð").repeated(leader),
            QStringLiteral("ö").repeated(leader + 1), kIcelandic.repeated(70),
            QString(kIcelandic + QLatin1Char('\n')).repeated(9) };
    }
    case FieldKind::Blob:
    case FieldKind::Graphic:
    case FieldKind::Ole:
    case FieldKind::FormattedMemo:
        // Blob-like kinds share sizes from one byte to 5000 bytes, plus a blank.
        return { bytePattern(100, 3), QVariant(), bytePattern(5000, 5), bytePattern(1, 0), bytePattern(2100, 9) };
    case FieldKind::Date:
        return { QDate(2024, 2, 29), QDate(1, 1, 1), QDate(9999, 12, 31), QVariant(), QDate(1899, 12, 30) };
    case FieldKind::Time:
        return { QTime(0, 0), QTime(23, 59, 59, 999), QVariant(), QTime(12, 30) };
    case FieldKind::Timestamp:
        return { QDateTime(QDate(2001, 5, 4), QTime(13, 14, 15)), QVariant(),
            QDateTime(QDate(1, 1, 1), QTime(0, 0, 1)) };
    case FieldKind::Bcd:
        // Bcd is only tested as blank.
        return { QVariant() };
    }
    return {};
}

// Builds record r. For a Logical field at index 1 in row 1, (1 + 1) % 3 = 2 picks the blank entry.
QVariantList recordValues(const QList<PxFieldSpec> &fields, int r)
{
    QVariantList row;
    for (int i = 0; i < fields.size(); ++i) {
        const QVariantList s = samples(fields[i]);
        row << s[(r + i) % s.size()];
    }
    return row;
}

// What the reader gives for a value written: text as the code page holds it; empty text and
// empty memos and blobs are blank.
void expectValue(
    const PxFieldSpec &f, const QVariant &written, const QVariant &read, int codePage, const std::string &where)
{
    // A value counts as blank when it is null, an empty Alpha or Memo text, or an empty byte array
    // in any kind except Bytes.
    const bool blank = !written.isValid()
        || ((f.kind == FieldKind::Alpha || f.kind == FieldKind::Memo) && written.toString().isEmpty())
        || (written.typeId() == QMetaType::QByteArray && written.toByteArray().isEmpty() && f.kind != FieldKind::Bytes);
    if (blank) {
        EXPECT_TRUE(read.isNull()) << where << " should be blank, is " << read.toString().toStdString();
        return;
    }
    // ASSERT here returns only from expectValue, so the test goes on to the next field.
    ASSERT_FALSE(read.isNull()) << where;
    switch (f.kind) {
    case FieldKind::Alpha:
    case FieldKind::Memo: {
        QString expected;
        const QByteArray enc = PxWriter::encode(written.toString(), codePage);
        // The expected text is the written text encoded into the code page and decoded back, so a
        // letter the page lacks compares however that round trip turns it.
        paradox::decodeCodePage(codePage, enc.constData(), int(enc.size()), &expected);
        EXPECT_EQ(read.typeId(), QMetaType::QString) << where;
        EXPECT_EQ(read.toString(), expected) << where;
        break;
    }
    case FieldKind::Number:
    case FieldKind::Currency:
        EXPECT_EQ(read.typeId(), QMetaType::Double) << where;
        EXPECT_EQ(read.toDouble(), written.toDouble()) << where;
        break;
    case FieldKind::Bytes:
    case FieldKind::Blob:
    case FieldKind::Graphic:
    case FieldKind::Ole:
    case FieldKind::FormattedMemo:
        EXPECT_EQ(read.typeId(), QMetaType::QByteArray) << where;
        EXPECT_EQ(read.toByteArray(), written.toByteArray()) << where;
        break;
    default:
        // Long, Short, Logical, Date, Time, Timestamp and AutoInc are compared as whole QVariants,
        // so both type and value must match.
        EXPECT_EQ(read, written) << where << ": " << read.toString().toStdString() << " vs "
                                 << written.toString().toStdString();
        break;
    }
}

// Holds a table as written: its file, its layout and the values of each row as handed to the
// writer.
struct Written {
    QString path;
    QList<PxFieldSpec> fields;
    QList<QVariantList> rows;
};

// Uses EXPECT rather than ASSERT, so a failed add is reported and writing goes on. The defaults
// are code page 1252 with "ANSIINTL".
Written writeTable(const QString &path, const QList<PxFieldSpec> &fields, int rows, int codePage = 1252,
    const QString &language = QStringLiteral("ANSIINTL"))
{
    Written w { path, fields, {} };
    PxWriter px(path, fields, codePage, language);
    EXPECT_TRUE(px.ok()) << px.error().toStdString();
    for (int r = 0; r < rows; ++r) {
        w.rows << recordValues(fields, r);
        EXPECT_TRUE(px.add(w.rows.last())) << px.error().toStdString();
    }
    EXPECT_TRUE(px.close()) << px.error().toStdString();
    return w;
}

// Checks the header layout, code page and record count first, then every record in order against
// the rows written. It also requires that no records are missing and no problems are reported.
void expectReadsBack(const Written &w, int codePage)
{
    QString err;
    auto t = paradox::Table::open(w.path, &err);
    ASSERT_TRUE(t) << err.toStdString();
    ASSERT_EQ(t->info().fields.size(), w.fields.size());
    for (int i = 0; i < w.fields.size(); ++i) {
        EXPECT_EQ(t->info().fields[i].name, w.fields[i].name);
        EXPECT_EQ(t->info().fields[i].kind, w.fields[i].kind) << w.fields[i].name.toStdString();
        EXPECT_EQ(t->info().fields[i].size, w.fields[i].size);
    }
    EXPECT_EQ(t->info().codePage, codePage);
    EXPECT_EQ(t->info().headerRecords, w.rows.size());
    paradox::Record r;
    int n = 0;
    while (t->next(&r)) {
        // Guards the w.rows[n] index in case the reader yields more records than were written.
        ASSERT_LT(n, w.rows.size());
        EXPECT_TRUE(r.ok()) << r.errors.join(QLatin1Char(';')).toStdString();
        // Record numbers must count from 1 in the order written.
        EXPECT_EQ(r.number, n + 1);
        for (int i = 0; i < w.fields.size(); ++i)
            expectValue(w.fields[i], w.rows[n][i], r.values[i], codePage,
                QStringLiteral("%1 record %2 field %3").arg(w.path).arg(n + 1).arg(w.fields[i].name).toStdString());
        ++n;
    }
    EXPECT_EQ(n, w.rows.size());
    EXPECT_EQ(t->recordsMissing(), 0);
    EXPECT_TRUE(t->problems().isEmpty()) << t->problems().value(0).text.toStdString();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // Gives an empty array when the file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Truncate is needed so that shorter damaged content replaces the whole old file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Reads every record; gives the records that read cleanly, and the texts of every error.
struct ReadAll {
    bool opened = false;
    QString openError;
    int clean = 0, withErrors = 0;
    QStringList messages;
};
// Record errors are listed first, each prefixed with the record's position, and table problems
// follow. messages.first() is therefore the first record error when any record failed.
ReadAll readAll(const QString &path)
{
    ReadAll out;
    auto t = paradox::Table::open(path, &out.openError);
    out.opened = t != nullptr;
    if (!t)
        return out;
    paradox::Record r;
    while (t->next(&r)) {
        if (r.ok()) {
            ++out.clean;
        } else {
            ++out.withErrors;
            out.messages << r.position() + QStringLiteral(": ") + r.errors.join(QStringLiteral("; "));
        }
    }
    for (const paradox::Problem &p : t->problems())
        out.messages << p.text;
    return out;
}

} // namespace

TEST(ParadoxReader, EveryCatalogueTableReadsBackInEveryCodePage)
{
    QTemporaryDir dir;
    struct Cp {
        int codePage;
        const char *language;
    };
    // Each table is written in three code pages with 8 rows each; the code page prefix keeps the
    // file names apart in one directory.
    for (const Cp cp : { Cp { 1252, "ANSIINTL" }, Cp { 861, "iceland" }, Cp { 850, "ascii" } }) {
        for (const TableDef &def : catalogue()) {
            SCOPED_TRACE(def.fileName.toStdString() + " " + cp.language);
            const Written w = writeTable(dir.filePath(QStringLiteral("%1_%2").arg(cp.codePage).arg(def.fileName)),
                paradoxLayout(def), 8, cp.codePage, QString::fromLatin1(cp.language));
            expectReadsBack(w, cp.codePage);
        }
    }
}

TEST(ParadoxReader, TypesOfOtherTablesReadBack)
{
    QTemporaryDir dir;
    // Covers Date, Time, Timestamp, Currency and the blob-like kinds, with AutoInc last.
    const QList<PxFieldSpec> fields = { { QStringLiteral("Lykill"), FieldKind::Alpha, 10 },
        { QStringLiteral("Gildir_frá"), FieldKind::Date, 4 }, { QStringLiteral("Klukkan"), FieldKind::Time, 4 },
        { QStringLiteral("Stimpill"), FieldKind::Timestamp, 8 }, { QStringLiteral("Verð"), FieldKind::Currency, 8 },
        { QStringLiteral("Snið"), FieldKind::FormattedMemo, 20 }, { QStringLiteral("Mynd"), FieldKind::Graphic, 10 },
        { QStringLiteral("Ole"), FieldKind::Ole, 10 }, { QStringLiteral("Auk"), FieldKind::AutoInc, 4 } };
    const Written w = writeTable(dir.filePath(QStringLiteral("Aldradir.db")), fields, 12);
    expectReadsBack(w, 1252);
}

TEST(ParadoxReader, HeaderGivesLanguageCodePageKeyAndMemoFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PNUM.DB"));
    {
        PxWriter px(path,
            { { QStringLiteral("Num"), FieldKind::Alpha, 4 }, { QStringLiteral("Sveit"), FieldKind::Alpha, 30 } }, 861,
            QStringLiteral("iceland"), 1);
        ASSERT_TRUE(px.add({ QStringLiteral("101"), QStringLiteral("Reykjavík") }));
        ASSERT_TRUE(px.add({ QStringLiteral("900"), QStringLiteral("Vestmannaeyjar") }));
        ASSERT_TRUE(px.close());
    }
    QString err;
    auto t = paradox::Table::open(path, &err);
    ASSERT_TRUE(t) << err.toStdString();
    EXPECT_EQ(t->info().language, QStringLiteral("iceland"));
    EXPECT_EQ(t->info().codePage, 861);
    EXPECT_TRUE(t->info().keyed);
    EXPECT_EQ(t->info().keyFields, 1);
    EXPECT_TRUE(t->info().memoFile.isEmpty());
    // fieldIndex ignores letter case: "SVEIT" finds "Sveit" at index 1.
    EXPECT_EQ(t->info().fieldIndex(QStringLiteral("SVEIT")), 1);
    paradox::Record r;
    ASSERT_TRUE(t->next(&r));
    EXPECT_EQ(r.values[1].toString(), QStringLiteral("Reykjavík"));
    EXPECT_EQ(r.position(), QStringLiteral("færsla 1 (blokk 1, sæti 1)"));
    ASSERT_TRUE(t->next(&r));
    EXPECT_FALSE(t->next(&r));
    // rewind restarts the read, so the first record comes back again.
    t->rewind();
    ASSERT_TRUE(t->next(&r));
    EXPECT_EQ(r.values[0].toString(), QStringLiteral("101"));

    // The memo file is found whatever the letter case of its name.
    const Written w
        = writeTable(dir.filePath(QStringLiteral("Lyf.db")), paradoxLayout(*findTable(QStringLiteral("Lyf.db"))), 6);
    // After the rename the table still names "Lyf.MB", so a full read shows that the lower-case
    // memo file is found.
    ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("Lyf.MB")), dir.filePath(QStringLiteral("lyf.mb"))));
    expectReadsBack(w, 1252);
}

TEST(ParadoxReader, ManyBlocksReadInChainOrder)
{
    QTemporaryDir dir;
    const TableDef &rec = *findTable(QStringLiteral("rec.db"));
    // 3000 rows fill many blocks; expectReadsBack's numbering and value checks prove that they
    // come back in the order written.
    const Written w = writeTable(dir.filePath(QStringLiteral("rec.db")), paradoxLayout(rec), 3000);
    expectReadsBack(w, 1252);
}

// ---- Damaged files ---------------------------------------------------------------------

class DamagedTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("TEXTI.DB"));
        memo = dir.filePath(QStringLiteral("TEXTI.MB"));
        w = writeTable(path, paradoxLayout(*findTable(QStringLiteral("TEXTI.DB"))), 400);
        bytes = readFile(path);
        // The tests address block k (counting from 1) at 0x800 + (k - 1) * bs.
        bs = uchar(bytes.at(5)) * 1024; // the block size pxlib chose
        // At least three blocks must follow 0x800 for the cuts and patches below to land inside
        // the data.
        ASSERT_GT(bytes.size(), 0x800 + 3 * bs);
    }
    QTemporaryDir dir;
    int bs = 0;
    QString path, memo;
    Written w;
    QByteArray bytes;
};

TEST_F(DamagedTable, TruncatedTableGivesTheWholeBlocksAndSaysWhatIsMissing)
{
    // Cuts the file 100 bytes into block 3, so blocks 1 and 2 read whole and the rest is reported.
    writeFile(path, bytes.left(0x800 + 2 * bs + 100));
    const ReadAll r = readAll(path);
    ASSERT_TRUE(r.opened) << r.openError.toStdString();
    EXPECT_GT(r.clean, 0);
    EXPECT_LT(r.clean + r.withErrors, 400);
    ASSERT_FALSE(r.messages.isEmpty());
    EXPECT_TRUE(r.messages.join(QLatin1Char('\n')).contains(QStringLiteral("stytt")))
        << r.messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DamagedTable, TableCutInsideItsHeaderIsRefused)
{
    // The cut falls before 0x800, where the blocks start, so no table can be opened.
    writeFile(path, bytes.left(0x300));
    const ReadAll r = readAll(path);
    EXPECT_FALSE(r.opened);
    EXPECT_TRUE(r.openError.contains(QStringLiteral("stytt"))) << r.openError.toStdString();
}

TEST_F(DamagedTable, MissingMemoFileFailsOnlyTheRecordsWhoseMemoIsThere)
{
    // All 400 records must still be read; only those whose memo lies in the memo file fail.
    ASSERT_TRUE(QFile::remove(memo));
    const ReadAll r = readAll(path);
    ASSERT_TRUE(r.opened) << r.openError.toStdString();
    EXPECT_GT(r.clean, 0) << "memos that fit in the record need no memo file";
    EXPECT_GT(r.withErrors, 0);
    EXPECT_EQ(r.clean + r.withErrors, 400);
    EXPECT_TRUE(r.messages.first().contains(QStringLiteral("TEXTI.MB vantar"))) << r.messages.first().toStdString();
    EXPECT_TRUE(r.messages.first().startsWith(QStringLiteral("færsla "))) << "the record's position is given";
}

TEST_F(DamagedTable, TruncatedMemoFileIsReportedPerRecord)
{
    const QByteArray m = readFile(memo);
    // Halving the memo file leaves some memo blocks unreadable, which shows up as record errors.
    writeFile(memo, m.left(m.size() / 2));
    const ReadAll r = readAll(path);
    ASSERT_TRUE(r.opened);
    EXPECT_GT(r.withErrors, 0);
    EXPECT_TRUE(r.messages.join(QLatin1Char('\n')).contains(QStringLiteral("stytt")));
}

TEST_F(DamagedTable, BadBlockCostsItsRecordsOnly)
{
    QByteArray b = bytes;
    // Block 2's offset of its last record: not a whole number of records.
    b[0x800 + bs + 4] = char(0x33);
    // The bytes 0x33 and 0x01 are written at offsets 4 and 5 of block 2's header.
    b[0x800 + bs + 5] = char(0x01);
    writeFile(path, b);
    const ReadAll r = readAll(path);
    ASSERT_TRUE(r.opened);
    EXPECT_GT(r.clean, 0);
    EXPECT_LT(r.clean, 400);
    const QString all = r.messages.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("Blokk 2"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("færslur taldar"))) << all.toStdString();
}

TEST_F(DamagedTable, LoopingBlockChainEnds)
{
    QByteArray b = bytes;
    // Block 3 points back to block 1.
    b[0x800 + 2 * bs] = char(1);
    // Bytes 0 and 1 of block 3's header are set to 1 and 0. The test passes only if reading stops
    // and reports it.
    b[0x800 + 2 * bs + 1] = char(0);
    writeFile(path, b);
    const ReadAll r = readAll(path);
    ASSERT_TRUE(r.opened);
    EXPECT_TRUE(r.messages.join(QLatin1Char('\n')).contains(QStringLiteral("hring")))
        << r.messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DamagedTable, BadValuesAreReportedWithTheirRecord)
{
    // A logical field with a value the format does not have.
    const QList<PxFieldSpec> fields
        = { { QStringLiteral("Merki"), FieldKind::Logical, 1 }, { QStringLiteral("Dags"), FieldKind::Date, 4 } };
    const QString p = dir.filePath(QStringLiteral("gildi.db"));
    {
        // Uses the writer's default code page and language.
        PxWriter px(p, fields);
        ASSERT_TRUE(px.add({ true, QDate(2020, 1, 1) }));
        ASSERT_TRUE(px.add({ false, QDate(2020, 1, 2) }));
        ASSERT_TRUE(px.close());
    }
    QByteArray b = readFile(p);
    // Records hold 1 + 4 = 5 bytes, so 0x800 + 6 + 5 is the first byte of the second record, its
    // logical field.
    b[0x800 + 6 + 5] = char(0x42); // the second record's logical
    writeFile(p, b);
    QString err;
    auto t = paradox::Table::open(p, &err);
    ASSERT_TRUE(t) << err.toStdString();
    paradox::Record r;
    ASSERT_TRUE(t->next(&r));
    EXPECT_TRUE(r.ok());
    ASSERT_TRUE(t->next(&r));
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_EQ(r.errors.first(), QStringLiteral("svið Merki: ógilt rökgildi (0x42)"));
    EXPECT_EQ(r.values[1].toDate(), QDate(2020, 1, 2)) << "the other fields are still read";
}

TEST(ParadoxReader, FilesThatAreNotTablesAreRefusedWithTheirCause)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *expected;
    };
    // The bad files below are variants of one valid single-field table.
    QByteArray encrypted;
    {
        const QString p = dir.filePath(QStringLiteral("e.db"));
        PxWriter px(p, { { QStringLiteral("a"), FieldKind::Long, 4 } });
        px.add({ 1 });
        px.close();
        encrypted = readFile(p);
        // Setting this byte is expected to make the reader report an encrypted table.
        encrypted[0x5C] = char(0x12);
    }
    QByteArray index = encrypted;
    index[0x5C] = 0;
    // The 0x5C byte is cleared again, so only byte 4 differs from the valid table.
    index[4] = 1;
    QByteArray badType = index;
    badType[4] = 2;
    // Byte 4 becomes 2 and byte 0x78 becomes 0x33; the reader must refuse the file naming an
    // unknown type.
    badType[0x78] = char(0x33);
    const Case cases[] = {
        { "empty.db", QByteArray(), "ekki Paradox-tafla" },
        { "text.db", QByteArray("Þetta er textaskrá, ekki tafla.\n").repeated(40), "ekki gagnatafla" },
        { "e.db", encrypted, "dulkóðuð" },
        { "px.db", index, "ekki gagnatafla" },
        { "type.db", badType, "óþekkta tegund" },
    };
    // Each case gets its own file and must be refused with an error containing the expected text.
    for (const Case &c : cases) {
        const QString p = dir.filePath(QString::fromLatin1(c.name));
        writeFile(p, c.bytes);
        QString err;
        EXPECT_FALSE(paradox::Table::open(p, &err)) << c.name;
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.expected))) << c.name << ": " << err.toStdString();
    }
    QString err;
    // A path with no file must be refused too, with its own message.
    EXPECT_FALSE(paradox::Table::open(dir.filePath(QStringLiteral("nothere.db")), &err));
    EXPECT_TRUE(err.contains(QStringLiteral("finnst ekki"))) << err.toStdString();
}
