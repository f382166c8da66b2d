// The table verification on both engines: a clean practice reports clean, each planted defect is
// reported exactly (record tests, store integrity, indexes, counters, orphans), a stop is
// reported and changes nothing, and the index rebuild mends a dropped index in one unit.
#include "datastore/dataform.h"
#include "datastore/fields.h"
#include "datastore/pgserver.h"
#include "datastore/tests/pg_testdb.h"
#include "foundation/dates.h"
#include "testsupport/fakes.h"
#include "tool/maintenance.h"
#include "tool/tests/childprocess.h"
#include "tool/ui/ttoolform.h"
#include "tool/verification.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

// Texts in failure messages as text.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace glimra;
using namespace glimra::test;

namespace {

// A valid kennitala of a birth date DDMMYY in the given century (9: 1900s, 0: 2000s).
QString kennitala(const QString &ddmmyy, int century)
{
    // Each of the first eight digits (six of the date, two of the serial) is multiplied by its
    // weight, and the check digit is 11 minus the weighted sum modulo 11.
    static const int weights[] = { 3, 2, 7, 6, 5, 4, 3, 2 };
    // Tries serials 20 to 98 in turn and returns the first one that gives a usable check digit.
    // For example, "120556" with serial 20 has the weighted sum 3+4+0+30+25+24+6+0 = 92, and 92 %
    // 11 = 4, so the check is 7 and the result is "120556-2079" plus the century digit.
    for (int serial = 20; serial < 99; ++serial) {
        const QString first = ddmmyy + QString::number(serial);
        int sum = 0;
        for (int i = 0; i < 8; ++i)
            sum += first[i].digitValue() * weights[i];
        // A remainder of 0 gives 11, which is written as 0.
        int check = 11 - sum % 11;
        if (check == 11)
            check = 0;
        // A check of 10 has no single digit, so no valid number exists with this serial and the
        // next serial is tried.
        if (check == 10)
            continue;
        // The result is the six date digits, a hyphen, the two serial digits, the check digit and
        // the century digit.
        return ddmmyy + QLatin1Char('-') + QString::number(serial) + QString::number(check) + QString::number(century);
    }
    // Reached only if every serial from 20 to 98 gives a check of 10.
    return {};
}

// The PostgreSQL variant runs only when a server is reachable, so the suite still runs on SQLite
// alone.
std::vector<std::string> engines()
{
    if (pgServerAvailable())
        return { "sqlite", "postgres" };
    return { "sqlite" };
}

// A small practice: two patients with a card line, a posting, a booking, a document and notes,
// every value clean for every test.
class VerifyTest : public ::testing::TestWithParam<std::string> {
protected:
    // Gives each test a fresh store holding the same clean data. Every date is relative to today,
    // so the date tests pass on any day.
    void SetUp() override
    {
        DataConfig c;
        c.localDir = dir.filePath(QStringLiteral("local"));
        QDir().mkpath(c.localDir);
        if (GetParam() == "postgres") {
            pg = std::make_unique<PgTestDatabase>();
            ASSERT_TRUE(pg->ok()) << pg->error().toStdString();
            QString err;
            // The server database is dropped first, so createNewStore starts from nothing, not
            // from a previous test's tables.
            ASSERT_TRUE(dropServerDatabase(pg->address(), &err)) << err.toStdString();
            data = pg->url();
        } else {
            data = dir.filePath(QStringLiteral("data"));
            QDir().mkpath(data);
        }
        c.dataDir = data;
        QString err;
        ASSERT_TRUE(createNewStore(c, &err)) << err.toStdString();
        // Every helper below goes through this store, so a failed open must stop the test before
        // they are called.
        store = Store::open(storeLocationFor(data, Folder::Data), Folder::Data, Store::OpenMode::Existing, &err);
        ASSERT_TRUE(store) << err.toStdString();
        today = Day_today();
        // Patient 2 takes the clean defaults and a different name; PatientRecordTests plants each
        // of its defects on this patient.
        patient(1, {});
        patient(2, { { db::patient::name, QStringLiteral("Guðrún Ósk Pétursdóttir") } });
        // The card line, posting, booking, document and two notes each give one record, which
        // makes the 8 records counted in the clean test.
        insert(db::rec::table,
            { { db::rec::punique, 1 }, { db::rec::num, 1 }, { db::rec::rdate, today - 10 },
                { db::rec::number, QStringLiteral("101") }, { db::rec::text, QStringLiteral("Skoðun") },
                { db::rec::flags, 255 << 16 }, { db::rec::rsum, 5000 } });
        insert(db::faerslur::table,
            { { db::faerslur::Dags, today - 10 }, { db::faerslur::Uniq, 1 }, { db::faerslur::Lina, 1 },
                { db::faerslur::Flags, 1 }, { db::faerslur::Upph, 5000 }, { db::faerslur::numer, 1 } });
        insert(db::dagbok::table,
            { { db::dagbok::Dags, today + 1 }, { db::dagbok::Slot, 105 }, { db::dagbok::Uniq, 2 },
                { db::dagbok::Len, 2 }, { db::dagbok::Texti, QStringLiteral("Eftirlit") },
                { db::dagbok::gefid, today } });
        insert(db::fylgiskj::table,
            { { db::fylgiskj::Uniq, 1 }, { db::fylgiskj::Type, 1 }, { db::fylgiskj::Lys, QStringLiteral("Bréf") },
                { db::fylgiskj::Dags, today }, { db::fylgiskj::Skyring, QStringLiteral("Bréf til læknis") } });
        insert(db::texti::table,
            { { db::texti::Unique, 1 }, { db::texti::Text, QStringLiteral("Ofnæmi\r\nfyrir\tpensilíni") } });
        insert(db::ltexti::table,
            { { db::ltexti::Uniq, 1 }, { db::ltexti::Ref, 1 }, { db::ltexti::Text, QStringLiteral("Athugasemd") } });
        // Sets both counters one above the highest numbers in use (patient 2, note 1), so the
        // counter check passes. CountersBelowTheNumbersInUse lowers them to equal those numbers.
        exec(QStringLiteral("UPDATE %1 SET %2 = 3, %3 = 2")
                 .arg(q(QStringLiteral("puniq")), q(db::puniq::punique), q(db::puniq::notunr)));
    }

    // Quotes in the store's own dialect, so the same SQL text runs on both engines.
    QString q(const QString &name) const { return store->dialect().quoteName(name); }
    // An ASSERT inside this helper returns only from the helper. The test goes on, but the failure
    // is recorded with the SQL that caused it.
    void exec(const QString &sql, const QVariantList &values = {})
    {
        QString err;
        ASSERT_TRUE(store->exec(sql, values, &err)) << sql.toStdString() << ": " << err.toStdString();
    }
    // Builds a parameterised INSERT with one placeholder per field, in the order the fields are
    // given. The table name comes from the table definition's SQL name.
    void insert(const QString &table, const QList<QPair<QString, QVariant>> &fields)
    {
        QStringList cols, marks;
        QVariantList values;
        for (const auto &f : fields) {
            cols << q(f.first);
            marks << QStringLiteral("?");
            values << f.second;
        }
        exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(q(findTable(table)->sqlName()), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            values);
    }
    // A clean adult patient; fields replace the clean values.
    void patient(int n, const QList<QPair<QString, QVariant>> &changes)
    {
        namespace p = db::patient;
        // Clean defaults: a valid adult kennitala, an address, a postcode in the everything()
        // postcode list, a home phone, a mobile number and an email, all of which pass the tests.
        QList<QPair<QString, QVariant>> f = { { p::punique, n }, { p::name, QStringLiteral("Jón Jónsson") },
            { p::id, kennitala(QStringLiteral("120556"), 9) }, { p::address0, QStringLiteral("Laugavegur 1") },
            { p::postcode, QStringLiteral("101") }, { p::hphone, QStringLiteral("555-1234") },
            { p::gsm, QStringLiteral("698-1234") }, { p::email, QStringLiteral("jon@example.is") },
            { p::init_adm_date, today - 400 }, { p::last_date, today - 10 } };
        // A change with the same field name overwrites the default; one with a new field name is
        // appended. For example, patient(2, {name}) only replaces the name.
        for (const auto &c : changes) {
            bool replaced = false;
            for (auto &e : f)
                if (e.first == c.first) {
                    e.second = c.second;
                    replaced = true;
                }
            if (!replaced)
                f << c;
        }
        insert(p::table, f);
    }
    // Updates one column of patient n in place, both to plant a defect and to restore it.
    void setPatient(int n, const QString &field, const QVariant &value)
    {
        exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                 .arg(q(QStringLiteral("Patient")), q(field), q(db::patient::punique)),
            { value, n });
    }

    // Chooses every table and switches on the optional tests. Postcode 101, the clean one, is in
    // the postcode set, while the planted 999 is not.
    VerifyOptions everything() const
    {
        VerifyOptions o;
        // The default table choice is cleared first, so the list holds each table once.
        o.tables.clear();
        for (const VerifyTableInfo &t : verifyTableList())
            o.tables << t.table;
        o.tests.address = o.tests.phone = o.tests.missingMobile = o.tests.dates = o.tests.postcode = true;
        o.postcodes = QSet<QString> { QStringLiteral("101"), QStringLiteral("200") };
        return o;
    }
    VerifyReport verify(const VerifyOptions &o) { return verifyStore(*store, o); }

    // Pads the key to 12 columns before ": ". For example, "2" becomes "2" followed by 11 spaces,
    // which is what the deceased-patient test filters on.
    static QString errorLine(const QString &key, const QString &message)
    {
        return key.leftJustified(12, QLatin1Char(' ')) + QStringLiteral(": ") + message;
    }

    // The temporary folder owns the SQLite files and the local folder; it is removed with the
    // fixture.
    QTemporaryDir dir;
    // Kept alive for the whole test, so the server database stays available.
    std::unique_ptr<PgTestDatabase> pg;
    // A folder path for SQLite, a server URL for PostgreSQL; reindexTableIn is also given this
    // value.
    QString data;
    std::unique_ptr<Store> store;
    int today = 0;
};

// Checks the whole report layout on clean data: the title, the rule, one framed section per table
// in list order, the per-table counts and the closing summary.
TEST_P(VerifyTest, CleanPracticeReportsCleanInTheReportFormat)
{
    const VerifyReport r = verify(everything());
    EXPECT_EQ(r.errors, 0) << r.text().toStdString();
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.records, 8); // 2 patients and one record in each of the six other tables
    const QStringList &l = r.lines;
    EXPECT_TRUE(l.value(1).endsWith(QStringLiteral("    Sannprófun gagna í ")));
    EXPECT_EQ(l.value(2), QString(84, QLatin1Char('_')));
    // Every table in its order, each framed the same way.
    qsizetype at = 0;
    // Each header must come after the previous one, so the loop checks both that every table is
    // present and that they appear in list order.
    for (const VerifyTableInfo &t : verifyTableList()) {
        const qsizetype header
            = l.indexOf(QStringLiteral("Sannprófar ") + t.reportName + QLatin1Char(' ') + t.description);
        ASSERT_GT(header, at) << t.reportName.toStdString();
        at = header;
        EXPECT_TRUE(l.value(header + 2).startsWith(QStringLiteral("Færslufjöldi: ")));
    }
    // Two patients give the plural form of the count line, while the single Ltexti record gives
    // the singular form.
    EXPECT_GT(l.indexOf(QStringLiteral("Alls voru lesnar 2 færslur úr Patient.db")), 0);
    EXPECT_GT(l.indexOf(QStringLiteral("Alls var lesin 1 færsla úr Ltexti.db")), 0);
    // The store-level integrity check is reported exactly once, not once for each table.
    EXPECT_EQ(l.filter(QStringLiteral("(Gagnasafnið sjálft)")).size(), 1);
    // The last three lines are the verdict, the elapsed time and the overall total with its rate.
    EXPECT_EQ(l.value(l.size() - 3), QStringLiteral("Engin villa fannst!"));
    EXPECT_TRUE(l.value(l.size() - 2).startsWith(QStringLiteral("Vinnslan tók ")));
    EXPECT_TRUE(l.last().startsWith(QStringLiteral("Alls voru lesnar 8 færslur.  Afköst = ")));
    EXPECT_TRUE(l.last().endsWith(QStringLiteral(" færslur/sekúndu")));
}

// Each planted defect of a patient gives exactly its line.
TEST_P(VerifyTest, PatientRecordTests)
{
    // One planted value per case. Each case must produce exactly one error line for patient 2 and
    // nothing else.
    struct Case {
        const char *field;
        QVariant value;
        const char *expected;
        bool age = true; // off where an unreadable kennitala also fails the age test
    };
    // The clean kennitala without its hyphen. It is also the text put into "%1" in the first
    // case's expected line.
    const QString bare = kennitala(QStringLiteral("120556"), 9).remove(QLatin1Char('-'));
    // A birth date in the 2000s makes patient 2 a minor, who then needs a guardian.
    const QString child = kennitala(QStringLiteral("010120"), 0);
    const QList<Case> cases = {
        { "id", bare, "Bandstrik vantar í kennitölu (%1)" },
        { "id", QStringLiteral(""), "Kennitölu vantar" },
        { "id", QStringLiteral("12057"), "Kennitala er röng (12057)" },
        { "id", QStringLiteral("320575"), "Fæðingardagur rangur (320575)", false },
        { "id", QStringLiteral("120575-0000"), "Kennitala er röng (120575-0000)", false },
        { "id", child, "Kennitölu og nafn forráðamanns vantar fyrir barn/ungling (6)" },
        { "name", QStringLiteral("Jónína"), "Nafn óeðlilegt (Jónína)" },
        { "name", QStringLiteral("Jónsdóttir"), "Nafn óeðlilegt (Jónsdóttir)" },
        { "name", QStringLiteral("Jón  Jónsson"), "Nafn inniheldur mörg orðabil (Jón  Jónsson)" },
        { "name", QStringLiteral("Jón\x01 Jónsson"), "Nafn gallað (Jón\x01 Jónsson)" },
        { "guardian_id", QStringLiteral("123"), "Kennitala forráðamanns er röng (123)" },
        { "guardian", QStringLiteral("Anna Jónsdóttir"), "Kennitölu forráðamanns vantar" },
        { "address0", QStringLiteral(""), "Heimilisfang vantar" },
        { "postcode", QStringLiteral("999"), "Póstnúmer ógilt (999)" },
        { "hphone", QStringLiteral("55512"), "Heimasími ógildur (55512)" },
        { "gsm", QStringLiteral("555-1234"), "Farsími ógildur (555-1234)" },
        { "gsm", QStringLiteral(""), "GSM-númer vantar" },
        { "email", QStringLiteral("jon@"), "Netfang ógilt (jon@)" },
        { "init_adm_date", 29220, "Dags. ógild (init_adm_date)" },
        { "kost", -5.0, "Heildarupphæð óeðlileg" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        const QString field = QString::fromUtf8(c.field);
        // Reads the field's current value for patient 2, so it can be put back after the case. If
        // no row comes back, an invalid QVariant is returned.
        const QVariant before = [&] {
            QList<QVariantList> rows;
            QString err;
            store->exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 2")
                            .arg(q(field), q(QStringLiteral("Patient")), q(db::patient::punique)),
                {}, &err, &rows);
            return rows.value(0).value(0);
        }();
        setPatient(2, field, c.value);
        VerifyOptions o = everything();
        // Turned off for the unreadable-date cases; otherwise the age test would add a second
        // line.
        o.tests.age = c.age;
        const VerifyReport r = verify(o);
        // Only the first case's text contains "%1".
        const QString expected
            = errorLine(QStringLiteral("2"), QString::fromUtf8(c.expected).replace(QStringLiteral("%1"), bare));
        // The pattern keeps only record error lines (digits, padding, then ": "), so the
        // comparison ignores headers and totals.
        EXPECT_EQ(r.lines.filter(QRegularExpression(QStringLiteral("^\\d+ *: "))), QStringList { expected })
            << r.text().toStdString();
        EXPECT_EQ(r.errors, 1);
        // Putting the old value back keeps defects from piling up, so each case is judged on
        // otherwise clean data.
        setPatient(2, field, before);
    }
}

// With warn_flag set to 16, the empty name gives no line, yet the bad email is still reported.
TEST_P(VerifyTest, DeceasedPatientWithoutNameStillHasEmailTested)
{
    setPatient(2, db::patient::name, QStringLiteral(""));
    setPatient(2, db::patient::email, QStringLiteral("x@"));
    setPatient(2, db::patient::warn_flag, 16);
    const VerifyReport r = verify(everything());
    EXPECT_EQ(r.lines.filter(QStringLiteral("2           : ")),
        QStringList { errorLine(QStringLiteral("2"), QStringLiteral("Netfang ógilt (x@)")) });
}

TEST_P(VerifyTest, AppointmentSlotsAndDateLimits)
{
    struct Case {
        int dags, slot;
        const char *expected; // empty: passes
    };
    // Each limit is tested from both sides. The expected texts show which part of the slot each
    // test uses: 290 of 5290 for the period, and 25 of 2501 for the doctor number.
    const QList<Case> cases = {
        { today + 2, 5290, "Tímabil ógilt (290)" },
        { today + 2, 2501, "Læknisnúmer í slotti er ógilt (25)" },
        { 29220, 101, "Dags. ógild (29220)" },
        { 29221, 101, "" },
        { today + 1098, 101, "" },
        { today + 1099, 101, "Dags. ógild (%1)" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        // One extra booking per case, for patient 1. The key of its error line is "date slot".
        insert(db::dagbok::table,
            { { db::dagbok::Dags, c.dags }, { db::dagbok::Slot, c.slot }, { db::dagbok::Uniq, 1 },
                { db::dagbok::Len, 1 } });
        const VerifyReport r = verify(everything());
        const QString key = QString::number(c.dags) + QLatin1Char(' ') + QString::number(c.slot);
        // An empty expected text means the booking must give no line at all.
        const QStringList expected = *c.expected
            ? QStringList { errorLine(
                key, QString::fromUtf8(c.expected).replace(QStringLiteral("%1"), QString::number(c.dags))) }
            : QStringList {};
        EXPECT_EQ(r.lines.filter(key + QLatin1Char(' ')), expected) << r.text().toStdString();
        // No case date equals the setup booking's date (today + 1), so deleting by date removes
        // only the case's booking.
        exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(QStringLiteral("dagbok")), q(db::dagbok::Dags)),
            { c.dags });
    }
}

// Card lines of a patient not on file: per record when the card is verified, otherwise from the
// store's own check; a number 0 is not a patient number at all.
TEST_P(VerifyTest, LinesOfNoPatient)
{
    // A card line for patient 77, who does not exist.
    insert(db::rec::table,
        { { db::rec::punique, 77 }, { db::rec::num, 1 }, { db::rec::rdate, today },
            { db::rec::text, QStringLiteral("") } });
    // (The counter above the orphan's number, which would otherwise be reported too.)
    exec(QStringLiteral("UPDATE %1 SET %2 = 100").arg(q(QStringLiteral("puniq")), q(db::puniq::punique)));
    // When the card table is verified, the orphan is reported per record under its key "77 1".
    VerifyOptions withCard = everything();
    VerifyReport r = verify(withCard);
    EXPECT_EQ(r.lines.filter(QStringLiteral("(77)")),
        QStringList { errorLine(QStringLiteral("77 1"), QStringLiteral("Sjúklingur ekki á skrá (77)")) });
    // Default options report the same orphan from the store-level check, as a per-table count, and
    // count it as one error.
    VerifyOptions patientsOnly;
    r = verify(patientsOnly);
    EXPECT_EQ(r.lines.filter(QStringLiteral("(77)")),
        QStringList { errorLine(QStringLiteral("Rec.db"), QStringLiteral("Sjúklingur ekki á skrá (77): 1 færsla")) });
    EXPECT_EQ(r.errors, 1);

    insert(db::rec::table,
        { { db::rec::punique, 0 }, { db::rec::num, 1 }, { db::rec::rdate, today },
            { db::rec::text, QStringLiteral("") } });
    // Only the card table is chosen, yet the report shows the patient file being read so patient
    // numbers can be checked. Patient number 0 gets its own line.
    VerifyOptions cardOnly;
    cardOnly.tables = { VerifyTable::Rec };
    r = verify(cardOnly);
    EXPECT_TRUE(r.lines.contains(QStringLiteral("Finnur alla sjúklinga á skrá Patient.db")));
    EXPECT_TRUE(r.lines.contains(errorLine(QStringLiteral("0 1"), QStringLiteral("Númer sjúklings ógilt (0)"))))
        << r.text().toStdString();
}

// A tooth the two tooth rules judge differently gives both lines; a plain tooth passes.
TEST_P(VerifyTest, CardLineTeeth)
{
    insert(db::rec::table,
        { { db::rec::punique, 1 }, { db::rec::num, 2 }, { db::rec::rdate, today },
            { db::rec::number, QStringLiteral("101") }, { db::rec::text, QStringLiteral("Skoðun") },
            { db::rec::flags, 91 << 16 } });
    insert(db::rec::table,
        { { db::rec::punique, 1 }, { db::rec::num, 3 }, { db::rec::rdate, today },
            { db::rec::number, QStringLiteral("101") }, { db::rec::text, QStringLiteral("Skoðun") },
            { db::rec::flags, 5 << 16 } });
    const VerifyReport r = verify(everything());
    EXPECT_EQ(r.lines.filter(QRegularExpression(QStringLiteral("^1 [23] "))),
        (QStringList { errorLine(QStringLiteral("1 2"), QStringLiteral("Tannnúmer ógilt: Aðgerð=101 tonn=1x effe=0")),
            errorLine(QStringLiteral("1 2"), QStringLiteral("Villuprófun tannar (ósamræmi): ok1=?? ok2=OK")) }));
    // Both lines about the same tooth count as a single error.
    EXPECT_EQ(r.errors, 1);
}

TEST_P(VerifyTest, DroppedIndexIsReportedAndTheRebuildMendsIt)
{
    // Drops the name index directly and tells the store the schema changed before verifying.
    // Default options are enough, because index checks are store-level.
    const TableDef &patients = *findTable(db::patient::table);
    QString err;
    ASSERT_TRUE(store->execDirect(store->dialect().dropIndex(patients, db::patient::ix::namex), &err));
    store->schemaChanged();
    VerifyReport r = verify(VerifyOptions());
    EXPECT_EQ(r.lines.filter(QStringLiteral("Lykill")),
        QStringList { errorLine(QStringLiteral("Patient.DB"), QStringLiteral("Lykillinn namex vantar")) });
    EXPECT_EQ(r.errors, 1);

    // The table name is matched regardless of case. The store is told again, so the next
    // verification sees the rebuilt index.
    ASSERT_TRUE(reindexTableIn(data, QStringLiteral("patient"), &err)) << err.toStdString();
    store->schemaChanged();
    r = verify(VerifyOptions());
    EXPECT_EQ(r.errors, 0) << r.text().toStdString();

    // For an unknown table, the error names the expected file in native separators, under the data
    // value.
    EXPECT_FALSE(reindexTableIn(data, QStringLiteral("engin"), &err));
    EXPECT_EQ(err,
        QStringLiteral("Taflan \"%1\" finnst ekki - Hætt við verkið!")
            .arg(QDir::toNativeSeparators(data + QStringLiteral("/engin.db"))));
}

// Counters equal to the highest numbers in use (patient 2, note 1) are reported; only a counter
// above them passes.
TEST_P(VerifyTest, CountersBelowTheNumbersInUse)
{
    exec(QStringLiteral("UPDATE %1 SET %2 = 2, %3 = 1")
             .arg(q(QStringLiteral("puniq")), q(db::puniq::punique), q(db::puniq::notunr)));
    const VerifyReport r = verify(VerifyOptions());
    EXPECT_EQ(r.lines.filter(QStringLiteral("Teljari")),
        (QStringList { errorLine(QStringLiteral("puniq.db"),
                           QStringLiteral("Teljari sjúklinganúmera (2) er ekki hærri en hæsta sjúklinganúmer í "
                                          "notkun (2)")),
            errorLine(QStringLiteral("puniq.db"),
                QStringLiteral("Teljari nótunúmera (1) er ekki hærri en hæsta nótunúmer í notkun (1)")) }));
}

// onLine sees each line as it is produced. Stop is set at the Patient header, so reading ends
// partway through that table.
TEST_P(VerifyTest, StopIsReportedAndNothingChanges)
{
    std::atomic<bool> stop { false };
    VerifyOptions o = everything();
    o.stop = &stop;
    int patientsRead = 0;
    o.onLine = [&](const QString &line) {
        if (line.startsWith(QStringLiteral("Sannprófar Patient.db")))
            stop = true; // pressed while the patient table is read
        // Only one of the two patients is counted: the stop took effect after the first record,
        // but the table's totals line still comes.
        if (line == QStringLiteral("Alls var lesin 1 færsla úr Patient.db"))
            ++patientsRead;
    };
    const VerifyReport r = verify(o);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(patientsRead, 1) << "the table being read still gives its totals";
    EXPECT_EQ(r.lines.filter(QStringLiteral("Sannprófar Rec.db")).size(), 0) << "the rest are skipped";
    EXPECT_TRUE(r.lines.contains(QStringLiteral("Hætt við verkið!")));
}

// Each test's name gets its engine string as a suffix, for example "/sqlite".
INSTANTIATE_TEST_SUITE_P(Engines, VerifyTest, ::testing::ValuesIn(engines()),
    [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

// Returns an empty array when the file cannot be opened.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A practice folder on disk with a store big enough to have many pages.
struct FolderPractice {
    // SQLite only: storeFile points at the SQLite file of the data folder.
    QTemporaryDir dir;
    QString data;
    FolderPractice()
    {
        data = dir.filePath(QStringLiteral("DB"));
        QDir().mkpath(data);
        DataConfig c;
        c.dataDir = data;
        c.localDir = dir.filePath(QStringLiteral("LocalDB"));
        QDir().mkpath(c.localDir);
        QString err;
        EXPECT_TRUE(createNewStore(c, &err)) << err.toStdString();
        auto s = Store::open(storeLocationFor(data, Folder::Data), Folder::Data, Store::OpenMode::Existing, &err);
        const SqlDialect &d = s->dialect();
        // All the inserts share one transaction. Only the begin and the commit are checked.
        EXPECT_EQ(s->begin(true, &err), Store::BeginResult::Ok);
        for (int i = 1; i <= 3000; ++i)
            s->exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (1, ?, ?)")
                        .arg(d.quoteName(QStringLiteral("rec")), d.quoteName(db::rec::punique),
                            d.quoteName(db::rec::num), d.quoteName(db::rec::text)),
                { i, QStringLiteral("Lína númer %1 á kortinu").arg(i) }, &err);
        // One patient, number 1, with a valid hyphenated kennitala, so the clean runs report no
        // error.
        s->exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (1, ?, ?)")
                    .arg(d.quoteName(QStringLiteral("Patient")), d.quoteName(db::patient::punique),
                        d.quoteName(db::patient::name), d.quoteName(db::patient::id)),
            { QStringLiteral("Jón Jónsson"), kennitala(QStringLiteral("120575"), 9) }, &err);
        // A patient counter of 2 is above the only number in use, 1, so the counter check passes.
        s->exec(QStringLiteral("UPDATE %1 SET %2 = 2")
                    .arg(d.quoteName(QStringLiteral("puniq")), d.quoteName(db::puniq::punique)),
            {}, &err);
        EXPECT_TRUE(s->commit(&err)) << err.toStdString();
    }
    QString storeFile() const { return StoreLocation::sqliteFolder(data, Folder::Data).path; }
};

// Overwrites one whole page of the SQLite file, then checks that the damage is reported and that
// verification leaves the file byte for byte as it was.
TEST(Verify, DamagedPageOfACopyIsReportedAndTheCopyIsLeftAsItWas)
{
    FolderPractice p;
    VerifyOptions o;
    o.tables = { VerifyTable::Patient, VerifyTable::Rec };
    EXPECT_EQ(verifyFolder(p.data, o).errors, 0);
    const QString file = p.storeFile();
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Assumes 4096-byte pages. More than 20 pages makes the middle page fall inside the card
        // data.
        const qint64 pages = f.size() / 4096;
        ASSERT_GT(pages, 20);
        f.seek((pages / 2) * 4096); // a page of the card lines
        f.write(QByteArray(4096, '\x5a'));
    }
    // The hash is taken after the damage, so the comparison covers only what verifyFolder does.
    const QByteArray before = fileHash(file);
    const VerifyReport r = verifyFolder(p.data, o);
    EXPECT_GT(r.errors, 0);
    EXPECT_FALSE(r.lines.filter(QStringLiteral("vorp.sqlite : Gagnaskráin er skemmd: ")).isEmpty())
        << r.text().toStdString();
    EXPECT_EQ(fileHash(file), before) << "verification only reads";
}

TEST(Verify, NameIndexRebuildReportsItsCounts)
{
    FolderPractice p;
    const NameIndexRun r = rebuildNameIndexIn(p.data);
    ASSERT_TRUE(r.ok) << r.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.entries, 2); // "Jón Jónsson" and "Jónsson Jón"
    EXPECT_TRUE(r.lines.contains(QStringLiteral("Byggir skrá fyrir nafnaleit skv. Patient.db")));
    EXPECT_TRUE(r.lines.contains(QStringLiteral("Alls voru skrifaðar 2 færslur í nafnaleitarskrána")));
    // The double space before "Afköst" is part of the expected text.
    EXPECT_TRUE(r.lines.filter(QStringLiteral("Alls var lesin 1 færsla  Afköst = ")).size() == 1);
}

// A missing folder sets couldNotRun. An existing folder without the program's files is reported as
// one error.
TEST(Verify, FoldersThatAreNotPractices)
{
    QTemporaryDir dir;
    VerifyReport r = verifyFolder(dir.filePath(QStringLiteral("ekki")), VerifyOptions());
    EXPECT_TRUE(r.couldNotRun);
    EXPECT_TRUE(r.lines.last().endsWith(QStringLiteral(": Þetta gagnasafn finnst ekki!")));
    r = verifyFolder(dir.path(), VerifyOptions());
    EXPECT_TRUE(r.lines.last().endsWith(QStringLiteral(": Þetta gagnasafn inniheldur ekki skrár Glimra!")));
    EXPECT_EQ(r.errors, 1);
}

TEST(Verify, TypedTableNames)
{
    // Adds ".db" when there is no extension, keeps an existing one, drops any folder part and
    // leaves an empty name empty.
    EXPECT_EQ(reindexFileName(QStringLiteral("Rec")), QStringLiteral("Rec.db"));
    EXPECT_EQ(reindexFileName(QStringLiteral("fee.db")), QStringLiteral("fee.db"));
    EXPECT_EQ(reindexFileName(QStringLiteral("gamalt/patient")), QStringLiteral("patient.db"));
    EXPECT_EQ(reindexFileName(QString()), QString());
    // Table lookup ignores case and an optional ".db"; an unknown name gives nullptr.
    EXPECT_EQ(findVerifyTable(QStringLiteral("dagbok"))->table, VerifyTable::Dagbok);
    EXPECT_EQ(findVerifyTable(QStringLiteral("LTEXTI.DB"))->table, VerifyTable::Ltexti);
    EXPECT_EQ(findVerifyTable(QStringLiteral("fee")), nullptr);
    // Both results equal count × 1000 / the second argument, written with dots between thousands
    // and three decimals after a comma: 1 × 1000 / 3 = 333,333.
    EXPECT_EQ(verifyRate(1234567, 1000), QStringLiteral("1.234.567,000"));
    EXPECT_EQ(verifyRate(1, 3), QStringLiteral("333,333"));
}

// Exit codes: 0 on clean data, 1 when a defect is found, 2 for an unknown table. A successful
// reindex also gives 0.
TEST(Verify, CommandLineExitsNonZeroOnADefect)
{
    FolderPractice p;
    QProcess tool;
    tool.start(
        vorpToolProgram(), { QStringLiteral("/verify"), p.data, QStringLiteral("patient"), QStringLiteral("rec") });
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardOutput().toStdString();
    const QString clean = QString::fromUtf8(tool.readAllStandardOutput());
    EXPECT_TRUE(clean.contains(QStringLiteral("Sannprófar Rec.db (Færslur á korti)")));

    QString err;
    {
        // The store is closed at the end of this block, before the tool opens the file again.
        auto s = Store::open(storeLocationFor(p.data, Folder::Data), Folder::Data, Store::OpenMode::Existing, &err);
        // Removing the hyphen from every patient's kennitala plants exactly one defect.
        ASSERT_TRUE(s->exec(QStringLiteral("UPDATE \"Patient\" SET \"id\" = ?"),
            { kennitala(QStringLiteral("120575"), 9).remove(QLatin1Char('-')) }, &err));
    }
    tool.start(vorpToolProgram(), { QStringLiteral("/verify"), p.data });
    ASSERT_TRUE(tool.waitForFinished(60000));
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    EXPECT_EQ(tool.exitCode(), 1) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("1           : Bandstrik vantar í kennitölu (")
        + kennitala(QStringLiteral("120575"), 9).remove(QLatin1Char('-')) + QLatin1Char(')')))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Alls fannst 1 villa í skránum!")));

    tool.start(vorpToolProgram(), { QStringLiteral("/verify"), p.data, QStringLiteral("engin") });
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 2);

    tool.start(vorpToolProgram(), { QStringLiteral("/reindex"), QStringLiteral("rec"), p.data });
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardOutput().toStdString();
}

// An empty temporary folder is refused. Clearing the last chosen table makes verification refuse
// to start.
TEST(VerifyWindow, RefusesWhatIsNotAPracticeAndChoosesTables)
{
    ScriptedPrompts prompts;
    TToolForm w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("VorpTool - Unnið með gögn Glimra"));
    QTemporaryDir dir;
    w.folderBox()->setText(dir.path());
    EXPECT_FALSE(w.sannprofa());
    EXPECT_EQ(prompts.last(), QStringLiteral("Þetta gagnasafn inniheldur ekki skrár Glimra!"));
    w.allTablesAction()->setChecked(true);
    // Seven tables: Patient and the six others.
    EXPECT_EQ(w.chosen().tables.size(), 7);
    w.allTablesAction()->setChecked(false);
    // Unticking "all tables" falls back to Patient alone.
    EXPECT_EQ(w.chosen().tables, QList<VerifyTable> { VerifyTable::Patient });
    w.tableAction(VerifyTable::Patient)->setChecked(false);
    FolderPractice p;
    w.folderBox()->setText(p.data);
    EXPECT_FALSE(w.sannprofa());
    EXPECT_EQ(prompts.last(), QStringLiteral("Veldu minnst eina skrá til að villuprófa!"));
}

// Runs a card-only verification, saves the report, stops a second run midway, then clears the
// report.
TEST(VerifyWindow, VerifiesSavesAndStops)
{
    ScriptedPrompts prompts;
    PresetFileDialogs dialogs;
    FolderPractice p;
    TToolForm w;
    w.folderBox()->setText(p.data);
    w.allTablesAction()->setChecked(false);
    w.tableAction(VerifyTable::Rec)->setChecked(true);
    ASSERT_TRUE(w.sannprofa());
    EXPECT_TRUE(w.reportText().contains(QStringLiteral("Alls voru lesnar 3.000 færslur úr Rec.db")));
    EXPECT_TRUE(w.reportText().endsWith(QStringLiteral(" færslur/sekúndu")));
    EXPECT_FALSE(w.running());

    const QString file = QDir(p.data).filePath(QStringLiteral("skyrsla.txt"));
    dialogs.next(file);
    ASSERT_TRUE(w.vistaSkyrslu());
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The saved report uses CRLF line ends.
    EXPECT_TRUE(QString::fromUtf8(saved.readAll()).contains(QStringLiteral("Sannprófar Rec.db (Færslur á korti)\r\n")));

    // "&Stöðva" pressed while the card lines are read: their totals, then the end.
    const QByteArray before = fileHash(p.storeFile());
    // The zero-delay timer fires from the event loop during sannprofa, so the stop arrives while
    // card lines are being read. The store-level check is then never reached.
    QTimer::singleShot(0, &w, [&] { w.stodva(); });
    ASSERT_TRUE(w.sannprofa());
    EXPECT_TRUE(w.reportText().contains(QStringLiteral("Hætt við verkið!"))) << w.reportText().toStdString();
    EXPECT_TRUE(w.reportText().contains(QStringLiteral("Alls voru lesnar 100 færslur úr Rec.db")));
    EXPECT_FALSE(w.reportText().contains(QStringLiteral("(Gagnasafnið sjálft)")));
    EXPECT_EQ(fileHash(p.storeFile()), before);

    // Clearing asks for confirmation, which is answered yes. Saving an empty report is then
    // refused with a prompt.
    prompts.answerYes();
    w.hreinsaSkyrslu();
    EXPECT_TRUE(w.reportText().isEmpty());
    w.vistaSkyrslu();
    EXPECT_EQ(prompts.last(), QStringLiteral("Skýrslan er tóm - fyrst þarf að sannprófa skrárnar!"));
}

} // namespace
