/*
 * Keeps the name index Leit.DB, which holds one row per variant of each patient's full name with
 * the patient's number in Uniq and its address, post code and kennitala. Update_flex_in_unit
 * replaces one patient's rows inside the caller's unit of work in three steps: it deletes the Uniq
 * range, reads the display fields from Patient.DB, then appends the variants. Update_flex does the
 * same in its own unit of work and shows the error. rebuildNameIndex empties the table, drops its
 * indexes, writes every patient's rows and creates the indexes again, all in one unit of work.
 */
#include "patients/nameindex.h"

#include "datastore/dataform.h"
#include "datastore/engine.h"
#include "datastore/fields.h"
#include "foundation/eventlog.h"
#include "foundation/seams.h"
#include "patients/unitofwork.h"

namespace glimra {

namespace {
const QString kLeit = QStringLiteral("Leit.DB");
}

// Example: "aa bb cc" gives first "aa", last "cc" and middle "bb", so the list is "aa bb cc", "cc
// aa", "aa b cc", "aa b. cc", "aa cc" and "bb cc".
QStringList nameVariants(const QString &fullName)
{
    const QString name = fullName.trimmed();
    QStringList out;
    if (name.isEmpty())
        return out;
    // Empty variants and repeats are dropped. For "aa aa", the swapped form equals the full name,
    // so only one entry is kept.
    auto add = [&out](const QString &v) {
        if (!v.isEmpty() && !out.contains(v))
            out << v;
    };
    add(name);
    const qsizetype firstSpace = name.indexOf(u' ');
    // A name without a space has no first or last word to rearrange.
    if (firstSpace < 0)
        return out;
    const qsizetype lastSpace = name.lastIndexOf(u' ');
    const QString first = name.left(firstSpace);
    const QString last = name.mid(lastSpace + 1);
    // What lies between the first and the last word, without the spaces that separate them.
    const QString middle
        = lastSpace > firstSpace ? name.mid(firstSpace + 1, lastSpace - firstSpace - 1).trimmed() : QString();
    add(last + u' ' + first);
    // The initial is the first character of the middle, even when the middle holds several words.
    // A one-character middle gets no initial forms.
    if (middle.size() > 1) {
        const QString initial = middle.left(1);
        add(first + u' ' + initial + u' ' + last);
        add(first + u' ' + initial + QStringLiteral(". ") + last);
    }
    if (!middle.isEmpty()) {
        add(first + u' ' + last);
        add(middle + u' ' + last);
    }
    return out;
}

bool deleteNameEntries(Table &leit, int n, QString *error)
{
    if (!leit.isOpen() && !leit.open(error))
        return false;
    if (!leit.setIndexName(QStringLiteral("Uniq"), error))
        return false;
    // The Uniq index with the range n..n limits the table to patient n's rows. Each exit cancels
    // the range so later calls see the whole table again.
    leit.setRange({ n }, { n });
    // The range is the patient's entries: delete from the front until it is empty.
    for (int guard = 0; guard < 100000 && leit.first(); ++guard) {
        if (!leit.deleteRecord(error)) {
            leit.cancelRange();
            return false;
        }
    }
    if (leit.failed()) {
        // The entries left could not be read: they are not gone.
        if (error)
            *error = leit.lastError();
        leit.cancelRange();
        return false;
    }
    leit.cancelRange();
    return true;
}

// Only appends rows; it deletes nothing. Old rows must be removed first, as Update_flex_in_unit
// does, or the patient's variants appear twice.
int writeNameEntries(Table &leit, const QString &name, int n, const QString &address, const QString &postcode,
    const QString &kennitala, QString *error)
{
    if (!leit.isOpen() && !leit.open(error))
        return -1;
    int added = 0;
    for (const QString &variant : nameVariants(name)) {
        if (!leit.append(error))
            return -1;
        if (!leit.setValue(db::leit::Name, variant, error) || !leit.setValue(db::leit::Uniq, n, error)
            || !leit.setValue(db::leit::Address0, address, error) || !leit.setValue(db::leit::Postcode, postcode, error)
            || !leit.setValue(db::leit::Id, kennitala, error) || !leit.post(error)) {
            // Drops the row being written. Rows already posted stay and are given back only by the
            // caller's unit of work.
            leit.cancel();
            return -1;
        }
        ++added;
    }
    return added;
}

namespace {

// The display fields of patient n, read for the index entries (empty when there is no such
// patient); false (*error) when the patient table could not be read.
bool patientDisplayFields(
    TDataForm &data, int n, QString *address, QString *postcode, QString *kennitala, QString *error)
{
    // Without a patient table the fields stay empty and the result is still true. When the key is
    // not found they also stay empty, and only failed() turns a read error into false.
    auto pat = patientsTable(data, QStringLiteral("Patient.DB"));
    if (!pat)
        return true;
    pat->setFieldsToRead({ QStringLiteral("address0"), QStringLiteral("postcode"), QStringLiteral("id") });
    // A single row is wanted, so one field list and the smallest pages are enough.
    pat->setPageSizes(1, 1);
    if (!pat->open(error))
        return false;
    if (pat->findKey({ n }, error)) {
        *address = pat->text(QStringLiteral("address0"));
        *postcode = pat->text(QStringLiteral("postcode"));
        *kennitala = pat->text(QStringLiteral("id"));
    }
    const bool ok = !pat->failed();
    pat->close();
    return ok;
}

} // namespace

int Update_flex_in_unit(TDataForm &data, const QString &name, int n, QString *error)
{
    auto leit = patientsTable(data, kLeit);
    if (!leit) {
        // Without Leit.DB the error text is just the table name.
        if (error)
            *error = QStringLiteral("Leit.DB");
        return -1;
    }
    // The old entries go first, so the rows written next are the patient's only ones.
    if (!deleteNameEntries(*leit, n, error))
        return -1;
    QString address, postcode, kennitala;
    if (!patientDisplayFields(data, n, &address, &postcode, &kennitala, error))
        return -1;
    const int added = writeNameEntries(*leit, name, n, address, postcode, kennitala, error);
    leit->close();
    // The log is written only on success; 0 added (an empty name) still counts as success.
    if (added >= 0)
        Log_very_detailed(
            QStringLiteral("Update_flex"), QStringLiteral("nafn=%1 eink=%2 orec=%3").arg(name).arg(n).arg(added));
    return added;
}

int Update_flex(TDataForm &data, const QString &name, int n)
{
    UnitOfWork unit(data);
    // A lock that cannot be taken gives -1 without any message.
    if (!unit.locked())
        return -1;
    QString error;
    const int added = Update_flex_in_unit(data, name, n, &error);
    if (added < 0) {
        // The rollback also restores the entries deleted before the failure.
        unit.rollback();
        Show_error(QStringLiteral("Villa: ") + error);
        return -1;
    }
    if (!unit.commit())
        return -1;
    return added;
}

int rebuildNameIndex(TDataForm &data, QString *error, const std::function<bool(int, int)> &progress)
{
    UnitOfWork unit(data);
    if (!unit.locked()) {
        if (error)
            *error = QStringLiteral("Gagnagrunnurinn er læstur.");
        return -1;
    }
    auto pat = patientsTable(data, QStringLiteral("Patient.DB"));
    auto leit = patientsTable(data, kLeit);
    if (!pat || !leit) {
        if (error)
            *error = QStringLiteral("Gagnagrunnurinn er ekki opinn.");
        return -1;
    }
    // Emptying comes first, so the rows appended below are the only ones in the table.
    if (!leit->open(error) || !leit->emptyTable(error))
        return -1;
    // The entries go in faster without the upkeep of the indexes, which are made again from the
    // catalogue at the end, in the same unit of work: a failure or a stop gives all back.
    Store *store = leit->store();
    const TableDef &leitDef = *leit->def();
    for (const IndexDef &ix : leitDef.indexes)
        if (!store->execDirect(store->dialect().dropIndex(leitDef, ix.name), error))
            return -1;
    pat->setFieldsToRead({ QStringLiteral("punique"), QStringLiteral("name"), QStringLiteral("address0"),
        QStringLiteral("postcode"), QStringLiteral("id") });
    // The whole table is read in order, so large pages keep the number of reads low.
    pat->setPageSizes(1000, 5000);
    if (!pat->open(error))
        return -1;
    // The total is read only for the progress reports.
    const int total = pat->recordCount(error);
    if (total < 0)
        return -1;
    int done = 0;
    int written = 0;
    for (bool more = pat->first(); more; more = pat->next()) {
        const int n = pat->integer(QStringLiteral("punique"));
        const int added
            = writeNameEntries(*leit, pat->text(QStringLiteral("name")), n, pat->text(QStringLiteral("address0")),
                pat->text(QStringLiteral("postcode")), pat->text(QStringLiteral("id")), error);
        if (added < 0)
            return -1;
        written += added;
        ++done;
        // With 250 patients, progress is called at 100 and 200 from the loop and then once more
        // with (250, 250) below.
        if (progress && done % 100 == 0 && !progress(done, total)) {
            if (error)
                *error = QStringLiteral("Hætt við.");
            return -1;
        }
    }
    if (pat->failed()) {
        // Not every patient could be read: the unit gives all back.
        if (error)
            *error = pat->lastError();
        return -1;
    }
    pat->close();
    leit->close();
    // The indexes are made again after both tables are closed and use the same definitions that
    // were dropped.
    for (const IndexDef &ix : leitDef.indexes)
        if (!store->execDirect(store->dialect().createIndex(leitDef, ix), error))
            return -1;
    // This last report comes after the loop, so its answer can no longer stop the rebuild.
    if (progress)
        progress(done, total);
    if (!unit.commit()) {
        if (error)
            *error = QStringLiteral("Ekki tókst að vista nafna-indexinn.");
        return -1;
    }
    Log_details(QStringLiteral("Nafnaindex"), QStringLiteral("sjúklingar=%1 færslur=%2").arg(done).arg(written));
    return written;
}

} // namespace glimra
