// The requests as they reach the service over HTTPS: each operation's envelope compared by
// structure (namespaces exact, prefixes free) with the form the service expects, the HTTP headers,
// the security header, line ends in a document, and the service description against the contract.
#include "insurer/soapenvelope.h"
#include "insurer/tests/insurerfixture.h"
#include "insurer/tlk.h"
#include "testsupport/xmlcompare.h"

#include <QTimeZone>
#include <QXmlStreamReader>

using namespace glimra;
using namespace glimra::test;

namespace {

// Checks what the client puts on the wire against a local fake service. Each fixture test builds a
// proxy whose security header carries the fake's default credentials, calls operations, and
// compares the fake's last recorded request by XML structure with kHead + body + kTail, also
// requiring that the fake rejected nothing. Other tests read headers, decoded parameters and raw
// body text from the fake's request log. The last two tests need no fake: one checks the date-time
// formatter, the other the bundled service description. The token values in kHead must match what
// proxy() sends, or every envelope comparison fails.
const char *kHead = R"(<?xml version="1.0" encoding="UTF-8"?>
<e:Envelope xmlns:e="http://schemas.xmlsoap.org/soap/envelope/">
  <e:Header>
    <s:Security xmlns:s="http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd"
                xmlns:u="http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd">
      <s:UsernameToken u:Id="Einkenni">
        <s:Username>tannsi</s:Username>
        <s:Password Type="http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordText">Leyndó-123</s:Password>
      </s:UsernameToken>
    </s:Security>
  </e:Header>
  <e:Body>
)";
const char *kTail = R"(
  </e:Body>
</e:Envelope>)";

// The body fragment is spliced between head and tail verbatim, so it must close every element it
// opens and declare its own operation namespace.
QByteArray envelope(const char *body) { return QByteArray(kHead) + body + kTail; }

class SoapRequestTest : public InsurerFixture {
protected:
    // Each call returns a fresh proxy owned by the caller, aimed at the fixture's current address
    // and carrying a sender header built from the fake's default user and password.
    std::unique_ptr<tlk::TlkProxy> proxy()
    {
        auto p = SI_service(SI_current_address());
        p->setSecurity(wsse::senderHeader(FakeSiService::defaultUser(), FakeSiService::defaultPassword()));
        return p;
    }
    // An empty difference string means the two envelopes match; on failure the whole sent body is
    // printed. The first assert guards back() below, which would be undefined on an empty log.
    void expectLast(const char *body)
    {
        ASSERT_FALSE(fake.requests().isEmpty());
        EXPECT_EQ(xmlDifference(envelope(body), lastBody()), QString()) << lastBody().toStdString();
        // An empty rejection means the fake accepted the request as well-formed for the operation.
        EXPECT_EQ(fake.requests().back().rejection, QString());
    }
};

// Seven calls in sequence, each checked right after, so every comparison sees only the request
// just made; the final count of seven shows one request per call. The differing t: and x: prefixes
// show that only namespaces are compared, and parameter elements carry no namespace.
TEST_F(SoapRequestTest, EveryOperationSendsItsParametersInOrderUnqualified)
{
    auto p = proxy();
    // No zone is given, so both values are local; from is written as 2024-01-31T00:00:00.
    const QDateTime from(QDate(2024, 1, 31), QTime(0, 0));
    const QDateTime to(QDate(2024, 2, 29), QTime(23, 59, 58));

    Result<tlk::faGreidsluSkjalType> skjal = p->fagreidsluskjal(QStringLiteral("tannsi"), 42);
    ASSERT_TRUE(skjal.ok()) << skjal.error().toStdString();
    expectLast(R"(<t:fagreidsluskjal xmlns:t="http://tlk.sjukra.is/"><sendandi>tannsi</sendandi>
        <radnumer_greidslu>42</radnumer_greidslu></t:fagreidsluskjal>)");
    EXPECT_EQ(skjal->skraarnafn, QStringLiteral("greidsluskjal-42.pdf"));
    EXPECT_EQ(skjal->greidsluskjal, QByteArray("%PDF-1.4 greidsluskjal"));

    // The document "<a>&</a>" must travel as escaped text inside skjal, not as child elements.
    ASSERT_TRUE(p->vistaskjal(QStringLiteral("tannsi"), 201, QStringLiteral("S"), QStringLiteral("<a>&</a>")).ok());
    expectLast(R"(<x:vistaskjal xmlns:x="http://tlk.sjukra.is/"><sendandi>tannsi</sendandi>
        <tegundskjals>201</tegundskjals><tegundvistunar>S</tegundvistunar><skjal>&lt;a&gt;&amp;&lt;/a&gt;</skjal></x:vistaskjal>)");

    // The empty QString goes out as an empty adgerdarnumer element; -5 and the int maximum
    // 2147483647 pass through unchanged.
    ASSERT_TRUE(
        p->greidsluthatttaka(QStringLiteral("tannsi"), QStringLiteral("0101302989"), QStringLiteral("1201603389"), from,
             QString(), QStringLiteral("101"), -5, QStringLiteral("11"), QStringLiteral("MOD"), 2147483647)
            .ok());
    expectLast(R"(<t:greidsluthatttaka xmlns:t="http://tlk.sjukra.is/"><sendandi>tannsi</sendandi>
        <kennitala>0101302989</kennitala><kennitala_laeknis>1201603389</kennitala_laeknis>
        <dagsetning>2024-01-31T00:00:00</dagsetning><adgerdarnumer/><gjaldlidur>101</gjaldlidur>
        <verdlaeknis>-5</verdlaeknis><svaedi>11</svaedi><flotur>MOD</flotur><fjoldi>2147483647</fjoldi>
        </t:greidsluthatttaka>)");

    Result<tlk::faGreidsluYfirlitType> yfirlit
        = p->fagreidsluyfirlit(QStringLiteral("tannsi"), QStringLiteral("TS"), from, to);
    ASSERT_TRUE(yfirlit.ok()) << yfirlit.error().toStdString();
    expectLast(R"(<t:fagreidsluyfirlit xmlns:t="http://tlk.sjukra.is/"><sendandi>tannsi</sendandi><kerfi>TS</kerfi>
        <dagsfra>2024-01-31T00:00:00</dagsfra><dagstil>2024-02-29T23:59:58</dagstil></t:fagreidsluyfirlit>)");
    // The parsed answer holds one payment whose date equals from and whose amount is 12500.
    ASSERT_EQ(yfirlit->greidslur.size(), 1);
    EXPECT_EQ(yfirlit->greidslur[0].dagsetning, from);
    EXPECT_EQ(yfirlit->greidslur[0].greidsla, 12500);
    EXPECT_EQ(yfirlit->greidslur[0].heiti, QStringLiteral("Endurgreiðsla SÍ"));

    Result<tlk::svarType> profun = p->profun(QStringLiteral("tannsi"));
    ASSERT_TRUE(profun.ok());
    expectLast(R"(<t:profun xmlns:t="http://tlk.sjukra.is/"><sendandi>tannsi</sendandi></t:profun>)");
    EXPECT_GT(profun->radnumer_si, 0);

    ASSERT_TRUE(p->stadfestaskjal(QStringLiteral("tannsi"), 7, QStringLiteral("x")).ok());
    expectLast(R"(<t:stadfestaskjal xmlns:t="http://tlk.sjukra.is/"><sendandi>tannsi</sendandi>
        <tegundskjals>7</tegundskjals><skjal>x</skjal></t:stadfestaskjal>)");

    // A negative number is sent as written, not rejected client-side.
    ASSERT_TRUE(p->faskjolgreidslu(QStringLiteral("tannsi"), -1).ok());
    expectLast(R"(<t:faskjolgreidslu xmlns:t="http://tlk.sjukra.is/"><sendandi>tannsi</sendandi>
        <radnumer_greidslu>-1</radnumer_greidslu></t:faskjolgreidslu>)");
    EXPECT_EQ(fake.requests().size(), 7);
}

// The connection test goes through the same request path, so its headers stand for every
// operation. Header names are looked up in lower case, and the action value is two quote
// characters.
TEST_F(SoapRequestTest, HttpHeadersAreSoapOnePointOneWithAnEmptyAction)
{
    QString error;
    ASSERT_TRUE(SI_test_connection(FakeSiService::defaultUser(), FakeSiService::defaultPassword(), &error));
    const FakeSiRequest &r = fake.requests().back();
    EXPECT_EQ(r.method, QByteArray("POST"));
    EXPECT_EQ(r.path, QByteArray("/tlk"));
    EXPECT_EQ(r.headers.value("soapaction"), QByteArray("\"\""));
    EXPECT_EQ(r.headers.value("content-type"), QByteArray("text/xml; charset=utf-8"));
    EXPECT_TRUE(r.body.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // Nothing but the token: no Timestamp, Nonce or Created, and no mustUnderstand.
    for (const char *absent : { "Timestamp", "Nonce", "Created", "mustUnderstand" })
        EXPECT_FALSE(r.body.contains(absent)) << absent;
}

// An XML parser turns a literal CR LF into LF, so the CR must be sent as the reference &#13; for
// the fake's decoded skjal to equal the original text exactly.
TEST_F(SoapRequestTest, TheDocumentsLineEndsAndIcelandicLettersReachTheServiceUnchanged)
{
    const QString text
        = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TLK_reikningur>\r\n  "
                         "<nafn_sjuklings>Þórður Ægisson &amp; Íris</nafn_sjuklings>\r\n</TLK_reikningur>");
    SI_document_answer answer;
    SI_send_document(
        FakeSiService::defaultUser(), FakeSiService::defaultPassword(), QStringLiteral("201"), text, &answer);
    ASSERT_FALSE(fake.requests().isEmpty());
    EXPECT_EQ(fake.requests().back().params.value(QStringLiteral("skjal")), text);
    EXPECT_TRUE(lastBody().contains("&#13;"));
}

TEST_F(SoapRequestTest, CharactersXmlCannotCarryAreLeftOutRatherThanBreakingTheRequest)
{
    auto p = proxy();
    // The literal is split because "\x01b" in one piece would read as the single escape 0x1b and
    // drop the b; 0x01 and 0x1F are not allowed in XML 1.0, so "a", 0x01, "b", 0x1F, "c" arrives
    // as "abc".
    ASSERT_TRUE(p->vistaskjal(QStringLiteral("tannsi"), 201, QStringLiteral("S"),
                     QStringLiteral("a\x01"
                                    "b\x1F"
                                    "c"))
                    .ok());
    EXPECT_EQ(fake.requests().back().params.value(QStringLiteral("skjal")), QStringLiteral("abc"));
}

// "010130-2989" arrives as "0101302989", with the hyphen removed.
TEST_F(SoapRequestTest, KennitolurAreSentAsTenDigitsWhateverTheCallerGave)
{
    SI_line_answer answer;
    SI_line_participation(FakeSiService::defaultUser(), FakeSiService::defaultPassword(), QStringLiteral("010130-2989"),
        QDate(2024, 3, 1), QStringLiteral("1"), QString(), QString(), QStringLiteral("5000"), QStringLiteral("101"),
        QStringLiteral("120160-3389"), &answer);
    ASSERT_EQ(answer.error, QString());
    ASSERT_FALSE(fake.requests().isEmpty());
    const FakeSiRequest &r = fake.requests().back();
    EXPECT_EQ(r.params.value(QStringLiteral("kennitala")), QStringLiteral("0101302989"));
    EXPECT_EQ(r.params.value(QStringLiteral("kennitala_laeknis")), QStringLiteral("1201603389"));
}

// Date-times go as the practice's local date and time without a zone: the same moment given in
// UTC or another zone is written as the local one, so a treatment date never moves a day.
TEST(SoapDateTime, WrittenAsThePracticesLocalDateAndTime)
{
    // The same instant given in UTC, or in a zone fourteen hours ahead, must still format as local
    // midnight of 1 March.
    const QDateTime midnight(QDate(2024, 3, 1), QTime(0, 0));
    const QTimeZone farEast(QByteArrayLiteral("Pacific/Kiritimati"));
    // Asserted because the system's zone database may lack the zone, and an invalid zone would
    // make the third check meaningless.
    ASSERT_TRUE(farEast.isValid());
    EXPECT_EQ(soap::dateTimeText(midnight), QStringLiteral("2024-03-01T00:00:00"));
    EXPECT_EQ(soap::dateTimeText(midnight.toUTC()), QStringLiteral("2024-03-01T00:00:00"));
    EXPECT_EQ(soap::dateTimeText(midnight.toTimeZone(farEast)), QStringLiteral("2024-03-01T00:00:00"));
    // An invalid date-time formats as an empty string.
    EXPECT_EQ(soap::dateTimeText(QDateTime()), QString());
}

// The shipped service description declares the contract the client speaks.
TEST(ServiceDescription, DeclaresEveryOperationWithItsParametersAndResultElement)
{
    const QByteArray wsdl = tlk::serviceDescription();
    ASSERT_FALSE(wsdl.isEmpty());
    // It reads under the same strict rules as an answer.
    ASSERT_TRUE(soap::readTree(wsdl).ok());
    const QString wsdlNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");
    const QString xsd = QStringLiteral("http://www.w3.org/2001/XMLSchema");

    // definitions(1) / types(2) / schema(3) / element(4) ... element(7); portType(2) / operation(3).
    QXmlStreamReader r(wsdl);
    // depth counts open elements with the root at 1. A depth-4 xsd element is a top-level schema
    // element; its element children under complexType and sequence sit at depth 7.
    QMap<QString, QStringList> sequences; // top-level schema element -> its child elements
    QStringList portOperations;
    QString current;
    int depth = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            ++depth;
            const QString name = r.attributes().value(QStringLiteral("name")).toString();
            if (r.namespaceUri() == xsd && r.name() == u"element" && depth == 4) {
                current = name;
                // Inserting an empty list lets an operation whose parameter list is empty still
                // compare equal.
                sequences[current];
            } else if (r.namespaceUri() == xsd && r.name() == u"element" && depth == 7 && !current.isEmpty()) {
                sequences[current] << name;
            }
            if (r.namespaceUri() == wsdlNs && r.name() == u"operation" && depth == 3)
                portOperations << name;
        } else if (r.isEndElement()) {
            // current is cleared before the decrement, so later depth-7 elements cannot attach to
            // a closed top-level element.
            if (depth == 4)
                current.clear();
            --depth;
        }
    }
    ASSERT_FALSE(r.hasError()) << r.errorString().toStdString();

    // Parameter names must match the contract's order exactly, and each Response element must have
    // exactly one child, the contract's result element.
    QStringList contractOrder;
    for (const tlk::OperationDef &op : tlk::operations()) {
        const QString name = QString::fromLatin1(op.name);
        contractOrder << name;
        QStringList params;
        for (const tlk::ParamDef &p : op.params)
            params << QString::fromLatin1(p.name);
        EXPECT_EQ(sequences.value(name), params) << op.name;
        EXPECT_EQ(
            sequences.value(name + QStringLiteral("Response")), QStringList { QString::fromLatin1(op.resultElement) })
            << op.name;
    }
    // The port type and the binding each list the seven operations in slot order.
    EXPECT_EQ(portOperations, contractOrder + contractOrder);
    // Plain text match on the quoted attribute, independent of which element carries it.
    EXPECT_TRUE(wsdl.contains("targetNamespace=\"" + QByteArray(tlk::kTargetNamespace) + "\""));
}

} // namespace
