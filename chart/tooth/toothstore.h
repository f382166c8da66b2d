#pragma once
// The tooth status in the patient table: reading the 52 tooth fields of a patient into a
// Tanngardur and writing back only the fields that changed (one read, at most one write of
// the patient record), the older statuses kept as documents (FylgiSkj.DB, type 9), and the
// display hooks the data store's computed card fields use.
#include "chart/tooth/gagnatenging.h"
#include "chart/tooth/toothmodel.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace glimra {

class Table;

// lesa_tanngard: opens the patient table on patient punique, reads all 52 tooth fields and
// tooth_format into g (old-layout rule and DMF classes applied), closes. False with *villa when
// the patient is not there; g is then emptied.
bool lesa_tanngard(const GagnaTenging &t, int punique, Tanngardur &g, QString *villa = nullptr);
// The same on a patient table already positioned on the patient's row.
void lesa_tanngard_opid(const Table &patientRow, Tanngardur &g);

// A tooth changed here that another workstation wrote after it was read here.
struct TannArekstur {
    int tonn = -1;
    TannFaersla geymt; // its bytes in the store now
    TannFaersla lesid; // as they read (the layout rule applied, the DMF class derived)
};

// skrifa_tanngard: under the folder lock (nested when the caller holds it) positions the
// patient row and writes (skrifa_tanngard_opid). Nothing to write: no lock, no write.
bool skrifa_tanngard(const GagnaTenging &t, int punique, Tanngardur &g, QString *villa = nullptr,
    QList<TannArekstur> *arekstrar = nullptr);
// On a patient table positioned on the row, inside the caller's unit of work: edits the row,
// writes each tooth field that differs from what was last read or written, sets tooth_format
// bit 0 when clear, posts. g records the write only when the post went through.
//
// A tooth is never written over another workstation's change without being asked: when a tooth
// changed here has other bytes in the store than it had when read, nothing is written, the teeth
// are listed in *arekstrar and the answer is false (the message names them). The caller takes
// their bytes or keeps its own (Tanngardur::takaVidGeymdu / haldaMinu) and writes again. A tooth
// that is only converted to the present layout is left to the other workstation's bytes.
bool skrifa_tanngard_opid(
    Table &patientRow, Tanngardur &g, QString *villa = nullptr, QList<TannArekstur> *arekstrar = nullptr);
// "Tönn 16 var breytt á annarri vinnustöð ..." for the teeth of a conflict.
QString arekstrarTexti(const QList<TannArekstur> &arekstrar);

// ---- Older statuses -------------------------------------------------------------------------
constexpr int kSkjalTegundStatus = 9;

// "Geyma Status sem eldri Status": appends the status text as a document of type 9 with
// Lys "Status " + the date text, Dags = dagur, Skyring "Status_" + DDMMYYYY.
bool geymaEldriStatus(const GagnaTenging &t, int punique, const std::array<TannFaersla, kTennur> &tennur, int dagur,
    QString *villa = nullptr);

struct EldriStatus {
    int ser = 0; // the document's Ser
    int dags = 0; // day number
    QString lys;
};
// The patient's type-9 documents in the order of the attachment list (by Uniq, then Ser).
QList<EldriStatus> eldriStatusListi(const GagnaTenging &t, int punique, QString *villa = nullptr);
// The teeth of one stored status (the status in memory is not touched).
std::optional<std::array<TannFaersla, kTennur>> lesaEldriStatusSkjal(
    const GagnaTenging &t, int ser, QString *villa = nullptr);

// Registers the tooth and surfaces texts with the data store's computed card fields (tooth,
// fletir). The program calls it once at start-up.
void installToothTexts();

} // namespace glimra
