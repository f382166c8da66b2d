/*
 * Checks the tables of a Glimra data store record by record and builds a text report of what it
 * finds. verifyFolder turns a folder or address into a read-only Store, with optional postcodes,
 * and hands it to verifyStore, which runs a Verifier. Verifier::run checks the patient table
 * first, or only reads its numbers, so that the patient set exists before the other tables test
 * their patient references. Each table check follows the same order: beginTable, then readRecords
 * with a per-row lambda, then finishTable, which adds that table's counts to the shared report. A
 * stop request is polled after every row and between tables, and it marks the report as stopped.
 */
#include "tool/verification.h"
#include "tool/verifier_p.h"

#include "chart/tooth/toothtext.h"
#include "datastore/dataform.h"
#include "datastore/fields.h"
#include "datastore/pgserver.h"
#include "foundation/dates.h"
#include "foundation/kennitala.h"
#include "foundation/seams.h"
#include "foundation/texthelpers.h"
#include "tool/migration.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <iterator>
#include <vector>

namespace glimra {

namespace verification_detail {

// Windows-1252's characters in 128..159 (the others there are not characters).
bool ansiSpecial(char16_t c)
{
    static constexpr char16_t special[] = { 0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
        0x0160, 0x2039, 0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161,
        0x203A, 0x0153, 0x017E, 0x0178 };
    return std::find(std::begin(special), std::end(special), c) != std::end(special);
}

// Character codes 32..255 of the Windows code page; memo texts may also hold tab, LF and CR.
bool textOk(const QString &text, bool memo)
{
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c >= 32 && c < 128)
            continue;
        if (c >= 160 && c <= 255)
            continue;
        if (memo && (c == 9 || c == 10 || c == 13))
            continue;
        if (c > 255 && ansiSpecial(c))
            continue;
        return false;
    }
    return true;
}

// Tooth judged by the numeric value of its name (rule A).
bool toothRuleA(const QString &name, bool fallback)
{
    bool ok = false;
    const int v = name.toInt(&ok);
    const int value = ok ? v : 0;
    if (value <= 9 || value % 10 == 0)
        return fallback;
    const int q = value / 10, t = value % 10;
    if (q >= 1 && q <= 4 && t >= 1 && t <= 8)
        return true;
    if (q >= 5 && q <= 8 && t >= 1 && t <= 6)
        return true;
    return false;
}

// Rule B: "1x".."4x" pass, anything else as rule A.
bool toothRuleB(const QString &name, bool fallback)
{
    if (name.size() == 2 && name[1] == u'x')
        return name[0] >= u'1' && name[0] <= u'4';
    return toothRuleA(name, fallback);
}

// The name of a tooth value as the card shows it; above the areas, the last digit and "x".
QString toothName(int v)
{
    const QString text = tann_int2str(v);
    return text.isEmpty() ? QString::number(v % 10) + QLatin1Char('x') : text;
}

// Values are bound by position in list order. Every column of every row is copied into rows, which
// are appended, not replaced. On a prepare or exec failure, error receives the store's description
// and the result is false.
bool Verifier::query(const QString &sql, const QVariantList &values, QList<QVariantList> *rows, QString *error)
{
    QSqlQuery qy(m_s.database());
    qy.setForwardOnly(true);
    if (!qy.prepare(sql)) {
        *error = m_s.describe(qy.lastError());
        return false;
    }
    for (int i = 0; i < values.size(); ++i)
        qy.bindValue(i, values[i]);
    if (!qy.exec()) {
        *error = m_s.describe(qy.lastError());
        return false;
    }
    const int n = qy.record().count();
    while (qy.next()) {
        QVariantList row;
        for (int i = 0; i < n; ++i)
            row << qy.value(i);
        rows->append(row);
    }
    // next() also returns false when fetching fails partway, so the error is checked after the
    // loop as well. Rows fetched before the failure stay in rows.
    if (qy.lastError().isValid()) {
        *error = m_s.describe(qy.lastError());
        return false;
    }
    return true;
}

// Each phrase is passed to Number_word in two grammatical forms together with its count. The error
// line is written only when errors is above zero; otherwise the "no error found" line takes its
// place.
void Verifier::addTotals(const QString &file, qint64 records, qint64 faulty, qint64 errors)
{
    line(QString());
    line(Number_word(records, tr8("Alls var lesin "), tr8("Alls voru lesnar ")) + Thousands_text(records)
        + Number_word(records, tr8(" færsla"), tr8(" færslur")) + tr8(" úr ") + file);
    if (errors > 0)
        line(Number_word(errors, tr8("Alls fannst "), tr8("Alls fundust ")) + Thousands_text(errors)
            + Number_word(errors, tr8(" villa"), tr8(" villur")) + tr8(" í ") + Thousands_text(faulty)
            + Number_word(faulty, tr8(" færslu"), tr8(" færslum")));
    else
        line(tr8("Engin villa fannst!"));
    line(QString());
}

// Clears the per-table counters before any early return, so finishTable always totals this table
// alone. Returns false when the table is absent from the catalogue or from the store, or when
// counting fails. The count it returns is the upper bound that checkFaerslur and checkFylgiskj use
// for serial numbers.
bool Verifier::beginTable(const VerifyTableInfo &t, const TableDef **def, qint64 *count)
{
    m_tableErrors = m_faulty = m_read = 0;
    m_recordErrors = 0;
    line(QString());
    line(tr8("Sannprófar ") + t.reportName + QLatin1Char(' ') + t.description);
    line(QString());
    *def = findTable(t.catalogueName);
    if (!*def || !m_s.hasTable((*def)->fileName)) {
        addError(tablePath(t.reportName), tr8("Taflan finnst ekki!"));
        return false;
    }
    QList<QVariantList> rows;
    QString err;
    if (!query(QStringLiteral("SELECT COUNT(*) FROM %1").arg(q((*def)->sqlName())), {}, &rows, &err)) {
        addError(tablePath(t.reportName), tr8("Villa við lestur færslu: ") + err);
        return false;
    }
    *count = rows.value(0).value(0).toLongLong();
    line(tr8("Færslufjöldi: ") + Thousands_text(*count));
    return true;
}

// Rows are ordered by the primary key, or, when there is none, by the auto-increment field or else
// the row-id column, which keeps the report order stable. Columns arrive in the order of fields,
// and the lambdas read them by that position.
template <typename Each>
void Verifier::readRecords(const VerifyTableInfo &t, const TableDef &def, const QList<QString> &fields, Each each)
{
    QStringList cols;
    for (const QString &f : fields)
        cols << q(f);
    QStringList order;
    for (const QString &k : def.primaryKey)
        order << q(k);
    if (order.isEmpty())
        order << q(def.autoIncField().isEmpty() ? QString::fromLatin1(kRowIdColumn) : def.autoIncField());
    QSqlQuery qy(m_s.database());
    qy.setForwardOnly(true);
    const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                            .arg(cols.join(QLatin1Char(',')), q(def.sqlName()), order.join(QLatin1Char(',')));
    if (!qy.prepare(sql) || !qy.exec()) {
        addError(tablePath(t.reportName), tr8("Villa við lestur færslu: ") + m_s.describe(qy.lastError()));
        endRecord();
        return;
    }
    // m_read is counted before the callback runs, and endRecord follows each row. A status line
    // appears every 100 rows. A stop request returns at once and skips the final error check.
    while (qy.next()) {
        ++m_read;
        each(qy);
        endRecord();
        if (m_read % 100 == 0)
            status(tr8("Les færslu #") + Thousands_text(m_read));
        if (stopRequested()) {
            m_r.stopped = true;
            return;
        }
    }
    if (qy.lastError().isValid()) {
        addError(tablePath(t.reportName), tr8("Villa við lestur færslu: ") + m_s.describe(qy.lastError()));
        endRecord();
    }
}

// Runs even when beginTable failed, so a missing table still prints totals with zero records read.
void Verifier::finishTable(const VerifyTableInfo &t)
{
    addTotals(t.reportName, m_read, m_faulty, m_tableErrors);
    m_r.errors += m_tableErrors;
    m_r.records += m_read;
}

// Does nothing unless run has enabled the reference test. Zero, values below -1 and values at or
// above kPatientLimit report an invalid number. -1 reports "not on file" without indexing the set,
// because n < 1 is tested first. 1..kPatientLimit-1 report "not on file" only when the set lacks
// them.
void Verifier::patientRef(qint64 n)
{
    if (!m_refTest)
        return;
    if (n != 0 && n >= -1 && n < kPatientLimit) {
        if (n < 1 || !m_patients[size_t(n)])
            recordError(tr8("Sjúklingur ekki á skrá (%1)").arg(n));
    } else {
        recordError(tr8("Númer sjúklings ógilt (%1)").arg(n));
    }
}

// ---- Patient.db ---------------------------------------------------------------------------

void Verifier::checkPatients(const VerifyTableInfo &t)
{
    // The set is cleared and marked as built before the table is opened. If the table is missing,
    // the set stays empty, and with the patient-number test on, later references all report "not
    // on file".
    std::fill(m_patients.begin(), m_patients.end(), 0);
    m_patientSetBuilt = true;
    const TableDef *def = nullptr;
    qint64 count = 0;
    if (beginTable(t, &def, &count)) {
        namespace p = db::patient;
        const VerifyTests &ts = m_o.tests;
        const bool postcodes = ts.postcode && m_o.postcodes.has_value();
        readRecords(t, *def,
            { p::punique, p::id, p::guardian_id, p::guardian, p::name, p::address0, p::postcode, p::hphone, p::wphone,
                p::gsm, p::last_date, p::email, p::init_adm_date, p::next_date, p::rec_date, p::kost, p::paid,
                p::warn_flag },
            [&](const QSqlQuery &r) {
                const qint64 punique = r.value(0).toLongLong();
                setKey(punique);
                const QString id = r.value(1).toString();
                const QString guardianId = r.value(2).toString();
                const QString guardian = r.value(3).toString();
                // A patient counts as active only when neither bit 16 nor bit 512 of warn_flag is
                // set. Most of the tests below run only for active patients.
                const bool active = (r.value(17).toLongLong() & (16 | 512)) == 0;
                if (punique < 1 || punique >= kPatientLimit)
                    recordError(tr8("Númer sjúklings óeðlilegt"));
                else
                    m_patients[size_t(punique)] = 1;
                // The branches are ordered by length. An empty id is reported as missing. An id
                // over nine characters fails if Kt_valid rejects it, and a valid ten-character id
                // is still reported for its missing hyphen. Lengths 1..5 and 7..9 are wrong
                // outright, and six characters must form a valid ddmmyy date.
                if (ts.kennitala) {
                    const qsizetype len = id.size();
                    if (len == 0)
                        recordError(tr8("Kennitölu vantar"));
                    else if (len > 9 && !Kt_valid(id))
                        recordError(tr8("Kennitala er röng (%1)").arg(id));
                    else if (len == 10)
                        recordError(tr8("Bandstrik vantar í kennitölu (%1)").arg(id));
                    else if ((len >= 1 && len <= 5) || (len >= 7 && len <= 9))
                        recordError(tr8("Kennitala er röng (%1)").arg(id));
                    else if (len == 6 && !Date_ddmmyy_valid(id))
                        recordError(tr8("Fæðingardagur rangur (%1)").arg(id));
                    if (ts.guardian && active && !id.isEmpty() && id == guardianId)
                        recordError(tr8("Kennitala forráðamanns sama og sjúklings (%1)").arg(id));
                }
                if (ts.age && active) {
                    // Ids shorter than six characters leave age at -1, which skips the child and
                    // adult tests. An age Kt_age cannot compute becomes 121, so that record also
                    // gets the "too high" error.
                    int age = -1;
                    if (id.size() >= 6) {
                        age = Kt_age(id);
                        if (age < 0) {
                            recordError(tr8("Aldur óútreiknanlegur (kennitala=%1)").arg(id));
                            age = 121;
                        }
                    }
                    if (age >= 0 && age <= 17 && guardianId.isEmpty() && guardian.isEmpty())
                        recordError(tr8("Kennitölu og nafn forráðamanns vantar fyrir barn/ungling (%1)").arg(age));
                    // Runs only when this record has no error yet, so an earlier fault suppresses
                    // it. It applies to ages 25..66 that still have a guardian id or name.
                    if (ts.guardian && m_recordErrors == 0 && age >= 25 && age <= 66
                        && (!guardianId.isEmpty() || !guardian.isEmpty()))
                        recordError(tr8("Forráðamaður skráður á fullorðinn sjúkling (%1)").arg(age));
                    if (age > 120)
                        recordError(tr8("Aldur sjúklings er óeðlilega hár (%1)").arg(age));
                }
                if (ts.name && active) {
                    // A name fails as abnormal when, after trimming, it has six characters or
                    // fewer or has no space at all. A single word therefore fails whatever its
                    // length.
                    const QString name = r.value(4).toString().trimmed();
                    if (name.isEmpty())
                        recordError(tr8("Nafn vantar"));
                    else if (name.contains(QStringLiteral("  ")))
                        recordError(tr8("Nafn inniheldur mörg orðabil (%1)").arg(name));
                    else if (!textOk(name, false))
                        recordError(tr8("Nafn gallað (%1)").arg(name));
                    else if (name.size() <= 6 || !name.contains(QLatin1Char(' ')))
                        recordError(tr8("Nafn óeðlilegt (%1)").arg(name));
                }
                if (ts.guardian && active) {
                    if (!guardianId.isEmpty() && !Kt_valid(guardianId))
                        recordError(tr8("Kennitala forráðamanns er röng (%1)").arg(guardianId));
                    // Each missing-half test requires the record to be error-free so far. A wrong
                    // guardian id therefore hides the "name missing" error for the same record.
                    if (m_recordErrors == 0 && !guardianId.isEmpty() && guardian.isEmpty())
                        recordError(tr8("Nafn forráðamanns vantar"));
                    if (m_recordErrors == 0 && !guardian.isEmpty() && guardianId.isEmpty())
                        recordError(tr8("Kennitölu forráðamanns vantar"));
                }
                if (ts.address && active) {
                    const QString address = r.value(5).toString().trimmed();
                    if (address.isEmpty())
                        recordError(tr8("Heimilisfang vantar"));
                    else if (!textOk(address, false))
                        recordError(tr8("Heimilisfang gallað"));
                }
                // The postcode test needs both the option and a loaded set. When readPostcodes
                // found nothing, the set is nullopt and the test is skipped after run's warning.
                // Codes are trimmed before lookup, but the message shows the raw value.
                if (postcodes && active) {
                    const QString pc = r.value(6).toString();
                    if (pc.isEmpty())
                        recordError(tr8("Póstnúmer vantar"));
                    else if (!m_o.postcodes->contains(pc.trimmed()))
                        recordError(tr8("Póstnúmer ógilt (%1)").arg(pc));
                }
                const QString gsm = r.value(9).toString();
                if (ts.phone && active) {
                    const QString h = r.value(7).toString(), w = r.value(8).toString();
                    if (!h.isEmpty() && !Phone_valid(h))
                        recordError(tr8("Heimasími ógildur (%1)").arg(h));
                    if (!w.isEmpty() && !Phone_valid(w))
                        recordError(tr8("Vinnusími ógildur (%1)").arg(w));
                    // A mobile number must pass both Phone_valid and Phone_is_mobile. gsm is read
                    // outside the phone test because the missing-mobile check below also uses it.
                    if (!gsm.isEmpty() && !(Phone_valid(gsm) && Phone_is_mobile(gsm)))
                        recordError(tr8("Farsími ógildur (%1)").arg(gsm));
                }
                const qint64 lastDate = r.value(10).toLongLong();
                // Reports a missing mobile only for active patients whose last_date is a valid day
                // within 1095 days before m_today.
                if (ts.missingMobile && active && gsm.isEmpty() && validDay(lastDate) && lastDate > m_today - 1095)
                    recordError(tr8("GSM-númer vantar"));
                if (ts.email) {
                    const QString email = r.value(11).toString();
                    if (!email.isEmpty() && !Email_valid(email))
                        recordError(tr8("Netfang ógilt (%1)").arg(email));
                }
                if (ts.dates && active) {
                    if (!validDay(r.value(12).toLongLong()))
                        recordError(tr8("Dags. ógild (init_adm_date)"));
                    // Each pair gives a column position in the select list and its message. The
                    // readable date is appended only when the value lies between 0 and 3000000
                    // exclusive.
                    static const QList<QPair<int, const char *>> days = { { 10, "Dags. ógild (last_date) = " },
                        { 13, "Dags. ógild (next_date) = " }, { 14, "Dags. ógild (rec_date)  = " } };
                    for (const auto &d : days) {
                        const qint64 v = r.value(d.first).toLongLong();
                        if (!validDay(v))
                            recordError(tr8(d.second) + QString::number(v) + QStringLiteral(" = ")
                                + (v > 0 && v < 3000000 ? Day_text_dd_mm_yyyy(int(v)) : QString()));
                    }
                }
                // Either amount may be zero, or must lie in 0..9999999. The debt test runs
                // regardless of the other two: kost 2000000 with paid 500000 gives 1500000, which
                // is over 999999.
                const double kost = r.value(15).toDouble(), paid = r.value(16).toDouble();
                if (kost != 0 && (kost < 0 || kost > 9999999))
                    recordError(tr8("Heildarupphæð óeðlileg"));
                if (paid != 0 && (paid < 0 || paid > 9999999))
                    recordError(tr8("Innborgað alls óeðlileg"));
                if (kost - paid > 999999)
                    recordError(tr8("Skuld óeðlilega há"));
            });
    }
    finishTable(t);
}

// Builds the patient set without checking the patient table, for when only the reference test
// needs it. A missing table or a failed query returns silently with an empty set. Numbers outside
// 1..kPatientLimit-1 are ignored.
void Verifier::readPatientSet(const VerifyTableInfo &t)
{
    std::fill(m_patients.begin(), m_patients.end(), 0);
    m_patientSetBuilt = true;
    line(QString());
    addInfo(tr8("Finnur alla sjúklinga á skrá ") + t.reportName);
    line(QString());
    const TableDef *def = findTable(t.catalogueName);
    if (!def || !m_s.hasTable(def->fileName))
        return;
    QSqlQuery qy(m_s.database());
    qy.setForwardOnly(true);
    if (!qy.exec(QStringLiteral("SELECT %1 FROM %2").arg(q(db::patient::punique), q(def->sqlName()))))
        return;
    while (qy.next()) {
        const qint64 n = qy.value(0).toLongLong();
        if (n >= 1 && n < kPatientLimit)
            m_patients[size_t(n)] = 1;
    }
}

// ---- Rec.db -----------------------------------------------------------------------------

void Verifier::checkRec(const VerifyTableInfo &t)
{
    const TableDef *def = nullptr;
    qint64 count = 0;
    if (beginTable(t, &def, &count)) {
        namespace c = db::rec;
        readRecords(t, *def, { c::punique, c::num, c::number, c::flags, c::effect, c::text, c::rdate, c::rsum },
            [&](const QSqlQuery &r) {
                const qint64 punique = r.value(0).toLongLong();
                setKey(punique, r.value(1).toLongLong());
                patientRef(punique);
                const QString number = r.value(2).toString();
                // The tooth is bits 16..23 of flags; 255 there, or an empty procedure number,
                // skips the test. The row is reported only when rules A and B disagree, with
                // effect > 0 as their fallback.
                const int tooth = int((r.value(3).toLongLong() >> 16) & 0xFF);
                const qint64 effect = r.value(4).toLongLong();
                if (!number.isEmpty() && tooth != 255) {
                    const QString name = toothName(tooth);
                    const bool a = toothRuleA(name, effect > 0), b = toothRuleB(name, effect > 0);
                    if (a != b) {
                        recordError(tr8("Tannnúmer ógilt: Aðgerð=%1 tonn=%2 effe=%3").arg(number, name).arg(effect));
                        // The second line explains the first; it is not a defect of its own.
                        line(Pad_right_min(recordKey(), 12) + QStringLiteral(": ")
                            + tr8("Villuprófun tannar (ósamræmi): ok1=%1 ok2=%2")
                                  .arg(a ? QStringLiteral("OK") : QStringLiteral("??"),
                                      b ? QStringLiteral("OK") : QStringLiteral("??")));
                    }
                }
                if (!textOk(r.value(5).toString(), false))
                    recordError(tr8("Skýring gölluð"));
                if (m_o.tests.dates && !validDay(r.value(6).toLongLong()))
                    recordError(tr8("Dags. reiknings ógild"));
                const qint64 rsum = r.value(7).toLongLong();
                // Zero always passes. Any other amount must lie within ±9999999.
                if (rsum != 0 && (rsum > 9999999 || rsum < -9999999))
                    recordError(tr8("Upphæð óeðlileg"));
            });
    }
    finishTable(t);
}

// ---- Faerslur.db ------------------------------------------------------------------------

void Verifier::checkFaerslur(const VerifyTableInfo &t)
{
    const TableDef *def = nullptr;
    qint64 count = 0;
    if (beginTable(t, &def, &count)) {
        namespace c = db::faerslur;
        readRecords(t, *def, { c::Dags, c::Ser, c::Uniq, c::Lina, c::Flags, c::Upph }, [&](const QSqlQuery &r) {
            const qint64 dags = r.value(0).toLongLong(), ser = r.value(1).toLongLong();
            setKey(dags, ser);
            if (m_o.tests.dates && !validDay(dags))
                recordError(tr8("Dags. ógild"));
            // A serial above the table's row count from beginTable is invalid: in a 500-row table,
            // ser 501 fails.
            if (ser < 0 || ser > count)
                recordError(tr8("Færslunúmer ógilt"));
            patientRef(r.value(2).toLongLong());
            const qint64 lina = r.value(3).toLongLong();
            if (lina < 0 || lina > 200000)
                recordError(tr8("Línunúmer ógilt (%1)").arg(lina));
            const qint64 flags = r.value(4).toLongLong();
            if (flags < 0 || flags > 500)
                recordError(tr8("Flags ógilt (%1)").arg(flags));
            const qint64 upph = r.value(5).toLongLong();
            if (upph != 0 && (upph > 9999999 || upph < -9999999))
                recordError(tr8("Upphæð óeðlileg"));
        });
    }
    finishTable(t);
}

// ---- Dagbok.db --------------------------------------------------------------------------

void Verifier::checkDagbok(const VerifyTableInfo &t)
{
    const TableDef *def = nullptr;
    qint64 count = 0;
    if (beginTable(t, &def, &count)) {
        namespace c = db::dagbok;
        readRecords(
            t, *def, { c::Dags, c::Slot, c::Uniq, c::Flags, c::Len, c::Texti, c::gefid }, [&](const QSqlQuery &r) {
                const qint64 dags = r.value(0).toLongLong(), slot = r.value(1).toLongLong();
                setKey(dags, slot);
                if (m_o.tests.dates && !validDay(dags))
                    recordError(tr8("Dags. ógild (%1)").arg(dags));
                if (slot < 0) {
                    recordError(tr8("Tímabil ógilt (%1)").arg(slot));
                } else {
                    // Slots above 4999 use a thousands layout, and others a hundreds layout. 7123
                    // gives practitioner 7 - 5 = 2 and index 123, within the limit of 288. 2597
                    // gives practitioner 25, over 24, and index 97, over 96, so both errors are
                    // reported.
                    qint64 practitioner = 0, index = 0, most = 0;
                    if (slot > 4999) {
                        practitioner = slot / 1000 - 5;
                        index = slot % 1000;
                        most = 288;
                    } else {
                        practitioner = slot / 100;
                        index = slot % 100;
                        most = 96;
                    }
                    if (index > most)
                        recordError(tr8("Tímabil ógilt (%1)").arg(index));
                    if (practitioner > 24)
                        recordError(tr8("Læknisnúmer í slotti er ógilt (%1)").arg(practitioner));
                }
                const qint64 uniq = r.value(2).toLongLong();
                // Uniq values -1 and -2 are exempt from the patient reference test.
                if (uniq != -1 && uniq != -2)
                    patientRef(uniq);
                const qint64 flags = r.value(3).toLongLong();
                if (flags < 0 || flags > 15)
                    recordError(tr8("Flags ógilt"));
                const qint64 len = r.value(4).toLongLong();
                if (len < 1 || len > 168)
                    recordError(tr8("Len ógilt (%1)").arg(len));
                if (!textOk(r.value(5).toString(), false))
                    recordError(tr8("Texti gallaður"));
                if (m_o.tests.dates && !validDay(r.value(6).toLongLong()))
                    recordError(tr8("Dags. ógild (gefid)"));
            });
    }
    finishTable(t);
}

// ---- Fylgiskj.db, Texti.db, Ltexti.db ---------------------------------------------------

void Verifier::checkFylgiskj(const VerifyTableInfo &t)
{
    const TableDef *def = nullptr;
    qint64 count = 0;
    if (beginTable(t, &def, &count)) {
        namespace c = db::fylgiskj;
        readRecords(t, *def, { c::Ser, c::Uniq, c::Type, c::Lys, c::Dags, c::Skyring }, [&](const QSqlQuery &r) {
            const qint64 ser = r.value(0).toLongLong(), uniq = r.value(1).toLongLong();
            setKey(ser, uniq);
            // Serials are allowed up to 1000 above the row count.
            if (ser < 0 || ser > count + 1000)
                recordError(tr8("Raðnúmer ógilt"));
            patientRef(uniq);
            const qint64 type = r.value(2).toLongLong();
            if (type < 0 || type > 10)
                recordError(tr8("Tegund ógild"));
            if (!textOk(r.value(3).toString(), false))
                recordError(tr8("Lýsing gölluð"));
            if (m_o.tests.dates && !validDay(r.value(4).toLongLong()))
                recordError(tr8("Dags. ógild"));
            if (!textOk(r.value(5).toString(), false))
                recordError(tr8("Skýring gölluð"));
        });
    }
    finishTable(t);
}

void Verifier::checkTexti(const VerifyTableInfo &t)
{
    const TableDef *def = nullptr;
    qint64 count = 0;
    if (beginTable(t, &def, &count)) {
        namespace c = db::texti;
        // All three text columns are checked as memo text, so tab, LF and CR are accepted in them.
        readRecords(t, *def, { c::Unique, c::Text, c::Diag, c::Warn }, [&](const QSqlQuery &r) {
            const qint64 uniq = r.value(0).toLongLong();
            setKey(uniq);
            patientRef(uniq);
            if (!textOk(r.value(1).toString(), true))
                recordError(tr8("Texti gallaður"));
            if (!textOk(r.value(2).toString(), true))
                recordError(tr8("Texti (diag) gallaður"));
            if (!textOk(r.value(3).toString(), true))
                recordError(tr8("Texti (warn) gallaður"));
        });
    }
    finishTable(t);
}

void Verifier::checkLtexti(const VerifyTableInfo &t)
{
    const TableDef *def = nullptr;
    qint64 count = 0;
    if (beginTable(t, &def, &count)) {
        namespace c = db::ltexti;
        readRecords(t, *def, { c::Uniq, c::Ref, c::Text }, [&](const QSqlQuery &r) {
            const qint64 uniq = r.value(0).toLongLong(), ref = r.value(1).toLongLong();
            setKey(uniq, ref);
            patientRef(uniq);
            // ref must lie in 0..100000. Only the text column is checked for characters.
            if (ref < 0 || ref > 100000)
                recordError(tr8("Tilvísun röng (%1)").arg(ref));
            if (!textOk(r.value(2).toString(), true))
                recordError(tr8("Texti gallaður"));
        });
    }
    finishTable(t);
}

// When the options give no today, the system day is used, and m_dayLimit is that day plus
// kDaysAhead. The header line records the clock time and m_o.folder.
VerifyReport Verifier::run()
{
    const qint64 started = appClock().ticks();
    m_today = m_o.today != 0 ? m_o.today : Day_today();
    m_dayLimit = m_today + kDaysAhead;
    line(QString());
    line(
        appClock().now().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + tr8("    Sannprófun gagna í ") + m_o.folder);
    line(QString(84, QLatin1Char('_')));
    if (m_o.tests.postcode && !m_o.postcodes)
        addInfo(tr8("Póstnúmerataflan finnst ekki og því verða póstnúmer ekki villuprófuð!"));

    // The patient table is handled before the loop, through all[0], so that its set exists for
    // every later reference test. The loop then skips it. This relies on verifyTableList putting
    // Patient first.
    const QList<VerifyTableInfo> &all = verifyTableList();
    const bool patientsChosen = m_o.tables.contains(VerifyTable::Patient);
    if (patientsChosen)
        checkPatients(all[0]);
    else if (m_o.tests.patientNumber)
        readPatientSet(all[0]);
    // The reference test is on only when it was chosen and a patient set was actually built, by
    // either path above.
    m_refTest = m_o.tests.patientNumber && m_patientSetBuilt;
    for (const VerifyTableInfo &t : all) {
        if (stopRequested() || m_r.stopped)
            break;
        if (t.table == VerifyTable::Patient || !m_o.tables.contains(t.table))
            continue;
        switch (t.table) {
        case VerifyTable::Rec:
            checkRec(t);
            break;
        case VerifyTable::Faerslur:
            checkFaerslur(t);
            break;
        case VerifyTable::Dagbok:
            checkDagbok(t);
            break;
        case VerifyTable::Fylgiskj:
            checkFylgiskj(t);
            break;
        case VerifyTable::Texti:
            checkTexti(t);
            break;
        case VerifyTable::Ltexti:
            checkLtexti(t);
            break;
        case VerifyTable::Patient:
            break;
        }
    }
    if (stopRequested())
        m_r.stopped = true;
    // Checks of the store itself run only when requested and only if the run was not stopped.
    if (m_o.storeChecks && !m_r.stopped)
        checkStoreItself();

    line(QString());
    if (m_r.stopped)
        line(tr8("Hætt við verkið!"));
    if (m_r.errors > 0)
        line(Number_word(m_r.errors, tr8("Alls fannst "), tr8("Alls fundust ")) + Thousands_text(m_r.errors)
            + Number_word(m_r.errors, tr8(" villa"), tr8(" villur")) + tr8(" í skránum!"));
    else
        line(tr8("Engin villa fannst!"));
    // The rate uses the same elapsed milliseconds shown in the duration line.
    const qint64 ms = appClock().ticks() - started;
    line(tr8("Vinnslan tók ") + Duration_text(ms));
    line(tr8("Alls voru lesnar ") + Thousands_text(m_r.records) + tr8(" færslur.  Afköst = ")
        + verifyRate(m_r.records, ms) + tr8(" færslur/sekúndu"));
    return m_r;
}

} // namespace verification_detail

using namespace verification_detail;

// Built once and returned by reference, so findVerifyTable can return pointers into it. The order
// is also the order in which run checks the tables.
const QList<VerifyTableInfo> &verifyTableList()
{
    static const QList<VerifyTableInfo> list = {
        { VerifyTable::Patient, tr8("&Sjúklingaskrá"), QStringLiteral("Patient.db"), db::patient::table,
            tr8("(Sjúklingaskrá)") },
        { VerifyTable::Rec, tr8("Aðgerðalínur"), QStringLiteral("Rec.db"), db::rec::table, tr8("(Færslur á korti)") },
        { VerifyTable::Faerslur, tr8("Færslutengingar"), QStringLiteral("Faerslur.db"), db::faerslur::table,
            tr8("(Tengiskrá fyrir færslur)") },
        { VerifyTable::Dagbok, tr8("Dagbók"), QStringLiteral("Dagbok.db"), db::dagbok::table, tr8("(Tímapantanir)") },
        { VerifyTable::Fylgiskj, tr8("Fylgiskjöl"), QStringLiteral("Fylgiskj.db"), db::fylgiskj::table,
            tr8("(Fylgiskjöl)") },
        { VerifyTable::Texti, tr8("Athugasemdir um sjúklinga"), QStringLiteral("Texti.db"), db::texti::table,
            tr8("(Athugasemdir um sjúklinga)") },
        { VerifyTable::Ltexti, tr8("Athugasemdir við aðgerðalínur"), QStringLiteral("Ltexti.db"), db::ltexti::table,
            tr8("(Athugasemdir við aðgerðalínur)") },
    };
    return list;
}

// A trailing ".db" on the input is dropped without regard to case. Each report name loses its last
// three characters before a case-insensitive compare, so "patient.DB" and "Patient" find the same
// entry. The function returns null when nothing matches.
const VerifyTableInfo *findVerifyTable(const QString &name)
{
    QString n = name.trimmed();
    if (n.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive))
        n.chop(3);
    for (const VerifyTableInfo &t : verifyTableList()) {
        QString r = t.reportName;
        r.chop(3);
        if (r.compare(n, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

// Lines are joined with CR LF, with no line ending after the last one.
QString VerifyReport::text() const { return lines.join(QStringLiteral("\r\n")); }

// Computes records per second in thousandths, rounded by adding half of ms. For example, 1500
// records in 2000 ms give (1500000000 + 1000) / 2000 = 750000, which prints as "750,000". When ms
// is zero or negative, the division is skipped and records × 1000000 is used unrounded.
QString verifyRate(qint64 records, qint64 ms)
{
    const qint64 thousandths = ms > 0 ? (records * 1000 * 1000 + ms / 2) / ms : records * 1000 * 1000;
    return Thousands_text(thousandths / 1000) + QLatin1Char(',')
        + QStringLiteral("%1").arg(thousandths % 1000, 3, 10, QLatin1Char('0'));
}

// Both outputs start at zero and are then handed to highestIn for each table and field pair in
// turn. The first failing lookup returns false with its error. The invoice number comes from
// faerslur's numer field alone.
bool highestNumbersInUse(Store &store, qint64 *patient, qint64 *invoice, QString *error)
{
    *patient = 0;
    *invoice = 0;
    const QList<QPair<QString, QString>> patientFields
        = { { db::patient::table, db::patient::punique }, { db::rec::table, db::rec::punique },
              { db::texti::table, db::texti::Unique }, { db::ltexti::table, db::ltexti::Uniq },
              { db::aetlun::table, db::aetlun::Uniq }, { db::dagbok::table, db::dagbok::Uniq },
              { db::faerslur::table, db::faerslur::Uniq }, { db::gironum::table, db::gironum::Uniq },
              { db::hold::table, db::hold::Uniq }, { db::fylgiskj::table, db::fylgiskj::Uniq },
              { db::bidlisti::table, db::bidlisti::Uniq }, { db::sms_send::table, db::sms_send::Id } };
    for (const auto &pf : patientFields)
        if (!highestIn(store, pf.first, pf.second, patient, error))
            return false;
    return highestIn(store, db::faerslur::table, db::faerslur::numer, invoice, error);
}

VerifyReport verifyStore(Store &store, const VerifyOptions &options)
{
    Verifier v(store, options);
    return v.run();
}

// Looks first in a LocalDB folder beside the data folder, then in the data folder itself. It
// returns the first existing path, cleaned, or an empty string when neither exists.
QString findPostcodeStore(const QString &dataFolder)
{
    const QString name = StoreLocation::storeFileName(Folder::Local);
    for (const QString &candidate :
        { dataFolder + QStringLiteral("/../LocalDB/") + name, dataFolder + QLatin1Char('/') + name }) {
        if (QFileInfo::exists(candidate))
            return QDir::cleanPath(candidate);
    }
    return {};
}

// Returns nullopt, not an empty set, for an empty path, a store that will not open, a missing
// postcode table or a failed query. Callers can therefore tell "no table" apart from "no codes".
// Codes are trimmed as they are stored.
std::optional<QSet<QString>> readPostcodes(const QString &localStoreFile)
{
    if (localStoreFile.isEmpty())
        return std::nullopt;
    QString err;
    StoreLocation where;
    where.path = localStoreFile;
    std::unique_ptr<Store> s = Store::open(where, Folder::Local, Store::OpenMode::ReadOnly, &err);
    if (!s || !s->hasTable(db::pnum::table))
        return std::nullopt;
    QList<QVariantList> rows;
    const SqlDialect &d = s->dialect();
    if (!s->exec(QStringLiteral("SELECT %1 FROM %2")
                     .arg(d.quoteName(db::pnum::Num), d.quoteName(findTable(db::pnum::table)->sqlName())),
            {}, &err, &rows))
        return std::nullopt;
    QSet<QString> out;
    for (const QVariantList &r : std::as_const(rows))
        out.insert(r.value(0).toString().trimmed());
    return out;
}

VerifyReport verifyFolder(const QString &folderOrAddress, VerifyOptions options)
{
    VerifyReport r;
    // Every refusal adds a blank line and a padded key line to the report and echoes both through
    // onLine when it is set. It also counts one error and marks the report as unable to run.
    auto refuse = [&](const QString &key, const QString &message) {
        r.lines << QString() << Pad_right_min(key, 12) + QStringLiteral(": ") + message;
        if (options.onLine) {
            options.onLine(QString());
            options.onLine(r.lines.last());
        }
        r.errors = 1;
        r.couldNotRun = true;
        return r;
    };
    const QString text = folderOrAddress.trimmed();
    if (text.isEmpty())
        return refuse(QString(), tr8("Tilgreindu gagnasafn með gögnum Glimra!"));
    StoreLocation where = storeLocationFor(text, Folder::Data);
    // Only the SQLite backend is checked as a folder on disk, and only there are postcodes loaded
    // when the caller supplied none. Other backends go straight to opening the store.
    if (where.backend == Backend::SQLite) {
        if (!QFileInfo(text).isDir())
            return refuse(QDir::toNativeSeparators(text), tr8("Þetta gagnasafn finnst ekki!"));
        if (!QFileInfo::exists(where.path))
            return refuse(QDir::toNativeSeparators(text), tr8("Þetta gagnasafn inniheldur ekki skrár Glimra!"));
        if (options.tests.postcode && !options.postcodes)
            options.postcodes = readPostcodes(findPostcodeStore(text));
    }
    // A folder name set by the caller is kept. Otherwise SQLite shows the folder in native
    // separators and other backends show the store path.
    if (options.folder.isEmpty())
        options.folder = where.backend == Backend::SQLite ? QDir::toNativeSeparators(text) : where.path;
    QString err;
    std::unique_ptr<Store> store = Store::open(where, Folder::Data, Store::OpenMode::ReadOnly, &err);
    if (!store)
        return refuse(QDir::toNativeSeparators(where.path), err);
    // A store that opens but has no patient table is refused as not holding Glimra files.
    if (!store->hasTable(db::patient::table))
        return refuse(options.folder, tr8("Þetta gagnasafn inniheldur ekki skrár Glimra!"));
    return verifyStore(*store, options);
}

void registerMigrationVerifier()
{
    // Verifies every table of the open data store. It returns false only when the run could not
    // start, so a report with errors still returns true, with its text in report.
    setMigrationVerifier([](TDataForm &data, QString *report) {
        Store *s = data.dataStore();
        if (!s) {
            *report = tr8("Gagnasafnið er ekki opið.");
            return false;
        }
        VerifyOptions o;
        o.folder = QDir::toNativeSeparators(s->location().path);
        o.tables.clear();
        for (const VerifyTableInfo &t : verifyTableList())
            o.tables << t.table;
        const VerifyReport r = verifyStore(*s, o);
        *report = r.text();
        return !r.couldNotRun;
    });
}

} // namespace glimra
