// The SQL text of the table engine's reads and writes on both dialects: the conditions of
// ranges, filters, key searches and keyset pages with their bound values in order, the order,
// and the statements of one record.
#include "datastore/pgserver.h"
#include "datastore/tablesql.h"

#include <gtest/gtest.h>

using namespace glimra;

namespace {

// One dialect of each kind, so every case builds its SQL on both and the two texts can be checked
// side by side.
struct Dialects {
    std::unique_ptr<SqlDialect> sqlite = makeSqliteDialect();
    std::unique_ptr<SqlDialect> postgres = makePostgresDialect();
};

// Builds the read order for a table and one of its indexes, an empty index name picking the
// primary index; keyPos gets each index field's position in the table, and the row id is the
// table's AutoInc field when it has one, else kRowIdColumn. The table and the named index must
// exist, as both results are dereferenced directly.
ReadOrder orderOf(const char *table, const char *index)
{
    ReadOrder o;
    o.table = findTable(QString::fromUtf8(table));
    o.index = *index ? *o.table->index(QString::fromUtf8(index)) : o.table->primaryIndex();
    for (const QString &f : o.index.fields)
        o.keyPos << o.table->fieldIndex(f);
    o.rowId = o.table->autoIncField().isEmpty() ? QString::fromLatin1(kRowIdColumn) : o.table->autoIncField();
    return o;
}

// One read to check: the table and index it runs on, how the query is filled, the expected WHERE
// text of each dialect (with its leading space, or empty for no conditions) and the bound values,
// which are the same on both.
struct Case {
    const char *name;
    const char *table;
    const char *index;
    std::function<void(ReadQuery &)> build;
    const char *sqlite; // the conditions' text
    const char *postgres;
    QVariantList binds;
};

TEST(TableSql, ConditionsOfEveryKindOfReadOnBothDialects)
{
    Dialects d;
    // Static because the lambdas capture nothing and ReadQuery holds only pointers to these lists,
    // which must outlive every readSql call below.
    static const QVariantList prefixStart { QStringLiteral("Jón") }, prefixEnd { QStringLiteral("Jónöö") };
    static const QVariantList two { 2 }, keyAfter { 2, 3, 17 }, pair { 2, 3 };
    static const QVariantList nearest { QStringLiteral("jón") };
    // The names are given in other letter cases than the table's (UNIQ, Texti); the expected texts
    // show them written as each dialect's column names, "Uniq" in SQLite and lowercase in
    // PostgreSQL.
    static const QList<FilterTerm> filter { { QStringLiteral("Dags"), FilterOp::Ge, 45003 },
        { QStringLiteral("UNIQ"), FilterOp::Ne, 1 }, { QStringLiteral("Texti"), FilterOp::Lt, QStringLiteral("b") } };
    static const FilterTerm byEffect { QStringLiteral("effect"), FilterOp::Eq, 7 };
    // Where the dialects differ the expected texts show it: PostgreSQL's lowercase column names
    // and the collation of a case-insensitive index ("isci" against "is_ci"); the bind lists never
    // differ.
    const std::vector<Case> cases = {
        { "no conditions", "Patient.DB", "namex", [](ReadQuery &) {}, "", "", {} },
        { "prefix range on a text index", "Patient.DB", "namex",
            [](ReadQuery &q) {
                q.rangeStart = &prefixStart;
                q.rangeEnd = &prefixEnd;
            },
            R"( WHERE "name" >= ? AND "name" <= ?)", R"( WHERE "name" >= ? AND "name" <= ?)",
            { QStringLiteral("Jón"), QStringLiteral("Jónöö") } },
        // Forward after a key inside the range: the start is implied, the first field leads.
        { "keyset page inside a range", "rec.db", "",
            [](ReadQuery &q) {
                // Forward in a range of 2 to 2 after the key (2, 3, 17): the end condition comes
                // first, then the start, then the row comparison of both key fields and the row
                // id, so the binds run 2, 2, 2, 3, 17.
                q.rangeStart = &two;
                q.rangeEnd = &two;
                q.after = &keyAfter;
            },
            R"( WHERE "punique" <= ? AND "punique" >= ? AND ("punique","num","glimra_rid") > (?,?,?))",
            R"( WHERE "punique" <= ? AND "punique" >= ? AND ("punique","num","glimra_rid") > (?,?,?))",
            { 2, 2, 2, 3, 17 } },
        { "keyset page backwards inside a range", "rec.db", "",
            [](ReadQuery &q) {
                // Backwards the two range conditions swap places and the row comparison turns to
                // <, while the binds stay in the same order.
                q.backward = true;
                q.rangeStart = &two;
                q.rangeEnd = &two;
                q.after = &keyAfter;
            },
            R"( WHERE "punique" >= ? AND "punique" <= ? AND ("punique","num","glimra_rid") < (?,?,?))",
            R"( WHERE "punique" >= ? AND "punique" <= ? AND ("punique","num","glimra_rid") < (?,?,?))",
            { 2, 2, 2, 3, 17 } },
        { "exact key of two fields", "rec.db", "", [](ReadQuery &q) { q.equal = &pair; },
            R"( WHERE ("punique","num") = (?,?))", R"( WHERE ("punique","num") = (?,?))", { 2, 3 } },
        { "nearest on a case-insensitive index", "Leit.DB", "Name", [](ReadQuery &q) { q.atLeast = &nearest; },
            R"( WHERE "Name" COLLATE "isci" >= ?)", R"( WHERE "name" COLLATE "is_ci" >= ?)",
            { QStringLiteral("jón") } },
        { "filter terms joined by AND", "dagbok.DB", "", [](ReadQuery &q) { q.filter = &filter; },
            R"( WHERE "Dags" >= ? AND "Uniq" <> ? AND "Texti" < ?)",
            R"( WHERE "dags" >= ? AND "uniq" <> ? AND "texti" < ?)", { 45003, 1, QStringLiteral("b") } },
        { "locate and one record by row id", "fee.db", "feenumx",
            [](ReadQuery &q) {
                // locate adds an equality on the named field and rowId one on the row id column,
                // bound last as a qint64.
                q.locate = &byEffect;
                q.rowId = 9;
            },
            R"( WHERE "effect" = ? AND "glimra_rid" = ?)", R"( WHERE "effect" = ? AND "glimra_rid" = ?)",
            { 7, qint64(9) } },
    };
    // SCOPED_TRACE puts the case's name into every failure message inside the loop.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ReadOrder o = orderOf(c.table, c.index);
        ReadQuery q;
        c.build(q);
        // The last argument asks for the WHERE text; with false only the binds and the shape are
        // filled, as the checks at the end of the loop show.
        const ReadSql lite = readSql(*d.sqlite, o, q, true);
        const ReadSql pg = readSql(*d.postgres, o, q, true);
        ASSERT_TRUE(lite.ok()) << lite.error.toStdString();
        EXPECT_EQ(lite.where.toStdString(), c.sqlite);
        EXPECT_EQ(pg.where.toStdString(), c.postgres);
        EXPECT_EQ(lite.binds, c.binds);
        EXPECT_EQ(pg.binds, c.binds);
        // The shape of a query is the same on both dialects.
        EXPECT_EQ(lite.shape, pg.shape);
        const ReadSql valuesOnly = readSql(*d.sqlite, o, q, false);
        EXPECT_TRUE(valuesOnly.where.isEmpty()) << "the text only when asked for";
        EXPECT_EQ(valuesOnly.binds, c.binds);
        EXPECT_EQ(valuesOnly.shape, lite.shape);
    }
}

// Reads that differ only in their values share a statement; a different condition does not.
TEST(TableSql, ShapeDependsOnConditionsNotValues)
{
    Dialects d;
    const ReadOrder o = orderOf("Patient.DB", "namex");
    const QVariantList a { QStringLiteral("A") }, b { QStringLiteral("Bjarni") };
    ReadQuery qa, qb, qc;
    qa.equal = &a;
    qb.equal = &b;
    // Same field and value as qb but a search from a value instead of an exact key, so its shape
    // must differ from qa's.
    qc.atLeast = &b;
    // A one-letter name and a longer one give the same shape: only the kind of condition counts,
    // not the values.
    EXPECT_EQ(readSql(*d.sqlite, o, qa, false).shape, readSql(*d.sqlite, o, qb, false).shape);
    EXPECT_NE(readSql(*d.sqlite, o, qa, false).shape, readSql(*d.sqlite, o, qc, false).shape);
    const QList<FilterTerm> ge { { QStringLiteral("name"), FilterOp::Ge, 1 } };
    const QList<FilterTerm> le { { QStringLiteral("name"), FilterOp::Le, 1 } };
    qa.filter = &ge;
    qb.filter = &le;
    // Two filters on the same field and value, differing only in the operator, give different
    // shapes.
    EXPECT_NE(readSql(*d.sqlite, o, qa, false).shape, readSql(*d.sqlite, o, qb, false).shape);
}

TEST(TableSql, UnknownFieldAndTooManyKeyValuesAreErrors)
{
    Dialects d;
    const ReadOrder o = orderOf("Patient.DB", "namex");
    // nafn is no field of Patient.DB, so the read fails and its error names the field.
    const QList<FilterTerm> bad { { QStringLiteral("nafn"), FilterOp::Eq, 1 } };
    ReadQuery q;
    q.filter = &bad;
    const ReadSql r = readSql(*d.sqlite, o, q, true);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error.contains(QStringLiteral("nafn"))) << r.error.toStdString();
    const QVariantList three { 1, 2, 3 };
    ReadQuery k;
    k.equal = &three;
    // The primary index of rec.db has two fields (punique, num, as the cases above show), so three
    // exact key values are refused, here on PostgreSQL.
    EXPECT_FALSE(readSql(*d.postgres, orderOf("rec.db", ""), k, true).ok());
}

TEST(TableSql, OrderAndTheStatementsOfOneRecord)
{
    Dialects d;
    const ReadOrder leit = orderOf("Leit.DB", "Name");
    // The row id follows the index fields, and a backward order puts DESC on every part, the row
    // id included.
    EXPECT_EQ(orderSql(*d.sqlite, leit, false), QStringLiteral(R"( ORDER BY "Name" COLLATE "isci","glimra_rid")"));
    EXPECT_EQ(orderSql(*d.postgres, leit, true),
        QStringLiteral(R"( ORDER BY "name" COLLATE "is_ci" DESC,"glimra_rid" DESC)"));
    const ReadOrder gironum = orderOf("gironum.DB", "uniqx");
    // No glimra_rid column appears here: the table's AutoInc field takes the row id's place.
    EXPECT_EQ(orderSql(*d.sqlite, gironum, false), QStringLiteral(R"( ORDER BY "Uniq","Ref")"))
        << "the AutoInc field is the row id";

    const TableDef &patient = *findTable(QStringLiteral("Patient.DB"));
    const QString rid = QString::fromLatin1(kRowIdColumn);
    // An update sets only the named fields, raises glimra_ver by one and matches the row on both
    // its row id and the version read, so a row changed since then is matched by nothing.
    EXPECT_EQ(updateSql(*d.sqlite, patient, rid, { QStringLiteral("name"), QStringLiteral("hphone") }),
        QStringLiteral(R"(UPDATE "Patient" SET "name" = ?,"hphone" = ?,"glimra_ver" = "glimra_ver" + 1 )"
                       R"(WHERE "glimra_rid" = ? AND "glimra_ver" = ?)"));
    EXPECT_EQ(updateSql(*d.postgres, patient, rid, { QStringLiteral("name") }),
        QStringLiteral(R"(UPDATE "patient" SET "name" = ?,"glimra_ver" = "glimra_ver" + 1 )"
                       R"(WHERE "glimra_rid" = ? AND "glimra_ver" = ?)"));
    // A delete carries the same version condition as an update.
    EXPECT_EQ(deleteSql(*d.postgres, patient, rid),
        QStringLiteral(R"(DELETE FROM "patient" WHERE "glimra_rid" = ? AND "glimra_ver" = ?)"));
    // One column of one row by its row id, with no version condition.
    EXPECT_EQ(fieldSql(*d.sqlite, patient, rid, QStringLiteral("address0")),
        QStringLiteral(R"(SELECT "address0" FROM "Patient" WHERE "glimra_rid" = ?)"));
}

TEST(TableSql, ValuesInTheFormTheStoreKeeps)
{
    const FieldDef name { QStringLiteral("name"), FieldType::Text, 5 };
    // A text field of size 5 keeps only its first five characters: "Sigríður   " becomes "Sigrí".
    EXPECT_EQ(storedValue(name, QStringLiteral("Sigríður   "), false).toString(), QStringLiteral("Sigrí"));
    EXPECT_EQ(storedValue(name, QVariant(), false).toString(), QString());
    // With the last argument true, for a value compared against, the text is not cut, yet its
    // trailing spaces go while leading ones stay.
    EXPECT_EQ(storedValue(name, QStringLiteral("Jónöö longer"), true).toString(), QStringLiteral("Jónöö longer"))
        << "a compared value is never cut";
    EXPECT_EQ(storedValue(name, QStringLiteral("Jón  "), true).toString(), QStringLiteral("Jón"))
        << "compared as the store keeps it";
    EXPECT_EQ(storedValue(name, QStringLiteral(" Jón"), true).toString(), QStringLiteral(" Jón"));
    const FieldDef memo { QStringLiteral("m"), FieldType::Memo, 10 };
    // Memo text keeps its trailing spaces even as a compared value.
    EXPECT_EQ(storedValue(memo, QStringLiteral("texti  "), true).toString(), QStringLiteral("texti  "))
        << "memo text is kept as it is";
    const FieldDef bytes { QStringLiteral("b"), FieldType::Bytes, 3 };
    // Bytes are padded with zero bytes to the field's size: one byte becomes three.
    EXPECT_EQ(storedValue(bytes, QByteArray("\x01", 1), false).toByteArray(), QByteArray("\x01\x00\x00", 3));
    // A null integer is stored as 0.
    EXPECT_EQ(storedValue({ QStringLiteral("n"), FieldType::Integer, 0 }, QVariant(), false), QVariant(0));
    // A logical true is stored as the integer 1.
    EXPECT_EQ(storedValue({ QStringLiteral("l"), FieldType::Logical, 0 }, true, false), QVariant(1));
}

} // namespace
