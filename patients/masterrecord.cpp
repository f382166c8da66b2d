/*
 * Reads, checks, saves and removes a patient's master record and the records tied to it. These are
 * the patient row in Patient.DB, the texts in TEXTI.DB, the notes in LTexti.db, the attachments
 * and picture in FylgiSkj.DB, and the name index Leit.DB where the store has it. Each database
 * step runs inside a UnitOfWork: the code checks locked() first, rolls back on the first failure
 * and commits at the end, so a save or removal lands whole or not at all. Small converters carry
 * page values to and from the tables: combo-box indexes are clamped to 0–3, status and SMS are
 * folded into warn_flag bits, and the share is held as text with a percent sign. The rest builds
 * texts from the open patient's values: a folder path, clipboard copies and the picture file name.
 */
#include "patients/masterrecord.h"

#include "datastore/dataform.h"
#include "datastore/engine.h"
#include "datastore/patientbykt.h"
#include "foundation/dates.h"
#include "foundation/eventlog.h"
#include "foundation/kennitala.h"
#include "foundation/seams.h"
#include "foundation/texthelpers.h"
#include "patients/nameindex.h"
#include "patients/unitofwork.h"

#include <QFile>
#include <QFileInfo>

namespace glimra {

namespace {
const QString kPatient = QStringLiteral("Patient.DB");
const QString kTexti = QStringLiteral("TEXTI.DB");
const QString kLTexti = QStringLiteral("LTexti.db");
const QString kFylgi = QStringLiteral("FylgiSkj.DB");

// The message for a patient number that has no row, with the number first.
QString notFound(int n)
{
    return QString::number(n) + QStringLiteral(": ") + QStringLiteral("Sjúklingur fannst ekki!");
}

// Deletes every record of patient n in a table with an index on its patient number.
bool deleteByPatient(Table &t, const QString &index, int n, QString *error)
{
    // Opens the table only when it is closed, so a table the caller already opened is reused.
    if (!t.isOpen() && !t.open(error))
        return false;
    if (!t.setIndexName(index, error))
        return false;
    // Limits the table to key n. Deleting the first record makes the next one first, so the loop
    // ends when the range is empty.
    t.setRange({ n }, { n });
    while (t.first()) {
        if (!t.deleteRecord(error))
            return false;
    }
    t.cancelRange();
    t.close();
    return true;
}
} // namespace

// A list position is the stored code: the gender index is written as one byte and the fee-class
// index as its digit in type.
QStringList genderItems()
{
    return { QStringLiteral("Óskilgr."), QStringLiteral("Maður"), QStringLiteral("Kona"),
        QStringLiteral("Ekki vitað") };
}
// Index 1 pairs with FlagInactive and index 2 with FlagDead, as in statusFromFlags.
QStringList statusItems() { return { QStringLiteral("Virkur"), QStringLiteral("Óvirkur"), QStringLiteral("Látinn") }; }
QStringList feeClassItems()
{
    return { QStringLiteral("Almennt"), QStringLiteral("SÍ-almennt"), QStringLiteral("Sérkjör"),
        QStringLiteral("SÍ-barnataxti") };
}
QStringList gsmopItems()
{
    // Index 0 is the empty choice, with no operator named.
    return { QString(), QStringLiteral("Siminn"), QStringLiteral("Vodafone"), QStringLiteral("Nova") };
}

// When both bits are set, FlagDead wins and the status reads 2.
int statusFromFlags(int flags)
{
    if (flags & FlagDead)
        return 2;
    if (flags & FlagInactive)
        return 1;
    return 0;
}

int flagsFromPage(int oldFlags, int status, bool wantsSms)
{
    // Clears the status and SMS bits and bit 0x1, then sets them again from the page. Every other
    // bit of oldFlags is kept.
    int f = oldFlags & ~(0x1 | FlagDead | FlagInactive | FlagWantsSms);
    if (status == 1)
        f |= FlagInactive;
    if (status == 2)
        f |= FlagDead;
    if (wantsSms)
        f |= FlagWantsSms;
    return f;
}

// A share with a value of 25 shows as "25%"; no value shows as an empty box.
QString trprosText(int trpros, bool hasValue) { return hasValue ? QString::number(trpros) + u'%' : QString(); }

int trprosValue(const QString &text, bool *hasValue)
{
    // Drops the percent sign, so " 25% " reads as 25. Text that is not a number gives 0 with
    // hasValue false, and GeymaClick stores that as a null share.
    const QString digits = Remove_percent(text).trimmed();
    bool ok = false;
    const int v = digits.toInt(&ok);
    if (hasValue)
        *hasValue = ok;
    return ok ? v : 0;
}

// ---- Reading ---------------------------------------------------------------------------------

bool loadPatientRecord(
    TDataForm &data, int punique, PatientRecord *rec, PatientTexts *texts, QString *error, OpenPatientValues *values)
{
    // The unit of work covers the whole read, because a patient without a texts record gets one
    // written here.
    UnitOfWork unit(data);
    if (!unit.locked()) {
        if (error)
            *error = QStringLiteral("Gagnagrunnurinn er læstur.");
        return false;
    }
    auto pat = patientsTable(data, kPatient);
    if (!pat || !pat->open(error))
        return false;
    if (!pat->findKey({ punique })) {
        if (error)
            *error = notFound(punique);
        return false;
    }
    PatientRecord r;
    r.number = punique;
    r.name = pat->text(QStringLiteral("name"));
    r.address = pat->text(QStringLiteral("address0"));
    r.postcode = pat->text(QStringLiteral("postcode"));
    // Shown through Kt_display, in whatever form the kennitala was stored.
    r.kennitala = Kt_display(pat->text(QStringLiteral("id")));
    r.hphone = pat->text(QStringLiteral("hphone"));
    r.wphone = pat->text(QStringLiteral("wphone"));
    r.gsm = pat->text(QStringLiteral("gsm"));
    r.email = pat->text(QStringLiteral("email"));
    r.job = pat->text(QStringLiteral("job"));
    r.pgroup = pat->text(QStringLiteral("pgroup"));
    r.reference = pat->text(QStringLiteral("reference"));
    r.guardian = pat->text(QStringLiteral("guardian"));
    r.guardianId = pat->text(QStringLiteral("guardian_id"));
    r.lastDate = pat->integer(QStringLiteral("last_date"));
    r.initDate = pat->integer(QStringLiteral("init_adm_date"));
    r.examDate = pat->integer(QStringLiteral("exam_date"));
    r.completeDate = pat->integer(QStringLiteral("complete_date"));
    // A share of 0 is no share: the box stays empty.
    r.trpros = trprosText(pat->integer(QStringLiteral("trpros")), pat->integer(QStringLiteral("trpros")) != 0);
    r.siStatus = pat->text(QStringLiteral("address4"));
    // A non-number reads as 0 through toInt, and values outside 0–3 are clamped so they always
    // name a combo-box item.
    r.feeClass = qBound(0, pat->text(QStringLiteral("type")).toInt(), 3);
    const QByteArray g = pat->bytes(QStringLiteral("gender"));
    // gender is a one-byte field; an empty one reads as 0, the first item.
    r.gender = g.isEmpty() ? 0 : qBound(0, int(quint8(g[0])), 3);
    r.flags = pat->integer(QStringLiteral("warn_flag"));
    r.status = statusFromFlags(r.flags);
    r.wantsSms = r.flags & FlagWantsSms;
    r.gsmop = qBound(0, pat->integer(QStringLiteral("gsmop")), 3);
    // Read while the patient row is still current, before the table closes.
    if (values)
        readOpenPatientValuesAt(data, *pat, punique, values);
    pat->close();

    // The texts record; a patient without one gets it now.
    PatientTexts tx;
    auto texti = patientsTable(data, kTexti);
    if (!texti || !texti->open(error))
        return false;
    if (texti->findKey({ punique })) {
        tx.text = texti->text(QStringLiteral("Text"));
        tx.diag = texti->text(QStringLiteral("Diag"));
        tx.warn = texti->text(QStringLiteral("Warn"));
    } else {
        if (!texti->append(error))
            return false;
        texti->setValue(QStringLiteral("Unique"), punique);
        if (!texti->post(error))
            return false;
    }
    texti->close();

    auto lt = patientsTable(data, kLTexti);
    // The notes record is keyed by patient and Ref 0. Any failure here is not an error: the notes
    // just stay empty.
    if (lt && lt->open() && lt->findKey({ punique, 0 }))
        r.notes = lt->text(QStringLiteral("Text"));
    if (lt)
        lt->close();
    // A failed commit discards the whole read, including a texts record just added.
    if (!unit.commit()) {
        if (error)
            *error = QStringLiteral("Ekki tókst að lesa sjúklinginn.");
        return false;
    }
    // The place is looked up from the post code after the unit ends. The out-parameters are filled
    // only on success.
    r.place = r.postcode.trimmed().isEmpty() ? QString() : data.lookupsveit(r.postcode.trimmed());
    *rec = r;
    if (texts)
        *texts = tx;
    return true;
}

QList<AttachmentInfo> loadAttachments(TDataForm &data, int punique)
{
    QList<AttachmentInfo> out;
    UnitOfWork unit(data);
    auto t = patientsTable(data, kFylgi);
    // An attachment list that cannot be read comes back empty, with no message.
    if (!unit.locked() || !t)
        return out;
    // Index uniqx with a one-key range limits the table to this patient's rows before it opens.
    t->setIndexName(QStringLiteral("uniqx"));
    t->setRange({ punique }, { punique });
    if (!t->open())
        return out;
    for (bool more = t->first(); more; more = t->next()) {
        AttachmentInfo a;
        a.ser = t->integer(QStringLiteral("Ser"));
        a.type = t->integer(QStringLiteral("Type"));
        a.subtype = t->integer(QStringLiteral("Subtype"));
        a.dags = t->integer(QStringLiteral("Dags"));
        a.dags2 = t->integer(QStringLiteral("Dags2"));
        a.flags = t->integer(QStringLiteral("Flags"));
        a.size = t->integer(QStringLiteral("Size"));
        a.lys = t->text(QStringLiteral("Lys"));
        a.skyring = t->text(QStringLiteral("Skyring"));
        out << a;
    }
    t->close();
    unit.commit();
    return out;
}

// ---- Typing checks ---------------------------------------------------------------------------

KennitalaEnter kennitalaEnter(const QString &typed, int feeClass)
{
    KennitalaEnter r;
    // The text is shown in display form, whatever was typed.
    r.text = Kt_display(typed.trimmed());
    r.feeClass = feeClass;
    const int age = Kt_age(r.text);
    // A readable age under 18, or 67 and over, moves the fee class to FeeSiAlmennt and tells the
    // page through feeChanged. An age of -1 leaves the class alone.
    if (age != -1 && (age < 18 || age >= 67) && feeClass != FeeSiAlmennt) {
        r.feeClass = FeeSiAlmennt;
        r.feeChanged = true;
    }
    r.valid = Kt_valid(r.text);
    return r;
}

QString kennitalaLeave(const QString &typed)
{
    // Stripped and hyphenated again; an empty box stays empty instead of going through
    // Kt_hyphenate.
    const QString s = Kt_strip(typed.trimmed());
    return s.isEmpty() ? QString() : Kt_hyphenate(s);
}

int nameLeaveGender(const QString &name, int gender)
{
    // Only an unset gender (0 or 3) is guessed, and only from a name longer than two characters; a
    // chosen gender is kept.
    if ((gender == 0 || gender == 3) && name.trimmed().size() > 2)
        return Gender_code_from_name(name.trimmed());
    return gender;
}

QString phoneLeave(const QString &typed, bool dash) { return Phone_display(typed.trimmed(), dash); }

// ---- Saving ----------------------------------------------------------------------------------

SaveOutcome GeymaClick(
    TDataForm &data, const PatientRecord &page, bool isNew, const QString &openKennitala, bool nameChanged)
{
    SaveOutcome out;
    const QString kt = page.kennitala.trimmed();
    // The checks, in order; each stops the save.
    if (kt.isEmpty()) {
        Show_error(QStringLiteral("Kennitölu / fæðingardag vantar!"));
        out.focusControl = QStringLiteral("idic");
        return out;
    }
    // A text that is neither a valid kennitala nor a ddmmyy date can still be saved if the user
    // agrees. These first checks run before the lock, so they need no rollback.
    if (!Kt_valid(kt) && !Date_ddmmyy_valid(kt)) {
        if (!Ask_warning(QStringLiteral("Kennitalan / dagsetningin er röng!") + QStringLiteral("\r\n")
                + QStringLiteral("Viltu samt halda áfram?"))) {
            Show_error(QStringLiteral("Kennitalan / dagsetningin er röng!"));
            out.focusControl = QStringLiteral("idic");
            return out;
        }
    }
    UnitOfWork unit(data);
    // A lock that cannot be taken returns ok false with no message.
    if (!unit.locked())
        return out;
    QString lookupError;
    // A holder of 0 or more means some patient already has this kennitala.
    const int holder = Patient_by_kt(data, kt, &lookupError);
    if (!lookupError.isEmpty()) {
        // Whether another patient has the kennitala cannot be told: nothing is saved.
        unit.rollback();
        Show_error(lookupError);
        out.focusControl = QStringLiteral("idic");
        return out;
    }
    // A holder is a clash only for a new patient, or when the kennitala differs from the one the
    // record was opened with; saving the open patient under its own kennitala passes.
    if (holder >= 0 && (isNew || kt != openKennitala.trimmed())) {
        unit.rollback();
        Show_error(QStringLiteral("Sjúklingur með þessa kennitölu er til fyrir!"));
        out.focusControl = QStringLiteral("idic");
        return out;
    }
    if (page.name.trimmed().isEmpty()) {
        unit.rollback();
        Show_error(QStringLiteral("Nafn sjúklings vantar!"));
        out.focusControl = QStringLiteral("nameic");
        return out;
    }

    QString error;
    // Each later failure rolls back, shows the message and returns with focusControl left empty.
    auto fail = [&](const QString &message) {
        unit.rollback();
        Show_error(message);
        out.ok = false;
        return out;
    };
    auto pat = patientsTable(data, kPatient);
    if (!pat || !pat->open(&error))
        return fail(error);
    int n = page.number;
    int oldFlags = 0;
    if (isNew) {
        // A new patient takes the next number and gets its TEXTI record at once, in the same unit,
        // as loadPatientRecord would otherwise add it.
        n = data.Next_patient_number();
        if (n <= 0)
            return fail(QStringLiteral("Ekki tókst að fá nýtt sjúklinganúmer."));
        if (!pat->append(&error))
            return fail(error);
        pat->setValue(QStringLiteral("punique"), n);
        pat->setValue(QStringLiteral("init_adm_date"), Day_today());
        auto texti = patientsTable(data, kTexti);
        if (!texti || !texti->open(&error))
            return fail(error);
        if (!texti->findKey({ n })) {
            if (!texti->append(&error))
                return fail(error);
            texti->setValue(QStringLiteral("Unique"), n);
            if (!texti->post(&error))
                return fail(error);
        }
        texti->close();
    } else {
        if (!pat->findKey({ n }))
            return fail(notFound(n));
        // The old flags are read so that bits the page does not show survive flagsFromPage.
        oldFlags = pat->integer(QStringLiteral("warn_flag"));
        if (!pat->edit(&error))
            return fail(error);
    }
    bool hasTr = false;
    const int tr = trprosValue(page.trpros, &hasTr);
    const QString name = page.name.trimmed();
    pat->setValue(QStringLiteral("name"), name);
    pat->setValue(QStringLiteral("address0"), page.address.trimmed());
    pat->setValue(QStringLiteral("postcode"), page.postcode.trimmed());
    pat->setValue(QStringLiteral("id"), kt);
    pat->setValue(QStringLiteral("hphone"), page.hphone.trimmed());
    pat->setValue(QStringLiteral("wphone"), page.wphone.trimmed());
    pat->setValue(QStringLiteral("gsm"), page.gsm.trimmed());
    pat->setValue(QStringLiteral("email"), page.email.trimmed());
    pat->setValue(QStringLiteral("job"), page.job.trimmed());
    pat->setValue(QStringLiteral("pgroup"), page.pgroup.trimmed());
    pat->setValue(QStringLiteral("reference"), page.reference.trimmed());
    pat->setValue(QStringLiteral("guardian"), page.guardian.trimmed());
    pat->setValue(QStringLiteral("guardian_id"), page.guardianId.trimmed());
    // An empty or non-numeric share is stored as null, not 0.
    pat->setValue(QStringLiteral("trpros"), hasTr ? QVariant(tr) : QVariant());
    pat->setValue(QStringLiteral("address4"), page.siStatus.trimmed());
    // Page indexes are clamped to 0–3, as they are on reading.
    pat->setValue(QStringLiteral("type"), QString::number(qBound(0, page.feeClass, 3)));
    pat->setValue(QStringLiteral("gender"), QByteArray(1, char(qBound(0, page.gender, 3))));
    pat->setValue(QStringLiteral("warn_flag"), flagsFromPage(oldFlags, page.status, page.wantsSms));
    pat->setValue(QStringLiteral("gsmop"), qBound(0, page.gsmop, 3));
    if (!pat->post(&error))
        return fail(error);
    pat->close();

    // The name index, with the patient in the same unit of work.
    if ((nameChanged || isNew) && data.dataStore() && data.dataStore()->hasTable(QStringLiteral("Leit.DB"))) {
        // Runs only when the name changed or the patient is new, and only where the store has
        // Leit.DB. A negative result fails the whole save, patient row included.
        if (Update_flex_in_unit(data, name, n, &error) < 0)
            return fail(QStringLiteral("Villa: ") + error);
    }
    // The notes.
    auto lt = patientsTable(data, kLTexti);
    if (!lt || !lt->open(&error))
        return fail(error);
    // The notes record (patient n, Ref 0) is edited when it exists and created otherwise.
    if (lt->findKey({ n, 0 })) {
        if (!lt->edit(&error))
            return fail(error);
    } else {
        if (!lt->append(&error))
            return fail(error);
        lt->setValue(QStringLiteral("Uniq"), n);
        lt->setValue(QStringLiteral("Ref"), 0);
    }
    lt->setValue(QStringLiteral("Text"), page.notes);
    if (!lt->post(&error))
        return fail(error);
    lt->close();
    // A failed commit returns ok false with no message.
    if (!unit.commit())
        return out;

    // The post code and its place, in the local folder.
    const QString pno = page.postcode.trimmed();
    const QString place = page.place.trimmed();
    // PNUM.DB is written after the commit and outside the unit. A failure there is only logged,
    // and the save still counts as done.
    if (!pno.isEmpty() && !place.isEmpty()) {
        auto pn = patientsTable(data, QStringLiteral("PNUM.DB"));
        if (pn && pn->open()) {
            // An existing post code gets the page's place written over it; a new one is appended.
            bool ok = pn->findKey({ pno }) ? pn->edit() : pn->append();
            if (ok) {
                pn->setValue(QStringLiteral("Num"), pno);
                pn->setValue(QStringLiteral("Sveit"), place);
                if (!pn->post(&error))
                    Log_event(QStringLiteral("PNUM"), error);
            }
            pn->close();
        }
    }
    out.ok = true;
    out.number = n;
    return out;
}

// ---- Taking off the register -------------------------------------------------------------------

bool cardHasLines(TDataForm &data, int punique)
{
    auto rec = patientsTable(data, QStringLiteral("rec.db"));
    // No rec.db table counts as no lines.
    if (!rec)
        return false;
    // Any record in the patient's range means the card has lines.
    rec->setRange({ punique }, { punique });
    if (!rec->open())
        return false;
    const bool any = rec->first();
    rec->close();
    return any;
}

bool EydaClick(TDataForm &data, int punique, const PatientHooks &hooks)
{
    // A hook given by the caller replaces the built-in card check.
    const bool lines = hooks.cardHasLines ? hooks.cardHasLines(punique) : cardHasLines(data, punique);
    if (lines) {
        Show_error(QStringLiteral("Það er ekki hægt að afskrá þennan sjúkling\r\nvegna þess að það eru færslur í "
                                  "kortinu!\r\nÞú gætir merkt hann sem óvirkan í staðinn."));
        return false;
    }
    if (!Ask_confirm(QStringLiteral("Viltu örugglega taka þennan sjúkling af skrá?")))
        return false;
    // Runs only after the user has confirmed.
    if (hooks.clearCostEstimate)
        hooks.clearCostEstimate(punique);

    QString error;
    {
        UnitOfWork unit(data);
        if (!unit.locked())
            return false;
        auto fail = [&](const QString &message) {
            unit.rollback();
            Show_error(QStringLiteral("Villa: ") + message);
            return false;
        };
        auto pat = patientsTable(data, kPatient);
        if (!pat || !pat->open(&error))
            return fail(error);
        // A missing patient or texts row is not an error; only a failed delete is.
        if (pat->findKey({ punique }) && !pat->deleteRecord(&error))
            return fail(error);
        pat->close();
        auto texti = patientsTable(data, kTexti);
        if (!texti || !texti->open(&error))
            return fail(error);
        if (texti->findKey({ punique }) && !texti->deleteRecord(&error))
            return fail(error);
        texti->close();
        // The diary and giro rows are removed through their uniqx range.
        for (const char *table : { "dagbok.DB", "gironum.DB" }) {
            auto t = patientsTable(data, QString::fromLatin1(table));
            if (!t || !deleteByPatient(*t, QStringLiteral("uniqx"), punique, &error))
                return fail(error);
        }
        // Name-index entries are removed only where the store has Leit.DB.
        if (data.dataStore() && data.dataStore()->hasTable(QStringLiteral("Leit.DB"))) {
            auto leit = patientsTable(data, QStringLiteral("Leit.DB"));
            if (!leit || !deleteNameEntries(*leit, punique, &error))
                return fail(error);
            leit->close();
        }
        if (!unit.commit())
            return false;
    }
    // The working list of the local folder.
    if (auto gl = patientsTable(data, QStringLiteral("girolist.db"))) {
        // The local working list is cleaned after the commit and outside the unit, so a failure is
        // only logged.
        if (data.localStore() && data.localStore()->hasTable(QStringLiteral("girolist.db"))
            && !deleteByPatient(*gl, QStringLiteral("uniqx"), punique, &error))
            Log_event(QStringLiteral("EydaClick"), error);
    }
    Log_details(QStringLiteral("Afskráning"), QStringLiteral("Sjúklingur=%1").arg(punique));
    return true;
}

// ---- Fee class and completion -----------------------------------------------------------------

int GetPatienttype(TDataForm &data, int punique)
{
    UnitOfWork unit(data);
    auto pat = patientsTable(data, kPatient);
    int t = 0;
    // Returns 0 when the lock, the table or the row is missing.
    if (unit.locked() && pat && pat->open() && pat->findKey({ punique }))
        t = qBound(0, pat->text(QStringLiteral("type")).toInt(), 3);
    if (pat)
        pat->close();
    unit.commit();
    return t;
}

namespace {
// Shared by SetPatienttype and Setcomplete: it finds and edits the row, lets change set its
// fields, then posts and commits.
bool editPatient(TDataForm &data, int punique, const std::function<void(Table &)> &change)
{
    UnitOfWork unit(data);
    if (!unit.locked())
        return false;
    QString error;
    auto pat = patientsTable(data, kPatient);
    if (!pat || !pat->open(&error) || !pat->findKey({ punique }) || !pat->edit(&error)) {
        unit.rollback();
        // An empty error after a failure means findKey failed, so the not-found message is shown.
        Show_error(error.isEmpty() ? notFound(punique) : QStringLiteral("Villa: ") + error);
        return false;
    }
    change(*pat);
    if (!pat->post(&error)) {
        unit.rollback();
        Show_error(QStringLiteral("Villa: ") + error);
        return false;
    }
    pat->close();
    return unit.commit();
}
} // namespace

bool SetPatienttype(TDataForm &data, int punique, int t)
{
    t = qBound(0, t, 3);
    return editPatient(data, punique, [t](Table &pat) {
        pat.setValue(QStringLiteral("type"), QString::number(t));
        // Fee class 0, the first item, also clears both guardian fields.
        if (t == 0) {
            pat.setValue(QStringLiteral("guardian"), QString());
            pat.setValue(QStringLiteral("guardian_id"), QString());
        }
    });
}

bool Setcomplete(TDataForm &data, int punique, bool complete)
{
    return editPatient(data, punique, [complete](Table &pat) {
        int flags = pat.integer(QStringLiteral("warn_flag"));
        // complete_date is set to today both when marking and when unmarking.
        flags = complete ? (flags | FlagComplete) : (flags & ~FlagComplete);
        pat.setValue(QStringLiteral("complete_date"), Day_today());
        pat.setValue(QStringLiteral("warn_flag"), flags);
    });
}

// ---- Texts -------------------------------------------------------------------------------------

bool saveTextiField(TDataForm &data, int punique, const QString &field, const QString &text)
{
    UnitOfWork unit(data);
    if (!unit.locked())
        return false;
    QString error;
    auto t = patientsTable(data, kTexti);
    if (!t || !t->open(&error)) {
        unit.rollback();
        Show_error(QStringLiteral("Villa: ") + error);
        return false;
    }
    // Creates the texts row when it is missing. field names the TEXTI column to write, such as
    // Text, Diag or Warn.
    const bool ok = t->findKey({ punique }) ? t->edit(&error)
                                            : (t->append(&error) && t->setValue(QStringLiteral("Unique"), punique));
    if (!ok || !t->setValue(field, text, &error) || !t->post(&error)) {
        unit.rollback();
        Show_error(QStringLiteral("Villa: ") + error);
        return false;
    }
    t->close();
    return unit.commit();
}

// ---- Picture -----------------------------------------------------------------------------------

QByteArray loadPicture(TDataForm &data, int punique)
{
    QByteArray jpeg;
    UnitOfWork unit(data);
    auto t = patientsTable(data, kFylgi);
    if (!unit.locked() || !t)
        return jpeg;
    t->setIndexName(QStringLiteral("uniqx"));
    t->setRange({ punique }, { punique });
    if (t->open()) {
        for (bool more = t->first(); more; more = t->next()) {
            // The picture is the first attachment with bit 0x1 of Flags set, the same bit
            // storePicture writes.
            if (t->integer(QStringLiteral("Flags")) & 0x1) {
                jpeg = t->bytes(QStringLiteral("Blob"));
                break;
            }
        }
        t->close();
    }
    unit.commit();
    return jpeg;
}

namespace {
bool deletePictureRecords(Table &t, int punique, QString *error)
{
    t.setIndexName(QStringLiteral("uniqx"));
    t.setRange({ punique }, { punique });
    if (!t.isOpen() && !t.open(error))
        return false;
    // After a delete the scan starts again from first() instead of calling next().
    bool more = t.first();
    while (more) {
        if (t.integer(QStringLiteral("Flags")) & 0x1) {
            if (!t.deleteRecord(error))
                return false;
            more = t.first();
        } else {
            more = t.next();
        }
    }
    // The range is cleared but the table is left open, because storePicture appends to it next.
    t.cancelRange();
    return true;
}
} // namespace

bool storePicture(TDataForm &data, int punique, const QString &jpegFile, QString *error)
{
    QFile f(jpegFile);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // The file is read before the lock, so a file that cannot be opened leaves the database
    // untouched.
    const QByteArray bytes = f.readAll();
    UnitOfWork unit(data);
    if (!unit.locked())
        return false;
    auto t = patientsTable(data, kFylgi);
    // Old pictures are removed first, so loadPicture finds only the new one.
    if (!t || !deletePictureRecords(*t, punique, error) || !t->append(error))
        return false;
    t->setValue(QStringLiteral("Uniq"), punique);
    t->setValue(QStringLiteral("Type"), 3);
    t->setValue(QStringLiteral("Subtype"), 0);
    t->setValue(QStringLiteral("Dags"), Day_today());
    t->setValue(QStringLiteral("Flags"), 1);
    t->setValue(QStringLiteral("Size"), int(bytes.size()));
    t->setValue(QStringLiteral("Lys"), QStringLiteral("Stofnmynd.jpg"));
    t->setValue(QStringLiteral("Blob"), bytes);
    if (!t->post(error))
        return false;
    t->close();
    return unit.commit();
}

bool deletePicture(TDataForm &data, int punique)
{
    UnitOfWork unit(data);
    if (!unit.locked())
        return false;
    QString error;
    auto t = patientsTable(data, kFylgi);
    if (!t || !deletePictureRecords(*t, punique, &error)) {
        unit.rollback();
        Show_error(QStringLiteral("Villa: ") + error);
        return false;
    }
    t->close();
    return unit.commit();
}

QRect pictureRect(const QSize &picture, const QSize &box)
{
    // An empty picture, or a box too small to leave room inside its frame, gives an empty rect.
    if (picture.isEmpty() || box.width() < 3 || box.height() < 3)
        return QRect();
    // A 1-pixel frame is kept and the picture is right-aligned. For a 102×82 box, a 400×300
    // picture scales to 100×75 at x 1, and a 300×400 picture scales to 60×80 at x 41.
    const QSize inner(box.width() - 2, box.height() - 2);
    const QSize scaled = picture.scaled(inner, Qt::KeepAspectRatio);
    return QRect(box.width() - 1 - scaled.width(), 1, scaled.width(), scaled.height());
}

QString pictureFileName(int punique, const QString &name)
{
    // Patient number, a space, the trimmed name and "_stofnmynd.jpg".
    return Number_4(punique) + u' ' + name.trimmed() + QStringLiteral("_stofnmynd.jpg");
}

// ---- Document folder and copying --------------------------------------------------------------

QString expandSkjalasafn(const QString &pattern, int punique, const QString &name)
{
    // A name is one folder-name part: no separators, no characters a folder cannot hold.
    QString safe;
    for (QChar c : name.trimmed()) {
        if (c < u' ' || QStringLiteral("/\\:*?\"<>|").contains(c))
            safe += u'_';
        else
            safe += c;
    }
    // Repeated until no ".." is left; "..." becomes "_.".
    while (safe.contains(QStringLiteral("..")))
        safe.replace(QStringLiteral(".."), QStringLiteral("_"));
    QString underscored = safe;
    underscored.replace(u' ', u'_');
    QString out;
    // %n gives the number and %h the number rounded down to the hundred (1234 becomes 1200). %N
    // gives the safe name and %U the same with underscores for spaces. Any other pair, and a
    // trailing %, are copied as they are.
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'%' && i + 1 < pattern.size()) {
            const QChar k = pattern[i + 1];
            if (k == u'n') {
                out += Number_4(punique);
                ++i;
                continue;
            }
            if (k == u'h') {
                out += Number_4(punique / 100 * 100);
                ++i;
                continue;
            }
            if (k == u'N') {
                out += safe;
                ++i;
                continue;
            }
            if (k == u'U') {
                out += underscored;
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

QString copyPatientText(const QString &templateText, const OpenPatientValues &v,
    const std::function<QString(const QString &)> &replaceVariables)
{
    // A replacer given by the caller handles the whole template; otherwise only these five tokens
    // are replaced.
    if (replaceVariables)
        return replaceVariables(templateText);
    QString s = templateText;
    s.replace(QStringLiteral("#CRLF"), QStringLiteral("\r\n"));
    s.replace(QStringLiteral("#NATIDD"), Kt_display(v.kennitala));
    s.replace(QStringLiteral("#NAME"), v.name);
    s.replace(QStringLiteral("#TELS"), v.phoneSummary);
    s.replace(QStringLiteral("#ID"), Number_4(v.number));
    return s;
}

QString copyChartText(const OpenPatientValues &v)
{
    // Tab-separated label and value lines with CRLF endings. The kennitala is written as held in
    // v, not through Kt_display.
    return QStringLiteral("Nafn:\t") + v.name + QStringLiteral("\r\n") + QStringLiteral("Kennitala:") + u'\t'
        + v.kennitala + QStringLiteral("\r\n") + QStringLiteral("Heimili:") + u'\t' + v.address + QStringLiteral("\r\n")
        + QStringLiteral("Póstnúmer:") + u'\t' + v.postcode + u' ' + v.place + QStringLiteral("\r\n")
        + QStringLiteral("Símar:") + u'\t' + v.phoneSummary + QStringLiteral("\r\n");
}

} // namespace glimra
