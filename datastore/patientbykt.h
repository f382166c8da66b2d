#pragma once
// Finding a patient by kennitala on the patient table.
#include <QString>

namespace glimra {

class TDataForm;

// The punique of the patient whose id equals text exactly (index idx, filtering off), or -1.
// The table's previous index is restored and the table closed.
int Patient_by_kt(TDataForm &data, const QString &text);
// On the module start-up opened (dataModule()); -1 when there is none.
int Patient_by_kt(const QString &text);

} // namespace glimra
