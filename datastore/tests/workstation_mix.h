#pragma once
// The work of one workstation in the multi-workstation test and benchmark: a fixed number of
// rounds, each of four units of work on the shared store
//   1. a new patient (a patient number under the folder lock, the record appended),
//   2. an invoice number taken (or, where the caller gives an invoice run, the round's new patient
//      gets card lines and is invoiced: numbered and posted, by the card's run),
//   3. an edit of the one shared patient record (its rec_repeat raised by one),
//   4. a booking into the round's diary slot, which every workstation wants.
// With file sharing on, every unit runs under the folder lock. With it off the edit and the
// booking run without it, as two workstations do when only the engine's record locks part them:
// the edit is then refused or told (never lost), and the slot goes to one workstation only.
// What happened is written as lines of text, which the starting process reads back.
#include "datastore/dataform.h"
#include "datastore/pgserver.h"
#include "foundation/seams.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>
#include <QTextStream>
#include <QThread>
#include <functional>

namespace glimra::workstations {

// Answers the folder lock's retry question with "OK" (and counts it); records errors.
class RetryPrompts final : public Prompts {
public:
    RetryPrompts() : m_previous(setPrompts(this)) {}
    ~RetryPrompts() override { setPrompts(m_previous); }
    void message(MsgKind kind, const QString &text) override
    {
        if (kind == MsgKind::Error || kind == MsgKind::Warning)
            errors << text;
    }
    bool askYesNo(MsgKind, const QString &text) override
    {
        errors << QStringLiteral("unexpected question: ") + text;
        return false;
    }
    int warn(WarnKind, const QString &, const QString &, QString *) override
    {
        ++retryQuestions;
        return WarnOk;
    }
    QStringList errors;
    int retryQuestions = 0;

private:
    Prompts *m_previous;
};

// The retry waits of the folder lock pass without sleeping a whole second.
class QuickClock final : public Clock {
public:
    QuickClock() : m_previous(setClock(this)) { m_timer.start(); }
    ~QuickClock() override { setClock(m_previous); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 ticks() const override { return m_timer.elapsed(); }
    void sleep(int) override { QThread::msleep(5); }

private:
    QElapsedTimer m_timer;
    Clock *m_previous;
};

struct MixOptions {
    QString dataDir; // folder or postgresql:// address
    QString localDir; // this workstation's own local folder
    bool fileSharing = false;
    int id = 1; // the workstation's number; its bookings carry it in Uniq
    int rounds = 10;
    int firstDay = 45000;
    bool pauseInEdit = true; // a moment between edit and post, so that edits meet
    // Step 2 as a whole invoice run for the round's new patient (patient number given): the
    // invoice number, or 0 with *error; *units counts the units of work it ran. The data store
    // cannot reach the card, so the caller that can gives it.
    std::function<int(TDataForm &m, int patient, int *units, QString *error)> invoiceRun;
};

struct MixResult {
    QList<int> patients, invoices;
    int editsPosted = 0, editsTold = 0;
    QList<int> booked; // the rounds whose slot this workstation got
    int slotsTaken = 0; // rounds whose slot another had
    int retryQuestions = 0;
    int runUnits = 0; // units of work of the invoice runs besides the one that took the number
    QStringList errors;

    int units() const
    {
        return patients.size() + invoices.size() + editsPosted + editsTold + booked.size() + slotsTaken + runUnits;
    }

    QString toText() const
    {
        QString s;
        QTextStream ts(&s);
        for (int n : patients)
            ts << "P " << n << '\n';
        for (int n : invoices)
            ts << "I " << n << '\n';
        for (int n : booked)
            ts << "B " << n << '\n';
        ts << "E " << editsPosted << ' ' << editsTold << '\n';
        ts << "T " << slotsTaken << '\n';
        ts << "Q " << retryQuestions << '\n';
        ts << "U " << runUnits << '\n';
        for (const QString &e : errors)
            ts << "X " << QString(e).replace(QLatin1Char('\n'), QLatin1Char(' ')) << '\n';
        return s;
    }
    static MixResult fromText(const QString &text)
    {
        MixResult r;
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString kind = line.left(1);
            const QStringList p = line.mid(2).split(QLatin1Char(' '));
            if (kind == QLatin1String("P"))
                r.patients << p.value(0).toInt();
            else if (kind == QLatin1String("I"))
                r.invoices << p.value(0).toInt();
            else if (kind == QLatin1String("B"))
                r.booked << p.value(0).toInt();
            else if (kind == QLatin1String("E")) {
                r.editsPosted = p.value(0).toInt();
                r.editsTold = p.value(1).toInt();
            } else if (kind == QLatin1String("T"))
                r.slotsTaken = p.value(0).toInt();
            else if (kind == QLatin1String("Q"))
                r.retryQuestions = p.value(0).toInt();
            else if (kind == QLatin1String("U"))
                r.runUnits = p.value(0).toInt();
            else if (kind == QLatin1String("X"))
                r.errors << line.mid(2);
        }
        return r;
    }
};

// Runs the rounds; false (with the reason) when the store cannot be opened.
inline bool runMix(const MixOptions &o, MixResult *r, QString *error)
{
    RetryPrompts prompts;
    QuickClock clock;
    DataConfig c;
    c.dataDir = o.dataDir;
    c.localDir = o.localDir;
    c.fileSharing = o.fileSharing;
    c.lockWaitMs = 2000;
    c.busyWaitMs = 20000;
    TDataForm m;
    if (!m.create(c, error)) {
        r->errors << prompts.errors;
        return false;
    }
    Table *patients = m.PatientTable();
    Table *diary = m.table(QStringLiteral("dagbok.DB"));
    QString err;
    for (int round = 0; round < o.rounds; ++round) {
        // 1. A new patient.
        int newPatient = 0;
        if (m.laesa()) {
            const int n = m.Next_patient_number();
            bool ok = n > 0 && patients->open(&err) && patients->append(&err);
            ok = ok && patients->setValue(QStringLiteral("punique"), n)
                && patients->setValue(
                    QStringLiteral("name"), QStringLiteral("Vinnustöð %1 sjúklingur %2").arg(o.id).arg(round));
            ok = ok && patients->post(&err);
            patients->close();
            if (ok && m.aflaesa()) {
                r->patients << n;
                newPatient = n;
            } else {
                m.afturkalla();
                r->errors << QStringLiteral("patient: ") + err;
            }
        }
        // 2. An invoice number, or a whole invoice run.
        if (o.invoiceRun) {
            int units = 0;
            const int invoice = newPatient > 0 ? o.invoiceRun(m, newPatient, &units, &err) : 0;
            if (invoice > 0) {
                r->invoices << invoice;
                r->runUnits += qMax(0, units - 1);
            } else {
                r->errors << QStringLiteral("invoice run: ") + err;
            }
        } else {
            const int invoice = m.Next_invoice_number(true);
            if (invoice > 0)
                r->invoices << invoice;
            else
                r->errors << QStringLiteral("invoice number %1").arg(invoice);
        }
        // 3. The shared patient record (number 1).
        {
            const bool locked = o.fileSharing && m.laesa();
            bool posted = false, told = false;
            if (patients->open(&err) && patients->findKey({ 1 })) {
                if (!patients->edit(&err)) {
                    told = true;
                } else {
                    patients->setValue(
                        QStringLiteral("rec_repeat"), patients->integer(QStringLiteral("rec_repeat")) + 1);
                    if (o.pauseInEdit)
                        QThread::msleep(1);
                    posted = patients->post(&err);
                    if (!posted) {
                        told = true;
                        patients->cancel();
                    }
                }
            } else {
                r->errors << QStringLiteral("shared patient: ") + err;
            }
            patients->close();
            if (locked && !m.aflaesa()) {
                posted = false;
                told = true;
            }
            if (posted)
                ++r->editsPosted;
            else if (told) {
                ++r->editsTold;
                if (err != QString::fromUtf8(kChangedByOther) && err != QString::fromUtf8(kRecordHeldByOther)
                    && !err.contains(QStringLiteral("læst")))
                    r->errors << QStringLiteral("edit told with: ") + err;
            }
        }
        // 4. The round's slot.
        {
            const int day = o.firstDay + round;
            const bool locked = o.fileSharing && m.laesa();
            bool got = false;
            if (diary->open(&err)) {
                if (!diary->findKey({ day, 1 })) {
                    got = diary->append(&err) && diary->setValue(QStringLiteral("Dags"), day)
                        && diary->setValue(QStringLiteral("Slot"), 1) && diary->setValue(QStringLiteral("Uniq"), o.id)
                        && diary->setValue(QStringLiteral("Texti"), QStringLiteral("Bókað á vinnustöð %1").arg(o.id))
                        && diary->post(&err);
                    if (!got)
                        diary->cancel();
                }
            }
            diary->close();
            if (locked) {
                if (!m.aflaesa())
                    got = false;
            }
            if (got)
                r->booked << round;
            else
                ++r->slotsTaken;
        }
    }
    r->retryQuestions = prompts.retryQuestions;
    r->errors << prompts.errors;
    return true;
}

} // namespace glimra::workstations
