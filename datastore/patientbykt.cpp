/*
 * Looks up a patient's punique by exact kennitala, switching the patient table to index idx for
 * the seek and closing it and restoring its previous index afterwards.
 */
#include "datastore/patientbykt.h"
#include "datastore/fields.h"

#include "datastore/dataform.h"

namespace glimra {

int Patient_by_kt(TDataForm &data, const QString &text, QString *error)
{
    Table *t = data.PatientTable();
    if (!t)
        return -1;
    const QString previous = t->indexName();
    t->close();
    // Filtering is turned off so that a filter set by another reader cannot hide the patient.
    t->setFiltered(false);
    int result = -1;
    QString err;
    if (t->setIndexName(db::patient::ix::idx, &err) && t->open(&err)) {
        if (t->findKey({ text }, &err))
            result = t->integer(db::patient::punique);
        else if (!t->failed())
            err.clear(); // no such patient
    }
    t->close();
    t->setIndexName(previous);
    if (error)
        *error = err;
    return result;
}

int Patient_by_kt(const QString &text, QString *error)
{
    TDataForm *m = dataModule();
    return m ? Patient_by_kt(*m, text, error) : -1;
}

} // namespace glimra
