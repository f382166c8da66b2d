#include "datastore/patientbykt.h"

#include "datastore/dataform.h"

namespace glimra {

int Patient_by_kt(TDataForm &data, const QString &text)
{
    Table *t = data.PatientTable();
    if (!t)
        return -1;
    const QString previous = t->indexName();
    t->close();
    t->setFiltered(false);
    int result = -1;
    if (t->setIndexName(QStringLiteral("idx")) && t->open()) {
        if (t->findKey({ text }))
            result = t->integer(QStringLiteral("punique"));
    }
    t->close();
    t->setIndexName(previous);
    return result;
}

int Patient_by_kt(const QString &text)
{
    TDataForm *m = dataModule();
    return m ? Patient_by_kt(*m, text) : -1;
}

} // namespace glimra
