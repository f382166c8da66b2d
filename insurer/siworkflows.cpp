/*
 * Runs each exchange with the insurer from the user's request to the last message: the patient's
 * status, the marked card lines sent as an invoice, the credit-note steps, and one line's
 * participation query. A running flag taken by RunGuard lets only one exchange run at a time, and
 * the hooks from SI_screen carry the status text and the busy cursor. The invoice and the credit
 * note follow the same order: a trial submission, its answer text judged, the trial flag turned
 * off, the user's confirmation, a journal claim, the real submission, the journal updated from the
 * result, and the accepted copy saved. A failed step tells the user and ends the workflow.
 */
#include "insurer/siworkflows.h"

#include "card/siprintout.h"
#include "foundation/dates.h"
#include "foundation/eventlog.h"
#include "foundation/kennitala.h"
#include "foundation/seams.h"
#include "foundation/texthelpers.h"
#include "insurer/sicredit.h"
#include "settings/settingkeys.h"

#include <QDir>
#include <QFileInfo>

namespace glimra {

namespace {
QString u8(const char *s) { return QString::fromUtf8(s); }

const QString kCrLf = QStringLiteral("\r\n");
const QString kBlank = QStringLiteral("\r\n\r\n");

const char *const kTrialNotice
    = "s201_reikn_profun = Innsendur reikningur er prófunarreikningur og var ekki vistaður í kerfum SÍ.";
const char *const kSaveError = "Villa við vistun skjals.";
const char *const kTestEnvironment = "Prófunarumhverfi er virkt.  Viltu örugglega halda áfram?";
const char *const kNoFolder = "Skráasafn fyrir afrit reikninga finnst ekki!";
const char *const kCopyNotSaved = "Ekki tókst að vista reikningsskjalið í: ";

// Set while an exchange runs; read by SI_exchange_running and by SI_credit_start, which checks it
// without taking it.
bool g_running = false;

// One exchange at a time: a press while one runs does nothing.
class RunGuard {
public:
    // Only a guard made while nothing runs takes the flag, and only that guard clears it on
    // destruction, so a refused guard leaves the running exchange's flag in place.
    RunGuard() : m_taken(!g_running) { g_running = true; }
    ~RunGuard()
    {
        if (m_taken)
            g_running = false;
    }
    explicit operator bool() const { return m_taken; }

private:
    bool m_taken;
};

void statusBar(const QString &text)
{
    // Without a status hook the text is dropped.
    if (SI_screen().statusText)
        SI_screen().statusText(text);
}
void clearStatus() { statusBar(QString()); }

// The busy cursor while the insurer is asked.
class Busy {
public:
    Busy() { set(true); }
    ~Busy() { done(); }
    // done() can be called before a message box so the cursor is normal while the user reads it;
    // the destructor then does nothing more.
    void done()
    {
        if (m_on)
            set(false);
    }

private:
    void set(bool on)
    {
        m_on = on;
        if (SI_screen().busyCursor)
            SI_screen().busyCursor(on);
    }
    bool m_on = false;
};

// A failed precondition: logged with details, shown, the end of the workflow.
void preconditionFailed(const QString &message)
{
    Log_details(QStringLiteral("SI-status"), message);
    Show_error(message);
}

bool testEnvironmentOk()
{
    // Sendto 0 selects the real environment, Sendto 1 asks the user to confirm the
    // test-environment warning, and any other value goes on without asking.
    const int sendto = SI_settings().Sendto;
    SI_set_environment(sendto == 0);
    return sendto != 1 || Ask_warning(u8(kTestEnvironment));
}

QString dateTimeNow() { return appClock().now().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")); }

// The answer to a trial: the notice that a trial is not stored taken out, the insurer's "\n" made
// line breaks. With storageCounts the storage notice is part of the residue (a credit note).
struct TrialAnswer {
    QString text;
    QString residue;
    bool stored = false;
};
TrialAnswer readTrialAnswer(const QString &answer, bool storageIsError)
{
    TrialAnswer t;
    // The storage notice comes from the settings or, when that is empty, its default. stored tells
    // whether the answer contains it; the accepted-invoice message later reports it.
    const QString geymsla
        = SI_settings().Geymsla.isEmpty() ? settingDefault(SettingKey::Options_SI_geymsla) : SI_settings().Geymsla;
    t.stored = !geymsla.isEmpty() && answer.contains(geymsla);
    t.text = answer;
    // Only the first occurrence of the trial notice is removed, matched regardless of case. Then
    // the insurer's two-character backslash-n becomes CR LF.
    const qsizetype at = t.text.indexOf(u8(kTrialNotice), 0, Qt::CaseInsensitive);
    if (at >= 0)
        t.text.remove(at, u8(kTrialNotice).size());
    t.text.replace(QStringLiteral("\\n"), kCrLf);
    // The residue is the text with the line breaks, every save-error text, the storage notice
    // (unless storageIsError) and all spaces removed. An empty residue means the trial raised
    // nothing else and the workflow may go on.
    t.residue = t.text;
    t.residue.remove(kCrLf);
    t.residue.remove(u8(kSaveError));
    if (!storageIsError && !geymsla.isEmpty())
        t.residue.remove(geymsla);
    t.residue.remove(QLatin1Char(' '));
    return t;
}

// A rejected trial is kept in the work folder under a time-stamp name, as the document followed by
// an XML comment with the time and the insurer's answer. A failure to save it is only logged.
void saveRejectedTrial(const QString &document, const QString &answer)
{
    const SI_settings_record &s = SI_settings();
    const QString text = document + kBlank + u8("<!-- Villuboð ") + dateTimeNow() + QStringLiteral(":") + kCrLf + answer
        + kCrLf + QStringLiteral(" -->");
    QString error;
    if (!SI_save_copy(text, s.Work_folder, QString(), &error))
        Log_event(QStringLiteral("SI_reikn"), u8(kCopyNotSaved) + s.Work_folder);
}

// The accepted document's copy in SIpath, else in the work folder; false (the user told) when it
// could not go to SIpath.
bool saveAcceptedCopy(const QString &text, const QString &documentNumber, const char *savedLog)
{
    const SI_settings_record &s = SI_settings();
    QString error;
    if (SI_save_copy(text, s.SIpath, documentNumber, &error)) {
        Log_event(QStringLiteral("SI_reikn"), u8(savedLog) + s.SIpath);
        return true;
    }
    // The work folder is tried only after SIpath refused the copy. The user sees the first error
    // and, when the second save worked, where the copy went. The result stays false either way, so
    // callers skip what follows a copy in SIpath.
    Log_event(QStringLiteral("SI_reikn"), u8(kCopyNotSaved) + s.SIpath);
    QString second;
    const bool saved = SI_save_copy(text, s.Work_folder, documentNumber, &second);
    Log_event(QStringLiteral("SI_reikn"),
        saved ? u8("Reikningsskjalið var vistað í vinnusafn: ") + s.Work_folder : u8(kCopyNotSaved) + s.Work_folder);
    Show_error(u8("Ekki tókst að vista reikninginn: ") + kBlank + error
        + (saved ? kBlank + u8("Það var því vistað í: ") + s.Work_folder : QString()));
    return false;
}

// Before a real submission: an earlier submission of the same thing is told and asked about;
// then this one is written in the journal. False: do not send (the user was told why).
bool claimSubmission(SI_send_journal &journal, SI_journal_entry entry, bool credit)
{
    // An earlier entry of the same key, open or completed, is shown and must be answered yes
    // against a default of no. That yes sets replace for the open below, so the earlier entry is
    // overwritten instead of coming back as Exists.
    const std::optional<SI_journal_entry> earlier = journal.find(entry.key);
    if (earlier && !Ask_warning_default_no(SI_journal_question(*earlier, credit)))
        return false;
    // entry is a copy, so the start time and workstation are filled in for the journal only.
    entry.started = dateTimeNow();
    entry.workstation = SI_workstation_name();
    QString error;
    switch (journal.open(entry, earlier.has_value(), &error)) {
    case SI_send_journal::Claim::Claimed:
        return true;
    case SI_send_journal::Claim::Exists:
        // Another workstation began the same submission a moment ago.
        if (const std::optional<SI_journal_entry> other = journal.find(entry.key))
            if (Ask_warning_default_no(SI_journal_question(*other, credit))
                && journal.open(entry, true, &error) == SI_send_journal::Claim::Claimed)
                return true;
        // Reached when the other entry is gone, the user declines, or the replacing open did not
        // claim. It shows a message only when an error text was left; otherwise it refuses
        // silently.
        if (!error.isEmpty())
            break;
        return false;
    case SI_send_journal::Claim::Failed:
        break;
    }
    // A claim that could not be written stops the submission, so nothing reaches the insurer
    // without its journal entry.
    Log_event(QStringLiteral("SI_reikn"), u8("Sending ekki skráð: ") + error);
    Show_error(u8("Ekki tókst að skrá sendinguna áður en hún færi til SÍ, svo ekkert var sent:") + kBlank + error
        + kBlank + u8("Athugaðu að skráasafn fyrir afrit reikninga sé aðgengilegt og reyndu aftur."));
    return false;
}

// After the real submission: the journal follows the insurer's answer.
void recordAnswer(
    SI_send_journal &journal, const QString &key, int result, const QString &document, const QString &answer)
{
    // Result 1 completes the entry with the document number and 0 removes it. Any other result,
    // such as a negative one when no answer came, leaves the entry open with the time and the
    // printable answer. A journal that cannot be updated is only logged; the submission's outcome
    // stands.
    QString error;
    bool ok = true;
    if (result == 1)
        ok = journal.complete(key, document, &error);
    else if (result == 0)
        ok = journal.remove(key, &error); // refused: nothing stored at the insurer
    else
        ok = journal.leaveOpen(key, dateTimeNow() + QStringLiteral(": ") + SI_printable(answer), &error);
    if (!ok)
        Log_event(QStringLiteral("SI_reikn"), u8("Sendingaskrá ekki uppfærð: ") + error);
}

// Only ASCII digits count, and an empty text is rejected, so '12a' and ' ' both fail.
bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

SI_screen_hooks &SI_screen()
{
    // One set of hooks for the process, created on first use; callers fill in the members they
    // provide.
    static SI_screen_hooks hooks;
    return hooks;
}

bool SI_exchange_running() { return g_running; }

// ---- The patient's status -----------------------------------------------------------------------

SI_status_result SI_update_status(const SI_status_request &request)
{
    // gjald is copied first, so an early return hands back the caller's value unchanged, with
    // updated false.
    SI_status_result r;
    r.gjald = request.gjald;
    const RunGuard guard;
    if (!guard)
        return r;
    const SI_settings_record &s = SI_settings();
    const QString dentistKt = Kt_strip(request.dentistKt);
    // The idic field stands in when the patient's kennitala is empty.
    QString patientKt = Kt_strip(request.patientKt);
    if (patientKt.isEmpty())
        patientKt = Kt_strip(request.idic);

    QString message;
    if (!SI_checks(&message)) {
        preconditionFailed(message);
        return r;
    }
    if (!Kt_valid(patientKt)) {
        preconditionFailed(u8("Kennitala sjúklings er ógild: ") + patientKt);
        return r;
    }
    if (!Kt_valid(dentistKt)) {
        preconditionFailed(u8("Kennitala tannlæknis er ógild: ") + dentistKt);
        return r;
    }

    const qint64 start = appClock().ticks();
    SI_patient_status_answer answer;
    int result;
    {
        // The busy cursor covers only the query and ends with the block, before any message.
        Busy busy;
        SI_set_environment(s.Sendto == 0);
        result = SI_patient_status(s.Userid, s.Passw, patientKt, dentistKt, &answer);
    }
    if (result < 1) {
        // The dead flag is read from the insurer's error text, so it is set only on a failed
        // query.
        r.dead = answer.error.contains(u8("skráður látinn"));
        Log_event(QStringLiteral("SI-status"), QStringLiteral("Error: ") + answer.error);
        Show_error(u8("Villa kom í ljós: ") + kBlank + answer.error);
        return r;
    }

    // A zero percentage that comes with a status code is taken from that code's own percentage.
    int percent = answer.percent;
    if (percent == 0 && !answer.status.isEmpty())
        percent = SI_status_percent(answer.status);
    r.updated = true;
    // The card keeps the percentage as text such as '75%'; a percentage below 1 gives an empty
    // text.
    r.trprosic = percent < 1 ? QString() : QString::number(percent) + QLatin1Char('%');
    r.SIstatus = answer.status;
    r.hint = SI_status_text(answer.status);
    // An earlier gjald of 2 survives and any other value becomes 0. An insured patient with a
    // percentage above 0 then gets 1, and BASA gives 3 over both. An earlier 2 with an insured 75%
    // answer thus ends as 1.
    if (r.gjald != 2)
        r.gjald = 0;
    if (answer.insured && percent > 0)
        r.gjald = 1;
    if (answer.status == QLatin1String("BASA"))
        r.gjald = 3;
    Log_event(QStringLiteral("SI-status"),
        QStringLiteral("sinr=%1 stat=%2 perc=%3 insu=%4 msec=%5 emsg=%6")
            .arg(result)
            .arg(answer.status)
            .arg(percent)
            .arg(answer.insured ? QStringLiteral("true") : QStringLiteral("false"))
            .arg(SI_elapsed_ms(start))
            .arg(SI_printable(answer.error)));
    // With Details set, the insurer's explanation is shown instead of the plain confirmation.
    if (s.Details && !answer.explanation.isEmpty())
        Show_info(answer.explanation);
    else
        Show_info(u8("Staða sjúklings hjá SÍ hefur verið uppfærð"));
    if (s.Warnings && (answer.status == QLatin1String("BASA") || answer.status == QLatin1String("BARN"))
        && answer.explanation.contains(u8("ekki skráður með heimilistannl")))
        Show_warning(u8("Heimilistannlæknir hefur ekki verið skráður fyrir þennan sjúkling!"));
    return r;
}

// ---- Sending an invoice -----------------------------------------------------------------------

SI_invoice_result SI_send_card_invoice(const SI_invoice_request &request)
{
    SI_invoice_result out;
    const RunGuard guard;
    if (!guard)
        return out;
    const SI_settings_record &s = SI_settings();
    clearStatus();
    // The practitioner number is at least 1. Without a practitioner callback the info is empty,
    // and the dentist check below ends the workflow.
    const int current = request.currentPractitioner < 1 ? 1 : request.currentPractitioner;
    const SI_practitioner_info dentist = request.practitioner ? request.practitioner(current) : SI_practitioner_info {};
    const QString dentistKt = Kt_strip(dentist.kennitala);
    int marked = 0;
    // Only marked lines of kind 0 or 1 count for the check that at least one fee item is marked.
    for (const SI_card_line &line : request.lines)
        if (line.marked() && (line.kind() == 0 || line.kind() == 1))
            ++marked;

    // 2. Preconditions.
    QString message;
    if (!SI_checks(&message)) {
        preconditionFailed(message);
        return out;
    }
    if (s.SIpath.isEmpty() || !QFileInfo(s.SIpath).isDir()) {
        preconditionFailed(u8(kNoFolder));
        return out;
    }
    const QString patientKt = Kt_strip(request.patientKt);
    if (!Kt_valid(patientKt)) {
        preconditionFailed(u8("Kennitala sjúklings er röng!"));
        return out;
    }
    if (!Kt_valid(dentistKt)) {
        preconditionFailed(u8("Kennitala tannlæknis er ógild: ") + dentistKt);
        return out;
    }
    if (request.siStatus.isEmpty()) {
        preconditionFailed(u8("Staða sjúklings hjá SÍ hefur ekki verið uppfærð!"));
        return out;
    }
    if (marked < 1) {
        preconditionFailed(u8("Merktu við línur sem þú ætlar að senda, minnst einn gjaldlið!"));
        return out;
    }
    // 3. The environment.
    if (!testEnvironmentOk())
        return out;

    // 4. The header.
    SI_data_record header;
    header.re_numr = QString::number(request.nextInvoiceNumber);
    header.re_dags = SI_dashed_date(appClock().today());
    // The document starts as a trial; the flag goes to 0 only after the trial passes.
    header.re_prof = QStringLiteral("1");
    header.kenn_vs = Kt_strip(s.Wplace);
    header.nafn_vs = request.practiceName;
    header.kenn_er = Kt_strip(s.Aowner);
    // The current practitioner is used by the line queries during collection; step 9 puts in the
    // practitioner of the lines before the document is built.
    header.kenn_tl = dentistKt;
    header.nafn_tl = dentist.name;
    header.kenn_sj = patientKt;
    header.nafn_sj = request.patientName;

    // 5. The items.
    statusBar(u8("Tekur saman aðgerðalínur ..."));
    bool stopped = false;
    const QList<SI_item_record> items = SI_collect_lines(header, request.lines, request.collect, &stopped);
    if (items.isEmpty()) {
        Show_error(u8("Engar aðgerðalínur fundust til að senda til SÍ"));
        clearStatus();
        return out;
    }
    // A collection that stopped part-way has said why; an invoice without some of the marked
    // lines is never sent.
    if (stopped) {
        clearStatus();
        return out;
    }
    // 6. The rules.
    statusBar(u8("Villuprófar aðgerðalínur ..."));
    if (const QString error = SI_check_lines(header, items); !error.isEmpty()) {
        Show_error(u8("Villa við undirbúning sendingar:") + kBlank + error);
        clearStatus();
        return out;
    }
    // 7. Totals.
    qint64 dentistTotal = 0, refundTotal = 0;
    // Both totals add up the items as the insurer priced them. The printout gets the refund and
    // the patient's share before the zero check.
    bool posted = false;
    for (const SI_item_record &i : items) {
        dentistTotal += i.iverd;
        refundTotal += i.iupph;
        posted = posted || i.ibook;
    }
    siPrintout().endurgreidsla = refundTotal;
    siPrintout().hlutur = dentistTotal - refundTotal;
    Log_very_detailed(u8("SÍ_alls"), QStringLiteral("rtot=%1 etot=%2").arg(dentistTotal).arg(refundTotal));
    // 8.
    if (dentistTotal == 0) {
        Show_error(u8("Upphæð SÍ-reiknings er á núlli!"));
        clearStatus();
        return out;
    }
    // 9. The practitioner of the lines.
    const int first = items.front().ident < 1 ? 1 : items.front().ident;
    // SI_check_lines made every item carry the same practitioner, so the first item's number
    // stands for all; a number below 1 becomes 1.
    const SI_practitioner_info lineDentist
        = request.practitioner ? request.practitioner(first) : SI_practitioner_info {};
    header.kenn_tl = Kt_strip(lineDentist.kennitala);
    header.nafn_tl = lineDentist.name;
    // 10. Posted lines: the number of the invoice they were posted on.
    if (posted) {
        // Posted lines were already on an invoice, so the user types that invoice's number, digits
        // only, and the document goes under it instead of the next number. A posted invoice is
        // also not offered for printing at the end.
        statusBar(u8("Skráðu inn upphaflegt reikningsnúmer"));
        QString typed;
        const int answer
            = prompts().warn(WarnKind::Input, u8("Reikningur hefur verið bókfærður"), u8("Reikningsnúmer:"), &typed);
        if (answer != WarnOk) {
            clearStatus();
            return out;
        }
        typed = typed.trimmed();
        if (!allDigits(typed)) {
            clearStatus();
            Show_error(u8("Reikningsnúmer er ógilt!  Skráðu upphaflegt númer skv. afriti."));
            return out;
        }
        header.re_numr = typed;
    }
    // 11.-12. The trial document.
    Busy busy;
    // This busy cursor lasts through the trial until done() is called before a message.
    statusBar(u8("Undirbýr reikninginn ..."));
    if (s.Details)
        Log_event(QStringLiteral("SI-Link"),
            (s.Sendto == 0 ? QStringLiteral("Raun") : QStringLiteral("Test")) + QStringLiteral("  link=")
                + SI_current_address());
    QString document = SI_build_invoice(header, items);
    // 13. The trial.
    statusBar(u8("Sendir prufureikning til SÍ ..."));
    if (s.Details)
        Log_event(QStringLiteral("SI_reikn"), QStringLiteral("Sendir prufureikning"));
    QString answer;
    // The trial's result code is not used; its answer text alone decides, through the residue.
    SI_send_invoice(header, document, &answer);
    const TrialAnswer trial = readTrialAnswer(answer, false);
    // 14.-15.
    if (s.SIcopy && !trial.residue.isEmpty())
        saveRejectedTrial(document, trial.text);
    if (!trial.residue.isEmpty()) {
        busy.done();
        clearStatus();
        Show_error(u8("Villur komu í ljós við sendingu prufureiknings: ") + kBlank + trial.text);
        return out;
    }
    // 16. The user confirms the amounts.
    if (const qsizetype at = document.indexOf(QStringLiteral("<profunarreikningur>1</")); at >= 0)
        document.replace(at, 23, QStringLiteral("<profunarreikningur>0</"));
    // The replacement above targets '<profunarreikningur>1</', which is 23 characters (20 for the
    // opening tag, 1 for the flag, 2 for '</'). Only the flag of the first occurrence changes.
    busy.done();
    // The amounts are the totals from step 7: a total of 12000 with a refund of 9000 leaves 3000
    // for the patient.
    if (!Ask_yes_no(u8("Upphæð reiknings alls:   ") + Thousands_text(dentistTotal) + u8(" kr.") + kCrLf
                + u8("Endurgreiðsla SÍ verður:  ") + Thousands_text(refundTotal) + u8(" kr.") + kCrLf
                + u8("Hlutur sjúklings verður:  ") + Thousands_text(dentistTotal - refundTotal) + u8(" kr.") + kBlank
                + u8("Viltu senda rafræna reikninginn núna?"),
            MsgKind::Choice)) {
        clearStatus();
        return out;
    }
    // The journal: never the same lines twice without the user knowing.
    SI_send_journal journal(s.SIpath);
    SI_journal_entry entry;
    // The key comes from the patient and the items, so the same lines sent under another invoice
    // number are still found.
    entry.key = SI_journal_key(patientKt, items);
    entry.invoice = header.re_numr;
    entry.patientKt = patientKt;
    entry.total = dentistTotal;
    if (!claimSubmission(journal, entry, false)) {
        clearStatus();
        return out;
    }
    // 17. The real submission.
    Busy sending;
    // A second busy cursor, because the first ended before the confirmation.
    statusBar(u8("Sendir reikninginn til SÍ ..."));
    if (s.Details)
        Log_event(QStringLiteral("SI_reikn"), u8("Sendir reikning nr. ") + header.re_numr);
    const int result = SI_send_invoice(header, document, &answer);
    sending.done();
    // The journal follows the answer before the user is shown anything.
    recordAnswer(journal, entry.key, result, header.siskjal, answer);
    // 18.
    if (result != 1) {
        Log_event(QStringLiteral("SI_reikn"),
            u8("Reikningur hefur verið sendur til SÍ.")
                + QStringLiteral("  retc=%1  Raðnúmer=%2  msec=%3  Villur=%4")
                      .arg(result)
                      .arg(header.sinumer)
                      .arg(header.sirtime)
                      .arg(SI_printable(answer)));
        // A negative result adds the warning that the insurer may hold the invoice, matching the
        // entry that recordAnswer left open.
        Show_error(u8("Villa kom í ljós þegar reikningur var sendur til SÍ: ") + kBlank + answer
            + (result < 0 ? kBlank
                        + u8("Óvíst er hvort SÍ tók við reikningnum. Kannaðu það hjá SÍ áður en hann er sendur aftur.")
                          : QString()));
        clearStatus();
        return out;
    }
    // 19. Accepted.
    out.accepted = true;
    out.documentNumber = header.siskjal;
    Log_event(QStringLiteral("SI_reikn"),
        u8("Reikningur hefur verið sendur til SÍ.")
            + QStringLiteral("  retc=1  Raðnúmer=%1  Skjalnúmer=%2  Reikningsnúmer=%3  msec=%4")
                  .arg(header.sinumer, header.siskjal, header.re_numr)
                  .arg(header.sirtime));
    statusBar(
        u8("Reikningur hefur verið sendur til SÍ.") + u8("  Svartími: ") + Thousands_text(header.sirtime) + u8(" ms."));
    Show_info(u8("Reikningur hefur verið sendur til SÍ.") + kBlank + u8("Skjalnúmer: ") + header.siskjal + kBlank
        + u8("Settur í geymslu: ") + (trial.stored ? u8("Já") : u8("Nei")) + kBlank + u8("Svartími: ")
        + Thousands_text(header.sirtime) + u8(" ms."));
    // The copy that follows is saved only when there is a document number, and under that number.
    // If it could not go to SIpath, the workflow ends there without setting the printout's
    // document number or asking to print.
    clearStatus();
    // 20. The copy.
    if (!header.siskjal.isEmpty() && !saveAcceptedCopy(document, header.siskjal, "Reikningur vistaður í "))
        return out;
    // 21.
    clearStatus();
    siPrintout().skjalnumer = header.siskjal;
    if (!posted)
        out.printNow = Ask_yes_no(u8("Viltu prenta endanlegan reikning núna?"), MsgKind::Choice);
    return out;
}

// ---- Credit notes ---------------------------------------------------------------------------------

bool SI_credit_start()
{
    // Checks the running flag without taking it, because SI_send_credit takes its own guard later.
    if (g_running)
        return false;
    const SI_settings_record &s = SI_settings();
    if (s.SIpath.isEmpty() || !QFileInfo(s.SIpath).isDir()) {
        Show_error(u8(kNoFolder));
        return false;
    }
    if (!testEnvironmentOk())
        return false;
    return Ask_warning(u8("Er búið að kreditera upphaflega reikninginn í heild sinni?"));
}

QString SI_credit_fill_name(const SI_credit_fields &fields)
{
    const QString number = fields.Finnr.trimmed();
    // A name already in the field is kept. Otherwise an all-digit invoice number is looked up
    // among the stored copies, which gives kSiChooseFile when none holds it. A number with other
    // characters leaves the field as it was.
    if (!fields.Fname.isEmpty() || !allDigits(number))
        return fields.Fname;
    return SI_find_invoice_file(number);
}

SI_credit_check SI_credit_ok(const SI_credit_fields &f)
{
    SI_credit_check c;
    // Each failure shows its message and returns the check with the field to focus; a successful
    // check leaves focus at its default.
    auto fail = [&c](const QString &text, const char *field) {
        Show_error(text);
        c.focus = QString::fromLatin1(field);
        return c;
    };
    const QString finnr = f.Finnr.trimmed();
    const QString fcrnr = f.Fcrnr.trimmed();
    const QString fname = f.Fname.trimmed();
    if (finnr.isEmpty())
        return fail(u8("Upphaflegt reikningsnúmer vantar!"), "Finnr");
    if (!allDigits(finnr))
        return fail(u8("Upphaflegt reikningsnúmer er ógilt!"), "Finnr");
    if (fcrnr.isEmpty())
        return fail(u8("Númer kreditnótu vantar!"), "Fcrnr");
    if (!allDigits(fcrnr))
        return fail(u8("Númer kreditnótu er ógilt!"), "Fcrnr");
    if (fname.isEmpty())
        return fail(u8("Heiti skjals með upphaflegum reikningi vantar!"), "Fname");
    if (!QFileInfo(fname).isFile())
        return fail(u8("SÍ-skjal finnst ekki!") + fname, "Fname");
    // The reference is the file name without its first 'SI_reikn_' and its first '.xml':
    // 'SI_reikn_98765.xml' gives '98765', the document number under which saveAcceptedCopy stored
    // the original.
    QString reference = QFileInfo(fname).fileName();
    if (const qsizetype at = reference.indexOf(QStringLiteral("SI_reikn_")); at >= 0)
        reference.remove(at, 9);
    if (const qsizetype at = reference.indexOf(QStringLiteral(".xml")); at >= 0)
        reference.remove(at, 4);
    QString error;
    // An empty text means the credit note could not be made; SI_make_credit's error text is shown
    // when there is one.
    const QString text = SI_make_credit(fname, finnr, fcrnr, reference, &error);
    if (text.isEmpty())
        return fail(error.isEmpty() ? u8("Ekki tókst að búa til SÍ kredit-reikning!") : error, "Finnr");
    c.text = text;
    c.reference = reference;
    return c;
}

bool SI_send_credit(
    const QString &invoiceNumber, const QString &creditNumber, const QString &creditText, const QString &reference)
{
    const RunGuard guard;
    if (!guard)
        return false;
    const SI_settings_record &s = SI_settings();
    const QString caption = QStringLiteral("SI_reikn");
    // 1.-2.
    clearStatus();
    const bool details = s.Details;
    statusBar(u8("Sendir prufu-bakfærslu til SÍ ..."));
    QString text = creditText;
    // The credit text carries the flag as 0. The trial sets the same 23-character element text to
    // 1, and step 6 sets it back.
    if (const qsizetype at = text.indexOf(QStringLiteral("<profunarreikningur>0</")); at >= 0)
        text.replace(at, 23, QStringLiteral("<profunarreikningur>1</"));
    if (details)
        Log_event(caption, u8("Sendir prufu-bakfærslu"));
    // 3. The trial.
    SI_data_record header;
    // This header only receives the insurer's answer fields; the credit note's own header is
    // inside the text.
    QString answer;
    Busy busy;
    SI_send_invoice(header, text, &answer);
    // storageIsError is true here, so the storage notice stays in the residue and stops the credit
    // note as an error of the trial.
    const TrialAnswer trial = readTrialAnswer(answer, true);
    // 4.-5.
    if (s.SIcopy && !trial.residue.isEmpty())
        saveRejectedTrial(text, trial.text);
    if (!trial.residue.isEmpty()) {
        busy.done();
        clearStatus();
        Show_error(u8("Villur komu í ljós við sendingu prufu-bakfærslu: ") + kBlank + trial.text);
        return false;
    }
    // 6.
    if (const qsizetype at = text.indexOf(QStringLiteral("<profunarreikningur>1</")); at >= 0)
        text.replace(at, 23, QStringLiteral("<profunarreikningur>0</"));
    busy.done();
    clearStatus();
    if (!Ask_yes_no(u8("Viltu senda bakfærsluna núna?"), MsgKind::Choice))
        return false;
    // The journal: a document is credited once unless the user knowingly sends again.
    SI_send_journal journal(s.SIpath);
    SI_journal_entry entry;
    // The key is the credited document, so that document is recognised whatever the credit note's
    // number. Patient and total stay empty in this entry.
    entry.key = SI_journal_credit_key(reference);
    entry.invoice = creditNumber + u8(" (bakfærsla reiknings nr. ") + invoiceNumber + QLatin1Char(')');
    if (!claimSubmission(journal, entry, true))
        return false;
    // 7. The real submission.
    Busy sending;
    statusBar(u8("Sendir bakfærslu-reikninginn til SÍ ..."));
    if (details)
        Log_event(caption, u8("Sendir bakfærslu nr. ") + creditNumber);
    const int result = SI_send_invoice(header, text, &answer);
    sending.done();
    recordAnswer(journal, entry.key, result, header.siskjal, answer);
    // 8.
    if (result != 1) {
        Log_event(caption,
            u8("Bakfærsla var send:  retc=%1  Raðnúmer=%2  msec=%3  Villur=%4")
                .arg(result)
                .arg(header.sinumer)
                .arg(header.sirtime)
                .arg(SI_printable(answer)));
        Show_error(u8("Villa kom í ljós þegar bakfærslu-reikningur var sendur til SÍ: ") + kBlank + answer
            + (result < 0 ? kBlank
                        + u8("Óvíst er hvort SÍ tók við bakfærslunni. Kannaðu það hjá SÍ áður en hún er send aftur.")
                          : QString()));
        clearStatus();
        return false;
    }
    // 9. Accepted.
    Log_event(caption,
        u8("Bakfærsla var send:  retc=1  Raðnúmer=%1  Skjalnúmer=%2  Reikningsnúmer=%3  msec=%4")
            .arg(header.sinumer, header.siskjal, creditNumber)
            .arg(header.sirtime));
    statusBar(u8("Bakfærsla hefur verið send til SÍ.  Svartími: ") + Thousands_text(header.sirtime) + u8(" ms."));
    Show_info(u8("Bakfærsla hefur verið send til SÍ.") + kBlank + u8("Skjalnúmer: ") + header.siskjal + kBlank
        + u8("Svartími: ") + Thousands_text(header.sirtime) + u8(" ms."));
    clearStatus();
    // 10. The copy.
    if (header.siskjal.isEmpty())
        return true;
    // Reached only with a document number, under which the copy is saved. The closing message is
    // shown only when the copy went to SIpath, and the result is true either way because the
    // insurer accepted the credit note.
    if (saveAcceptedCopy(text, header.siskjal, "Bakfærslu-reikningur vistaður í "))
        Show_info(u8("Reikningurinn hefur verið bakfærður") + kBlank + u8("Skjalnúmer: ") + header.siskjal);
    return true;
}

// ---- Participation of one line ------------------------------------------------------------------------

int SI_participation_query(const SI_participation_request &r)
{
    const RunGuard guard;
    if (!guard)
        return 0;
    const SI_settings_record &s = SI_settings();
    const QString patientKt = Kt_strip(r.patientKt);
    const QString dentistKt = Kt_strip(r.dentistKt);
    const QString procedure = r.procedure.trimmed();
    bool ok = false;
    // The amount may be typed with thousands dots; text that does not parse gives 0, which the
    // check below rejects.
    const qint64 total = Remove_dots(r.totalText.trimmed()).toLongLong(&ok);
    const qint64 amount = ok ? total : 0;
    const int typedQuantity = r.quantityText.trimmed().toInt(&ok);
    // A quantity that does not parse counts as 1.
    const int quantity = ok ? typedQuantity : 1;

    QString message;
    if (!SI_checks(&message)) {
        Show_error(message);
        return 0;
    }
    if (!Kt_valid(patientKt)) {
        Show_error(u8("Kennitala sjúklings er röng!"));
        return 0;
    }
    if (!Kt_valid(dentistKt)) {
        Show_error(u8("Kennitala tannlæknis er ógild: ") + dentistKt);
        return 0;
    }
    if (procedure.isEmpty()) {
        Show_error(u8("Aðgerðarnúmer vantar"));
        return 0;
    }
    if (amount == 0) {
        Show_error(u8("Upphæð vantar!"));
        return 0;
    }
    // Fee codes '800' to '899', compared as strings, allow up to 100 either way. Other codes are
    // held to Max_qty, also as an absolute value, so -5 is checked as 5.
    if (procedure >= QLatin1String("800") && procedure <= QLatin1String("899")) {
        if (qAbs(quantity) > 100) {
            Show_error(u8("Fjöldi er óeðlilega hár!"));
            return 0;
        }
    } else if (qAbs(quantity) > s.Max_qty) {
        Show_error(u8("Fjöldi má mest vera ") + QString::number(s.Max_qty) + u8(" fyrir hvern aðgerðalið!"));
        return 0;
    }

    const qint64 start = appClock().ticks();
    SI_line_answer answer;
    int result;
    {
        Busy busy;
        SI_set_environment(s.Sendto == 0);
        result = SI_line_participation(s.Userid, s.Passw, patientKt, r.date, QString::number(quantity), r.surfaces,
            r.tooth, QString::number(amount), procedure, dentistKt, &answer);
    }
    // Local checks return 0, while a failure at the insurer returns its own result code below 1.
    if (result < 1) {
        Log_event(QStringLiteral("SI-check"), QStringLiteral("Error: ") + answer.error);
        Show_error(u8("Villa kom í ljós:") + kBlank + answer.error);
        return result;
    }
    Log_event(QStringLiteral("SI-check"),
        QStringLiteral("sinr=%1 stat=%2 perc=%3 msec=%4 emsg=%5")
            .arg(result)
            .arg(answer.status)
            .arg(answer.percent)
            .arg(SI_elapsed_ms(start))
            .arg(SI_printable(answer.error)));
    // With Details set and an explanation, the explanation is shown. Otherwise a payment is shown
    // with the reference price and percentage, and a zero payment becomes a warning that names the
    // missing insurance when the patient is not insured.
    if (s.Details && !answer.explanation.isEmpty())
        Show_info(u8("Svar barst frá SÍ:") + kBlank + u8("Tannlæknir = ") + dentistKt + kBlank + answer.explanation);
    else if (answer.payment != 0)
        Show_info(u8("Svar barst frá SÍ:") + kBlank + u8("Viðmiðunarverð = ") + Money_text(answer.referencePrice)
            + kCrLf + u8("Endurgreiðsla SÍ = ") + Money_text(answer.payment) + u8(" kr. eða ")
            + QString::number(answer.percent) + QStringLiteral("%"));
    else
        Show_warning(u8("SÍ endurgreiðir ekkert fyrir þennan aðgerðarlið") + kBlank
            + (answer.insured ? QString() : u8("þar sem sjúklingurinn er ekki sjúkratryggður")));
    // With Warnings set, an uninsured patient also gets a separate warning after the answer.
    if (s.Warnings && !answer.insured)
        Show_warning(u8("Sjúklingurinn er ekki sjúkratryggður!"));
    return result;
}

} // namespace glimra
