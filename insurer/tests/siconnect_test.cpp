// The four operations and the guard over real HTTPS against the local fake: every check and its
// message (nothing sent), the answers read into their outputs, and every kind of bad answer, each
// ending with a clear message, never a crash or a hang.
#include "insurer/siconnect.h"
#include "insurer/soaptransport.h"
#include "insurer/tests/insurerfixture.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

using namespace glimra;
using namespace glimra::test;

namespace {

// The fake's own sender id and password, so authentication succeeds unless a test changes one of
// them.
const QString kUser = FakeSiService::defaultUser();
const QString kPass = FakeSiService::defaultPassword();
// Numbers the checks accept; the rejected ones in the cases below differ from these in one digit.
const QString kPatient = QStringLiteral("0101302989");
const QString kDentist = QStringLiteral("1201603389");

// Each test starts with a listening fake and the settings pointed at it; the settings are restored
// afterwards.
class SiConnectTest : public InsurerFixture {};

// ---- Checks before anything is sent --------------------------------------------------------

TEST_F(SiConnectTest, ConnectionTestChecksTheLaterCheckWinning)
{
    struct Case {
        QString user, password, message;
    };
    // With both id and password empty the password message remains, so the password check runs
    // after the id check and its message replaces the earlier one.
    const Case cases[] = {
        { QString(), kPass, QStringLiteral("Einkenni sendanda vantar!") },
        { kUser, QString(), QStringLiteral("Leyniorð sendanda vantar!") },
        { QString(), QString(), QStringLiteral("Leyniorð sendanda vantar!") },
    };
    for (const Case &c : cases) {
        QString error;
        // A failed check gives false and its message.
        EXPECT_FALSE(SI_test_connection(c.user, c.password, &error));
        EXPECT_EQ(error, c.message);
    }
    // Every case failed before any connection: the fake recorded no request.
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST_F(SiConnectTest, PatientStatusChecksInOrderEachOverwritingThePrevious)
{
    struct Case {
        QString user, password, patient, dentist, message;
    };
    // Each case makes one more check fail than the one before, and the expected message is always
    // that of the last failing check: id, then password, then patient number, then dentist number.
    const Case cases[] = {
        { QString(), kPass, kPatient, kDentist, QStringLiteral("Einkenni sendanda vantar!") },
        { QString(), QString(), kPatient, kDentist, QStringLiteral("Leyniorð sendanda vantar!") },
        { QString(), QString(), QStringLiteral("0101302979"), kDentist,
            QStringLiteral("Kennitala sjúklings er ógild!") },
        { QString(), QString(), QStringLiteral("x"), QStringLiteral("1201603379"),
            QStringLiteral("Kennitala tannlæknis er ógild!") },
    };
    for (const Case &c : cases) {
        SI_patient_status_answer out;
        // status is preset so that the check below shows a failed check empties the output even
        // though nothing was sent.
        out.status = QStringLiteral("stale");
        // -9 is the result of a check that failed before sending.
        EXPECT_EQ(SI_patient_status(c.user, c.password, c.patient, c.dentist, &out), -9);
        EXPECT_EQ(out.error, c.message);
        EXPECT_TRUE(out.status.isEmpty());
    }
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST_F(SiConnectTest, LineParticipationChecksInItsOwnOrder)
{
    struct Case {
        QString user, password, patient, dentist, message;
    };
    // Read from the last case upward, the checks run patient, dentist, password, id, and the last
    // failing one's message remains, so an empty id outweighs everything.
    const Case cases[] = {
        { kUser, kPass, QStringLiteral("0101302979"), kDentist, QStringLiteral("Kennitala sjúklings er ógild!") },
        { kUser, kPass, QStringLiteral("0101302979"), QStringLiteral("1"),
            QStringLiteral("Kennitala tannlæknis er ógild!") },
        { kUser, QString(), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("Leyniorð sendanda vantar!") },
        { QString(), QString(), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("Einkenni sendanda vantar!") },
    };
    for (const Case &c : cases) {
        SI_line_answer out;
        // The count, price and code given are accepted values, so only the numbers and the sender
        // fields decide.
        EXPECT_EQ(SI_line_participation(c.user, c.password, c.patient, QDate(2024, 3, 1), QStringLiteral("1"),
                      QString(), QString(), QStringLiteral("1000"), QStringLiteral("101"), c.dentist, &out),
            -9);
        EXPECT_EQ(out.error, c.message);
    }
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST_F(SiConnectTest, TheGuardReportsTheFirstConditionOnly)
{
    struct Case {
        bool active;
        QString user, password, owner, message;
    };
    // Unlike the operations, the guard stops at its first failing condition: not active, then id,
    // password, missing owner and invalid owner.
    const Case cases[] = {
        { false, QString(), QString(), QString(), QStringLiteral("Rafræn samskipti við SÍ eru ekki virk!") },
        { true, QString(), QString(), QString(), QStringLiteral("Einkenni fyrir SÍ-samskipti vantar!") },
        { true, kUser, QString(), QString(), QStringLiteral("Leyniorð fyrir SÍ-samskipti vantar!") },
        { true, kUser, kPass, QString(), QStringLiteral("Kennitala eiganda reiknings hefur ekki verið tilgreind!") },
        { true, kUser, kPass, QStringLiteral("1201603379"), QStringLiteral("Kennitala eiganda reiknings er röng!") },
        { true, kUser, kPass, QStringLiteral("120160-3389"), QString() },
    };
    // The settings are changed in place for each case; the fixture restores them after the test.
    for (const Case &c : cases) {
        SI_settings().Active = c.active;
        SI_settings().Userid = c.user;
        SI_settings().Passw = c.password;
        SI_settings().Aowner = c.owner;
        // The last case expects true and an empty message, so on success the guard clears a stale
        // message; the owner's hyphenated form is accepted.
        QString message = QStringLiteral("stale");
        EXPECT_EQ(SI_checks(&message), c.message.isEmpty());
        EXPECT_EQ(message, c.message);
    }
}

// ---- Answers read -------------------------------------------------------------------------

TEST_F(SiConnectTest, ConnectionTestSucceedsAgainstTheService)
{
    // The fixture's id and password against the fake: a whole round trip that succeeds with no
    // error text.
    QString error;
    EXPECT_TRUE(SI_test_connection(kUser, kPass, &error));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

TEST_F(SiConnectTest, AWrongPasswordGivesTheServicesFaultText)
{
    QString error;
    EXPECT_FALSE(SI_test_connection(kUser, QStringLiteral("rangt-lykilord"), &error));
    // The service's fault text comes through as the error unchanged.
    EXPECT_EQ(error, FakeSiService::authenticationFailed());
}

TEST_F(SiConnectTest, PatientStatusFillsEveryOutputWithCrLfLines)
{
    FakeSiParticipation p;
    p.stada = QStringLiteral("BARN");
    p.endurgrhlutfall = 75;
    p.sjukratryggdur = 1;
    p.skyring = QStringLiteral("Lína eitt\nLína tvö");
    // The fake answers this participation for kPatient; the call below gives the number with a
    // hyphen and still receives it.
    fake.setParticipation(kPatient, p);
    SI_patient_status_answer out;
    const int result = SI_patient_status(kUser, kPass, QStringLiteral("010130-2989"), kDentist, &out);
    // A positive result means the answer was handled.
    EXPECT_GT(result, 0);
    EXPECT_EQ(out.status, QStringLiteral("BARN"));
    EXPECT_EQ(out.percent, 75);
    EXPECT_TRUE(out.insured);
    // The fake's LF line breaks arrive as CR LF lines.
    EXPECT_EQ(out.explanation, QStringLiteral("Lína eitt\r\nLína tvö"));
    EXPECT_TRUE(out.error.isEmpty());
    const FakeSiRequest &r = fake.requests().back();
    // The status query sends the operation code STADA with a count and a price of zero.
    EXPECT_EQ(r.params.value(QStringLiteral("adgerdarnumer")), QStringLiteral("STADA"));
    EXPECT_EQ(r.params.value(QStringLiteral("fjoldi")), QStringLiteral("0"));
    EXPECT_EQ(r.params.value(QStringLiteral("verdlaeknis")), QStringLiteral("0"));
}

TEST_F(SiConnectTest, NotHandledGivesMinusNineAndTheAnswersWordsOrAnUnknownCause)
{
    FakeSiParticipation p;
    p.handled = false;
    p.stadalysing = QStringLiteral("Sjúklingur er skráður látinn");
    fake.setParticipation(kPatient, p);
    SI_patient_status_answer out;
    // An answer the service did not handle gives -9 and the answer's own explanation as the error,
    // with status and percent left at their defaults.
    EXPECT_EQ(SI_patient_status(kUser, kPass, kPatient, kDentist, &out), -9);
    EXPECT_EQ(out.error, QStringLiteral("Sjúklingur er skráður látinn"));
    EXPECT_TRUE(out.status.isEmpty());
    EXPECT_EQ(out.percent, 0);

    // The same output is reused; with no explanation the error is the fixed unknown-cause text.
    p.stadalysing.clear();
    fake.setParticipation(kPatient, p);
    EXPECT_EQ(SI_patient_status(kUser, kPass, kPatient, kDentist, &out), -9);
    EXPECT_EQ(out.error, QStringLiteral("(orsök ókunn)"));
}

TEST_F(SiConnectTest, LineParticipationReadsPricesAndSendsDefaultsForTextsThatAreNotNumbers)
{
    // The fake's reference price for code 101; the expected payment of 2000 is 50 percent of it.
    fake.setFeeReference(QStringLiteral("101"), 4000);
    FakeSiParticipation p;
    p.endurgrhlutfall = 50;
    p.alag = 12;
    fake.setParticipation(kPatient, p);
    SI_line_answer out;
    // "tveir" is not a number and "12.500" is not taken as a price; the recorded request shows
    // them sent as 1 and 0.
    const int result = SI_line_participation(kUser, kPass, kPatient, QDate(2024, 2, 29), QStringLiteral("tveir"),
        QStringLiteral("MOD"), QStringLiteral("16"), QStringLiteral("12.500"), QStringLiteral("101"), kDentist, &out);
    EXPECT_GT(result, 0);
    const FakeSiRequest &r = fake.requests().back();
    EXPECT_EQ(r.params.value(QStringLiteral("fjoldi")), QStringLiteral("1"));
    EXPECT_EQ(r.params.value(QStringLiteral("verdlaeknis")), QStringLiteral("0"));
    // A date is sent as its local date and time without a zone, here midnight of the leap day.
    EXPECT_EQ(r.params.value(QStringLiteral("dagsetning")), QStringLiteral("2024-02-29T00:00:00"));
    EXPECT_EQ(r.params.value(QStringLiteral("svaedi")), QStringLiteral("16"));
    EXPECT_EQ(r.params.value(QStringLiteral("flotur")), QStringLiteral("MOD"));
    // No operation code is sent for a line.
    EXPECT_EQ(r.params.value(QStringLiteral("adgerdarnumer")), QString());
    EXPECT_EQ(out.referencePrice, 4000);
    EXPECT_EQ(out.payment, 2000);
    EXPECT_EQ(out.percent, 50);
    EXPECT_EQ(out.extra, 12);
    // The test sets no status, so ELLI is the fake's answer for this participation.
    EXPECT_EQ(out.status, QStringLiteral("ELLI"));
    EXPECT_TRUE(out.insured);
}

TEST_F(SiConnectTest, DocumentAnswerJoinsTheErrorListWithCrLfAndLiteralBackslashN)
{
    // A hand-written answer: one full error entry, one nil entry, one partial entry, and an
    // element the reader does not know.
    const QByteArray body = R"(<?xml version="1.0"?>
<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>
<ns2:vistaskjalResponse xmlns:ns2="http://tlk.sjukra.is/"><VistaSkjalType>
  <tokst>0</tokst><villulysing></villulysing><radnumer_si>88</radnumer_si><skjalanumer_si>0</skjalanumer_si>
  <villulisti><linuNumer>1</linuNumer><villa>3</villa><tegundVillu>s201_a</tegundVillu><villulysing>Fyrsta</villulysing></villulisti>
  <villulisti xsi:nil="true" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"/>
  <villulisti><tegundVillu>s201_b</tegundVillu><villulysing>Önnur</villulysing></villulisti>
  <oþekkt>hunsað</oþekkt>
</VistaSkjalType></ns2:vistaskjalResponse></soap:Body></soap:Envelope>)";
    fake.pushBehaviour(FakeSiBehaviour::raw(body));
    SI_document_answer out;
    EXPECT_EQ(SI_send_document(kUser, kPass, QStringLiteral("201"), QStringLiteral("<a/>"), &out), 0);
    // Each entry becomes "type = text" followed by a literal backslash and n, and the entries are
    // joined with CR LF; the nil entry adds nothing and the unknown element is ignored.
    EXPECT_EQ(out.error, QStringLiteral("s201_a = Fyrsta\\n\r\ns201_b = Önnur\\n"));
    EXPECT_EQ(out.serialNumber, QStringLiteral("88"));
    EXPECT_EQ(out.documentNumber, QStringLiteral("0"));
    // Only a non-negative time is checked, since the time depends on the machine.
    EXPECT_GE(out.responseMs, 0);
}

TEST_F(SiConnectTest, AnAcceptedDocumentGivesItsNumbersAndThePrintableAnswer)
{
    const QByteArray body = R"(<?xml version="1.0"?>
<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>
<t:vistaskjalResponse xmlns:t="http://tlk.sjukra.is/"><VistaSkjalType>
  <tokst>1</tokst><villulysing>Tekið&#9;við&#10;“gott”</villulysing><radnumer_si>90</radnumer_si>
  <skjalanumer_si>123456</skjalanumer_si>
</VistaSkjalType></t:vistaskjalResponse></s:Body></s:Envelope>)";
    fake.pushBehaviour(FakeSiBehaviour::raw(body));
    SI_document_answer out;
    // The result is 1 here with tokst 1, and 0 above with tokst 0.
    EXPECT_EQ(SI_send_document(kUser, kPass, QStringLiteral("201"), QStringLiteral("<a/>"), &out), 1);
    EXPECT_EQ(out.documentNumber, QStringLiteral("123456"));
    EXPECT_EQ(out.serialNumber, QStringLiteral("90"));
    // Made printable: control characters as {n}; the curly quotes are in the Windows code page.
    EXPECT_EQ(out.error, QStringLiteral("Tekið{9}við{10}“gott”"));
}

TEST_F(SiConnectTest, MissingFieldsKeepTheirDefaults)
{
    // The result element holds only radnumer_si.
    fake.pushBehaviour(FakeSiBehaviour::raw(R"(<?xml version="1.0"?>
<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>
<t:greidsluthatttakaResponse xmlns:t="http://tlk.sjukra.is/"><GreidsluThatttakaType>
<radnumer_si>17</radnumer_si></GreidsluThatttakaType></t:greidsluthatttakaResponse></soap:Body></soap:Envelope>)"));
    SI_line_answer out;
    // The call returns 17, the radnumer_si of the answer, and every other output keeps its
    // default.
    EXPECT_EQ(SI_line_participation(kUser, kPass, kPatient, QDate(2024, 1, 2), QStringLiteral("1"), QString(),
                  QString(), QStringLiteral("100"), QStringLiteral("101"), kDentist, &out),
        17);
    EXPECT_EQ(out.payment, 0);
    EXPECT_EQ(out.referencePrice, 0);
    EXPECT_FALSE(out.insured);
    EXPECT_TRUE(out.status.isEmpty());
    EXPECT_TRUE(out.error.isEmpty());
}

TEST_F(SiConnectTest, AnEmptyWrapperIsNotHandled)
{
    // A wrapper without a result element leaves the result empty; the connection test reports this
    // as not handled, with the unknown-cause text.
    fake.pushBehaviour(FakeSiBehaviour::raw(R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">
<soap:Body><t:profunResponse xmlns:t="http://tlk.sjukra.is/"/></soap:Body></soap:Envelope>)"));
    QString error;
    EXPECT_FALSE(SI_test_connection(kUser, kPass, &error));
    EXPECT_EQ(error, QStringLiteral("(orsök ókunn)"));
}

// ---- Bad answers: a clear message each --------------------------------------------------------

QByteArray profunAnswer(const QByteArray &inner)
{
    // Wraps the given fields in a valid profun answer, so each case varies only what is inside the
    // result element.
    return R"(<?xml version="1.0" encoding="UTF-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body><t:profunResponse xmlns:t="http://tlk.sjukra.is/"><SvarType>)"
        + inner + "</SvarType></t:profunResponse></soap:Body></soap:Envelope>";
}

// Each case is one bad answer, and the expected text is a part of the message, except in the 503
// case, which gives the whole message with the fake's address.
TEST_F(SiConnectTest, BadAnswersEachGiveAClearMessage)
{
    struct Case {
        const char *what;
        FakeSiBehaviour behaviour;
        QString contains;
    };
    const QString address = fake.address();
    // 2147483648 is one above the largest 32-bit integer and -2147483649 one below the smallest.
    // The DOCTYPE case is refused before its entity is read, an undeclared entity is plain invalid
    // XML, and both 40 MB answers, with and without Content-Length, stop at the 4 MB limit.
    const Case cases[] = {
        { "fault without detail", FakeSiBehaviour::fault(QStringLiteral("Villa í gagnagrunni SÍ")),
            QStringLiteral("Villa í gagnagrunni SÍ") },
        { "fault with detail", FakeSiBehaviour::fault(QStringLiteral("Sendandi óþekktur"), 17),
            QStringLiteral("Sendandi óþekktur") },
        { "fault without text", FakeSiBehaviour::fault(QString()),
            QStringLiteral("SÍ svaraði með villu án skýringar (soap:Server).") },
        { "HTTP 503", FakeSiBehaviour::httpError(503),
            QStringLiteral("Þjónustan á %1 svaraði með HTTP-villu 503.").arg(address) },
        { "HTTP 404", FakeSiBehaviour::httpError(404), QStringLiteral("HTTP-villu 404") },
        { "redirection", FakeSiBehaviour::raw("", 302), QStringLiteral("vísaði beiðninni á aðra slóð (HTTP 302)") },
        { "malformed", FakeSiBehaviour::of(FakeSiBehaviour::MalformedXml), QStringLiteral("Svar SÍ er ekki gilt XML") },
        { "empty body", FakeSiBehaviour::raw(""), QStringLiteral("Svar SÍ er ekki gilt XML") },
        { "not xml", FakeSiBehaviour::raw("Allt í lagi"), QStringLiteral("Svar SÍ er ekki gilt XML") },
        { "text instead of a number", FakeSiBehaviour::raw(profunAnswer("<radnumer_si>fimm</radnumer_si>")),
            QStringLiteral("Ógilt svar frá SÍ: Reiturinn radnumer_si í svarType er ekki heil tala: „fimm“") },
        { "decimal", FakeSiBehaviour::raw(profunAnswer("<radnumer_si>5.0</radnumer_si>")),
            QStringLiteral("er ekki heil tala: „5.0“") },
        { "above 32 bits", FakeSiBehaviour::raw(profunAnswer("<radnumer_si>2147483648</radnumer_si>")),
            QStringLiteral("er utan marka 32 bita heiltölu: „2147483648“") },
        { "below 32 bits", FakeSiBehaviour::raw(profunAnswer("<radnumer_si>-2147483649</radnumer_si>")),
            QStringLiteral("er utan marka 32 bita heiltölu") },
        { "twice", FakeSiBehaviour::raw(profunAnswer("<radnumer_si>1</radnumer_si><radnumer_si>2</radnumer_si>")),
            QStringLiteral("kemur 2 sinnum fyrir") },
        { "structure for a number", FakeSiBehaviour::raw(profunAnswer("<radnumer_si><a>1</a></radnumer_si>")),
            QStringLiteral("hefur undireinindi") },
        { "wrong wrapper",
            FakeSiBehaviour::raw(
                R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body><t:greidsluthatttakaResponse xmlns:t="http://tlk.sjukra.is/"/></soap:Body></soap:Envelope>)"),
            QStringLiteral("Óvænt svar frá SÍ: vænst var {http://tlk.sjukra.is/}profunResponse") },
        { "wrapper in another namespace",
            FakeSiBehaviour::raw(
                R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body><t:profunResponse xmlns:t="urn:annad"/></soap:Body></soap:Envelope>)"),
            QStringLiteral("svarið er {urn:annad}profunResponse") },
        { "SOAP 1.2",
            FakeSiBehaviour::raw(
                R"(<e:Envelope xmlns:e="http://www.w3.org/2003/05/soap-envelope"><e:Body/></e:Envelope>)"),
            QStringLiteral("Svar SÍ er ekki SOAP 1.1-umslag") },
        { "no body", FakeSiBehaviour::raw(R"(<e:Envelope xmlns:e="http://schemas.xmlsoap.org/soap/envelope/"/>)"),
            QStringLiteral("Svar SÍ hefur engan Body-hluta.") },
        { "empty body part",
            FakeSiBehaviour::raw(
                R"(<e:Envelope xmlns:e="http://schemas.xmlsoap.org/soap/envelope/"><e:Body> </e:Body></e:Envelope>)"),
            QStringLiteral("Svar SÍ er tómt") },
        { "external entity",
            FakeSiBehaviour::raw(
                R"(<?xml version="1.0"?><!DOCTYPE r [<!ENTITY x SYSTEM "file:///etc/passwd">]><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>&x;</soap:Body></soap:Envelope>)"),
            QStringLiteral("skjalgerðarskilgreiningu (DOCTYPE)") },
        { "undeclared entity", FakeSiBehaviour::raw(profunAnswer("<radnumer_si>&x;</radnumer_si>")),
            QStringLiteral("Svar SÍ er ekki gilt XML") },
        { "processing instruction",
            FakeSiBehaviour::raw(
                R"(<?xml-stylesheet href="a"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"/>)"),
            QStringLiteral("vinnslufyrirmæli") },
        { "cut short", FakeSiBehaviour::of(FakeSiBehaviour::CutShort),
            QStringLiteral("lokaði tengingunni áður en svar barst") },
        { "huge with length", FakeSiBehaviour::huge(40 * 1024 * 1024, true),
            QStringLiteral("Svar SÍ er of stórt (meira en 4 MB) og var ekki lesið.") },
        { "huge without length", FakeSiBehaviour::huge(40 * 1024 * 1024, false),
            QStringLiteral("Svar SÍ er of stórt (meira en 4 MB) og var ekki lesið.") },
    };
    // Each iteration pushes its behaviour before its one call.
    for (const Case &c : cases) {
        fake.pushBehaviour(c.behaviour);
        QString error;
        EXPECT_FALSE(SI_test_connection(kUser, kPass, &error)) << c.what;
        // Whatever the answer was, the message must contain the expected part and never the
        // password.
        EXPECT_TRUE(error.contains(c.contains)) << c.what << ": " << error.toStdString();
        EXPECT_FALSE(error.contains(kPass)) << c.what;
    }
}

// An answer in the chunked transfer coding, after an interim "100 Continue", is read whole.
TEST_F(SiConnectTest, AChunkedAnswerIsReadWhole)
{
    fake.pushBehaviour(FakeSiBehaviour::of(FakeSiBehaviour::Chunked));
    SI_patient_status_answer out;
    EXPECT_GT(SI_patient_status(kUser, kPass, kPatient, kDentist, &out), 0) << out.error.toStdString();
    EXPECT_EQ(out.error, QString());
    EXPECT_FALSE(out.status.isEmpty());
    // Exactly one request: the interim answer did not lead to a second sending.
    EXPECT_EQ(fake.requests().size(), 1);
}

// A connection closed before any answer is an error, and the request is never sent again: a
// document sent twice would be an invoice paid twice.
TEST_F(SiConnectTest, AConnectionClosedWithoutAnAnswerIsNeverSentAgain)
{
    // The fake closes the connection without answering; the document call gives -1.
    fake.pushBehaviour(FakeSiBehaviour::of(FakeSiBehaviour::Close));
    SI_document_answer answer;
    EXPECT_EQ(SI_send_document(kUser, kPass, QStringLiteral("201"), QStringLiteral("<TLK_reikningur/>"), &answer), -1);
    // The message names the address, and the fake recorded the one request it received.
    EXPECT_TRUE(answer.error.contains(fake.address())) << answer.error.toStdString();
    EXPECT_EQ(fake.requests().size(), 1);
}

TEST_F(SiConnectTest, EntityExpansionBombsAreRefusedAtOnce)
{
    // Ten entities, each made of ten references to the one before, so lol9 would expand to 10^9
    // copies of "lol", about three billion characters.
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol0 \"lol\">";
    for (int i = 1; i < 10; ++i)
        laughs += "<!ENTITY lol" + QByteArray::number(i) + " \""
            + ("&lol" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
    laughs += "]>" + profunAnswer("<radnumer_si>&lol9;</radnumer_si>");
    // Parameter entities used within the DTD itself; %c; would give 1000 characters.
    QByteArray parameterEntities = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY % a \"aaaaaaaaaa\">"
                                   "<!ENTITY % b \"%a;%a;%a;%a;%a;%a;%a;%a;%a;%a;\">"
                                   "<!ENTITY % c \"%b;%b;%b;%b;%b;%b;%b;%b;%b;%b;\">%c;]>"
        + profunAnswer("<radnumer_si>1</radnumer_si>");
    for (const QByteArray &body : { laughs, parameterEntities }) {
        fake.pushBehaviour(FakeSiBehaviour::raw(body));
        QElapsedTimer t;
        t.start();
        QString error;
        EXPECT_FALSE(SI_test_connection(kUser, kPass, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("DOCTYPE")) || error.contains(QStringLiteral("ekki gilt XML")))
            << error.toStdString();
        // Ending within 2 s shows the DTD was refused rather than expanded; either message is
        // accepted.
        EXPECT_LT(t.elapsed(), 2000);
    }
}

TEST_F(SiConnectTest, AServiceThatNeverAnswersEndsWithNoAnswerWithinTheTimeout)
{
    // A 1000 ms time-out. The fake never answers, so the idle timer ends the call after about a
    // second, before the whole-call bound of 3000 ms.
    SI_settings().Timeout = 1000;
    fake.pushBehaviour(FakeSiBehaviour::of(FakeSiBehaviour::NoAnswer));
    QElapsedTimer t;
    t.start();
    QString error;
    EXPECT_FALSE(SI_test_connection(kUser, kPass, &error));
    // At least 900 ms allows for timer coarseness; under 5000 ms shows the call did not hang.
    EXPECT_GE(t.elapsed(), 900);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(error, QStringLiteral("Ekkert svar barst frá SÍ innan 1 sekúndu. (%1)").arg(fake.address()));
    // 30000 ms gives 30 with the plural form, and 21000 ms gives 21 with the same form as 1.
    EXPECT_EQ(soap::noAnswerText(30000), QStringLiteral("Ekkert svar barst frá SÍ innan 30 sekúndna."));
    EXPECT_EQ(soap::noAnswerText(21000), QStringLiteral("Ekkert svar barst frá SÍ innan 21 sekúndu."));
}

TEST_F(SiConnectTest, TheWindowKeepsPaintingWhileACallWaits)
{
    // The fake answers after 600 ms. A 50 ms timer on the same thread would tick about 12 times if
    // the loop ran throughout; 5 are required.
    fake.pushBehaviour(FakeSiBehaviour::delayed(600));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(50);
    QString error;
    EXPECT_TRUE(SI_test_connection(kUser, kPass, &error)) << error.toStdString();
    EXPECT_GE(ticks, 5); // the event loop ran while the answer was awaited
}

// ---- Transport safety ------------------------------------------------------------------------

TEST_F(SiConnectTest, AnAddressThatIsNotHttpsIsRefusedWithoutSendingAnything)
{
    // Plain http to the fake's port is refused by the address check, so the fake records nothing.
    SI_settings().Test_url = QStringLiteral("http://127.0.0.1:%1/tlk").arg(fake.port());
    SI_set_environment(false);
    QString error;
    EXPECT_FALSE(SI_test_connection(kUser, kPass, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Slóð þjónustu SÍ verður að byrja á https://"))) << error.toStdString();
    EXPECT_TRUE(fake.requests().isEmpty());

    // An empty address gives the not-configured message, which is checked before the scheme.
    SI_settings().Test_url.clear();
    SI_set_environment(false);
    EXPECT_FALSE(SI_test_connection(kUser, kPass, &error));
    EXPECT_EQ(error, QStringLiteral("Slóð þjónustu SÍ hefur ekki verið skráð í stillingum."));
}

TEST_F(SiConnectTest, AnUntrustedCertificateIsRefusedAndThePasswordNeverSent)
{
    // Without the local authority the fake's certificate chains to no trusted authority. The
    // handshake fails before the request is written, so the fake has no request and the password
    // was never sent.
    SI_settings().Local_authority.clear();
    QString error;
    EXPECT_FALSE(SI_test_connection(kUser, kPass, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("skilríkin eru ekki frá traustum útgefanda"))) << error.toStdString();
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST_F(SiConnectTest, ACertificateForAnotherHostIsRefused)
{
    QTemporaryDir dir;
    // A second fake whose certificate names only annar.example and is trusted through its own
    // authority, so the chain passes and only the host name fails.
    const TestCertificates other = makeTestCertificates(dir.path(), { QStringLiteral("DNS:annar.example") });
    ASSERT_TRUE(other.ok()) << other.error.toStdString();
    FakeSiService elsewhere(other, 0);
    ASSERT_TRUE(elsewhere.isListening());
    SI_settings().Test_url = elsewhere.address();
    SI_settings().Local_authority = elsewhere.authorityFile();
    SI_set_environment(false);
    QString error;
    EXPECT_FALSE(SI_test_connection(kUser, kPass, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("skilríkin eru ekki gefin út á vélarheitið 127.0.0.1")))
        << error.toStdString();
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(SiConnectTest, TheLocalAuthorityIsTrustedForThisMachineOnly)
{
    EXPECT_TRUE(soap::isLoopback(QUrl(QStringLiteral("https://127.0.0.1:9/tlk"))));
    EXPECT_TRUE(soap::isLoopback(QUrl(QStringLiteral("https://localhost/tlk"))));
    EXPECT_TRUE(soap::isLoopback(QUrl(QStringLiteral("https://[::1]/tlk"))));
    EXPECT_FALSE(soap::isLoopback(QUrl(QStringLiteral("https://tlk.sjukra.is/tlk"))));
    EXPECT_FALSE(soap::isLoopback(QUrl(QStringLiteral("https://127.0.0.1.example/tlk"))));

    // A path with no file: the call fails with the unreadable-authority message naming that path.
    SI_settings().Local_authority = QStringLiteral("/engin/slod/test-ca.pem");
    QString error;
    EXPECT_FALSE(SI_test_connection(kUser, kPass, &error));
    EXPECT_EQ(
        error, QStringLiteral("Skilríki útgefanda í skránni /engin/slod/test-ca.pem fundust ekki eða eru ólæsileg."));
}

TEST_F(SiConnectTest, NothingRefusedConnectsGivesTheAddress)
{
    // The fixture's production address is port 1 on this machine, where the connection is refused;
    // the message names the address as displayAddress shows it.
    SI_set_environment(true); // the fixture's production address: nothing listens there
    QString error;
    EXPECT_FALSE(SI_test_connection(kUser, kPass, &error));
    EXPECT_EQ(
        error, QStringLiteral("Tenging við https://127.0.0.1:1/tlk var ekki samþykkt (engin þjónusta svarar þar)."));
}

TEST_F(SiConnectTest, ThePasswordIsMaskedInAnyTextTheServiceEchoes)
{
    // The fault text contains the password; the error shows it masked with five stars.
    fake.pushBehaviour(FakeSiBehaviour::fault(QStringLiteral("Rangt leyniorð: %1").arg(kPass)));
    QString error;
    EXPECT_FALSE(SI_test_connection(kUser, kPass, &error));
    EXPECT_EQ(error, QStringLiteral("Rangt leyniorð: *****"));
    // The test expects "abc" to stay as it is when the secret is "ab".
    EXPECT_EQ(tlk::maskSecret(QStringLiteral("abc"), QStringLiteral("ab")), QStringLiteral("abc"));
}

TEST_F(SiConnectTest, TheEnvironmentSwitchTakesEffectAtTheNextCall)
{
    // A second fake serves as production. Sendto 1 selects the test address and 0 the production
    // one, and each call goes where the last SI_set_environment pointed.
    FakeSiService production;
    SI_settings().Production_url = production.address();
    SI_settings().Sendto = 1;
    SI_set_environment(SI_settings().Sendto == 0);
    QString error;
    EXPECT_TRUE(SI_test_connection(kUser, kPass, &error));
    SI_settings().Sendto = 0;
    SI_set_environment(SI_settings().Sendto == 0);
    EXPECT_TRUE(SI_test_connection(kUser, kPass, &error));
    // One request each, so the switch took effect between the two calls.
    EXPECT_EQ(fake.requests().size(), 1);
    EXPECT_EQ(production.requests().size(), 1);
    EXPECT_EQ(SI_current_address(), production.address());
}

TEST_F(SiConnectTest, ConnectionTestMessagesAndLogLine)
{
    // FakeClock makes the measured response time 0 ms, so the message can be compared whole.
    FakeClock clock;
    SI_connection_result ok = SI_run_connection_test(false, kUser, kPass);
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.message, QStringLiteral("Samskipti við prófunar-umhverfi SÍ virka!\r\n\r\nSvartími: 0 ms."));
    SI_connection_result bad = SI_run_connection_test(false, kUser, QStringLiteral("vitlaust"));
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.message,
        QStringLiteral("Villa kom í ljós í samskiptum við SÍ:\r\n\r\n") + FakeSiService::authenticationFailed());
    // The fixture's production address refuses connections, so this message is the error heading
    // followed by the refused-connection text.
    SI_connection_result production = SI_run_connection_test(true, kUser, kPass);
    EXPECT_TRUE(
        production.message.startsWith(QStringLiteral("Villa kom í ljós í samskiptum við SÍ:\r\n\r\nTenging við")));
}

TEST(SiStatusCodes, TextsAndPercentagesComparedExactly)
{
    struct Case {
        const char *code;
        const char *text;
        int percent;
    };
    // Codes are compared exactly: lower case, a trailing space, empty and unknown codes all give
    // an empty text and 0 percent.
    const Case cases[] = {
        { "EALM", "Almennir sjúklingar", 0 },
        { "BAUM", "Börn með umönnunarbætur", 75 },
        { "BASA", "Barnasamningur fyrir 17 ára og yngri", 100 },
        { "SUMS", "Endurgreitt skv. umsókn", 100 },
        { "BASU", "Endurgreitt skv. umsókn en uppreiknað v/barnasamnings", 100 },
        { "ESTO", "Ellilífeyrisþegar á sjúkrastofnunum eða þjónusturými aldraðra", 75 },
        { "OSTO", "Örorkulífeyrisþegar á sjúkrastofnunum eða þjónusturými aldraðra", 75 },
        { "ELLI", "Ellilífeyrisþegar", 50 },
        { "ORLI", "Örorkulífeyrisþegar", 50 },
        { "ELTE", "Ellilífeyrisþegar með tekjutryggingu", 75 },
        { "ORTE", "Örorkulífeyrisþegar með tekjutryggingu", 75 },
        { "BARN", "Börn og unglingar, 17 ára og yngri", 75 },
        { "SAMB", "Einstaklingar í sambýli, 18 ára og eldri", 75 },
        { "ealm", "", 0 },
        { "EALM ", "", 0 },
        { "", "", 0 },
        { "XXXX", "", 0 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SI_status_text(QString::fromUtf8(c.code)), QString::fromUtf8(c.text)) << c.code;
        EXPECT_EQ(SI_status_percent(QString::fromUtf8(c.code)), c.percent) << c.code;
    }
    // The thirteen codes above make up the whole table.
    EXPECT_EQ(SI_status_codes().size(), 13u);
}

TEST(SiPrintable, ControlCharactersAndTheCodePage)
{
    // Tab, CR and LF each become their decimal code in braces.
    EXPECT_EQ(SI_printable(QStringLiteral("a\tb\r\nc")), QStringLiteral("a{9}b{13}{10}c"));
    // Þ and ó stay as they are, and the check mark becomes "?".
    EXPECT_EQ(SI_printable(QStringLiteral("Þór ✓")), QStringLiteral("Þór ?"));
}

} // namespace
