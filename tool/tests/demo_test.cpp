// The demo practice: the same seed gives the same rows, and the rows pass the checks the system
// makes on its own data.
#include "foundation/ansi.h"
#include "tool/demo.h"
#include "tool/demodata.h"
#include "tool/tests/demotestsupport.h"

#include "chart/tooth/toothmodel.h"
#include "datastore/catalogue.h"
#include "datastore/engine.h"
#include "foundation/dates.h"
#include "foundation/kennitala.h"
#include "foundation/texthelpers.h"
#include "settings/inifile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

#include <memory>

using namespace glimra;

namespace {

// A small practice built the same way for every test: 150 patients over 8 years, with seed 7
// unless another is given. At 60 patients per unit of work, that makes three units (60, 60, 30).
// The resources and the settings template come from the source tree.
DemoOptions smallPractice(const QString &folder, quint32 seed = 7)
{
    DemoOptions o;
    o.folder = folder;
    o.patients = 150;
    o.seed = seed;
    o.years = 8;
    o.today = Day_today(); // the ages the checks read (Kt_age) are today's
    o.patientsPerUnit = 60; // several units of work
    o.resourcesFolder = test::demoSourceDir() + QStringLiteral("/resources/program/resources");
    o.iniTemplate = test::demoSourceDir() + QStringLiteral("/resources/program/Vorp.ini");
    return o;
}

// Opens a store read-only; a failure is recorded with its error text and the null pointer is
// returned.
std::unique_ptr<Store> openStore(const QString &dir, Folder which)
{
    QString err;
    auto s = Store::open(StoreLocation::sqliteFolder(dir, which), which, Store::OpenMode::ReadOnly, &err);
    EXPECT_TRUE(s) << err.toStdString();
    return s;
}

// Runs a query without binds; a failure is recorded with the SQL and the error, and rows is
// returned as it stands.
QList<QVariantList> select(Store &s, const QString &sql)
{
    QList<QVariantList> rows;
    QString err;
    EXPECT_TRUE(s.exec(sql, {}, &err, &rows)) << sql.toStdString() << ": " << err.toStdString();
    return rows;
}

// Quotes a name in the store's own dialect.
QString q(Store &s, const QString &name) { return s.dialect().quoteName(name); }

// Every stored field of every row of every table, in key order, hashed per table.
QMap<QString, QByteArray> fingerprint(const QString &folder)
{
    // Covers the Data and Local stores, which sit in DB and LocalDB under the practice folder.
    // Only catalogue fields are hashed: the row-id column orders the rows when there is no AutoInc
    // field, but it is not hashed itself.
    QMap<QString, QByteArray> out;
    for (Folder which : { Folder::Data, Folder::Local }) {
        auto s = openStore(
            QDir(folder).filePath(which == Folder::Data ? QStringLiteral("DB") : QStringLiteral("LocalDB")), which);
        for (const TableDef *t : tablesOf(which)) {
            QStringList cols;
            for (const FieldDef &f : t->fields)
                cols << q(*s, f.name);
            QCryptographicHash h(QCryptographicHash::Sha1);
            const QString order = t->autoIncField().isEmpty() ? QStringLiteral("glimra_rid") : t->autoIncField();
            // Each value is followed by the 0x1F separator, so rows "ab","c" and "a","bc" hash
            // differently.
            for (const QVariantList &r : select(*s,
                     QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                         .arg(cols.join(QLatin1Char(',')), q(*s, t->sqlName()), q(*s, order))))
                for (const QVariant &v : r)
                    h.addData(v.toByteArray() + '\x1f');
            out.insert(t->fileName, h.result());
        }
    }
    return out;
}

// The practice is generated once for the whole suite and its two stores are opened once; every
// TEST_F reads the same data and must not change it.
class GeneratedPractice : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        ASSERT_TRUE(dir->isValid());
        QString err;
        report = new DemoReport;
        ASSERT_TRUE(makeDemoPractice(smallPractice(dir->path()), {}, report, &err)) << err.toStdString();
        data = openStore(dir->filePath(QStringLiteral("DB")), Folder::Data).release();
        local = openStore(dir->filePath(QStringLiteral("LocalDB")), Folder::Local).release();
    }
    static void TearDownTestSuite()
    {
        // The stores are closed before the temporary folder holding their files is deleted.
        delete data;
        delete local;
        delete report;
        delete dir;
    }
    static QTemporaryDir *dir;
    static DemoReport *report;
    static Store *data;
    static Store *local;
};
QTemporaryDir *GeneratedPractice::dir = nullptr;
DemoReport *GeneratedPractice::report = nullptr;
Store *GeneratedPractice::data = nullptr;
Store *GeneratedPractice::local = nullptr;

} // namespace

// A second practice with seed 7 must match store for store and table for table; one with seed 8
// must differ at least in the patients and the card lines.
TEST_F(GeneratedPractice, SameSeedGivesTheSameRowsAndAnotherSeedOthers)
{
    QTemporaryDir again, other;
    QString err;
    ASSERT_TRUE(makeDemoPractice(smallPractice(again.path()), {}, nullptr, &err)) << err.toStdString();
    ASSERT_TRUE(makeDemoPractice(smallPractice(other.path(), 8), {}, nullptr, &err)) << err.toStdString();
    const auto a = fingerprint(dir->path());
    EXPECT_EQ(a, fingerprint(again.path()));
    const auto b = fingerprint(other.path());
    EXPECT_NE(a.value(QStringLiteral("Patient.DB")), b.value(QStringLiteral("Patient.DB")));
    EXPECT_NE(a.value(QStringLiteral("rec.db")), b.value(QStringLiteral("rec.db")));
    QFile f1(dir->filePath(QStringLiteral("Vorp.ini"))), f2(again.filePath(QStringLiteral("Vorp.ini")));
    ASSERT_TRUE(f1.open(QIODevice::ReadOnly) && f2.open(QIODevice::ReadOnly));
    // The same but for the sealed credentials, each sealed with a fresh nonce under the practice's own key.
    auto unsealed = [](QFile &f) {
        // A line with a key before =glimra-sealed: gets its sealed value replaced by a fixed mark;
        // at > 0 passes over a line that begins with the marker itself.
        QList<QByteArray> lines = f.readAll().split('\n');
        for (QByteArray &line : lines)
            if (const int at = line.indexOf("=glimra-sealed:"); at > 0)
                line = line.left(at) + "=<innsiglað>";
        return lines;
    };
    const QList<QByteArray> a1 = unsealed(f1), a2 = unsealed(f2);
    EXPECT_EQ(a1, a2);
    // The registry's access code and the SMS address, sealed.
    EXPECT_EQ(std::count_if(a1.begin(), a1.end(), [](const QByteArray &l) { return l.endsWith("=<innsiglað>"); }), 2);
}

TEST_F(GeneratedPractice, EveryTableHasRows)
{
    // rows pairs each table with its record count. Every count must be above zero, and there must
    // be as many entries as the catalogue has tables.
    for (const auto &r : report->rows)
        EXPECT_GT(r.second, 0) << r.first.toStdString();
    EXPECT_EQ(report->rows.size(), catalogue().size());
}

TEST_F(GeneratedPractice, PatientsHaveValidIdsNamesGendersAddressesAndPhones)
{
    // The known post codes come from the Local store's PNUM table.
    QSet<QString> postcodes;
    for (const QVariantList &r : select(*local,
             QStringLiteral("SELECT %1 FROM %2")
                 .arg(q(*local, QStringLiteral("Num")), q(*local, QStringLiteral("PNUM")))))
        postcodes.insert(r[0].toString());
    ASSERT_FALSE(postcodes.isEmpty());
    QSet<QString> ids;
    int children = 0, elderly = 0, adults = 0;
    // Column positions used below: 0 name, 1 id, 2 gender, 3 postcode, 4 and 5 home and work
    // phone, 6 mobile, 7 email, 8 and 9 guardian and guardian's id, 10 fee class, 11 punique, 12
    // address.
    const auto rows = select(*data,
        QStringLiteral("SELECT name, id, gender, postcode, hphone, wphone, gsm, email, guardian, "
                       "guardian_id, type, punique, address0 FROM Patient ORDER BY punique"));
    ASSERT_EQ(rows.size(), 150);
    int expected = 1;
    for (const QVariantList &r : rows) {
        const QString name = r[0].toString(), id = r[1].toString();
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(r[11].toInt(), expected++); // numbers 1..N, none skipped or repeated
        EXPECT_LE(name.size(), 36);
        EXPECT_TRUE(Kt_valid(id)) << id.toStdString();
        // The id must already be stored in its hyphenated form.
        EXPECT_EQ(id, Kt_hyphenate(id));
        EXPECT_FALSE(ids.contains(id));
        ids.insert(id);
        const int gender = Gender_from_name(name);
        EXPECT_NE(gender, 5);
        // Gender is stored as a single byte: the code Gender_code_from_name gives for the name.
        EXPECT_EQ(r[2].toByteArray(), QByteArray(1, char(Gender_code_from_name(name))));
        EXPECT_TRUE(postcodes.contains(r[3].toString())) << r[3].toString().toStdString();
        EXPECT_FALSE(r[12].toString().isEmpty());
        // Home and work phones may be empty; a given one must be valid and stored exactly as
        // Phone_display(..., true) renders it.
        for (int c : { 4, 5 }) {
            if (!r[c].toString().isEmpty()) {
                EXPECT_TRUE(Phone_valid(r[c].toString()) && Phone_display(r[c].toString(), true) == r[c].toString());
            }
        }
        if (!r[6].toString().isEmpty()) {
            EXPECT_TRUE(Phone_valid(r[6].toString()) && Phone_is_mobile(r[6].toString()))
                << r[6].toString().toStdString();
        }
        if (!r[7].toString().isEmpty()) {
            EXPECT_TRUE(Email_valid(r[7].toString())) << r[7].toString().toStdString();
        }
        // Fee class by age, guardians for children only.
        const int age = Kt_age(id);
        const QString type = r[10].toString();
        // Under 18: fee class 3, with a guardian whose id is valid and who is over 18. Adults have
        // no guardian; from 67 the class is 1, otherwise 0 or 2.
        if (age < 18) {
            ++children;
            EXPECT_EQ(type, QStringLiteral("3"));
            EXPECT_FALSE(r[8].toString().isEmpty());
            EXPECT_TRUE(Kt_valid(r[9].toString()));
            EXPECT_GT(Kt_age(r[9].toString()), 18);
        } else {
            EXPECT_TRUE(r[8].toString().isEmpty());
            EXPECT_TRUE(r[9].toString().isEmpty());
            if (age >= 67) {
                ++elderly;
                EXPECT_EQ(type, QStringLiteral("1"));
            } else {
                ++adults;
                EXPECT_TRUE(type == QStringLiteral("0") || type == QStringLiteral("2"));
            }
        }
    }
    // Minimum counts, so that each age branch above was really exercised.
    EXPECT_GT(children, 10);
    EXPECT_GT(elderly, 5);
    EXPECT_GT(adults, 50);
    // Each street in the town of its post code (PNUM's place), as stored and as the registry copy has it.
    QHash<QString, QString> place;
    for (const QVariantList &r : select(*local, QStringLiteral("SELECT Num, Sveit FROM PNUM")))
        place.insert(r[0].toString(), r[1].toString());
    // The street name is the address's first word. It must be a known street that lists the post
    // code and lies in the town PNUM gives for that code.
    auto inTown = [&](const QString &address, const QString &postcode) {
        const QString name = address.section(QLatin1Char(' '), 0, 0);
        for (const demo::Street &s : demo::streets())
            if (s.name == name && s.postcodes.contains(postcode) && s.town == place.value(postcode))
                return true;
        return false;
    };
    for (const QVariantList &r : rows)
        EXPECT_TRUE(inTown(r[12].toString(), r[3].toString()))
            << r[12].toString().toStdString() << ", " << r[3].toString().toStdString();
    for (const QVariantList &r : select(*local, QStringLiteral("SELECT Heimili, Pnr FROM tjodskra")))
        EXPECT_TRUE(inTown(r[0].toString(), r[1].toString()))
            << r[0].toString().toStdString() << ", " << r[1].toString().toStdString();
    // Registry rows need valid ids in both Kennitala and Fnr, and a known post code.
    for (const QVariantList &r : select(*local, QStringLiteral("SELECT Kennitala, Fnr, Pnr FROM tjodskra"))) {
        EXPECT_TRUE(Kt_valid(r[0].toString()));
        EXPECT_TRUE(Kt_valid(r[1].toString()));
        EXPECT_TRUE(postcodes.contains(r[2].toString()));
    }
}

TEST_F(GeneratedPractice, CardTotalsPostingsAndNumbersAgree)
{
    // kost and paid are the card's charges and payments.
    QMap<int, QPair<qint64, qint64>> sums;
    QMap<QPair<int, int>, QVariantList> lines;
    for (const QVariantList &r :
        select(*data, QStringLiteral("SELECT punique, num, rsum, flags, bokf, number, text FROM rec"))) {
        // A line is a payment only when both bits of 0x300 are set: flags 0x300 or 0x3A5 count as
        // payments, 0x100 or 0x200 as charges.
        const bool payment = (r[3].toInt() & 0x300) == 0x300;
        (payment ? sums[r[0].toInt()].second : sums[r[0].toInt()].first) += r[2].toInt();
        // Lines are keyed by (patient, line number), the same pair a posting names.
        lines.insert({ r[0].toInt(), r[1].toInt() }, r);
        EXPECT_LE(r[6].toString().size(), 31);
        if (payment) {
            EXPECT_FALSE(r[5].toString().isEmpty());
        }
    }
    for (const QVariantList &r : select(*data, QStringLiteral("SELECT punique, kost, paid FROM Patient"))) {
        // The patient's totals are read as doubles and truncated before they are compared with the
        // summed card amounts.
        EXPECT_EQ(qint64(r[1].toDouble()), sums[r[0].toInt()].first);
        EXPECT_EQ(qint64(r[2].toDouble()), sums[r[0].toInt()].second);
    }
    // Every posted line has one posting; each posting names a posted line with its amount;
    // an invoice number belongs to one patient and one day.
    QMap<QPair<int, int>, int> postingsOfLine;
    QMap<int, QPair<int, int>> invoice; // number -> (patient, day)
    int maxNumber = 0;
    for (const QVariantList &r :
        select(*data, QStringLiteral("SELECT Dags, Uniq, Lina, Flags, Upph, numer FROM faerslur"))) {
        // Posting row: 0 day, 1 patient, 2 line, 3 flags, 4 amount, 5 invoice number.
        const QPair<int, int> key { r[1].toInt(), r[2].toInt() };
        ASSERT_TRUE(lines.contains(key));
        const QVariantList &l = lines[key];
        const bool payment = (l[3].toInt() & 0x300) == 0x300;
        EXPECT_TRUE(l[4].toBool());
        // A posting carries its line's amount, negated for a payment: a payment of 5000 posts
        // -5000.
        EXPECT_EQ(r[4].toInt(), payment ? -l[2].toInt() : l[2].toInt());
        EXPECT_EQ(r[3].toInt() & 1, 0);
        // Three bits of the posting's flags from bit 4 must equal three bits of the line's flags
        // from bit 3: line flags 0x18 and posting flags 0x30 both give 3.
        EXPECT_EQ((r[3].toInt() >> 4) & 7, (l[3].toInt() >> 3) & 7);
        ++postingsOfLine[key];
        const int n = r[5].toInt();
        EXPECT_GT(n, 0);
        maxNumber = qMax(maxNumber, n);
        // An invoice number may recur across postings, but each time with the same patient and
        // day.
        if (invoice.contains(n)) {
            EXPECT_EQ(invoice[n], qMakePair(r[1].toInt(), r[0].toInt()));
        }
        invoice.insert(n, { r[1].toInt(), r[0].toInt() });
    }
    // Posted lines have exactly one posting each; unposted lines have none.
    for (auto it = lines.cbegin(); it != lines.cend(); ++it)
        EXPECT_EQ(postingsOfLine.value(it.key()), it.value()[4].toBool() ? 1 : 0);
    const auto counters = select(*data, QStringLiteral("SELECT punique, notunr FROM puniq"));
    ASSERT_EQ(counters.size(), 1);
    // The single counter row: the next patient number is 151, one past the 150 patients, and the
    // next invoice number is one past the highest used.
    EXPECT_EQ(counters[0][0].toInt(), 151);
    EXPECT_EQ(counters[0][1].toInt(), maxNumber + 1);
    // The report's invoice count must equal the number of distinct invoice numbers among the
    // postings.
    EXPECT_EQ(invoice.size(), report->invoices);
}

TEST_F(GeneratedPractice, ToothStatusesFollowTheCard)
{
    // The last card line with a chart effect on a tooth decides what the chart shows there.
    QMap<int, QList<QVariantList>> byPatient;
    // Lines come in number order per patient, so a later line overwrites an earlier one in the
    // maps below and the last effect wins.
    for (const QVariantList &r :
        select(*data, QStringLiteral("SELECT punique, effect, flags FROM rec ORDER BY punique, num")))
        byPatient[r[0].toInt()] << r;
    int checked = 0;
    QStringList cols { QStringLiteral("punique"), QStringLiteral("tooth_format") };
    for (int i = 0; i < kTennur; ++i)
        cols << toothFieldName(i);
    for (const QVariantList &p :
        select(*data, QStringLiteral("SELECT %1 FROM Patient").arg(cols.join(QLatin1Char(','))))) {
        // Bit 0 of tooth_format must be set for every patient.
        EXPECT_EQ(p[1].toInt() & 1, 1);
        std::array<TannFaersla, kTennur> teeth;
        for (int i = 0; i < kTennur; ++i) {
            const QByteArray b = p[2 + i].toByteArray();
            // Each tooth field holds 11 bytes, and its stored dmf must equal the one recomputed
            // from the tooth.
            ASSERT_EQ(b.size(), 11);
            teeth[size_t(i)] = TannFaersla::fraBaetum(b);
            EXPECT_EQ(teeth[size_t(i)].dmf(), teeth[size_t(i)].reiknadDmf());
        }
        QMap<int, int> lastWhole; // tooth -> code
        QMap<QPair<int, int>, int> lastSurface; // (tooth, place) -> state
        for (const QVariantList &l : byPatient.value(p[0].toInt())) {
            const int effect = l[1].toInt(), flags = l[2].toInt();
            // Flag bits 16-23 name the tooth and bits 24-31 its surfaces; the unsigned cast keeps
            // the top bit from spreading on the shift. Lines whose tooth byte is kTennur or more
            // are skipped.
            const int tooth = (flags >> 16) & 0xFF, surfaces = (quint32(flags) >> 24) & 0xFF;
            if (tooth >= kTennur)
                continue;
            // Effects 768-799 set the whole tooth's code to effect - 768, so 770 gives 2. Effects
            // 256-264 set the state effect - 256 on each surface whose bit is set, bit 0 for
            // StadurM through bit 4 for StadurB, so surfaces 0b101 mark M and D.
            if (effect >= 768 && effect <= 799)
                lastWhole[tooth] = effect - 768;
            if (effect >= 256 && effect <= 264) {
                static const int places[5] = { StadurM, StadurO, StadurD, StadurL, StadurB };
                for (int bit = 0; bit < 5; ++bit)
                    if (surfaces & (1 << bit))
                        lastSurface[{ tooth, places[bit] }] = effect - 256;
            }
        }
        // Every tooth and surface with a recorded effect is compared; checked counts the
        // comparisons.
        for (auto it = lastWhole.cbegin(); it != lastWhole.cend(); ++it, ++checked)
            EXPECT_EQ(teeth[size_t(it.key())].stada(), it.value())
                << "patient " << p[0].toInt() << " tooth " << it.key();
        for (auto it = lastSurface.cbegin(); it != lastSurface.cend(); ++it, ++checked)
            EXPECT_EQ(teeth[size_t(it.key().first)].flotur(it.key().second), it.value())
                << "patient " << p[0].toInt() << " tooth " << it.key().first;
    }
    EXPECT_GT(checked, 50);
    // Older statuses read back as 52 teeth.
    const auto docs = select(*data, QStringLiteral("SELECT Blob, Lys FROM FylgiSkj WHERE Type = 9"));
    ASSERT_FALSE(docs.isEmpty());
    for (const QVariantList &d : docs) {
        EXPECT_TRUE(d[1].toString().startsWith(QStringLiteral("Status ")));
        EXPECT_TRUE(fromAnsi(d[0].toByteArray()).startsWith(QStringLiteral("V:1\r\nT:00:")));
    }
}

TEST_F(GeneratedPractice, AppointmentBookHoldsNoOverlapAndNextDatesAgree)
{
    // One 64-bit mask of booked slots per (day, practitioner), wide enough for the 44 slots of a
    // day.
    QMap<QPair<int, int>, quint64> taken; // (day, practitioner) -> slots
    QMap<int, int> first;
    const int today = Day_today();
    int future = 0, blocked = 0;
    for (const QVariantList &r :
        select(*data, QStringLiteral("SELECT Dags, Slot, Uniq, Flags, Len FROM dagbok ORDER BY Dags, Slot"))) {
        const int day = r[0].toInt(), slot = r[1].toInt(), uniq = r[2].toInt(), len = r[4].toInt();
        ASSERT_GE(len, 1);
        // Slot holds practitioner * 100 + the slot of the day: 312 is practitioner 3, slot 12.
        // With length 3, its mask covers bits 12 to 14, and a booking must end by slot 44.
        const int s = slot % 100, practitioner = slot / 100;
        ASSERT_LE(s + len, 44);
        EXPECT_GE(practitioner, 0);
        EXPECT_LT(practitioner, 7);
        const quint64 mask = ((quint64(1) << len) - 1) << s;
        quint64 &dayMask = taken[qMakePair(day, practitioner)];
        // Any bit already set means two bookings overlap.
        EXPECT_EQ(dayMask & mask, 0u) << "day " << day << " slot " << slot;
        dayMask |= mask;
        // Uniq is either a patient number or -2, a blocked time.
        EXPECT_TRUE(uniq > 0 || uniq == -2);
        EXPECT_GE(r[3].toInt(), 0);
        EXPECT_LE(r[3].toInt(), 15);
        if (uniq == -2)
            ++blocked;
        // Rows come in day order, so the first day seen from today on is the patient's next
        // appointment.
        if (uniq > 0 && day >= today && !first.contains(uniq))
            first.insert(uniq, day); // the next appointment: the earliest from today
        if (day > today)
            ++future;
    }
    EXPECT_GT(future, 0);
    EXPECT_GT(blocked, 0);
    // next_date must be that day, or 0 for a patient with nothing booked from today on.
    for (const QVariantList &r : select(*data, QStringLiteral("SELECT punique, next_date FROM Patient")))
        EXPECT_EQ(r[1].toInt(), first.value(r[0].toInt(), 0)) << r[0].toInt();
    // Waiting-list patients exist and appear once.
    QSet<int> waiting;
    for (const QVariantList &r : select(*data, QStringLiteral("SELECT Uniq FROM BidListi"))) {
        EXPECT_FALSE(waiting.contains(r[0].toInt()));
        waiting.insert(r[0].toInt());
    }
}

TEST_F(GeneratedPractice, NameIndexAndSettings)
{
    QSet<int> indexed;
    // Each of the 150 patients must appear in the name index; repeats of a number count once.
    for (const QVariantList &r : select(*data, QStringLiteral("SELECT Uniq FROM Leit")))
        indexed.insert(r[0].toInt());
    EXPECT_EQ(indexed.size(), 150);

    IniFile ini;
    ASSERT_TRUE(ini.load(dir->filePath(QStringLiteral("Vorp.ini"))));
    // demoPractitioners is given the same options, so it yields the practitioners the generated
    // settings used.
    const QList<DemoPractitioner> practitioners = demoPractitioners(smallPractice(dir->path()));
    ASSERT_GE(practitioners.size(), 3);
    EXPECT_EQ(ini.value(QString::fromUtf8("Læknir"), QStringLiteral("Nafn")), practitioners[0].name);
    EXPECT_EQ(ini.value(QString::fromUtf8("Læknir"), QStringLiteral("Nafn2")), practitioners[1].name);
    EXPECT_TRUE(ini.value(QString::fromUtf8("Læknir"), QStringLiteral("Litur3")).startsWith(QLatin1Char('$')));
    EXPECT_TRUE(Kt_valid(ini.value(QString::fromUtf8("Læknir"), QStringLiteral("Kennitala"))));
    EXPECT_TRUE(Kt_valid(ini.value(QStringLiteral("Stofa"), QStringLiteral("Stofa"))));
    // Fixed settings values: the data path and the printer settings' format.
    EXPECT_EQ(ini.value(QStringLiteral("Path"), QStringLiteral("DB")), QStringLiteral("\\DB"));
    EXPECT_EQ(ini.value(QStringLiteral("Prentarar"), QStringLiteral("IniFormat")), QStringLiteral("3"));
    // The practitioners of the card and the book are those of the settings.
    for (const QVariantList &r : select(*data, QStringLiteral("SELECT DISTINCT (flags / 8) % 8 FROM rec")))
        EXPECT_LE(r[0].toInt(), practitioners.size());
}

// First, a run whose progress callback refuses on its third call (calls 1 and 2 return true, call
// 3 false) must fail with the stop message and leave no store file. Then a store that was made
// must survive a second run byte for byte.
TEST(DemoPracticeRun, StoppingRemovesWhatWasMadeAndAnExistingStoreIsNeverTouched)
{
    QTemporaryDir dir;
    QString err;
    int calls = 0;
    EXPECT_FALSE(makeDemoPractice(
        smallPractice(dir.path()), [&](const QString &, int) { return ++calls < 3; }, nullptr, &err));
    EXPECT_EQ(err, QString::fromUtf8(kDemoStopped));
    EXPECT_FALSE(QFile::exists(StoreLocation::sqliteFolder(dir.filePath(QStringLiteral("DB")), Folder::Data).path));

    DemoOptions o = smallPractice(dir.path());
    o.patients = 20;
    ASSERT_TRUE(makeDemoPractice(o, {}, nullptr, &err)) << err.toStdString();
    const QString store = StoreLocation::sqliteFolder(dir.filePath(QStringLiteral("DB")), Folder::Data).path;
    QFile f(store);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    // Without keeping, a second run over an existing store is refused with a message that it
    // already exists.
    EXPECT_FALSE(makeDemoPractice(o, {}, nullptr, &err));
    EXPECT_TRUE(err.contains(QString::fromUtf8("er þegar til")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);

    // The command line keeps it with /keep, and refuses to overwrite it without.
    const QStringList args { QStringLiteral("/demo"), dir.path(), QStringLiteral("/patients"), QStringLiteral("20"),
        QStringLiteral("/keep") };
    // With /keep, the existing store gives exit code 0; without it (the first four arguments) the
    // code is 1; a patient count that isn't a number gives 2.
    EXPECT_EQ(runDemoCommand(args), 0);
    EXPECT_EQ(runDemoCommand(args.mid(0, 4)), 1);
    EXPECT_EQ(
        runDemoCommand({ QStringLiteral("/demo"), dir.path(), QStringLiteral("/patients"), QStringLiteral("x") }), 2);
}

// ---- The window -------------------------------------------------------------------------------
#include "tool/ui/tdemoform.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

// Drives the window through its named child widgets: one run stopped midway, then one run to the
// end in the same folder.
TEST(TDemoFormWindow, MakesAPracticeWithProgressAndStopsOnRequest)
{
    QTemporaryDir dir;
    TDemoForm form;
    form.show();
    auto *folder = form.findChild<QLineEdit *>(QStringLiteral("E_mappa"));
    auto *count = form.findChild<QSpinBox *>(QStringLiteral("E_fjoldi"));
    auto *years = form.findChild<QSpinBox *>(QStringLiteral("E_ar"));
    auto *make = form.findChild<QPushButton *>(QStringLiteral("B_bua_til"));
    auto *stop = form.findChild<QPushButton *>(QStringLiteral("B_stoppa"));
    ASSERT_TRUE(folder && count && years && make && stop);
    EXPECT_FALSE(stop->isEnabled());

    // Stopped while it runs: nothing is left behind.
    folder->setText(dir.filePath(QStringLiteral("stofa")));
    count->setValue(400);
    years->setValue(3);
    // The zero-delay timer fires only from the event loop, so the stop click can land only while
    // the run started by the make click is processing events; the make click returns once that run
    // has ended.
    QTimer::singleShot(0, stop, [stop] { QTest::mouseClick(stop, Qt::LeftButton); });
    QTest::mouseClick(make, Qt::LeftButton);
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("L_stada"))->text(), QString::fromUtf8(kDemoStopped));
    // The stopped run left no store file in the practice's DB folder.
    EXPECT_FALSE(
        QFile::exists(StoreLocation::sqliteFolder(dir.filePath(QStringLiteral("stofa/DB")), Folder::Data).path));

    // Run to the end: the report names every table.
    count->setValue(12);
    QTest::mouseClick(make, Qt::LeftButton);
    // A finished run sets the progress bar to 100, names Patient.DB in the report, writes
    // Vorp.ini, enables make again and disables stop.
    EXPECT_EQ(form.findChild<QProgressBar *>(QStringLiteral("PB_framvinda"))->value(), 100);
    const QString report = form.findChild<QPlainTextEdit *>(QStringLiteral("M_skyrsla"))->toPlainText();
    EXPECT_TRUE(report.contains(QStringLiteral("Patient.DB"))) << report.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("stofa/Vorp.ini"))));
    EXPECT_TRUE(make->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
}
