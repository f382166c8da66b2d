#pragma once
// The open patient: the one place that holds the values of the patient open in the main window
// (number, name, kennitala, age, address, phones, guardian, recall, fee class, flags, insurer
// share and status, next appointment), from opening to closing. Later subsystems read them here
// and join the opening and closing through the hooks below.
//
//   OpenPatient &p = openPatient();
//   if (p.isOpen()) use(p.values().number, p.values().feeClass);
//   p.hooks().onOpened.push_back([](const OpenPatientValues &v) { ... load the card ... });
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

namespace glimra {

class TDataForm;
class Table;

// Bits of Patient.DB warn_flag.
enum PatientFlag : int {
    FlagDead = 0x10, // "Látinn"
    FlagComplete = 0x100, // "Meðferð lokið"
    FlagInactive = 0x200, // "Óvirkur"
    FlagWantsSms = 0x400, // "Vill fá SMS"
};

// Fee classes (Patient.DB type).
enum FeeClass : int { FeeAlmennt = 0, FeeSiAlmennt = 1, FeeSerkjor = 2, FeeSiBarnataxti = 3 };

struct OpenPatientValues {
    int number = -1; // punique; -1 with no patient open
    QString name; // "Enginn sjúklingur inni!" with none
    QString kennitala; // display form (Kt_display)
    int age = -1; // Kt_age
    QString address;
    QString postcode;
    QString place; // the post code's place (PNUM.DB)
    QString hphone, wphone, gsm;
    QString phoneSummary; // gsm, home and work joined by spaces, trimmed
    QString guardian;
    QString guardianId;
    int recallDay = 0; // rec_date
    int recallInterval = 0; // rec_repeat
    int recallDuration = 0; // rec_duration
    QString recallText; // rec_text
    int feeClass = FeeAlmennt; // type
    int flags = 0; // warn_flag
    int insurerShare = 0; // trpros (per cent)
    QString siStatus; // address4: the status text at SÍ
    int nextAppointment = 0; // earliest dagbok.DB Dags not before today; 0 for none
    QString email;
    int gender = 0;
    int lastVisit = 0; // last_date
};

// The hooks through which the later subsystems take part in opening, saving and closing a
// patient. Every list is run in the order of registration; an empty hook does nothing.
struct PatientHooks {
    // Opening, after the values above are filled (chart: take the new patient; cost estimate:
    // read its lines; card: load the card and run the fee-class checks; diary: take the patient).
    std::vector<std::function<void(const OpenPatientValues &)>> onOpened;
    // Closing (no-patient state).
    std::vector<std::function<void()>> onClosed;
    // Writes the open patient's chart back (before a save and before closing).
    std::function<void()> writeChart;
    // The card's debt: true when its cost exceeds its payments (the "skuldar" warning).
    std::function<bool(int punique)> hasDebt;
    // Whether the card of the patient has any line (taking off the register is refused then).
    // Without it, the card table rec.db is asked directly.
    std::function<bool(int punique)> cardHasLines;
    // Empties and saves the cost estimate of the patient (taking off the register).
    std::function<void(int punique)> clearCostEstimate;
    // A new patient was saved: the card loads its (empty) card.
    std::function<void(int punique)> newPatientSaved;
    // The access window of the card and notes: true when the user may see the notes.
    std::function<bool()> allowNotes;
    // The national-registry family search (button "Sjá fjölskyldu") with a family kennitala.
    std::function<void(const QString &familyKennitala)> showFamily;
    // The health history of the patient (button "Sjúkrasaga").
    std::function<void(int punique)> showHealthHistory;
    // The diagnosis window: its text as read when a patient is opened, and the button
    // "Greining" pressed.
    std::function<void(const QString &diagnosis)> loadDiagnosis;
    std::function<void(int punique)> showDiagnosis;
    // The last national-registry look-up of this run, for the new patient from a kennitala
    // search: fills *name, *address, *postcode, *place, *guardianId, *guardian and gives true
    // when the kennitala is the one last looked up.
    std::function<bool(const QString &kennitala, QString *name, QString *address, QString *postcode, QString *place,
        QString *guardianId, QString *guardian)>
        lastRegistryLookup;
    // The waiting-list entry of the patient (appointment book).
    std::function<QString(int punique)> waitingListEntry;
    // Template variables of the messaging subsystem for the clipboard copy; until it is
    // registered the copy fills #ID, #NATIDD, #NAME, #TELS and #CRLF itself.
    std::function<QString(const QString &templateText)> replaceVariables;
};

class OpenPatient : public QObject {
    Q_OBJECT
public:
    OpenPatient();

    bool isOpen() const { return m_values.number != -1; }
    int number() const { return m_values.number; }
    const OpenPatientValues &values() const { return m_values; }
    PatientHooks &hooks() { return m_hooks; }

    // The master record's change flags.
    bool stofnModified() const { return m_stofnModified; }
    void setStofnModified(bool on);
    bool nameChanged() const { return m_nameChanged; }
    void setNameChanged(bool on) { m_nameChanged = on; }

    // Sets the values (opening or after a save) and runs the opening hooks when runHooks.
    void setOpened(const OpenPatientValues &values, bool runHooks);
    // Forgets the open patient (number -1, name "Enginn sjúklingur inni!") and runs the
    // closing hooks.
    void setClosed();
    // The fee class changed while open (SetPatienttype).
    void setFeeClass(int feeClass) { m_values.feeClass = feeClass; }
    void setFlags(int flags) { m_values.flags = flags; }

    // The header of the label Sjuklnafnlabel: number - name (age) [kennitala] [phones].
    static QString header(const OpenPatientValues &v, bool showKennitala, bool showPhones);
    static QString phoneSummary(const QString &gsm, const QString &hphone, const QString &wphone);

signals:
    void opened(int punique);
    void closed();
    void stofnModifiedChanged(bool on);

private:
    OpenPatientValues m_values;
    PatientHooks m_hooks;
    bool m_stofnModified = false;
    bool m_nameChanged = false;
};

// The open patient of the running program (created on first use; one per process).
OpenPatient &openPatient();

// Reads the values kept for the open patient from the store (the patient record, the place of
// its post code and its next appointment). False with *error when the patient is not there.
bool readOpenPatientValues(TDataForm &data, int punique, OpenPatientValues *out, QString *error);
// The same from the patient's row where a table stands on it, inside the caller's unit of work.
void readOpenPatientValuesAt(TDataForm &data, Table &pat, int punique, OpenPatientValues *out);

} // namespace glimra
