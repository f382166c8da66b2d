#pragma once
// The master record of a patient: reading it for the page "Stofn", the typing checks, saving
// (GeymaClick: its checks in order, then the patient, its texts record, its notes and its
// name-index entries in one unit of work), taking a patient off the register (EydaClick), the
// fee class and the "treatment complete" mark, the notes and warning texts, the picture, the
// document folder and the clipboard copy. No windows: the pages call these.
#include "patients/openpatient.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace glimra {

class TDataForm;

// The page's values, as the page shows them.
struct PatientRecord {
    int number = -1; // uniqueic (-1 for a new patient)
    QString name; // nameic
    QString address; // heimaic
    QString postcode; // postcodeic
    QString place; // sveitic
    QString kennitala; // idic (Kt_display form)
    QString hphone, wphone, gsm;
    QString email, job, pgroup, reference;
    QString guardian, guardianId;
    int lastDate = 0, initDate = 0, examDate = 0, completeDate = 0; // read-only dates
    QString trpros; // "50%" (empty when none)
    QString siStatus; // SIstatus (address4)
    int feeClass = FeeAlmennt; // gjald
    int gender = 0; // CB_gender: 0 "Óskilgr.", 1 "Maður", 2 "Kona", 3 "Ekki vitað"
    int status = 0; // CB_status: 0 "Virkur", 1 "Óvirkur", 2 "Látinn"
    bool wantsSms = true; // smsbox
    int gsmop = 0; // "", "Siminn", "Vodafone", "Nova"
    QString notes; // NotesEdit (LTexti.db, Ref 0)
    int flags = 0; // warn_flag as read
};

// The texts record TEXTI.DB of a patient.
struct PatientTexts {
    QString text; // notes window "Texti"
    QString diag; // diagnosis
    QString warn; // warning window "Viðvörun"
};

// One attachment of FylgiSkj.DB (without its blob).
struct AttachmentInfo {
    int ser = 0;
    int type = 0, subtype = 0;
    int dags = 0, dags2 = 0;
    int flags = 0;
    int size = 0;
    QString lys;
    QString skyring;
};

QStringList genderItems(); // "Óskilgr.", "Maður", "Kona", "Ekki vitað"
QStringList statusItems(); // "Virkur", "Óvirkur", "Látinn"
QStringList feeClassItems(); // "Almennt", "SÍ-almennt", "Sérkjör", "SÍ-barnataxti"
QStringList gsmopItems(); // "", "Siminn", "Vodafone", "Nova"

// warn_flag -> CB_status: 0x10 "Látinn" (wins), 0x200 "Óvirkur", otherwise "Virkur".
int statusFromFlags(int flags);
// The flags saved: the old ones without 0x1, 0x10, 0x200, 0x400, plus those of the page.
int flagsFromPage(int oldFlags, int status, bool wantsSms);
// trpros as shown ("50%", empty for none) and as saved ("%" signs removed).
QString trprosText(int trpros, bool hasValue);
int trprosValue(const QString &text, bool *hasValue = nullptr);

// ---- Reading ---------------------------------------------------------------------------------
// Reads the patient, its texts (making its TEXTI.DB record when missing) and its notes, in one
// unit of work, and with values the values kept for the open patient from the same read of the
// row. False with *error ("n: Sjúklingur fannst ekki!") when the patient is not there.
bool loadPatientRecord(TDataForm &data, int punique, PatientRecord *record, PatientTexts *texts, QString *error,
    OpenPatientValues *values = nullptr);
QList<AttachmentInfo> loadAttachments(TDataForm &data, int punique);

// ---- Typing checks ---------------------------------------------------------------------------
struct KennitalaEnter {
    QString text; // Kt_display of the typed text
    int feeClass = 0; // the fee class afterwards
    bool feeChanged = false; // "Gjald sett á SÍ" is to be said
    bool valid = false; // move on; otherwise "Ógild kennitala!"
};
KennitalaEnter kennitalaEnter(const QString &typed, int feeClass);
QString kennitalaLeave(const QString &typed); // Kt_hyphenate(Kt_strip(text))
int nameLeaveGender(const QString &name, int gender); // the gender afterwards
QString phoneLeave(const QString &typed, bool dash); // Phone_display

// ---- Saving ----------------------------------------------------------------------------------
struct SaveOutcome {
    bool ok = false;
    int number = -1; // the patient's number (given now for a new patient)
    QString focusControl; // the box of a failed check ("idic", "nameic")
};
// GeymaClick: the checks in order (each stops with its message), then one unit of work: a new
// patient gets Next_patient_number, its record and its TEXTI.DB record; an existing one is
// edited; the name-index entries (when the name changed or the patient is new) and the notes
// in LTexti.db go with it. The post code and place go to PNUM.DB afterwards.
// openKennitala: the kennitala the open patient was read with.
SaveOutcome GeymaClick(
    TDataForm &data, const PatientRecord &page, bool isNew, const QString &openKennitala, bool nameChanged);

// ---- Taking off the register -------------------------------------------------------------------
// EydaClick: refused when the card has lines; asks for confirmation; then deletes the patient,
// its TEXTI.DB record, its bookings, giro numbers and name-index entries in one unit of work,
// and its rows of the local giro list. True when the patient was taken off.
bool EydaClick(TDataForm &data, int punique, const PatientHooks &hooks);
// Whether rec.db holds a line of the patient.
bool cardHasLines(TDataForm &data, int punique);

// ---- Fee class and completion -----------------------------------------------------------------
int GetPatienttype(TDataForm &data, int punique);
// type := t (when t is 0 the guardian and the guardian's kennitala are emptied too).
bool SetPatienttype(TDataForm &data, int punique, int t);
// complete_date := today and bit 0x100 of warn_flag set (or cleared).
bool Setcomplete(TDataForm &data, int punique, bool complete);

// ---- Texts -------------------------------------------------------------------------------------
// Stores one memo of TEXTI.DB ("Text", "Warn" or "Diag") under the folder lock.
bool saveTextiField(TDataForm &data, int punique, const QString &field, const QString &text);

// ---- Picture -----------------------------------------------------------------------------------
// The JPEG of the patient's picture record (Flags bit 0x1); empty when none.
QByteArray loadPicture(TDataForm &data, int punique);
// Replaces the picture by the file's bytes (Type 3, Subtype 0, Lys "Stofnmynd.jpg", Dags today).
bool storePicture(TDataForm &data, int punique, const QString &jpegFile, QString *error);
bool deletePicture(TDataForm &data, int punique);
// Where a picture of the given size goes in the box Myndbox: scaled to fit a box 2 pixels
// smaller in both directions, proportions kept, against the right edge, 1 pixel from the top.
QRect pictureRect(const QSize &picture, const QSize &box);
// "0042 Jón Jónsson_stofnmynd.jpg"
QString pictureFileName(int punique, const QString &name);

// ---- Document folder and copying --------------------------------------------------------------
// Skjalasafn: %n the number padded to 4 digits, %h the number rounded down to a hundred and
// padded, %N the name, %U the name with "_" for every space. Characters a folder name cannot
// hold (and "..") are replaced in the name, so that a name never leads out of the pattern.
QString expandSkjalasafn(const QString &pattern, int punique, const QString &name);
// The clipboard text of "Afrita helstu upplýsingar á klippuborðið".
QString copyPatientText(const QString &templateText, const OpenPatientValues &v,
    const std::function<QString(const QString &)> &replaceVariables = {});
// "Afrita uppl." of the chart page.
QString copyChartText(const OpenPatientValues &v);

} // namespace glimra
