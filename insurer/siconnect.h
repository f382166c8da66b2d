#pragma once
// The client side of the insurer's service as the workflows use it: the exchange settings
// (SI_settings_record, read from the insurer section), the environment switch, the proxy
// (SI_service), the four operations every workflow reaches the service through, the guard that
// every SÍ workflow runs first (SI_checks), and the insurer's patient-status codes.
//
// None of the operations lets an error escape: each gives its result code and an error text.
// The password goes into the security header and nowhere else: no text these give holds it.
#include "insurer/tlkclient.h"

#include <QDate>
#include <QString>
#include <memory>
#include <span>

namespace glimra {

class Settings;

// The exchange settings while the program runs.
struct SI_settings_record {
    bool Active = true;
    bool SIverd = true;
    bool SIcopy = true;
    QString Userid;
    QString Passw;
    int Sendto = 0; // 0 production, 1 test
    QString SImail;
    QString SIpath;
    QString Wplace;
    QString Aowner;
    int Max_qty = 9;
    bool Odontic = false;
    // The service addresses of the two environments (https://.../tlk), the time-out for
    // connecting and for each wait for data (ms), and a certificate authority trusted for a
    // service on this machine only (the local test service; empty: none).
    QString Production_url;
    QString Test_url;
    int Timeout = 30000;
    QString Local_authority;
    // The work folder (the program folder's Temp) for copies that cannot go to SIpath.
    QString Work_folder;
    // The option "Sýna ítarupplýsingar í SÍ-samskiptum" of the main window.
    bool Details = false;
    // The option "Birta ábendingar frá SÍ" of the main window.
    bool Warnings = true;
    // The code of the insurer's storage notice in a submission's answer (Options/SI_geymsla;
    // empty: the setting's default).
    QString Geymsla;
};

// The record the workflows read.
SI_settings_record &SI_settings();
// The record as the settings hold it (the password in the clear, from memory only).
SI_settings_record SI_settings_from(const Settings &settings);
// Puts the record's editable values back into the settings (for Save_settings).
void SI_store_settings(const SI_settings_record &record, Settings &settings);

// ---- Environment ------------------------------------------------------------------------
// Sets the current service address to the production or the test address of SI_settings().
void SI_set_environment(bool production);
QString SI_current_address();

// A proxy bound to a fresh transport for the address, with the time-out and the local authority
// of SI_settings(); the caller attaches the security header.
std::unique_ptr<tlk::TlkProxy> SI_service(const QString &address);

// ---- The four operations -----------------------------------------------------------------
// The connection test (profun): true when the service handled it.
bool SI_test_connection(const QString &user, const QString &password, QString *error);

struct SI_patient_status_answer {
    QString explanation; // the insurer's explanation, lines separated by CR LF
    QString error;
    QString status; // the patient's status code
    int percent = 0; // refund percentage
    bool insured = false;
};
// The patient's status; the insurer's serial number, or -9 when the service did not handle it.
int SI_patient_status(const QString &user, const QString &password, const QString &patientKt, const QString &dentistKt,
    SI_patient_status_answer *out);

struct SI_line_answer {
    QString explanation;
    QString error;
    QString status;
    int extra = 0; // surcharge (alag)
    int payment = 0; // the insurer's payment in krónur
    int referencePrice = 0; // the insurer's reference price
    int percent = 0;
    bool insured = false;
};
// The participation (price) query for one treatment line; the serial number or -9.
int SI_line_participation(const QString &user, const QString &password, const QString &patientKt, const QDate &date,
    const QString &quantityText, const QString &surfaces, const QString &tooth, const QString &priceText,
    const QString &feeCode, const QString &dentistKt, SI_line_answer *out);

struct SI_document_answer {
    qint64 responseMs = 0;
    QString error;
    QString documentNumber; // skjalanumer_si
    QString serialNumber; // radnumer_si
};
// Submits a document (vistaskjal, storage "S"); the answer's tokst (1 accepted), or -1.
int SI_send_document(const QString &user, const QString &password, const QString &documentTypeText,
    const QString &documentText, SI_document_answer *out);

// The guard every SÍ workflow runs before it asks anything else: true when *message is empty.
bool SI_checks(QString *message);

// The connection test of the insurer page ("Prófa samskipti"): the environment chosen there (not
// the stored setting), the user and password as typed. Logs a success; gives the message to show
// (an error box when !ok, else an information box).
struct SI_connection_result {
    bool ok = false;
    QString message;
    qint64 ms = 0;
};
SI_connection_result SI_run_connection_test(bool production, const QString &user, const QString &password);

// ---- Texts ---------------------------------------------------------------------------------
// A text made printable: in the Windows code page, every character below 32 as "{code}".
QString SI_printable(const QString &text);
// The service's name in the connection test's messages.
QString SI_service_name();

// The patient-status codes: text and default refund percentage; any other code gives an empty
// text and 0. Codes are compared exactly.
QString SI_status_text(const QString &code);
int SI_status_percent(const QString &code);
struct SI_status_code {
    const char *code;
    const char *text; // UTF-8
    int percent;
};
std::span<const SI_status_code> SI_status_codes();

// Milliseconds since a start taken with the clock seam's ticks().
qint64 SI_elapsed_ms(qint64 startTicks);

} // namespace glimra
