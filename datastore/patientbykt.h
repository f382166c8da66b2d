#pragma once
// Finding a patient by kennitala on the patient table.
#include <QString>

namespace glimra {

class TDataForm;

// The punique of the patient whose id equals text exactly (index idx, filtering off), or -1.
// The table's previous index is restored and the table closed. A look-up that could not read
// the table is not "no patient": -1 with *error the message (callers that would go on to make
// a patient of that kennitala stop and show it).
int Patient_by_kt(TDataForm &data, const QString &text, QString *error = nullptr);
// On the module start-up opened (dataModule()); -1 when there is none.
int Patient_by_kt(const QString &text, QString *error = nullptr);

} // namespace glimra
