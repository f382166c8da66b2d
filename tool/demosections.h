#pragma once
// The demo practice's generator, section by section. Every patient is drawn from one random
// stream in a fixed order, so the same seed gives the same practice; each section can also be run
// alone on a PatientMaker with a fixed seed (tool/tests/demosections_test.cpp).
//
//   people     demopeople.cpp     kennitölur, names, addresses, phones, ages and texts; the
//                                 practitioners and the practice
//   teeth      demoteeth.cpp      eruption, the mouth when a patient comes, chart effects,
//                                 periodontal charts
//   visits     demovisits.cpp     a patient's visits: examination and treatment
//   billing    demobilling.cpp    the register's prices, card lines, discounts, payments and the
//                                 insurer's share, invoices and postings, debts, giro slips, the
//                                 cost estimate
//   diary      demodiary.cpp      working days, the appointment book, reminders, the waiting list
//   documents  demodocuments.cpp  health histories, pictures, certificates, referrals, statuses
//   store      demostore.cpp      the rows of every table and the run that writes them
#include "card/procedures.h"
#include "chart/tooth/toothmodel.h"
#include "tool/demo.h"
#include "tool/demodata.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QRandomGenerator>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace glimra::demo {

// ---- Random choices -----------------------------------------------------------------------
class Rng {
public:
    explicit Rng(quint32 seed) : m_g(seed) {}
    // lo..hi, both included.
    int between(int lo, int hi) { return hi <= lo ? lo : lo + int(m_g.bounded(quint32(hi - lo + 1))); }
    // 0..n-1 for n >= 1; one draw also when n is 1.
    int index(int n) { return int(m_g.bounded(quint32(qMax(1, n)))); }
    double unit() { return m_g.generateDouble(); }
    bool chance(double p) { return unit() < p; }
    template <typename L>
    const auto &pick(const L &list)
    {
        return list[between(0, int(list.size()) - 1)];
    }

private:
    QRandomGenerator m_g;
};

using Teeth = std::array<TannFaersla, kTennur>;

// ---- People (demopeople.cpp) ----------------------------------------------------------------
QString makeKennitala(const QDate &birth, bool company, Rng &rng, QSet<QString> &used);
struct PostCode {
    QString num, place;
};
// The post codes of postcodes.csv, in the file's order.
QList<PostCode> readPostcodes(QString *error);
bool capitalArea(const QString &num);
// The streets whose every post code postcodes.csv gives to the street's own town.
QList<Street> streetsIn(const QList<PostCode> &postcodes);
double yearsBetween(int from, int to);
// Whole years on a day, rising on the day after the birthday (as Kt_age counts).
int ageOn(int birth, int day);
int practitionerCount(int patients);
QList<DemoPractitioner> makePractitioners(const DemoOptions &o);
DemoPractice makePracticeInfo(const DemoOptions &o, const QList<DemoPractitioner> &practitioners);

// ---- Teeth (demoteeth.cpp) -------------------------------------------------------------------
int rootsOf(int tooth);
// Teeth that have not come through are "not erupted"; the untouched others are sound.
void eruptTeeth(Teeth &teeth, double age);
bool presentPermanent(const TannFaersla &t);
// The chart place of surface bit 0..6 (M, O, D, L, B, C, R).
int surfacePlace(int bit);
// The chart effect of a card line on its tooth.
void applyEffect(Teeth &teeth, int tooth, int surfaces, int effect);
int surfaceCount(int bits);
// One of the ten 96-byte pages of a periodontal chart (hold.db).
QByteArray periodontalPage(Rng &rng, const Teeth &teeth, int base, int spread, bool yesNo);

// ---- Diary (demodiary.cpp) -------------------------------------------------------------------
int weekday(int day); // 0 Sunday .. 6 Saturday
bool workday(int day);
int nextWorkday(int day);

struct Booking {
    int dags = 0;
    int slot = 0;
    int uniq = 0;
    int flags = 0;
    int len = 1;
    QString text;
    int gefid = 0;
};

// The appointment book's slots in the months it covers: one 64-bit mask of taken slots per
// day and practitioner (slot 0 is 08:00 with 15-minute slots). Every working day starts with
// each practitioner's lunch break booked.
class Diary {
public:
    static constexpr int kDaySlots = 32; // 08:00-16:00
    static constexpr int kLunch = 16; // 12:00
    static constexpr int kLunchLen = 4;
    Diary(int first, int last, int practitioners);
    bool covers(int day) const { return day >= m_first && day <= m_last; }
    static int slotValue(int practitioner, int slot) { return (practitioner - 1) * 100 + slot; } // encoding 0
    // Books len slots for the practitioner on the day, from a random start; -1 when the day is full.
    int book(int day, int practitioner, int len, Rng &rng);
    void add(const Booking &b) { m_bookings.push_back(b); }
    std::vector<Booking> &bookings() { return m_bookings; }

private:
    quint64 &at(int day, int p) { return m_taken[size_t((day - m_first) * m_p + (p - 1))]; }
    int m_first, m_last, m_p;
    std::vector<quint64> m_taken;
    std::vector<Booking> m_bookings;
};

QString slotTime(int slot);
// The appointment reminder as the reminder run writes it (default template, SMS letters).
QString reminderText(const QString &practitioner, const QString &name, int day, int slot, const QString &phone);

// ---- Billing (demobilling.cpp) -----------------------------------------------------------------
// The procedures the generator uses.
struct Register {
    QHash<QString, Adgerd> byNum;
    quint32 serfr1 = 0;
    const Adgerd *find(const QString &num) const
    {
        auto it = byNum.constFind(num);
        return it == byNum.constEnd() ? nullptr : &it.value();
    }
    // The insurer's row of a procedure (the generated insurer tables price it at fee1).
    std::optional<SiTaxtaRod> siRow(const Adgerd &a) const
    {
        if (a.fee1 <= 0)
            return std::nullopt;
        return SiTaxtaRod { a.num, a.description, QString::number(a.fee1), QStringLiteral("0"), QString() };
    }
};
// The insurer's tariff as "Gera Taxta" leaves it: its number and the minister's tariff on every
// procedure the insurer pays for. Returns whether the procedure changed.
bool applyInsurerTariff(Adgerd &a);

struct CardLine {
    int num = 0;
    int rdate = 0;
    QString number, text;
    int effect = 0;
    int rsum = 0;
    quint32 flags = 0;
    int qty = 0; // 0: flagsb left empty (payments, discounts)
    bool bokf = false;
    bool payment() const { return (flags & 0x300) == 0x300; }
    int kind() const { return (flags >> 8) & 3; }
    int practitioner() const { return (flags >> 3) & 7; }
};
QByteArray flagsbOf(int qty);

// ---- Documents (demodocuments.cpp) -----------------------------------------------------------
QByteArray patientPicture(Rng &rng);

// ---- A patient -----------------------------------------------------------------------------
struct Patient {
    int uniq = 0;
    QString name;
    int gender = 0; // 0 man, 1 woman
    QString kt; // ten digits
    int birth = 0;
    double ageNow = 0;
    int years = 0; // whole years today
    QString address;
    PostCode post;
    QString hphone, wphone, gsm, email, job, group, reference;
    int gsmop = 0;
    QString guardian, guardianKt;
    int reg = 0, end = 0;
    bool inactive = false, deceased = false, staff = false, perio = false, sms = false;
    int main = 1;
    int recRepeat = 0;
    Teeth teeth {};
    std::vector<CardLine> lines;
    int nextNum = 1;
    int lastExam = 0;
    int lastVisit = 0;
    int pendingCrown = -1;
    bool debtor = false;
    int nextBooking = 0; // next_date: the earliest booking on or after today, 0 for none
    void noteBooking(int day, int today)
    {
        if (day >= today && (!nextBooking || day < nextBooking))
            nextBooking = day;
    }
    QList<QVariantList> postings, documents, ltexti, holds;
    QString note, diag, warn;
    // What finishing the patient decides.
    int recDate = 0;
    bool complete = false; // "Meðferð lokið"
    struct PlanLine {
        QString num;
        int tooth = 255;
    };
    QList<PlanLine> plan; // the cost estimate (AETLUN.DB)

    bool active() const { return !inactive && !deceased; }
    bool caries() const;
    qint64 cost() const; // the card's charges
    qint64 paid() const; // and payments
};

// What every patient is made in: the day, the practice, its register and the streets.
struct World {
    int today = 0;
    int start = 0; // the first day of the history
    QList<PostCode> postcodes; // postcodes.csv
    QList<Street> streets, capitalStreets; // those of the capital area apart

    QStringList males, females; // first names whose gender the name rule reads as meant
    QList<DemoPractitioner> practitioners;
    DemoPractice practice;
    Register reg; // filled from the store's register (or, in tests, from the starter register)
    // Everything but the register; false with *error when the post codes cannot be read.
    static bool make(const DemoOptions &o, World *world, QString *error);
};

// The rows a practice gathers beside its patients.
struct Debtor {
    int uniq;
    QString name, kt, address, postLine;
    int debt, day;
};
struct Giro {
    int uniq, day;
    QString number;
    int amount;
};
struct WaitEntry {
    int uniq, day;
    QString text;
};
struct SmsEntry {
    int uniq;
    QString name, to, text;
    int day, slot, practitioner;
};

// Makes the patients one after another from one random stream.
class PatientMaker {
public:
    PatientMaker(const World &world, quint32 seed);
    Patient makePatient(int uniq);

    // The sections in the order makePatient runs them. Each draws from the same stream.
    void makePerson(Patient &p); // people: who, where, how reached, when the patient came
    void makeFirstMouth(Patient &p); // teeth: the mouth when the patient came
    void makeTexts(Patient &p); // people: notes, diagnosis, warning
    void makeVisits(Patient &p); // visits, with their billing, bookings and documents
    void finishPatient(Patient &p); // the coming bookings, debts, documents, the cost estimate
    // billing: every 400th patient of 50 or more with two years of visits gets a long-standing card of 700
    // lines or more (periodontal maintenance paid at each visit, on invoices of years when the
    // practice did not number them). Its own random stream, so that every other row of the
    // practice is what it would be without it.
    bool wantsLongCard(const Patient &p);
    void lengthenCard(Patient &p);

    // A card line priced by the register for the fee class, with its chart effect; the index of
    // the line in p.lines, -1 for a procedure the register lacks.
    int addLine(Patient &p, int day, int practitioner, int feeClass, const QString &num, int tooth = 255,
        int surfaces = 0, int qty = 1);

    const World &world() const { return m_world; }
    Diary &diary() { return *m_diary; }
    int nextInvoice() const { return m_nextInvoice; }
    int invoices() const { return m_invoices; }
    const QList<Debtor> &debtors() const { return m_debtors; }
    const QList<Giro> &giros() const { return m_giros; }
    const QList<WaitEntry> &waiting() const { return m_waiting; }
    const QList<SmsEntry> &sms() const { return m_sms; }

private:
    // One visit of makeVisits.
    struct Visit {
        int day = 0;
        double age = 0;
        int years = 0;
        int practitioner = 1;
        int feeClass = 0;
        size_t firstLine = 0;
        bool first = false;
        bool rootCanal = false, treated = false;
    };
    struct History {
        int lastXray = 0, lastPerioChart = 0;
        bool takesStatus = false;
    };
    void examine(Patient &p, const Visit &v, History &h); // visits
    void treat(Patient &p, Visit &v); // visits
    void billVisit(Patient &p, const Visit &v); // billing: discount, payment, invoice
    void bookVisit(Patient &p, const Visit &v); // diary
    void statusDocument(Patient &p, const Visit &v, const History &h); // documents
    int nextVisit(const Patient &p, int day); // visits
    void bookComing(Patient &p); // diary: recall, the filling that waits, the waiting list
    void settleCard(Patient &p); // billing: debtors and giro slips
    void takeDocuments(Patient &p); // documents
    void planTreatment(Patient &p); // billing: the cost estimate

    const World &m_world;
    quint32 m_seed = 0;
    int m_olderWithVisits = 0;
    Rng m_rng;
    QSet<QString> m_kts;
    std::unique_ptr<Diary> m_diary;
    int m_nextInvoice = 1;
    int m_invoices = 0;
    QList<Debtor> m_debtors;
    QList<Giro> m_giros;
    QList<WaitEntry> m_waiting;
    QList<SmsEntry> m_sms;
};

// ---- The run (demostore.cpp) ------------------------------------------------------------------
// Makes new stores in dataDir and localDir (created when missing), fills them, closes them and
// writes the settings into options.folder/Vorp.ini; false with *error on failure (what was made is
// the caller's to remove).
bool writePractice(const DemoOptions &options, const QString &dataDir, const QString &localDir,
    const DemoProgress &progress, DemoReport *report, QString *error);
// makeDemoPractice for a caller that holds the folder's DemoFolderLock.
bool makeDemoPracticeLocked(
    const DemoOptions &options, const DemoProgress &progress, DemoReport *report, QString *error);

} // namespace glimra::demo
