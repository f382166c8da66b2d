// The exchanges the user starts with the insurer, driven against the fake service over HTTPS on
// 127.0.0.1: the patient's status, sending the marked card lines as an invoice, credit notes of
// stored invoices and the participation query of one line, with their messages, log lines and
// the journal that keeps the same lines from being sent twice unknowingly.
#include "card/siprintout.h"
#include "foundation/ansi.h"
#include "foundation/dates.h"
#include "foundation/eventlog.h"
#include "insurer/sijournal.h"
#include "insurer/siworkflows.h"
#include "insurer/tests/insurerfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace glimra;
using namespace glimra::test;

namespace {

// The workflows accept these patient and dentist numbers. The precondition tests below use a
// number differing in one digit, or a shorter one, to get the invalid-number messages.
const QString kPatient = QStringLiteral("0101302989");
const QString kDentist = QStringLiteral("1201603389");
// Every card line built by cardLine carries this day, and the participation requests below use the
// same date as a QDate.
const int kDay = Day_from_qdate(QDate(2024, 3, 5));
// The workflows put this blank line between a message's heading and its detail, so tests check
// that a message starts with the heading plus kBlank.
const QString kBlank = QStringLiteral("\r\n\r\n");

// The expected messages are Icelandic, so literals with non-ASCII letters are decoded as UTF-8
// rather than Latin-1.
QString u8(const char *s) { return QString::fromUtf8(s); }

// Builds one card line on kDay with quantity 1. Tooth and surfaces are fixed, so lines differ only
// by number, charge and state.
SI_card_line cardLine(const QString &number, int charge, bool posted = false, int practitioner = 1)
{
    SI_card_line l;
    l.date = kDay;
    l.quantity = 1;
    l.charge = charge;
    l.number = number;
    l.text = QStringLiteral("Aðgerð ") + number;
    l.tooth = QStringLiteral("16");
    l.surfaces = QStringLiteral("MO");
    // Bit 3 marks the line for sending (clearing it gets the "mark lines" refusal below), bit 2
    // says the line is already posted, and the practitioner index sits from bit 8 up. Example:
    // cardLine("101", 10000) gives 8 | 256 = 264; with posted true it gives 268.
    l.state = (1u << 3) | (posted ? (1u << 2) : 0u) | (quint32(practitioner) << 8);
    return l;
}

// Runs every workflow against the fake service, with the copies, the work folder and the event log
// in temporary folders, scripted answers to the prompts, and the status-line texts recorded.
class SiWorkflowTest : public InsurerFixture {
protected:
    void SetUp() override
    {
        InsurerFixture::SetUp();
        // Each temporary folder is made with the fixture, and if any of them failed the settings
        // below would point at nothing.
        ASSERT_TRUE(copies.isValid() && work.isValid() && logDir.isValid());
        SI_settings().SIpath = copies.path();
        SI_settings().Work_folder = work.path();
        SI_settings().Wplace = kDentist;
        // The current log file and levels are kept before redirecting, so TearDown can put them
        // back for other tests.
        m_log = eventLogFile();
        m_levels = logLevels();
        setEventLogFile(logDir.filePath(QStringLiteral("Vorp.log")));
        // All levels are on so the log assertions can find the detailed lines (stat=, rtot=,
        // link=).
        logLevels().basic = true;
        logLevels().details = true;
        logLevels().veryDetailed = true;
        // This default answer for any patient is ELLI at 50%, which turns the default 16,000 kr.
        // invoice into an 8,000 kr. refund and an 8,000 kr. share.
        FakeSiParticipation p;
        p.stada = QStringLiteral("ELLI");
        p.endurgrhlutfall = 50;
        fake.setDefaultParticipation(p);
        // The printout values are shared, so they are reset to keep one test's document number or
        // amounts from satisfying another's checks.
        siPrintout() = SiPrintout {};
        // Records each status-line text; TearDown resets the hooks because this lambda captures
        // the fixture.
        SI_screen().statusText = [this](const QString &t) { statusTexts << t; };
    }
    void TearDown() override
    {
        // Hooks are reset first, then the log and levels, undoing SetUp in reverse.
        SI_screen() = SI_screen_hooks {};
        setEventLogFile(m_log);
        logLevels() = m_levels;
        InsurerFixture::TearDown();
    }

    // Returns the whole event log decoded from the ANSI encoding, or an empty string if the file
    // was never written.
    QString log() const
    {
        QFile f(logDir.filePath(QStringLiteral("Vorp.log")));
        return f.open(QIODevice::ReadOnly) ? fromAnsi(f.readAll()) : QString();
    }
    // Counts stored-document requests. A request counts as real when its document carries the
    // trial flag 0, so real=false counts the trials; for example, a confirmed send yields one of
    // each.
    int submissions(bool real) const
    {
        int n = 0;
        for (const FakeSiRequest &r : fake.requests())
            if (r.operation == u"vistaskjal"
                && r.params.value(QStringLiteral("skjal")).contains(QStringLiteral("<profunarreikningur>0<")) == real)
                ++n;
        return n;
    }
    static SI_invoice_request invoice(const QList<SI_card_line> &lines
        = { cardLine(QStringLiteral("101"), 10000), cardLine(QStringLiteral("102"), 6000) })
    {
        SI_invoice_request r;
        r.patientKt = kPatient;
        r.patientName = u8("Þórður Ægisson");
        r.siStatus = QStringLiteral("ELLI");
        r.currentPractitioner = 1;
        // Every practitioner index resolves to the valid dentist number; one precondition case
        // replaces this to get an invalid one.
        r.practitioner = [](int) { return SI_practitioner_info { kDentist, u8("Jóna Tannlæknir") }; };
        r.practiceName = u8("Tannlæknastofan");
        r.nextInvoiceNumber = 1043;
        r.lines = lines;
        r.collect.siStatus = QStringLiteral("ELLI");
        r.collect.trprosic = QStringLiteral("50%");
        return r;
    }
    QStringList copiesIn(const QTemporaryDir &dir) const
    {
        return QDir(dir.path()).entryList({ QStringLiteral("SI_reikn_*.xml") }, QDir::Files);
    }
    // Journal entries are SI_sending_<key>.txt in the copies folder. mid(11) drops the
    // 11-character prefix and chopped(4) drops ".txt", leaving the key.
    QStringList journalIn() const
    {
        return QDir(copies.path()).entryList({ QStringLiteral("SI_sending_*.txt") }, QDir::Files);
    }

    // These folders are removed with the fixture, so nothing one test writes is seen by the next.
    QTemporaryDir copies, work, logDir;
    // Answers are queued in the order of the questions they are meant for.
    ScriptedPrompts prompts;
    QStringList statusTexts;

private:
    QString m_log;
    LogLevels m_levels;
};

// ---- The patient's status --------------------------------------------------------------------------

struct StatusCase {
    // One answer from the fake service and what SI_update_status must make of it; gjaldBefore is
    // the fee class passed in.
    const char *name;
    const char *status;
    int percent;
    int insured;
    int gjaldBefore;
    const char *trprosic;
    int gjaldAfter;
};

TEST_F(SiWorkflowTest, StatusSetsPercentageAndFeeClassFromTheAnswer)
{
    // A 0 percentage falls back to one from the status code (ELLI gives 50%, EALM gives nothing).
    // Uninsured BASA ends in fee class 3 at 100%, uninsured ALM keeps class 2, and an answered 75%
    // replaces the fallback.
    const StatusCase cases[] = {
        { "ELLI without a percentage takes the code's", "ELLI", 0, 1, 0, "50%", 1 },
        { "EALM without a percentage stays empty", "EALM", 0, 1, 0, "", 0 },
        { "an uninsured child is on the child tariff", "BASA", 0, 0, 0, "100%", 3 },
        { "special terms stay for an uninsured patient", "ALM", 0, 0, 2, "", 2 },
        { "the answered percentage wins", "ELLI", 75, 1, 3, "75%", 1 },
    };
    for (const StatusCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Prompts are cleared per case, so prompts.last() is this case's confirmation.
        prompts.clear();
        FakeSiParticipation p;
        p.stada = QString::fromLatin1(c.status);
        p.endurgrhlutfall = c.percent;
        p.sjukratryggdur = c.insured;
        fake.setParticipation(kPatient, p);
        // The number is given in the second field with a hyphen; the request check at the end
        // shows it is sent without one.
        const SI_status_result r
            = SI_update_status({ QString(), QStringLiteral("010130-2989"), kDentist, c.gjaldBefore });
        EXPECT_TRUE(r.updated);
        EXPECT_EQ(r.SIstatus, QString::fromLatin1(c.status));
        EXPECT_EQ(r.trprosic, QString::fromLatin1(c.trprosic));
        EXPECT_EQ(r.gjald, c.gjaldAfter);
        EXPECT_EQ(r.hint, SI_status_text(QString::fromLatin1(c.status)));
        EXPECT_EQ(prompts.last(), u8("Staða sjúklings hjá SÍ hefur verið uppfærð"));
    }
    // The log keeps every case's line. "perc=50 insu=true" can only come from the first case, so
    // the logged percentage is the one derived from the code, not the 0 that was answered.
    EXPECT_TRUE(log().contains(QStringLiteral("sinr=")));
    EXPECT_TRUE(log().contains(QStringLiteral("stat=ELLI perc=50 insu=true msec=")));
    // The last request comes from the 75% case: the hyphenated number arrives as 0101302989 and
    // the operation is STADA.
    const FakeSiRequest &last = fake.requests().back();
    EXPECT_EQ(last.params.value(QStringLiteral("kennitala")), kPatient);
    EXPECT_EQ(last.params.value(QStringLiteral("adgerdarnumer")), QStringLiteral("STADA"));
}

TEST_F(SiWorkflowTest, StatusShowsTheExplanationAndTheFamilyDentistWarningWhenTheOptionsAreOn)
{
    // The explanation is sent with a bare newline.
    FakeSiParticipation p;
    p.stada = QStringLiteral("BARN");
    p.endurgrhlutfall = 100;
    p.skyring = u8("Barn.\nSjúklingur er ekki skráður með heimilistannlækni.");
    fake.setParticipation(kPatient, p);
    SI_settings().Details = true;
    SI_settings().Warnings = true;
    // With both options on, exactly two prompts follow: the explanation with its newline turned
    // into CRLF, then a warning. The plain confirmation is not among them.
    SI_update_status({ kPatient, QString(), kDentist, 0 });
    ASSERT_EQ(prompts.shown().size(), 2u);
    EXPECT_EQ(prompts.shown()[0].text, u8("Barn.\r\nSjúklingur er ekki skráður með heimilistannlækni."));
    EXPECT_EQ(prompts.shown()[1].kind, QStringLiteral("warning"));
    EXPECT_EQ(prompts.shown()[1].text, u8("Heimilistannlæknir hefur ekki verið skráður fyrir þennan sjúkling!"));

    prompts.clear();
    SI_settings().Details = false;
    SI_settings().Warnings = false;
    // With both options off, only the confirmation is shown, although the answer is unchanged.
    SI_update_status({ kPatient, QString(), kDentist, 0 });
    EXPECT_EQ(prompts.texts(), QStringList { u8("Staða sjúklings hjá SÍ hefur verið uppfærð") });
}

TEST_F(SiWorkflowTest, StatusErrorOfADeceasedPatientSetsTheStateThenShowsTheError)
{
    // With handled false, the fake answers with an error carrying this description.
    FakeSiParticipation p;
    p.handled = false;
    p.stadalysing = u8("Sjúklingur er skráður látinn");
    fake.setParticipation(kPatient, p);
    // The fee class passed in (1) comes back unchanged, and dead is set although updated stays
    // false.
    const SI_status_result r = SI_update_status({ kPatient, QString(), kDentist, 1 });
    EXPECT_FALSE(r.updated);
    EXPECT_TRUE(r.dead);
    EXPECT_EQ(r.gjald, 1);
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_TRUE(prompts.last().startsWith(u8("Villa kom í ljós: ") + kBlank));
    EXPECT_TRUE(prompts.last().contains(u8("skráður látinn")));
    EXPECT_TRUE(log().contains(QStringLiteral("Error: ")));
}

TEST_F(SiWorkflowTest, StatusPreconditionsStopBeforeAnythingIsSent)
{
    struct Case {
        const char *patient;
        const char *dentist;
        bool active;
        const char *message;
    };
    // Order matters: the first case switches Active off and each later case switches it back on,
    // so only the first gets the inactive message. An empty patient number gives the
    // invalid-number message with nothing after the colon.
    const Case cases[] = {
        { "0101302989", "1201603389", false, "Rafræn samskipti við SÍ eru ekki virk!" },
        { "0101302979", "1201603389", true, "Kennitala sjúklings er ógild: 0101302979" },
        { "", "1201603389", true, "Kennitala sjúklings er ógild: " },
        { "0101302989", "12016033", true, "Kennitala tannlæknis er ógild: 12016033" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        prompts.clear();
        SI_settings().Active = c.active;
        const SI_status_result r
            = SI_update_status({ QString::fromLatin1(c.patient), QString(), QString::fromLatin1(c.dentist), 0 });
        EXPECT_FALSE(r.updated);
        EXPECT_EQ(prompts.texts(), QStringList { u8(c.message) });
    }
    // Checked once after all cases: no case sent any request to the fake.
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST_F(SiWorkflowTest, StatusWithoutAnAnswerSaysWhyAndChangesNothing)
{
    // A short timeout ends the wait for the missing answer.
    SI_settings().Timeout = 800;
    fake.setBehaviour(FakeSiBehaviour::of(FakeSiBehaviour::NoAnswer));
    const SI_status_result r = SI_update_status({ kPatient, QString(), kDentist, 2 });
    EXPECT_FALSE(r.updated);
    EXPECT_FALSE(r.dead);
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].kind, QStringLiteral("error"));
    // The error prompt must carry some reason beyond the heading and the four-character blank
    // line.
    EXPECT_GT(prompts.last().size(), u8("Villa kom í ljós: ").size() + 4);
}

// ---- Sending an invoice -----------------------------------------------------------------------------

TEST_F(SiWorkflowTest, AnInvoiceIsTriedConfirmedSentKeptAndOffersTheFinalInvoice)
{
    // With Details on, the log gets the detail lines checked below.
    SI_settings().Details = true;
    prompts.answerYes().answerYes().answerYes(); // test environment, amounts, print
    const SI_invoice_result r = SI_send_card_invoice(invoice());
    // On failure, all prompt texts are printed to show where the workflow stopped.
    ASSERT_TRUE(r.accepted) << prompts.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(r.printNow);
    // There is one trial and one real submission, and the fake stored exactly one document, whose
    // key is the document number the result reports.
    EXPECT_EQ(submissions(false), 1);
    EXPECT_EQ(submissions(true), 1);
    ASSERT_EQ(fake.storedDocuments().size(), 1);
    const QString document = QString::number(fake.storedDocuments().firstKey());
    EXPECT_EQ(r.documentNumber, document);

    const QStringList texts = prompts.texts();
    // Four prompts come in order: the environment question, the amounts, the sent notice and the
    // print question.
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0], u8("Prófunarumhverfi er virkt.  Viltu örugglega halda áfram?"));
    // 10,000 + 6,000 = 16,000 in total; at 50% the refund and the share are 8,000 each, written
    // with a dot as thousands separator.
    EXPECT_EQ(texts[1],
        u8("Upphæð reiknings alls:   16.000 kr.\r\nEndurgreiðsla SÍ verður:  8.000 kr.\r\n"
           "Hlutur sjúklings verður:  8.000 kr.\r\n\r\nViltu senda rafræna reikninginn núna?"));
    // Only the start is compared, because the response time after "Svartími: " varies.
    EXPECT_TRUE(texts[2].startsWith(u8("Reikningur hefur verið sendur til SÍ.") + kBlank + u8("Skjalnúmer: ") + document
        + kBlank + u8("Settur í geymslu: Nei") + kBlank + u8("Svartími: ")));
    EXPECT_EQ(texts[3], u8("Viltu prenta endanlegan reikning núna?"));

    // The copy, the values for the printout, the journal and the log.
    EXPECT_EQ(copiesIn(copies), QStringList { QStringLiteral("SI_reikn_") + document + QStringLiteral(".xml") });
    // The kept copy is the real document (trial flag 0), carrying the request's invoice number
    // 1043.
    QFile copy(QDir(copies.path()).filePath(QStringLiteral("SI_reikn_") + document + QStringLiteral(".xml")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    const QString copied = QString::fromUtf8(copy.readAll());
    EXPECT_TRUE(copied.contains(QStringLiteral("<profunarreikningur>0</profunarreikningur>")));
    EXPECT_TRUE(copied.contains(QStringLiteral("<numer_reiknings>1043</numer_reiknings>")));
    // The printout values are filled from the accepted send.
    EXPECT_EQ(siPrintout().skjalnumer, document);
    EXPECT_EQ(siPrintout().endurgreidsla, 8000);
    EXPECT_EQ(siPrintout().hlutur, 8000);
    ASSERT_EQ(journalIn().size(), 1);
    // The journal key is taken from the entry's file name. The entry is marked completed with the
    // document and invoice numbers.
    const std::optional<SI_journal_entry> entry
        = SI_send_journal(copies.path()).find(journalIn().front().mid(11).chopped(4));
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->completed);
    EXPECT_EQ(entry->documentNumber, document);
    EXPECT_EQ(entry->invoice, QStringLiteral("1043"));
    const QString l = log();
    EXPECT_TRUE(l.contains(u8("Sendir prufureikning")));
    EXPECT_TRUE(l.contains(u8("Sendir reikning nr. 1043")));
    EXPECT_TRUE(l.contains(u8("Reikningur hefur verið sendur til SÍ.  retc=1  Raðnúmer=")));
    EXPECT_TRUE(l.contains(u8("  Skjalnúmer=") + document + u8("  Reikningsnúmer=1043  msec=")));
    EXPECT_TRUE(l.contains(u8("Reikningur vistaður í ") + copies.path()));
    EXPECT_TRUE(l.contains(QStringLiteral("rtot=16000 etot=8000")));
    // The log names the test environment and the fake's address.
    EXPECT_TRUE(l.contains(QStringLiteral("Test  link=") + fake.address()));
    EXPECT_TRUE(statusTexts.contains(u8("Sendir reikninginn til SÍ ...")));
    // The status line is cleared at the end with an empty text.
    EXPECT_EQ(statusTexts.back(), QString());
}

TEST_F(SiWorkflowTest, PreconditionsOfTheInvoiceStopBeforeAnythingIsSent)
{
    struct Case {
        const char *message;
        // Each case spoils one thing, either in the global settings or in the request.
        std::function<void(SI_invoice_request &)> change;
    };
    const std::vector<Case> cases = {
        { "Einkenni fyrir SÍ-samskipti vantar!", [](SI_invoice_request &) { SI_settings().Userid.clear(); } },
        { "Skráasafn fyrir afrit reikninga finnst ekki!",
            [](SI_invoice_request &) { SI_settings().SIpath = QStringLiteral("/nonexistent/si"); } },
        { "Kennitala sjúklings er röng!", [](SI_invoice_request &r) { r.patientKt = QStringLiteral("0101302979"); } },
        { "Kennitala tannlæknis er ógild: 12345",
            [](SI_invoice_request &r) {
                r.practitioner = [](int) { return SI_practitioner_info { QStringLiteral("12345"), QString() }; };
            } },
        { "Staða sjúklings hjá SÍ hefur ekki verið uppfærð!", [](SI_invoice_request &r) { r.siStatus.clear(); } },
        { "Merktu við línur sem þú ætlar að senda, minnst einn gjaldlið!",
            [](SI_invoice_request &r) {
                // Clearing bit 3 on every line unmarks them all.
                for (SI_card_line &l : r.lines)
                    l.state &= ~(1u << 3);
            } },
    };
    // Cases change global settings, so each iteration starts from this copy; otherwise an emptied
    // Userid would stop later cases with the wrong message.
    const SI_settings_record saved = SI_settings();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        SI_settings() = saved;
        prompts.clear();
        SI_invoice_request r = invoice();
        c.change(r);
        EXPECT_FALSE(SI_send_card_invoice(r).accepted);
        EXPECT_EQ(prompts.texts(), QStringList { u8(c.message) });
    }
    // No precondition case sends anything, not even the price queries.
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST_F(SiWorkflowTest, NoToTheTestEnvironmentOrToTheAmountsSendsNothingReal)
{
    // No to the environment question stops the workflow before any request.
    prompts.answerNo();
    EXPECT_FALSE(SI_send_card_invoice(invoice()).accepted);
    EXPECT_TRUE(fake.requests().isEmpty());

    prompts.clear();
    // Yes to the environment and No to the amounts: the trial was sent, the real document never
    // was, and no journal entry is made.
    prompts.answerYes().answerNo();
    EXPECT_FALSE(SI_send_card_invoice(invoice()).accepted);
    EXPECT_EQ(submissions(false), 1);
    EXPECT_EQ(submissions(true), 0);
    EXPECT_TRUE(journalIn().isEmpty());
    EXPECT_EQ(siPrintout().endurgreidsla, 8000); // set at the summing, sent or not
    EXPECT_TRUE(siPrintout().skjalnumer.isEmpty());
}

TEST_F(SiWorkflowTest, PostedLinesAskForTheOriginalInvoiceNumber)
{
    // With Sendto 0 and the production address pointing at the fake, the scripted answers begin
    // with the invoice-number prompt.
    SI_settings().Sendto = 0;
    SI_settings().Production_url = fake.address();
    const QList<SI_card_line> lines = { cardLine(QStringLiteral("101"), 10000, true) };

    // "12a" is not a number, so it is refused with the message and no trial is sent.
    prompts.answerWarn(WarnOk, QStringLiteral("12a"));
    EXPECT_FALSE(SI_send_card_invoice(invoice(lines)).accepted);
    EXPECT_EQ(prompts.last(), u8("Reikningsnúmer er ógilt!  Skráðu upphaflegt númer skv. afriti."));
    EXPECT_EQ(submissions(false), 0);

    prompts.clear();
    // Cancel also ends the workflow without a trial.
    prompts.answerWarn(WarnCancel);
    EXPECT_FALSE(SI_send_card_invoice(invoice(lines)).accepted);
    EXPECT_EQ(submissions(false), 0);

    prompts.clear();
    // Spaces around the number are dropped, so 877 goes into the document in place of 1043; the
    // one Yes answers the amounts.
    prompts.answerWarn(WarnOk, QStringLiteral(" 877 ")).answerYes();
    const SI_invoice_result r = SI_send_card_invoice(invoice(lines));
    EXPECT_TRUE(r.accepted);
    EXPECT_FALSE(r.printNow);
    EXPECT_FALSE(prompts.unansweredQuestions()); // no print question after posted lines
    // The first prompt shown is the posted notice.
    EXPECT_EQ(prompts.shown().front().caption.isEmpty() ? prompts.shown().front().text : prompts.shown().front().text,
        u8("Reikningur hefur verið bókfærður"));
    EXPECT_TRUE(fake.storedDocuments().first().contains(QStringLiteral("<numer_reiknings>877</numer_reiknings>")));
}

TEST_F(SiWorkflowTest, TrialAnswersDecideWhetherTheAmountsAreAsked)
{
    // Refused with an error list: the error, the rejected trial kept in the work folder.
    fake.setTrialErrors({ { QStringLiteral("s201_reikn_villa"), u8("Gjaldliður á ekki við tönn"), 1 } });
    prompts.answerYes();
    EXPECT_FALSE(SI_send_card_invoice(invoice()).accepted);
    EXPECT_TRUE(prompts.last().startsWith(u8("Villur komu í ljós við sendingu prufureiknings: ") + kBlank));
    EXPECT_TRUE(prompts.last().contains(u8("s201_reikn_villa = Gjaldliður á ekki við tönn")));
    EXPECT_EQ(submissions(true), 0);
    // The refused trial is written to the work folder with the errors as an XML comment; nothing
    // goes to the copies or the journal.
    ASSERT_EQ(copiesIn(work).size(), 1);
    QFile kept(QDir(work.path()).filePath(copiesIn(work).front()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(kept.readAll()).contains(u8("<!-- Villuboð ")));
    EXPECT_TRUE(copiesIn(copies).isEmpty());
    EXPECT_TRUE(journalIn().isEmpty());

    // Without SIcopy nothing is kept.
    prompts.clear();
    // With SIcopy off, this second refusal adds no file, so the work folder still holds only the
    // earlier one.
    SI_settings().SIcopy = false;
    prompts.answerYes();
    SI_send_card_invoice(invoice());
    EXPECT_EQ(copiesIn(work).size(), 1);

    // The storage notice in the trial's answer: accepted, "Settur í geymslu: Já".
    fake.setTrialErrors({});
    // With the errors cleared and the storage notice on, the invoice passes; the three answers are
    // the environment, the amounts and No to printing.
    fake.setTrialStorageNotice(true);
    prompts.clear();
    prompts.answerYes().answerYes().answerNo();
    EXPECT_TRUE(SI_send_card_invoice(invoice()).accepted);
    EXPECT_TRUE(prompts.texts().join(QLatin1Char('|')).contains(u8("Settur í geymslu: Já")));
}

TEST_F(SiWorkflowTest, ARealSubmissionRefusedAfterAPassedTrialLeavesNothingBehind)
{
    // The trial passes and the real document is refused with an error.
    fake.setRealErrors({ { QStringLiteral("s201_reikn_villa"), u8("Reikningur nr. 1043 er þegar til"), 0 } });
    prompts.answerYes().answerYes();
    EXPECT_FALSE(SI_send_card_invoice(invoice()).accepted);
    EXPECT_TRUE(prompts.last().startsWith(u8("Villa kom í ljós þegar reikningur var sendur til SÍ: ") + kBlank));
    EXPECT_TRUE(prompts.last().contains(u8("er þegar til")));
    // The refused document is not stored, copied or put in the printout, and its journal entry is
    // taken away. The log still records return code 0 and the errors.
    EXPECT_TRUE(fake.storedDocuments().isEmpty());
    EXPECT_TRUE(copiesIn(copies).isEmpty());
    EXPECT_TRUE(journalIn().isEmpty()); // refused: a later send is not held up
    EXPECT_TRUE(siPrintout().skjalnumer.isEmpty());
    EXPECT_TRUE(log().contains(u8("Reikningur hefur verið sendur til SÍ.  retc=0  Raðnúmer=")));
    EXPECT_TRUE(log().contains(u8("Villur=")));
}

TEST_F(SiWorkflowTest, TransportFailuresOfTheTrialEndTheWorkflow)
{
    // Four transport failures: a fault answer, HTTP 503, malformed XML and a closed connection.
    const FakeSiBehaviour failures[]
        = { FakeSiBehaviour::fault(u8("Innri villa í þjónustu")), FakeSiBehaviour::httpError(503),
              FakeSiBehaviour::of(FakeSiBehaviour::MalformedXml), FakeSiBehaviour::of(FakeSiBehaviour::Close) };
    for (const FakeSiBehaviour &b : failures) {
        SCOPED_TRACE(int(b.kind));
        prompts.clear();
        // Requests are cleared per case, so the submission count belongs to this case.
        fake.clearRequests();
        prompts.answerYes();
        // the two price queries answer; the trial fails
        fake.pushBehaviour({});
        fake.pushBehaviour({});
        fake.pushBehaviour(b);
        EXPECT_FALSE(SI_send_card_invoice(invoice()).accepted);
        // Each failure is reported under the trial-errors heading, and no real document follows.
        EXPECT_TRUE(prompts.last().startsWith(u8("Villur komu í ljós við sendingu prufureiknings: ")));
        EXPECT_EQ(submissions(true), 0);
    }
    EXPECT_TRUE(journalIn().isEmpty());
}

TEST_F(SiWorkflowTest, ACollectionStoppedPartWaySendsNothing)
{
    prompts.answerYes();
    fake.pushBehaviour({});
    fake.pushBehaviour(FakeSiBehaviour::fault(u8("Gjaldskrá ekki tiltæk")));
    EXPECT_FALSE(SI_send_card_invoice(invoice()).accepted);
    EXPECT_TRUE(prompts.last().startsWith(u8("Ekki tókst að sækja upplýsingar um verð gjaldliðs 102")));
    EXPECT_EQ(submissions(false) + submissions(true), 0);
}

TEST_F(SiWorkflowTest, ACopyThatCannotBeKeptGoesToTheWorkFolderAndSkipsThePrintQuestion)
{
    // Fixing the next document number lets the test place a file under the copy's name beforehand.
    fake.setNextDocumentNumber(600100);
    QFile blocker(QDir(copies.path()).filePath(QStringLiteral("SI_reikn_600100.xml")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // A file with different content already holds that name, so the copy cannot be kept under it.
    blocker.write("annað");
    blocker.close();
    prompts.answerYes().answerYes();
    const SI_invoice_result r = SI_send_card_invoice(invoice());
    EXPECT_TRUE(r.accepted);
    // The send is still accepted. With no kept copy, the print question is skipped and the
    // printout gets no document number; the message ends with the work folder the document went to
    // instead.
    EXPECT_FALSE(r.printNow);
    EXPECT_TRUE(prompts.last().startsWith(u8("Ekki tókst að vista reikninginn: ") + kBlank));
    EXPECT_TRUE(prompts.last().endsWith(u8("Það var því vistað í: ") + work.path()));
    EXPECT_EQ(copiesIn(work), QStringList { QStringLiteral("SI_reikn_600100.xml") });
    EXPECT_TRUE(siPrintout().skjalnumer.isEmpty());
    EXPECT_TRUE(log().contains(u8("Reikningsskjalið var vistað í vinnusafn: ") + work.path()));
}

// ---- Never the same invoice twice unknowingly ------------------------------------------------------

TEST_F(SiWorkflowTest, ASecondSendOfTheSameLinesIsToldAndAsked)
{
    // The first send is accepted, with No to printing.
    prompts.answerYes().answerYes().answerNo();
    ASSERT_TRUE(SI_send_card_invoice(invoice()).accepted);
    const QString document = QString::number(fake.storedDocuments().firstKey());

    prompts.clear();
    prompts.answerYes().answerYes().answerNo(); // environment, amounts, then No to sending again
    EXPECT_FALSE(SI_send_card_invoice(invoice()).accepted);
    EXPECT_EQ(fake.storedDocuments().size(), 1);
    // The last prompt is the resend question, naming the earlier document number and this
    // workstation.
    const QString question = prompts.shown().back().text;
    EXPECT_TRUE(question.contains(u8("hafa þegar verið sendar til SÍ")));
    EXPECT_TRUE(question.contains(u8("Skjalnúmer SÍ: ") + document));
    EXPECT_TRUE(question.contains(SI_workstation_name()));
    EXPECT_TRUE(question.endsWith(u8("Viltu samt senda aftur?")));

    // Other lines of the same patient are a different invoice.
    prompts.clear();
    prompts.answerYes().answerYes().answerNo();
    // A different set of lines gets a different journal key, so there is no resend question; the
    // answers are the environment, the amounts and printing.
    EXPECT_TRUE(SI_send_card_invoice(invoice({ cardLine(QStringLiteral("103"), 4000) })).accepted);

    // The user who knows what they do may send again.
    prompts.clear();
    // Yes to the resend question and No to printing give a third stored document.
    prompts.answerYes().answerYes().answerYes().answerNo();
    EXPECT_TRUE(SI_send_card_invoice(invoice()).accepted);
    EXPECT_EQ(fake.storedDocuments().size(), 3);
}

TEST_F(SiWorkflowTest, ATimeOutAfterTheInsurerStoredTheInvoiceIsToldAtTheRetry)
{
    // The fake stores the real document but never answers it.
    SI_settings().Timeout = 1000;
    fake.setRealBehaviour(FakeSiBehaviour::of(FakeSiBehaviour::NoAnswer));
    prompts.answerYes().answerYes();
    EXPECT_FALSE(SI_send_card_invoice(invoice()).accepted);
    // The journal entry stays, uncompleted, because the answer never came.
    EXPECT_EQ(fake.storedDocuments().size(), 1); // it reached the insurer
    EXPECT_TRUE(prompts.last().contains(u8("Óvíst er hvort SÍ tók við reikningnum.")));
    EXPECT_TRUE(siPrintout().skjalnumer.isEmpty());
    ASSERT_EQ(journalIn().size(), 1);

    // With normal answers back, the retry finds the open entry and asks, naming the missing
    // answer; No leaves one stored document.
    fake.setRealBehaviour(std::nullopt);
    prompts.clear();
    prompts.answerYes().answerYes().answerNo();
    EXPECT_FALSE(SI_send_card_invoice(invoice()).accepted);
    EXPECT_EQ(fake.storedDocuments().size(), 1);
    const QString question = prompts.shown().back().text;
    EXPECT_TRUE(question.contains(u8("en svar barst ekki")));
    EXPECT_TRUE(question.contains(u8("Kannaðu hjá SÍ hvort hún barst")));
}

TEST_F(SiWorkflowTest, AJournalEntryThatCannotBeReadIsNeverTakenAsNotSent)
{
    // A first send that gets no answer leaves one journal entry behind.
    SI_settings().Timeout = 800;
    fake.setRealBehaviour(FakeSiBehaviour::of(FakeSiBehaviour::NoAnswer));
    prompts.answerYes().answerYes();
    SI_send_card_invoice(invoice());
    ASSERT_EQ(journalIn().size(), 1);
    const QString entry = QDir(copies.path()).filePath(journalIn().front());
    ASSERT_TRUE(QFile::remove(entry));
    // A directory under the entry's name can neither be read as an entry nor replaced by a file.
    ASSERT_TRUE(QDir().mkdir(entry)); // where the entry was, something that cannot be read

    fake.setRealBehaviour(std::nullopt);
    prompts.clear();
    prompts.answerYes().answerYes().answerNo();
    // An unreadable entry is not taken as no entry: the user is asked, and No sends nothing beyond
    // the first real document.
    EXPECT_FALSE(SI_send_card_invoice(invoice()).accepted);
    EXPECT_TRUE(prompts.shown().back().text.contains(u8("ekki tókst að lesa hana")));
    EXPECT_EQ(submissions(true), 1);

    // Answered "Já", the entry cannot be replaced either: nothing is sent, and the user is told why.
    prompts.clear();
    // After Yes to sending again, the entry cannot be written, so the workflow stops before the
    // real submission.
    prompts.answerYes().answerYes().answerYes();
    EXPECT_FALSE(SI_send_card_invoice(invoice()).accepted);
    EXPECT_TRUE(
        prompts.last().startsWith(u8("Ekki tókst að skrá sendinguna áður en hún færi til SÍ, svo ekkert var sent:")));
    EXPECT_EQ(submissions(true), 1);
}

TEST_F(SiWorkflowTest, AnotherWorkstationsSendingOfTheSameLinesIsTold)
{
    // The other workstation reads the same folder with a journal of its own.
    prompts.answerYes().answerYes().answerNo();
    SI_send_card_invoice(invoice({ cardLine(QStringLiteral("101"), 10000) })); // the key of these items
    const QStringList names = journalIn();
    ASSERT_EQ(names.size(), 1);
    // The key is taken from the file name as in journalIn, cutting the 11-character prefix and
    // ".txt".
    const QString key = names.front().mid(11).chopped(4);
    QString error;
    SI_send_journal other(copies.path());
    SI_journal_entry theirs;
    theirs.key = key;
    theirs.invoice = QStringLiteral("2001");
    theirs.workstation = QStringLiteral("STOFA-2");
    theirs.started = QStringLiteral("05.03.2024 10:15:00");
    // Called with true, the claim succeeds although this workstation's completed entry holds the
    // key, and the question below then names the other workstation.
    ASSERT_EQ(other.open(theirs, true, &error), SI_send_journal::Claim::Claimed) << error.toStdString();

    prompts.clear();
    prompts.answerYes().answerYes().answerNo();
    // The question names the other workstation and its start time; No leaves the single stored
    // document.
    EXPECT_FALSE(SI_send_card_invoice(invoice({ cardLine(QStringLiteral("101"), 10000) })).accepted);
    EXPECT_TRUE(prompts.shown().back().text.contains(QStringLiteral("05.03.2024 10:15:00 frá STOFA-2")));
    EXPECT_EQ(fake.storedDocuments().size(), 1);
}

TEST(SiJournal, OfTwoWorkstationsClaimingAtOnceOneWins)
{
    // Two journal objects on one folder stand for two workstations.
    QTemporaryDir dir;
    SI_send_journal a(dir.path()), b(dir.path());
    SI_journal_entry e;
    e.key = QStringLiteral("0101302989_abc");
    e.workstation = QStringLiteral("A");
    QString error;
    EXPECT_EQ(a.open(e, false, &error), SI_send_journal::Claim::Claimed);
    e.workstation = QStringLiteral("B");
    // The second claim on the same key finds the first one and reports its workstation.
    EXPECT_EQ(b.open(e, false, &error), SI_send_journal::Claim::Exists);
    EXPECT_EQ(b.find(e.key)->workstation, QStringLiteral("A"));
    // Completion and removal done through one object are seen at once by the other's find.
    ASSERT_TRUE(a.complete(e.key, QStringLiteral("500001"), &error));
    EXPECT_TRUE(b.find(e.key)->completed);
    EXPECT_EQ(b.find(e.key)->documentNumber, QStringLiteral("500001"));
    ASSERT_TRUE(b.remove(e.key, &error));
    EXPECT_FALSE(a.find(e.key));
    // Nothing half-written is left beside the entries.
    EXPECT_TRUE(QDir(dir.path()).entryList({ QStringLiteral("*.tmp") }, QDir::Files).isEmpty());
    // A folder that does not exist gives Failed, not Claimed or Exists.
    EXPECT_EQ(SI_send_journal(QStringLiteral("/nonexistent")).open(e, false, &error), SI_send_journal::Claim::Failed);
}

TEST_F(SiWorkflowTest, APressWhileASendRunsDoesNothing)
{
    int inner = 0;
    // The status hook runs inside the send; the first time it sees an exchange running, it tries
    // both workflows again.
    SI_screen().statusText = [&](const QString &) {
        // inner keeps the nested calls from starting another round and counts that they ran once.
        if (SI_exchange_running() && inner == 0) {
            ++inner;
            const size_t before = prompts.shown().size();
            EXPECT_FALSE(SI_send_card_invoice(invoice()).accepted);
            EXPECT_FALSE(SI_update_status({ kPatient, QString(), kDentist, 0 }).updated);
            // The nested calls neither send nor prompt.
            EXPECT_EQ(prompts.shown().size(), before);
        }
    };
    prompts.answerYes().answerYes().answerNo();
    EXPECT_TRUE(SI_send_card_invoice(invoice()).accepted);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(fake.storedDocuments().size(), 1);
    // Once the send returns, no exchange is marked running.
    EXPECT_FALSE(SI_exchange_running());
}

// ---- Credit notes --------------------------------------------------------------------------------------

class SiCreditTest : public SiWorkflowTest {
protected:
    // An accepted invoice and its stored copy.
    QString sendInvoice()
    {
        // Yes to the environment and the amounts, No to printing; prompts are cleared so each test
        // sees only its own.
        prompts.answerYes().answerYes().answerNo();
        const SI_invoice_result r = SI_send_card_invoice(invoice());
        prompts.clear();
        return r.documentNumber;
    }
    QString copyOf(const QString &document) const
    {
        // Uses the same name pattern as copiesIn.
        return QDir(copies.path()).filePath(QStringLiteral("SI_reikn_") + document + QStringLiteral(".xml"));
    }
};

TEST_F(SiCreditTest, TheDialogsChecksKeepItOpenOnTheFieldConcerned)
{
    const QString document = sendInvoice();
    ASSERT_FALSE(document.isEmpty());
    const QString path = copyOf(document);
    struct Case {
        // The fields are, in order: the original invoice number, the credit note number and the
        // file of the original.
        SI_credit_fields fields;
        const char *focus;
        QString message;
    };
    // Each case fails one check, and focus names the field to return to: Finnr for the invoice
    // number (including a number not found in the file), Fcrnr for the credit number, Fname for
    // the file.
    const Case cases[] = {
        { { "", "5", path }, "Finnr", u8("Upphaflegt reikningsnúmer vantar!") },
        { { "10a", "5", path }, "Finnr", u8("Upphaflegt reikningsnúmer er ógilt!") },
        { { "1043", "", path }, "Fcrnr", u8("Númer kreditnótu vantar!") },
        { { "1043", "5-", path }, "Fcrnr", u8("Númer kreditnótu er ógilt!") },
        { { "1043", "5", "" }, "Fname", u8("Heiti skjals með upphaflegum reikningi vantar!") },
        { { "1043", "5", kSiChooseFile }, "Fname", u8("SÍ-skjal finnst ekki!") + kSiChooseFile },
        { { "999", "5", path }, "Finnr", u8("Skjalið inniheldur ekki reikning númer 999") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        prompts.clear();
        const SI_credit_check r = SI_credit_ok(c.fields);
        EXPECT_EQ(r.focus, QString::fromLatin1(c.focus));
        EXPECT_EQ(prompts.texts(), QStringList { c.message });
    }
    prompts.clear();
    // Valid fields give no focus and no prompt. The reference is the original's document number,
    // and the text is the document with 1050 as its invoice number.
    const SI_credit_check ok = SI_credit_ok({ QStringLiteral("1043"), QStringLiteral("1050"), path });
    EXPECT_TRUE(ok.focus.isEmpty());
    EXPECT_EQ(ok.reference, document);
    EXPECT_TRUE(ok.text.contains(QStringLiteral("<numer_reiknings>1050</numer_reiknings>")));
    EXPECT_TRUE(prompts.texts().isEmpty());

    // Entering Fname finds the copy of the number; nothing without a number.
    EXPECT_EQ(SI_credit_fill_name({ QStringLiteral("1043"), QString(), QString() }), path);
    EXPECT_EQ(SI_credit_fill_name({ QString(), QString(), QString() }), QString());
    EXPECT_EQ(SI_credit_fill_name({ QStringLiteral("4711"), QString(), QString() }), kSiChooseFile);
}

TEST_F(SiCreditTest, ACreditNoteIsTriedConfirmedSentAndKeptAndNotSentTwiceUnknowingly)
{
    const QString document = sendInvoice();
    const SI_credit_check c = SI_credit_ok({ QStringLiteral("1043"), QStringLiteral("1050"), copyOf(document) });
    ASSERT_TRUE(c.focus.isEmpty());
    // Only the send question is asked; the two later prompts are notices.
    prompts.answerYes();
    EXPECT_TRUE(SI_send_credit(QStringLiteral("1043"), QStringLiteral("1050"), c.text, c.reference));
    ASSERT_EQ(fake.storedDocuments().size(), 2);
    // The credit note's document number is the last key the fake stored.
    const QString credit = QString::number(fake.storedDocuments().lastKey());
    const QStringList texts = prompts.texts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], u8("Viltu senda bakfærsluna núna?"));
    EXPECT_TRUE(texts[1].startsWith(u8("Bakfærsla hefur verið send til SÍ.") + kBlank + u8("Skjalnúmer: ") + credit));
    EXPECT_EQ(texts[2], u8("Reikningurinn hefur verið bakfærður") + kBlank + u8("Skjalnúmer: ") + credit);
    EXPECT_TRUE(QFileInfo::exists(copyOf(credit)));
    // The stored credit note refers to the original's document number.
    EXPECT_TRUE(fake.storedDocuments().last().contains(QStringLiteral("<tilvisun_bakfaerslu>") + document));
    EXPECT_TRUE(log().contains(u8("Bakfærsla var send:  retc=1  Raðnúmer=")));
    EXPECT_TRUE(log().contains(u8("Bakfærslu-reikningur vistaður í ") + copies.path()));

    prompts.clear();
    // A new credit number 1051 with the same text and reference is still recognised as sent: Yes
    // to sending, then No to the resend question, and nothing more is stored.
    prompts.answerYes().answerNo();
    EXPECT_FALSE(SI_send_credit(QStringLiteral("1043"), QStringLiteral("1051"), c.text, c.reference));
    EXPECT_TRUE(prompts.shown().back().text.contains(u8("Þessi bakfærsla hefur þegar verið send")));
    EXPECT_EQ(fake.storedDocuments().size(), 2);
}

TEST_F(SiCreditTest, TheStorageNoticeRefusesACreditTrialThoughNotAnInvoice)
{
    const QString document = sendInvoice();
    const SI_credit_check c = SI_credit_ok({ QStringLiteral("1043"), QStringLiteral("1050"), copyOf(document) });
    // The storage notice that let an invoice through above refuses the credit trial before any
    // question, and the trial goes to the work folder.
    fake.setTrialStorageNotice(true);
    EXPECT_FALSE(SI_send_credit(QStringLiteral("1043"), QStringLiteral("1050"), c.text, c.reference));
    EXPECT_TRUE(prompts.last().startsWith(u8("Villur komu í ljós við sendingu prufu-bakfærslu: ") + kBlank));
    EXPECT_EQ(fake.storedDocuments().size(), 1);
    EXPECT_EQ(copiesIn(work).size(), 1);
}

TEST_F(SiCreditTest, ARefusedCreditNoteSaysSoAndStoresNothing)
{
    const QString document = sendInvoice();
    const SI_credit_check c = SI_credit_ok({ QStringLiteral("1043"), QStringLiteral("1050"), copyOf(document) });
    // The trial passes and the real credit note is refused; the log records return code 0.
    fake.setRealErrors({ { QStringLiteral("s201_reikn_villa"), u8("Reikningur þegar bakfærður"), 0 } });
    prompts.answerYes();
    EXPECT_FALSE(SI_send_credit(QStringLiteral("1043"), QStringLiteral("1050"), c.text, c.reference));
    EXPECT_TRUE(
        prompts.last().startsWith(u8("Villa kom í ljós þegar bakfærslu-reikningur var sendur til SÍ: ") + kBlank));
    EXPECT_EQ(fake.storedDocuments().size(), 1);
    EXPECT_TRUE(log().contains(u8("Bakfærsla var send:  retc=0")));
}

TEST_F(SiCreditTest, StartingACreditNoteAsksFirst)
{
    // With the copies folder missing, starting is refused without any question.
    SI_settings().SIpath = QStringLiteral("/nonexistent/si");
    EXPECT_FALSE(SI_credit_start());
    EXPECT_EQ(prompts.texts(), QStringList { u8("Skráasafn fyrir afrit reikninga finnst ekki!") });
    SI_settings().SIpath = copies.path();
    prompts.clear();
    // There are two questions: No to the second stops, and Yes to both lets the credit note start.
    prompts.answerYes().answerNo();
    EXPECT_FALSE(SI_credit_start());
    EXPECT_EQ(prompts.shown().back().text, u8("Er búið að kreditera upphaflega reikninginn í heild sinni?"));
    prompts.clear();
    prompts.answerYes().answerYes();
    EXPECT_TRUE(SI_credit_start());
}

// ---- Participation of one line -------------------------------------------------------------------------

SI_participation_request line(const char *procedure, const char *quantity, const char *total = "12.000")
{
    // Builds a request for one line. The total is text with a dot as thousands separator and is
    // sent as 12000.
    SI_participation_request r;
    r.patientKt = kPatient;
    r.dentistKt = kDentist;
    r.procedure = QString::fromLatin1(procedure);
    r.quantityText = QString::fromLatin1(quantity);
    r.totalText = QString::fromUtf8(total);
    r.date = QDate(2024, 3, 5);
    r.tooth = QStringLiteral("16");
    r.surfaces = QStringLiteral("MO");
    return r;
}

TEST_F(SiWorkflowTest, ParticipationShowsTheInsurersAnswer)
{
    // A reference price of 9,000 at the default 50% gives a refund of 4,500.
    fake.setFeeReference(QStringLiteral("101"), 9000);
    // A positive return means the query was answered.
    EXPECT_GT(SI_participation_query(line("101", "1")), 0);
    EXPECT_EQ(prompts.texts(),
        QStringList { u8("Svar barst frá SÍ:\r\n\r\nViðmiðunarverð = 9.000\r\nEndurgreiðsla SÍ = 4.500 kr. eða 50%") });
    EXPECT_TRUE(log().contains(QStringLiteral("stat=ELLI perc=50 msec=")));
    const FakeSiRequest &r = fake.requests().back();
    EXPECT_EQ(r.params.value(QStringLiteral("gjaldlidur")), QStringLiteral("101"));
    EXPECT_EQ(r.params.value(QStringLiteral("verdlaeknis")), QStringLiteral("12000"));

    // Nothing paid for an insured patient: the warning without the reason.
    FakeSiParticipation p;
    // A fresh participation with payment 0 gives the nothing-paid message, with nothing after the
    // blank line.
    p.payment = 0;
    fake.setParticipation(kPatient, p);
    prompts.clear();
    SI_participation_query(line("101", "1"));
    EXPECT_EQ(prompts.texts(), QStringList { u8("SÍ endurgreiðir ekkert fyrir þennan aðgerðarlið") + kBlank });

    // An uninsured patient: the reason, and the warning of the option.
    p.sjukratryggdur = 0;
    fake.setParticipation(kPatient, p);
    prompts.clear();
    SI_participation_query(line("101", "1"));
    EXPECT_EQ(prompts.texts(),
        (QStringList { u8("SÍ endurgreiðir ekkert fyrir þennan aðgerðarlið") + kBlank
                + u8("þar sem sjúklingurinn er ekki sjúkratryggður"),
            u8("Sjúklingurinn er ekki sjúkratryggður!") }));
}

TEST_F(SiWorkflowTest, ParticipationChecksTheLineFirst)
{
    struct Case {
        SI_participation_request request;
        const char *message; // nullptr: asked
    };
    // Only the dentist number is wrong here.
    SI_participation_request noDentist = line("101", "1");
    noDentist.dentistKt = QStringLiteral("999");
    // Amounts of 0 or non-numeric count as missing, 10 of procedure 101 is over 9, and -120 of 850
    // is refused as too high. 60 of 850 and quantity "x" are both sent.
    const Case cases[] = {
        { line("", "1"), "Aðgerðarnúmer vantar" },
        { line("101", "1", "0"), "Upphæð vantar!" },
        { line("101", "1", "abc"), "Upphæð vantar!" },
        { line("101", "10"), "Fjöldi má mest vera 9 fyrir hvern aðgerðalið!" },
        { line("850", "-120"), "Fjöldi er óeðlilega hár!" },
        { noDentist, "Kennitala tannlæknis er ógild: 999" },
        { line("850", "60"), nullptr },
        { line("101", "x"), nullptr },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message ? c.message : c.request.procedure.toStdString().c_str());
        prompts.clear();
        // Requests are cleared per case, so the count shows whether this case was sent.
        fake.clearRequests();
        SI_participation_query(c.request);
        if (c.message) {
            EXPECT_EQ(prompts.texts(), QStringList { u8(c.message) });
            EXPECT_TRUE(fake.requests().isEmpty());
        } else {
            EXPECT_EQ(fake.requests().size(), 1);
        }
    }
    // A query the insurer does not answer reports its error.
    fake.setBehaviour(FakeSiBehaviour::httpError(503));
    prompts.clear();
    EXPECT_LT(SI_participation_query(line("101", "1")), 1);
    EXPECT_TRUE(prompts.last().startsWith(u8("Villa kom í ljós:") + kBlank));
    EXPECT_TRUE(log().contains(QStringLiteral("Error: ")));
}

} // namespace
