/*
 * Reads and changes the waiting-list table through UnitOfWork runs on the data form's store.
 * LesaLista walks the table in dagsx index order and joins each row to the patient table for the
 * name and phones. It replaces m_entries only when the whole read succeeds. Faera and Eyda each
 * change at most one row in a run passed true (the read passes false) and then read the list
 * again, so entries() follows the table after each successful change. finna searches only the copy
 * from the last read.
 */
#include "diary/waitinglist.h"

#include "datastore/dataform.h"
#include "datastore/fields.h"
#include "datastore/table.h"
#include "datastore/unitofwork.h"

namespace glimra::diary {

QString waitingListPhones(const QString &gsm, const QString &hphone, const QString &wphone)
{
    // For example, gsm "555", no home phone and work "444" give "555 /  / 444", which becomes "555
    // / 444". With only gsm, "555 /  / " becomes "555 / ".
    QString s = gsm + QStringLiteral(" / ") + hphone + QStringLiteral(" / ") + wphone;
    s.replace(QStringLiteral(" /  / "), QStringLiteral(" / "));
    // The loop repeats because one replace pass turns three blanks into two, not one; the result
    // is then cut to 30 characters.
    while (s.contains(QLatin1String("  ")))
        s.replace(QStringLiteral("  "), QStringLiteral(" "));
    return s.left(30);
}

WaitingList::WaitingList(TDataForm &data) : m_data(data) {}

Status WaitingList::LesaLista()
{
    QList<WaitingEntry> out;
    QString err;
    const bool ok = UnitOfWork::run(
        m_data,
        [&] {
            Table list(m_data.dataStore(), db::bidlisti::table);
            Table patient(m_data.dataStore(), db::patient::table);
            // Only the name and the three phone fields are read from the patient table.
            patient.setFieldsToRead({ db::patient::name, db::patient::gsm, db::patient::hphone, db::patient::wphone });
            if (!list.setIndexName(db::bidlisti::ix::dagsx, &err) || !list.open(&err) || !patient.open(&err))
                return false;
            for (bool more = list.first(); more; more = list.next()) {
                WaitingEntry e;
                e.uniq = list.value(db::bidlisti::Uniq).toInt();
                e.dags = list.value(db::bidlisti::Dags).toInt();
                e.text = list.value(db::bidlisti::Texti).toString();
                // A patient who is not found leaves the name and phones empty and patientFound
                // false, but the entry is still listed.
                if (patient.findKey({ e.uniq }, &err)) {
                    e.patientFound = true;
                    e.name = patient.value(db::patient::name).toString();
                    e.phones = waitingListPhones(patient.value(db::patient::gsm).toString(),
                        patient.value(db::patient::hphone).toString(), patient.value(db::patient::wphone).toString());
                }
                // A lookup that failed, rather than one that found nothing, stops the whole read.
                if (patient.failed())
                    return false;
                out.append(e);
            }
            return !list.failed();
        },
        false);
    // On failure m_entries keeps its old contents, and an empty error falls back to a general
    // message.
    if (!ok)
        return Status::failure(err.isEmpty() ? QStringLiteral("Ekki tókst að lesa biðlistann.") : err);
    m_entries = out;
    return {};
}

Status WaitingList::Faera(int uniq, int dags, const QString &texti)
{
    QString err;
    const bool ok = UnitOfWork::run(
        m_data,
        [&] {
            Table t(m_data.dataStore(), db::bidlisti::table);
            if (!t.open(&err))
                return false;
            // The table has no key of its own: the patient is looked for by number.
            const bool there = t.locate(db::bidlisti::Uniq, uniq, &err);
            if (t.failed())
                return false;
            // A row already there gets only its text rewritten and keeps its Uniq and Dags; a new
            // row gets all three. The text is cut to 30 either way.
            if (there)
                return t.edit(&err) && t.setValue(db::bidlisti::Texti, texti.left(30), &err) && t.post(&err);
            return t.append(&err) && t.setValue(db::bidlisti::Uniq, uniq, &err)
                && t.setValue(db::bidlisti::Dags, dags, &err) && t.setValue(db::bidlisti::Texti, texti.left(30), &err)
                && t.post(&err);
        },
        true);
    if (!ok)
        return Status::failure(err.isEmpty() ? QStringLiteral("Ekki tókst að skrá á biðlistann.") : err);
    // The status returned is the re-read's.
    return LesaLista();
}

Status WaitingList::Eyda(int uniq)
{
    QString err;
    const bool ok = UnitOfWork::run(
        m_data,
        [&] {
            Table t(m_data.dataStore(), db::bidlisti::table);
            if (!t.open(&err))
                return false;
            // A patient not on the list gives success with nothing deleted, unless the lookup
            // itself failed.
            if (!t.locate(db::bidlisti::Uniq, uniq, &err))
                return !t.failed();
            return t.deleteRecord(&err);
        },
        true);
    if (!ok)
        return Status::failure(err.isEmpty() ? QStringLiteral("Ekki tókst að eyða af biðlistanum.") : err);
    return LesaLista();
}

bool WaitingList::finna(int uniq) const
{
    for (const WaitingEntry &e : m_entries)
        if (e.uniq == uniq)
            return true;
    return false;
}

} // namespace glimra::diary
