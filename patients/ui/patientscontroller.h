#pragma once
// The patient register in the main window: fills the pages "Sækja" and "Stofn", runs the
// search (SaekjaClick), opens a patient in its steps, closes it (Close_patient's saving step),
// creates a new one ("Nýr", F7), saves (GeymaClick), takes a patient off the register
// (EydaClick), and owns the notes, warning and picture windows, the browse list and the search
// window. The values of the open patient are kept in OpenPatient (patients/openpatient.h).
#include "patients/openpatient.h"
#include "patients/recentpatients.h"
#include "patients/search.h"
#include "patients/ui/tbrowseform.h"
#include "patients/ui/textforms.h"
#include "patients/ui/tsaekjasform.h"
#include "patients/ui/tstofnmyndform.h"

#include <QObject>
#include <QPointer>

namespace glimra {

class PatientsHost;
class SaekjaPage;
class StofnPage;
class TBrowseForm;
class TDataForm;
class TDateInput;
class TSaekjaSForm;
class TStofnMyndForm;
class TTextiForm;
class TVidvForm;

class PatientsController : public QObject {
    Q_OBJECT
public:
    PatientsController(
        TDataForm &data, PatientsHost &host, OpenPatient &patient = openPatient(), QObject *parent = nullptr);
    ~PatientsController() override;

    SaekjaPage *saekjaPage() const { return m_saekja; }
    StofnPage *stofnPage() const { return m_stofn; }
    TTextiForm *textiForm() const { return m_texti; }
    TVidvForm *vidvForm() const { return m_vidv; }
    TStofnMyndForm *myndForm() const { return m_mynd; }
    TBrowseForm *browseForm() const { return m_browse; }
    TSaekjaSForm *saekjaSForm() const { return m_saekjaS; }
    OpenPatient &patient() { return m_patient; }
    RecentPatients &recent() { return m_recent; }
    bool isNewPatient() const { return m_newPatient; }

    // ---- Search ----------------------------------------------------------------------------
    void SaekjaClick();
    // Opening from the result list (double click or Enter on a row).
    void openFromList(int punique);

    // ---- The patient -------------------------------------------------------------------------
    // Opens the patient in the steps of opening (closing the open one first). False (with the
    // message shown) when the patient is not in the table.
    bool openPatientNumber(int punique);
    // Close_patient: saves or drops unsaved changes, then the no-patient state. False when the
    // changes were to be saved and the save was refused (the patient then stays open).
    bool Close_patient();
    // "Loka stofnupplýsingum sjúklings".
    void closePatientMenu();
    // "Nýr" (F7): a new, empty master record on the page "Stofn".
    void newPatient(const QString &kennitala = QString());
    // GeymaClick; true when saved (the page "Kort" is shown afterwards).
    bool GeymaClick();
    // The save of Close_patient and of closing the program (the page stays). When the save is
    // refused the user is asked whether to drop the changes: true when saved or dropped, false
    // when the page is kept as typed (the patient stays open on "Stofn").
    bool saveForClose() { return saveOrDrop(); }
    // The main window went into the no-patient state by itself: forget the patient (its
    // changes were saved or dropped there).
    void hostClosedPatient();
    // EydaClick; true when the patient was taken off the register.
    bool EydaClick();
    void Setcomplete(bool complete);
    void SetPatienttype(int t);
    int GetPatienttype() const { return m_patient.values().feeClass; }

    // ---- Windows and commands --------------------------------------------------------------------
    void showTexti();
    void showVidvorun();
    void chooseNewPicture();
    void viewPicture();
    void savePictureAs();
    void deletePictureCommand();
    void openDocumentFolder();
    // "Afrita helstu upplýsingar á klippuborðið".
    void copyPatientInfo();
    void showFamily();
    // The page the host now shows (the page "Nýr" starts a new patient; "Stofn" updates the
    // bold buttons).
    void pageShown(const QString &name);
    // The first showing on a day: the recent patients of an earlier day are dropped.
    void firstShown(const QString &todayText);
    // The search window of other windows, with their routine.
    void showSearchWindow(std::function<void(int punique)> routine);

signals:
    void patientOpened(int punique);
    void patientClosed();

private:
    bool GeymaClick(bool showCard);
    bool saveOrDrop();
    void connectPages();
    void loadPicture(int punique);
    void afterOpenValues(const OpenPatientValues &v);
    void updateButtonsBold();
    void stofnModified();
    QString documentFolder() const;
    void setStatus(const QString &text);

    TDataForm &m_data;
    PatientsHost &m_host;
    OpenPatient &m_patient;
    RecentPatients m_recent;
    SaekjaPage *m_saekja = nullptr;
    StofnPage *m_stofn = nullptr;
    QPointer<TTextiForm> m_texti;
    QPointer<TVidvForm> m_vidv;
    QPointer<TStofnMyndForm> m_mynd;
    QPointer<TBrowseForm> m_browse;
    QPointer<TSaekjaSForm> m_saekjaS;
    QString m_openKennitala;
    bool m_newPatient = false;
    bool m_busy = false;
    bool m_inNewPage = false;
    bool m_closing = false;
};

} // namespace glimra
