// The demo practice's sections, each run alone on a patient maker with a fixed seed and no store:
// people, teeth, visits with their billing, the appointment book and the documents.
#include "tool/demosections.h"
#include "tool/tests/demotestsupport.h"

#include "card/starterdata.h"
#include "foundation/dates.h"
#include "foundation/kennitala.h"
#include "foundation/texthelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QSet>
#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::demo;

namespace {

// The practice's today as a day number; dates coming from the maker are checked against it.
const int kToday = Day_make(14, 6, 2024);

// The practice every section test works in: a fixed day, and the starter register priced with
// the insurer's tariff as the generator prices it.
const World &world()
{
    // Built once on the first call and then shared by every test. EXPECT failures during the build
    // are reported in whichever test calls world() first.
    static const World w = [] {
        DemoOptions o;
        o.patients = 400;
        o.seed = 3;
        o.years = 12;
        o.today = kToday;
        World w;
        QString err;
        EXPECT_TRUE(World::make(o, &w, &err)) << err.toStdString();
        // The starter register is read from the source tree's Adgerdaskra.txt. Each entry is
        // priced with applyInsurerTariff before it is stored in byNum under its num.
        QFile f(test::demoSourceDir() + QStringLiteral("/resources/program/resources/Adgerdaskra.txt"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        for (Adgerd a : lesaByrjunarAdgerdir(QString::fromUtf8(f.readAll()))) {
            applyInsurerTariff(a);
            w.reg.byNum.insert(a.num, a);
        }
        EXPECT_FALSE(w.reg.byNum.isEmpty());
        // serfr1 takes the first practitioner's specialties; value(0) gives a default-constructed
        // practitioner if the list is empty.
        w.reg.serfr1 = quint32(w.practitioners.value(0).specialties);
        return w;
    }();
    return w;
}

// The raw bytes of every tooth, in chart order, joined and written as hex text, so two mouths can
// be compared as strings.
QString teethText(const Patient &p)
{
    QByteArray all;
    for (const TannFaersla &t : p.teeth)
        all += t.baeti();
    return QString::fromLatin1(all.toHex());
}

// What a patient came out as, in one line.
QString summary(const Patient &p)
{
    // The first arg call fills %1 to %4: name, id, address and post code number. The later calls
    // fill %5 to %9: line count, cost, posting count, document count and the teeth text.
    return QStringLiteral("%1|%2|%3 %4|%5|%6|%7|%8|%9")
        .arg(p.name, p.kt, p.address, p.post.num)
        .arg(p.lines.size())
        .arg(p.cost())
        .arg(p.postings.size())
        .arg(p.documents.size())
        .arg(teethText(p));
}

// Every section test works in that practice; without its word lists and post codes there is
// nothing to test.
class DemoSections : public ::testing::Test {
protected:
    // A failed assertion here stops each test before its body runs, when the street list or the
    // register could not be loaded.
    void SetUp() override
    {
        ASSERT_FALSE(world().streets.isEmpty()) << "postcodes.csv was not found";
        ASSERT_FALSE(world().reg.byNum.isEmpty()) << "the starter register was not found";
    }
};

} // namespace

TEST_F(DemoSections, TheSameSeedMakesTheSamePatientsAndAnotherSeedOthers)
{
    // The summaries of patients 1 to 40 from a fresh maker with the given seed.
    auto patients = [](quint32 seed) {
        PatientMaker m(world(), seed);
        QStringList out;
        for (int uniq = 1; uniq <= 40; ++uniq)
            out << summary(m.makePatient(uniq));
        return out;
    };
    const QStringList a = patients(5);
    EXPECT_EQ(a, patients(5));
    const QStringList b = patients(6);
    // Not one of the 40 patients may be the same between seeds 5 and 6, so the seed reaches every
    // patient.
    int same = 0;
    for (int i = 0; i < a.size(); ++i)
        same += a[i] == b[i] ? 1 : 0;
    EXPECT_EQ(same, 0);
}

TEST_F(DemoSections, PeopleHaveValidIdsAgesGuardiansAndAFirstVisit)
{
    // Only makePerson runs here, so ids, names, dates and guardians are checked without teeth or a
    // card.
    PatientMaker m(world(), 21);
    QSet<QString> ids;
    int children = 0, elderly = 0, deceased = 0, inactive = 0;
    for (int uniq = 1; uniq <= 600; ++uniq) {
        Patient p;
        p.uniq = uniq;
        m.makePerson(p);
        SCOPED_TRACE(p.name.toStdString());
        EXPECT_TRUE(Kt_valid(p.kt)) << p.kt.toStdString();
        // Ids must be unique across all 600 people.
        EXPECT_FALSE(ids.contains(p.kt));
        ids.insert(p.kt);
        EXPECT_LE(p.name.size(), 36);
        EXPECT_EQ(Gender_from_name(p.name), p.gender);
        EXPECT_EQ(ageOn(p.birth, kToday), p.years);
        // A guardian is set exactly for those under 18, and every such guardian's id must be
        // valid.
        EXPECT_EQ(p.guardian.isEmpty(), p.years >= 18);
        if (p.years < 18) {
            ++children;
            EXPECT_TRUE(Kt_valid(p.guardianKt));
        }
        elderly += p.years >= 67 ? 1 : 0;
        if (!p.gsm.isEmpty()) {
            EXPECT_TRUE(Phone_is_mobile(p.gsm)) << p.gsm.toStdString();
        }
        EXPECT_TRUE(p.email.isEmpty() || Email_valid(p.email)) << p.email.toStdString();
        // The first visit: a working day of the history, after the second birthday.
        EXPECT_TRUE(workday(p.reg));
        // The lower bound is the earlier of the history's start and twenty days before today.
        EXPECT_GE(p.reg, qMin(world().start, kToday - 20));
        EXPECT_LE(p.reg, kToday);
        EXPECT_GE(p.end, p.reg);
        EXPECT_LE(p.end, kToday);
        // A person may be deceased or inactive, but never both.
        EXPECT_FALSE(p.deceased && p.inactive);
        if (p.deceased) {
            ++deceased;
            EXPECT_GE(p.ageNow, 70);
        }
        inactive += p.inactive ? 1 : 0;
        // main is a 1-based practitioner number, from 1 up to the number of practitioners.
        EXPECT_GE(p.main, 1);
        EXPECT_LE(p.main, world().practitioners.size());
    }
    // Over 600 people: more than 80 children, more than 60 aged 67 or over, more than 20 inactive,
    // and at least one deceased.
    EXPECT_GT(children, 80);
    EXPECT_GT(elderly, 60);
    EXPECT_GT(deceased, 0);
    EXPECT_GT(inactive, 20);
}

TEST_F(DemoSections, EveryStreetLiesInTheTownOfItsPostCodes)
{
    // The word list: every post code of a street is in postcodes.csv, in the street's own town.
    QString err;
    // Maps each post code number to its place; QHash::insert replaces, so a repeated number keeps
    // the last place read.
    const QList<PostCode> postcodes = readPostcodes(&err);
    ASSERT_FALSE(postcodes.isEmpty()) << err.toStdString();
    QHash<QString, QString> place;
    for (const PostCode &p : postcodes)
        place.insert(p.num, p.place);
    for (const Street &s : streets()) {
        ASSERT_FALSE(s.postcodes.isEmpty()) << s.name.toStdString();
        for (const QString &num : s.postcodes)
            EXPECT_EQ(place.value(num), s.town) << s.name.toStdString() << " " << num.toStdString();
    }
    // streetsIn over the full post code list must keep every street, so no street is dropped for
    // want of a code.
    EXPECT_EQ(streetsIn(postcodes).size(), streets().size());

    // The patients: "Laugavegur 57" never goes with 212 (Garðabær).
    PatientMaker m(world(), 17);
    QSet<QString> towns;
    for (int uniq = 1; uniq <= 600; ++uniq) {
        Patient p;
        p.uniq = uniq;
        m.makePerson(p);
        // The street name is taken as the address up to its first space, so this match only works
        // for names with no space in them.
        const QString name = p.address.section(QLatin1Char(' '), 0, 0);
        SCOPED_TRACE((p.address + QLatin1Char(' ') + p.post.num).toStdString());
        EXPECT_EQ(place.value(p.post.num), p.post.place);
        bool found = false;
        // A patient's street must be a listed one with that name, in the post code's town, that
        // lists that code.
        for (const Street &s : streets())
            found = found || (s.name == name && s.town == p.post.place && s.postcodes.contains(p.post.num));
        EXPECT_TRUE(found);
        towns.insert(p.post.place);
    }
    // The 600 patients must come from more than 10 different towns, Reykjavík among them.
    EXPECT_GT(towns.size(), 10) << "patients from around the country, too";
    EXPECT_TRUE(towns.contains(QString::fromUtf8("Reykjavík")));

    // The practice's own address.
    const DemoPractice practice = world().practice;
    // The practice address is checked the same way: postLine is the post code number, a space,
    // then the place that belongs to that number.
    const QString street = practice.address.section(QLatin1Char(' '), 0, 0);
    const QString num = practice.postLine.section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(practice.postLine.section(QLatin1Char(' '), 1), place.value(num));
    bool found = false;
    for (const Street &s : streets())
        found = found || (s.name == street && s.postcodes.contains(num));
    EXPECT_TRUE(found) << practice.address.toStdString() << ", " << practice.postLine.toStdString();
}

TEST_F(DemoSections, TeethComeThroughByAgeAndCardEffectsReachTheChart)
{
    Teeth young {};
    // At 4 years, each of the first 32 positions except every eighth one (i % 8 == 7) must be
    // StadaOkomin, and every position from 32 up to kTennur must be StadaEngin. At 13, those same
    // 28 of the first 32 turn StadaEngin.
    eruptTeeth(young, 4.0);
    for (int i = 0; i < 32; ++i)
        if (i % 8 != 7) {
            EXPECT_EQ(young[size_t(i)].stada(), StadaOkomin) << i;
        }
    for (int i = 32; i < kTennur; ++i)
        EXPECT_EQ(young[size_t(i)].stada(), StadaEngin) << i;
    eruptTeeth(young, 13.0);
    for (int i = 0; i < 32; ++i)
        if (i % 8 != 7) {
            EXPECT_EQ(young[size_t(i)].stada(), StadaEngin) << i;
        }

    Teeth t {};
    eruptTeeth(t, 30.0);
    // Here the effect code is 256 plus a filling material, and the mask 0x2 | 0x4 fills the O and
    // D surfaces; M lies outside the mask and stays FlotHeil.
    applyEffect(t, 4, 0x2 | 0x4, 256 + FlotComposit); // an O and D filling
    EXPECT_EQ(t[4].flotur(StadurO), FlotComposit);
    EXPECT_EQ(t[4].flotur(StadurD), FlotComposit);
    EXPECT_EQ(t[4].flotur(StadurM), FlotHeil);
    // Code 513 fills every root of tooth 6, rootsOf(6) of them. Code 768 plus a state sets that
    // state, here StadaTapud on tooth 9.
    applyEffect(t, 6, 0, 513); // a root filling of a three-rooted molar
    for (int r = 0; r < rootsOf(6); ++r)
        EXPECT_TRUE(t[6].rot(r) & RotFyllt) << r;
    applyEffect(t, 9, 0, 768 + StadaTapud);
    EXPECT_EQ(t[9].stada(), StadaTapud);
    // After these effects, every tooth's stored dmf must equal the dmf computed from the tooth.
    for (const TannFaersla &tooth : t)
        EXPECT_EQ(tooth.dmf(), tooth.reiknadDmf());

    // The mouth a patient comes with: the older, the more teeth lost or filled.
    PatientMaker m(world(), 8);
    double youngMissing = 0, oldMissing = 0;
    int youngCount = 0, oldCount = 0;
    for (int uniq = 1; uniq <= 400; ++uniq) {
        Patient p;
        p.uniq = uniq;
        m.makePerson(p);
        m.makeFirstMouth(p);
        // Age is taken at the first visit, the time the first mouth is made for, not today.
        const double age = yearsBetween(p.birth, p.reg);
        int missingOrFilled = 0;
        for (const TannFaersla &tooth : p.teeth) {
            EXPECT_EQ(tooth.dmf(), tooth.reiknadDmf());
            missingOrFilled += tooth.dmf() != DmfEkkert ? 1 : 0;
        }
        // Patients aged 30 to 59 count in neither group.
        if (age < 30) {
            youngMissing += missingOrFilled;
            ++youngCount;
        } else if (age >= 60) {
            oldMissing += missingOrFilled;
            ++oldCount;
        }
    }
    ASSERT_GT(youngCount, 0);
    ASSERT_GT(oldCount, 0);
    // The mean of missing or filled teeth at 60 and over must be more than twice the mean under
    // 30.
    EXPECT_GT(oldMissing / oldCount, 2 * youngMissing / youngCount);
}

TEST_F(DemoSections, VisitsArePricedForTheAgeAndEveryPaidVisitIsPaidInFull)
{
    PatientMaker m(world(), 33);
    int paidVisits = 0, insurerShares = 0, lastInvoice = 0;
    for (int uniq = 1; uniq <= 150; ++uniq) {
        const Patient p = m.makePatient(uniq);
        SCOPED_TRACE(p.name.toStdString());
        QMap<int, QPair<qint64, qint64>> visit; // day -> charges, payments
        int num = 1, day = 0;
        for (const CardLine &l : p.lines) {
            // Line numbers run 1, 2, 3 and so on without a gap, and dates never go backwards.
            EXPECT_EQ(l.num, num++);
            EXPECT_GE(l.rdate, day);
            day = l.rdate;
            EXPECT_GE(l.rdate, p.reg);
            EXPECT_LE(l.rdate, kToday);
            (l.payment() ? visit[l.rdate].second : visit[l.rdate].first) += l.rsum;
            if (l.payment())
                insurerShares += l.number == QStringLiteral("TR") || l.number == QString::fromUtf8("SÍ") ? 1 : 0;
            // An adult of working age pays the general price or, on the staff, special terms.
            const int years = ageOn(p.birth, l.rdate);
            // The fee class sits in bits 14 and 15 of flags: flags 0x8000 gives (0x8000 >> 14) & 3
            // = 2.
            const int feeClass = (l.flags >> 14) & 3;
            // Only charge lines of kind 0 with a positive sum are checked, and only for patients
            // aged 18 to 66 on that line's day.
            if (!l.payment() && l.kind() == 0 && l.rsum > 0 && years >= 18 && years < 67) {
                EXPECT_EQ(feeClass, p.staff ? GjaldSerkjor : GjaldAlmennt);
            }
        }
        // Every day with any payment must have payments equal to its charges; days with charges
        // and no payment are not checked.
        for (auto it = visit.cbegin(); it != visit.cend(); ++it)
            if (it.value().second != 0) {
                ++paidVisits;
                EXPECT_EQ(it.value().first, it.value().second) << "visit " << it.key();
            }
        // One posting per posted line; invoice numbers rise from visit to visit.
        int posted = 0;
        for (const CardLine &l : p.lines)
            posted += l.bokf ? 1 : 0;
        EXPECT_EQ(p.postings.size(), posted);
        // posting[5] is the invoice number and may never fall, even across patients, since
        // lastInvoice carries over. posting[2] is the 1-based number of a line, and that line must
        // be posted.
        for (const QVariantList &posting : p.postings) {
            EXPECT_GE(posting[5].toInt(), lastInvoice);
            lastInvoice = posting[5].toInt();
            EXPECT_TRUE(p.lines[size_t(posting[2].toInt() - 1)].bokf);
        }
    }
    EXPECT_GT(paidVisits, 300);
    EXPECT_GT(insurerShares, 50);
    // After all 150 patients, the maker's next invoice number is one past the last one used.
    EXPECT_EQ(m.nextInvoice(), lastInvoice + 1);
}

TEST_F(DemoSections, SomeLongStandingPatientsHaveSevenHundredLines)
{
    // The first patient of 50 or more with visits, and every 400th after, gets a card of 700 lines
    // or more, the same for the same seed.
    PatientMaker m(world(), 33);
    // A second maker with the same seed must give the same summary for every patient, long cards
    // included.
    PatientMaker same(world(), 33);
    int longCards = 0;
    for (int uniq = 1; uniq <= 150; ++uniq) {
        const Patient p = m.makePatient(uniq);
        EXPECT_EQ(summary(p), summary(same.makePatient(uniq)));
        if (p.lines.size() < 700)
            continue;
        ++longCards;
        SCOPED_TRACE(p.name.toStdString());
        EXPECT_GE(p.years, 50);
        // nextNum is the number the next line would take, one past the last line.
        EXPECT_EQ(p.nextNum, int(p.lines.size()) + 1);
        QSet<int> nums;
        QMap<int, QPair<qint64, qint64>> day;
        for (const CardLine &l : p.lines) {
            nums.insert(l.num);
            (l.payment() ? day[l.rdate].second : day[l.rdate].first) += l.rsum;
        }
        EXPECT_EQ(nums.size(), int(p.lines.size()));
        // The card's cost less what was paid must equal the sum, over all days, of charges less
        // payments.
        EXPECT_EQ(p.cost() - p.paid(), [&] {
            qint64 owed = 0;
            for (auto it = day.cbegin(); it != day.cend(); ++it)
                owed += it.value().first - it.value().second;
            return owed;
        }());
        // the extra texts and postings still name their own lines
        for (const QVariantList &t : p.ltexti)
            if (t[1].toInt() > 0) {
                ASSERT_LE(t[1].toInt(), int(p.lines.size()));
                EXPECT_TRUE(p.lines[size_t(t[1].toInt() - 1)].flags & 0x2000);
            }
        for (const QVariantList &f : p.postings)
            EXPECT_TRUE(p.lines[size_t(f[2].toInt() - 1)].bokf);
    }
    // At least one of the 150 patients must get such a card.
    EXPECT_GE(longCards, 1);
}

TEST_F(DemoSections, TheBookHasLunchOnWorkdaysAndNeverTwoBookingsInOneSlot)
{
    const int first = Day_make(1, 6, 2024), last = Day_make(30, 6, 2024);
    EXPECT_FALSE(workday(Day_make(15, 6, 2024))); // Saturday
    EXPECT_FALSE(workday(Day_make(17, 6, 2024))); // the national day
    EXPECT_TRUE(workday(Day_make(14, 6, 2024)));
    // From Saturday 15 June, the next workday skips Sunday the 16th and the 17th, which gives the
    // 18th.
    EXPECT_EQ(nextWorkday(Day_make(15, 6, 2024)), Day_make(18, 6, 2024));

    // A diary over June for 2 practitioners starts out holding exactly one lunch booking per
    // practitioner per workday. Each has uniq -2 and the lunch slot in the last two decimal digits
    // of its slot.
    Diary d(first, last, 2);
    int workdays = 0;
    for (int day = first; day <= last; ++day)
        workdays += workday(day) ? 1 : 0;
    ASSERT_EQ(int(d.bookings().size()), 2 * workdays);
    for (const Booking &b : d.bookings()) {
        EXPECT_TRUE(workday(b.dags));
        EXPECT_EQ(b.uniq, -2);
        EXPECT_EQ(b.slot % 100, Diary::kLunch);
    }

    // A day filled up: the bookings and the lunch break never share a slot.
    Rng r(3);
    const int day = Day_make(14, 6, 2024);
    // A bit mask of the slots taken on one day, starting with the lunch break's four slots from
    // kLunch up; a three-slot booking at s takes bits s to s+2.
    quint64 taken = quint64(0xF) << Diary::kLunch;
    int booked = 0;
    // Books three-slot visits for practitioner 1 until book returns a negative value. No booking
    // may overlap lunch or an earlier booking, or run past the day's last slot.
    for (int s; (s = d.book(day, 1, 3, r)) >= 0; ++booked) {
        const quint64 mask = quint64(0x7) << s;
        EXPECT_EQ(taken & mask, 0u) << s;
        EXPECT_LE(s + 3, Diary::kDaySlots);
        taken |= mask;
    }
    EXPECT_GE(booked, 6);
    // After book refuses, every three-slot window in the day must overlap something taken, so book
    // refuses only a full day.
    for (int s = 0; s + 3 <= Diary::kDaySlots; ++s)
        EXPECT_NE(taken & (quint64(0x7) << s), 0u) << "refused while slot " << s << " was free";
    EXPECT_GE(d.book(day, 2, 3, r), 0) << "the other practitioner's day is free";
    // A Saturday, and 1 July, which lies outside the diary's range, both return -1.
    EXPECT_EQ(d.book(Day_make(15, 6, 2024), 1, 2, r), -1);
    EXPECT_EQ(d.book(Day_make(1, 7, 2024), 1, 2, r), -1);

    // Slot 5 must come out as 09:15. The text must start with the names written without Icelandic
    // letters, Þórður as Tordur and Ásta as Asta.
    const QString reminder
        = reminderText(QStringLiteral("Þórður"), QStringLiteral("Ásta Jónsdóttir"), day, 5, QStringLiteral("555-1234"));
    EXPECT_TRUE(reminder.contains(QStringLiteral("kl. 09:15"))) << reminder.toStdString();
    EXPECT_TRUE(reminder.startsWith(QStringLiteral("Tordur tannlaeknir minnir a, ad Asta"))) << reminder.toStdString();
}

TEST_F(DemoSections, DocumentsReadBackAndThePictureIsAnImage)
{
    // Two generators with the same seed must give the same picture bytes, which Qt must load as a
    // 96 by 120 image.
    Rng a(4), b(4);
    const QByteArray picture = patientPicture(a);
    EXPECT_EQ(picture, patientPicture(b));
    QImage image;
    ASSERT_TRUE(image.loadFromData(picture));
    EXPECT_EQ(image.size(), QSize(96, 120));

    PatientMaker m(world(), 12);
    QMap<int, int> types;
    for (int uniq = 1; uniq <= 300; ++uniq) {
        const Patient p = m.makePatient(uniq);
        for (const QVariantList &d : p.documents) {
            // d[1] is the document type and d[6] its blob. Type 8 starts with the Hjartasjúkdómar=
            // text, type 9 starts with V:1, and type 3 is a picture 96 pixels wide.
            const int type = d[1].toInt();
            ++types[type];
            const QByteArray blob = d[6].toByteArray();
            if (type == 8) {
                EXPECT_TRUE(QString::fromUtf8(blob).startsWith(QString::fromUtf8("Hjartasjúkdómar=")));
            }
            if (type == 9) {
                EXPECT_TRUE(blob.startsWith("V:1\r\nT:00:"));
            }
            if (type == 3) {
                EXPECT_TRUE(QImage::fromData(blob).width() == 96);
            }
            // d[3] may never lie before the patient's first visit.
            EXPECT_GE(d[3].toInt(), p.reg);
        }
    }
    // Each of the types 3, 8 and 9 must appear at least once across the 300 patients.
    for (int type : { 3, 8, 9 })
        EXPECT_GT(types.value(type), 0) << type;
}
