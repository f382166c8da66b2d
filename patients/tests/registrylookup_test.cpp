// The registry and phone look-ups against the local stand-in services on 127.0.0.1: each query's
// replies, good, refused, broken and hostile, as the records they give; the request addresses as
// sent and as shown; the tag-value rule, the encoding check and the XML reader's limits.
#include "patients/registrylookup.h"
#include "patients/replyreader.h"
#include "testsupport/fakelookups.h"
#include "testsupport/fakes.h"

#include <QElapsedTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::test;

namespace {
using F = FakeLookupServices;

// Turns the tables' UTF-8 literals into QString, so their non-ASCII letters come through as
// written.
QString s(const char *text) { return QString::fromUtf8(text); }

// Each test gets its own `fake` server and clock. config() points every service address at `fake`,
// so a test that needs one query sent elsewhere changes just that field of a copy.
class LookupTest : public ::testing::Test {
protected:
    // Without a listening server every case would fail as a transport error, so the test stops
    // here instead.
    void SetUp() override { ASSERT_TRUE(fake.isListening()); }
    // Builds a new LookupConfig on each call, so a test can change its copy without affecting the
    // others.
    LookupConfig config() const
    {
        LookupConfig c;
        c.nameInfoUrl = fake.nameInfoUrl();
        c.familyUrl = fake.familyUrl();
        c.nameListUrl = fake.nameListUrl();
        c.accessCode = fake.accessCode;
        c.timeoutMs = 1500; // long enough for a loaded machine, short for the time-out cases
        c.phoneWsUrl = fake.phoneWsUrl();
        // A phone reply must contain this marker to count as reliable; one phone case below gets
        // status 200 without it and is refused.
        c.phoneWsOk = QStringLiteral("<totalResults>1</totalResults>");
        c.phoneDirectoryUrl = fake.directoryUrl();
        c.smsServiceUrl = fake.smsServiceUrl();
        return c;
    }
    FakeClock clock; // 15 February 2024: the ages below are of that day
    FakeLookupServices fake;
};

// One expected outcome of a name-info lookup, compared field by field with the record that the
// lookup fills in.
struct NameInfoCase {
    const char *kennitala;
    bool ok;
    const char *name;
    int age;
    int sex;
    const char *guardianId; // "" none
    const char *guardian; // "" none
    int errcode;
    const char *error; // a part of the error text
};

// Every failure row expects age 111, sex 0 and no guardian, the same values as a reply that lacks
// an age. errcode tells the kinds apart: service codes (1, 3), HTTP status (500, 503), 900 for a
// time-out or slow trickle, and 999 for a reply the program refuses to read.
const NameInfoCase kNameInfo[] = {
    // Adults: no family query; the gender code of the reply.
    { "1203781049", true, "Ásgeir Þór Brynjarsson", 45, 1, "", "", 0, "" },
    { "030755-1039", true, "Þórdís Lind Arnarsdóttir", 68, 2, "", "", 0, "" },
    // A girl: her mother (the family's woman, code 2) is the guardian; her own code from the family.
    { "1406161090", true, "Katla Ásgeirsdóttir", 7, 4, "0509811189", "Hildur Björk Sævarsdóttir", 0, "" },
    // Two women in the family: the later one is the guardian.
    { "1708141180", true, "Emil Guðrúnarson", 9, 3, "0804901009", "Guðrún Eyja Pálsdóttir", 0, "" },
    // No woman: the oldest member (the family number).
    { "2102121080", true, "Kári Haraldsson", 11, 3, "0912691049", "Haraldur Ingi Vésteinsson", 0, "" },
    // No age in the reply: 111.
    { "1110401099", true, "Jóhann Friðrik Jónsson", 111, 1, "", "", 0, "" },
    // Refusals of the service and of the program.
    { "", false, "", 111, 0, "", "", 0, "Kennitölu vantar!" },
    { "1203781059", false, "", 111, 0, "", "", 0, "Kennitalan er ógild!" },
    { F::kNotFound, false, "", 111, 0, "", "", 1, "fannst ekki í Þjóðskrá" },
    { F::kServiceError, false, "", 111, 0, "", "", 3, "Villa í gagnagrunni Þjóðskrár" },
    { F::kBadRetkod, false, "", 111, 0, "", "", 999, "Óvænt svar" },
    { F::kHttpError, false, "", 111, 0, "", "", 500, "Óskilgreind villa kom í ljós!" },
    { F::kHttpErrorText, false, "", 111, 0, "", "", 503, "lokuð vegna viðhalds" },
    { F::kTimeout, false, "", 111, 0, "", "", 900, "tími rann út" },
    { F::kTrickle, false, "", 111, 0, "", "", 900, "tími rann út" },
    // Broken and hostile replies: a clear message, nothing read.
    { F::kCutOff, false, "", 111, 0, "", "", 999, "slitið" },
    { F::kLatin1, false, "", 111, 0, "", "", 999, "ISO-8859-1" },
    { F::kHuge, false, "", 111, 0, "", "", 999, "of stórt" },
    { F::kDeep, false, "", 111, 0, "", "", 999, "of djúpt" },
    { F::kEntities, false, "", 111, 0, "", "", 999, "DOCTYPE" },
    { F::kNotXml, false, "", 111, 0, "", "", 999, "ekki gilt XML" },
};
} // namespace

// Each case uses a fresh lookups object and record, and the whole record is checked, so a failure
// must also leave every data field empty rather than only setting the error.
TEST_F(LookupTest, NameInfoRepliesGiveTheirRecords)
{
    for (const NameInfoCase &c : kNameInfo) {
        // Adds the kennitala to any failure message, so a failing row can be found in the table.
        SCOPED_TRACE(c.kennitala);
        RegistryLookups lookups(config());
        Name_info_record r;
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(lookups.Get_name_info(s(c.kennitala), &r), c.ok);
        EXPECT_LT(timer.elapsed(), 5000); // no reply holds the program longer than its time-outs
        EXPECT_EQ(r.Name, s(c.name));
        EXPECT_EQ(r.Age, c.age);
        EXPECT_EQ(int(r.Sex), c.sex);
        EXPECT_EQ(r.Guardianid, s(c.guardianId));
        EXPECT_EQ(r.Guardian, s(c.guardian));
        EXPECT_EQ(r.Errcode, c.errcode);
        // QString::contains with an empty text is always true, so for the successful rows this
        // check passes and the emptiness test below does the real work.
        EXPECT_TRUE(r.Error.contains(s(c.error), Qt::CaseInsensitive)) << r.Error.toStdString();
        if (c.ok) {
            EXPECT_TRUE(r.Error.isEmpty());
        }
    }
}

// One reply that fills every address field and the registry's fate field; the child's lookup is
// then used to check the family number.
TEST_F(LookupTest, NameInfoReadsEveryFieldAndTheFateOfTheDead)
{
    RegistryLookups lookups(config());
    Name_info_record r;
    // Natid keeps the hyphenated form exactly as the caller gave it.
    ASSERT_TRUE(lookups.Get_name_info(QStringLiteral("270236-1039"), &r));
    EXPECT_EQ(r.Natid, QStringLiteral("270236-1039"));
    EXPECT_EQ(r.Address, QStringLiteral("Strandgata 3"));
    EXPECT_EQ(r.Zipcode, QStringLiteral("735"));
    EXPECT_EQ(r.Zipname, s("Eskifjörður"));
    EXPECT_EQ(r.Destiny, s("Látinn"));
    // A child without a guardian found: the message stands in the guardian's name.
    ASSERT_TRUE(lookups.Get_name_info(QStringLiteral("1406161090"), &r));
    // Familyid comes from the family query and equals the oldest member's number, as the family
    // test below also shows.
    EXPECT_EQ(r.Familyid, QStringLiteral("1203781049"));
}

// The person query succeeds while the family query fails, and the lookup as a whole still reports
// success; only the guardian fields carry the failure.
TEST_F(LookupTest, ChildWhoseFamilyFailsGetsNoGuardian)
{
    // The person query answers, the family query is refused (a wrong code for it alone).
    LookupConfig c = config();
    // str_Ktala is fixed to the error kennitala, and the #ID placeholder moves to an unused
    // parameter, so `fake` refuses the family query whatever kennitala is asked about.
    c.familyUrl = fake.baseUrl() + QStringLiteral("/tjodarsyn/service.asmx/GetFjolskyldu?str_Ktala=") + F::kServiceError
        + QStringLiteral("&x=#ID&str_PassWord=");
    RegistryLookups lookups(c);
    Name_info_record r;
    ASSERT_TRUE(lookups.Get_name_info(QStringLiteral("1406161090"), &r));
    EXPECT_TRUE(r.Guardianid.isEmpty());
    EXPECT_EQ(r.Guardian, s("Ekki tókst að finna upplýsingar um forráðamann!"));
}

TEST_F(LookupTest, WrongAccessCodeIsTheServicesRefusal)
{
    LookupConfig c = config();
    c.accessCode = QStringLiteral("rangur-kodi");
    RegistryLookups lookups(c);
    Name_info_record r;
    EXPECT_FALSE(lookups.Get_name_info(QStringLiteral("1203781049"), &r));
    // Errcode 2 and the text come from the service's own refusal and are passed on unchanged.
    EXPECT_EQ(r.Errcode, 2);
    EXPECT_EQ(r.Error, s("Aðgangskóði er rangur."));
}

TEST_F(LookupTest, FamilyRepliesGiveMembersPositionAndFamilyNumber)
{
    RegistryLookups lookups(config());
    QList<Name_info_record> family;
    QString joined;
    int count = 0;
    // The return value is the person's 1-based place in the joined list: the child is third, so 3.
    // count and family hold all four members, and the hyphen in the input does not appear in the
    // list.
    EXPECT_EQ(lookups.Get_family(QStringLiteral("140616-1090"), &joined, &count, &family), 3);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(joined, QStringLiteral("1203781049,0509811189,1406161090,0211191050"));
    for (const Name_info_record &m : family)
        EXPECT_EQ(m.Familyid, QStringLiteral("1203781049")); // the oldest member
    EXPECT_EQ(family[1].Name, s("Hildur Björk Sævarsdóttir"));
    EXPECT_EQ(family[1].Sex, 2);
    EXPECT_EQ(family[1].Zipname, s("Garðabær"));
    EXPECT_EQ(family[2].Age, 7);
    // registryMemory() keeps the last family read, outside the lookups object, so later code can
    // reuse it.
    EXPECT_EQ(registryMemory().lastFamily.size(), 4);

    // The grandmother is the oldest of the second family.
    EXPECT_EQ(lookups.Get_family(QStringLiteral("3005211180"), &joined, &count, &family), 4);
    EXPECT_EQ(family[0].Familyid, QStringLiteral("2301581189"));

    // Not there: no members, position 0. Refused: -1 with the error in the first record.
    EXPECT_EQ(lookups.Get_family(QString::fromLatin1(F::kNotFound), &joined, &count, &family), 0);
    EXPECT_EQ(count, 0);
    // The empty kennitala is refused before any request is made, so its errcode stays 0.
    const struct {
        const char *kt;
        int errcode;
        const char *error;
    } failures[] = { { F::kServiceError, 3, "Villa í gagnagrunni" }, { F::kHttpError, 500, "Óskilgreind villa" },
        { F::kTimeout, 900, "tími rann út" }, { F::kDeep, 999, "of djúpt" }, { F::kEntities, 999, "DOCTYPE" },
        { "", 0, "Kennitölu vantar!" } };
    for (const auto &f : failures) {
        SCOPED_TRACE(f.kt);
        EXPECT_EQ(lookups.Get_family(s(f.kt), &joined, &count, &family), -1);
        // family held members from the earlier calls; exactly one record here shows that a failure
        // replaces the list with a single error record instead of adding to it.
        ASSERT_EQ(family.size(), 1);
        EXPECT_EQ(family[0].Errcode, f.errcode);
        EXPECT_TRUE(family[0].Error.contains(s(f.error), Qt::CaseInsensitive)) << family[0].Error.toStdString();
    }
}

TEST_F(LookupTest, NameListRepliesGivePersons)
{
    RegistryLookups lookups(config());
    QList<Name_info_record> list;
    // The return value is the number of persons found, and they fill list in reply order.
    ASSERT_EQ(lookups.Get_name_list(s("Ásgeir"), QString(), &list), 3);
    EXPECT_EQ(list[0].Name, s("Ásgeir Þór Brynjarsson"));
    EXPECT_EQ(list[1].Natid, QStringLiteral("1406161090"));
    EXPECT_EQ(list[2].Address, QStringLiteral("Kjarrmóar 14"));
    EXPECT_EQ(list[2].Zipcode, QStringLiteral("210"));
    // The name goes whole as one value: "&" and "#" cannot add to the query.
    EXPECT_EQ(lookups.Get_name_list(s("Jón&str_PassWord=x#y"), QString(), &list), 0);
    // The path that `fake` last received is parsed back into a query, so the test checks what the
    // service actually got.
    const QUrlQuery sent(QUrl(QStringLiteral("http://x") + QString::fromLatin1(fake.server().requests().last().path)));
    EXPECT_EQ(sent.queryItemValue(QStringLiteral("str_Nafn"), QUrl::FullyDecoded), s("Jón&str_PassWord=x#y"));
    EXPECT_EQ(sent.queryItemValue(QStringLiteral("str_PassWord"), QUrl::FullyDecoded), fake.accessCode);
    // These two parameters are always sent with fixed values alongside the name.
    EXPECT_EQ(sent.queryItemValue(QStringLiteral("str_Lesa")), QStringLiteral("A"));
    EXPECT_EQ(sent.queryItemValue(QStringLiteral("str_Eink")), QStringLiteral("E"));
    // A long name makes an address of more than 255 characters once encoded: it is sent whole, the
    // access code and the last item kept (a cut address would be another query).
    const QString longName = s("Þórhildur Guðríður Sæunn Ástráðsdóttir Ýr Ólöf Þöll");
    lookups.Get_name_list(longName, QString(), &list);
    const QString longPath = QString::fromLatin1(fake.server().requests().last().path);
    // Base address plus sent path is the full request length; going past 255 shows the request was
    // not shortened.
    EXPECT_GT(fake.baseUrl().size() + longPath.size(), 255);
    const QUrlQuery whole(QUrl(QStringLiteral("http://x") + longPath));
    EXPECT_EQ(whole.queryItemValue(QStringLiteral("str_Nafn"), QUrl::FullyDecoded), longName);
    EXPECT_EQ(whole.queryItemValue(QStringLiteral("str_PassWord"), QUrl::FullyDecoded), fake.accessCode);
    EXPECT_EQ(whole.queryItemValue(QStringLiteral("str_Eink")), QStringLiteral("E"));

    // This name makes `fake` return service error 3; as with Get_family, the result is -1 and the
    // error is in the first record.
    EXPECT_EQ(lookups.Get_name_list(QStringLiteral("villa"), QString(), &list), -1);
    EXPECT_EQ(list[0].Errcode, 3);
    // Outside status 200 the name list tells the status's words.
    EXPECT_EQ(lookups.Get_name_list(QStringLiteral("http-villa"), QString(), &list), -1);
    EXPECT_EQ(list[0].Errcode, 500);
    // Unlike name info, which shows its own text for HTTP 500, the name list passes on the HTTP
    // reason phrase.
    EXPECT_EQ(list[0].Error, QStringLiteral("Internal Server Error"));
}

// The expected phone fields, errcode and part of the error text for one kennitala.
struct PhoneCase {
    const char *kennitala;
    bool ok;
    const char *home;
    const char *mobile;
    const char *email;
    const char *job;
    int errcode;
    const char *error;
};

TEST_F(LookupTest, PhoneRepliesGiveTheirRecords)
{
    // Unlike name info, the phone lookup keeps HTTP status 200 as errcode when the reply body is
    // refused for its encoding or size; input errors set 0.
    const PhoneCase cases[] = {
        { "1203781049", true, "5651049", "6921049", "", "Húsasmiður", 0, "" },
        // The first number is a mobile number: the two swap.
        { "0509811189", true, "5651049", "8671189", "hildur.bjork@example.is", "Hjúkrunarfræðingur", 0, "" },
        // Only a mobile number: no home phone.
        { "0804901009", true, "", "7781009", "gudrun.eyja@example.is", "", 0, "" },
        // Only an e-mail address.
        { "1901971079", true, "", "", "ragnheidur.osk@example.is", "", 0, "" },
        // No marker of a reliable reply, even with status 200.
        { "1406161090", false, "", "", "", "", 200, "Ekki tókst að finna áreiðanlegar upplýsingar um símanúmer!" },
        { F::kServiceError, false, "", "", "", "", 500, "Villa í símaskrárþjónustu" },
        { F::kHttpError, false, "", "", "", "", 500, "500 - Innri villa" },
        { F::kHttpErrorText, false, "", "", "", "", 503, "lokuð vegna viðhalds" },
        { F::kTimeout, false, "", "", "", "", 900, "tími rann út" },
        { F::kLatin1, false, "", "", "", "", 200, "ISO-8859-1" },
        { F::kHuge, false, "", "", "", "", 200, "of stórt" },
        { "", false, "", "", "", "", 0, "Kennitölu vantar!" },
        { "1203781059", false, "", "", "", "", 0, "Kennitalan er röng!" },
    };
    // One lookups object serves every case here, so each case must also hold after the ones before
    // it.
    RegistryLookups lookups(config());
    for (const PhoneCase &c : cases) {
        SCOPED_TRACE(c.kennitala);
        Phone_info_record r;
        EXPECT_EQ(lookups.Get_phone_info(s(c.kennitala), &r), c.ok);
        EXPECT_EQ(r.Hometel, s(c.home));
        EXPECT_EQ(r.Mobile, s(c.mobile));
        EXPECT_EQ(r.Email, s(c.email));
        EXPECT_EQ(r.Jobname, s(c.job));
        EXPECT_EQ(r.Errcode, c.errcode);
        EXPECT_TRUE(r.Error.contains(s(c.error), Qt::CaseInsensitive)) << r.Error.toStdString();
    }
    Phone_info_record r;
    ASSERT_TRUE(lookups.Get_phone_info(QStringLiteral("0804901009"), &r));
    EXPECT_EQ(r.Address, s("Hlíðarvegur 33"));
    EXPECT_EQ(r.Postal, s("200 Kópavogur"));
    // Forbidden keeps the reply's text "true" and is not turned into a flag.
    EXPECT_EQ(r.Forbidden, QStringLiteral("true"));
    EXPECT_EQ(r.Fullname, s("Guðrún Eyja Pálsdóttir"));
    EXPECT_FALSE(r.Data.contains(u'\n'));
    // The SMS account went along (same host) and is shown as "***".
    const QUrlQuery sent(QUrl(QStringLiteral("http://x") + QString::fromLatin1(fake.server().requests().last().path)));
    EXPECT_EQ(sent.queryItemValue(QStringLiteral("user")), fake.smsUser);
    EXPECT_EQ(sent.queryItemValue(QStringLiteral("pass")), fake.smsPass);
    // The address shown in the record hides the password behind "***", although the request itself
    // carried it.
    EXPECT_EQ(r.URL, fake.baseUrl() + QStringLiteral("/sms/phones.php?user=stofa1&pass=***&ssid=0804901009"));
}

TEST_F(LookupTest, PhoneServiceOnAnotherHostGetsNoSmsAccount)
{
    LookupConfig c = config();
    // The SMS address is on a different host, so its account is not sent; `fake` then refuses with
    // 401, and the last request has an empty pass.
    c.smsServiceUrl = QStringLiteral("https://sms.example.is/send?user=stofa1&pass=%1").arg(fake.smsPass);
    RegistryLookups lookups(c);
    Phone_info_record r;
    EXPECT_FALSE(lookups.Get_phone_info(QStringLiteral("1203781049"), &r));
    EXPECT_EQ(r.Errcode, 401);
    EXPECT_EQ(r.Error, s("Aðgangi hafnað: rangt notandanafn eða lykilorð"));
    const QUrlQuery sent(QUrl(QStringLiteral("http://x") + QString::fromLatin1(fake.server().requests().last().path)));
    EXPECT_TRUE(sent.queryItemValue(QStringLiteral("pass")).isEmpty());
}

TEST_F(LookupTest, AddressesAreSentWithTheCodeAndShownWithout)
{
    LookupConfig c = config();
    // The code mixes '&', space, '#', '+' and a non-ASCII letter, so any gap in encoding would
    // change the query or fail the lookup.
    c.accessCode = s("Kóði&p=1 #x+");
    // `fake` is given the same code, so a lookup only succeeds if the code arrives decoded exactly
    // as set.
    fake.accessCode = c.accessCode;
    RegistryLookups lookups(c);
    QStringList statuses;
    // The status callback gets one text before the request and an empty text after it.
    lookups.status = [&](const QString &t) { statuses << t; };
    Name_info_record r;
    ASSERT_TRUE(lookups.Get_name_info(QStringLiteral("1203781049"), &r)) << r.Error.toStdString();
    ASSERT_EQ(statuses.size(), 2);
    EXPECT_EQ(statuses[0],
        QStringLiteral("Sækir: ") + fake.baseUrl()
            + QStringLiteral("/tjodarsyn/service.asmx/GetNafn_Grunn?str_Ktala=1203781049&str_PassWord=***"));
    EXPECT_TRUE(statuses[1].isEmpty());
    // A template without str_PassWord still sends the code there.
    const RegistryLookups::Request req = RegistryLookups::makeRequest(QStringLiteral("http://h:1/p?a=#ID"),
        { { QStringLiteral("#ID"), QStringLiteral("1 2") } }, QStringLiteral("str_PassWord"), c.accessCode);
    // #ID is replaced by the percent-encoded value ("1 2" becomes "1%202"), and because the
    // template has no str_PassWord, the code is added at the end, shown as "***".
    EXPECT_EQ(req.shown, QStringLiteral("http://h:1/p?a=1%202&str_PassWord=***"));
    EXPECT_EQ(QUrlQuery(req.url).queryItemValue(QStringLiteral("str_PassWord"), QUrl::FullyDecoded), c.accessCode);
    // scrub hides the code in both its raw and its percent-encoded form.
    EXPECT_EQ(lookups.scrub(QStringLiteral("x ") + c.accessCode + QStringLiteral(" ")
                  + QString::fromLatin1(QUrl::toPercentEncoding(c.accessCode))),
        QStringLiteral("x *** ***"));
    // An address that is not one is refused before anything is sent.
    const RegistryLookups::Request bad = RegistryLookups::makeRequest(
        QStringLiteral("ftp://h/p?x=#ID"), {}, QStringLiteral("str_PassWord"), c.accessCode);
    // A non-HTTP scheme gives a non-empty error, and the request is not built.
    EXPECT_FALSE(bad.error.isEmpty());
    c.nameInfoUrl = QStringLiteral("ekki slóð");
    RegistryLookups badLookups(c);
    // An address that cannot be used ends like a transport failure: errcode 900, and the text says
    // the address is invalid.
    EXPECT_FALSE(badLookups.Get_name_info(QStringLiteral("1203781049"), &r));
    EXPECT_EQ(r.Errcode, 900);
    EXPECT_TRUE(r.Error.contains(s("ógild")));
}

TEST_F(LookupTest, ServiceThatIsNotThereIsATransportFailure)
{
    LookupConfig c = config();
    const quint16 port = fake.server().port();
    // Moves the name-info address to port 1, or to 2 if `fake` is already on 1, so the request
    // reaches no server.
    c.nameInfoUrl.replace(QString::number(port), QString::number(port == 1 ? 2 : 1));
    RegistryLookups lookups(c);
    Name_info_record r;
    EXPECT_FALSE(lookups.Get_name_info(QStringLiteral("1203781049"), &r));
    EXPECT_EQ(r.Errcode, 900);
    // Transport errors start with a fixed prefix followed by the network layer's own text.
    EXPECT_TRUE(r.Error.startsWith(s("Villa kom í ljós: "))) << r.Error.toStdString();
}

// Tag_value accepts attributes in the opening tag and does not match a longer tag that shares the
// name's start. A self-closing tag, a missing closing tag or a missing tag gives an empty value.
TEST(TagValue, TheTextBetweenTheFirstTagsWithinTenThousandCharacters)
{
    const struct {
        const char *text;
        const char *tag;
        const char *value;
    } cases[] = {
        { "<a><RetLys>Villa</RetLys></a>", "RetLys", "Villa" },
        { "<RetLys lang=\"is\">Villa</RetLys>", "RetLys", "Villa" },
        { "<RetLysing>x</RetLysing><RetLys>y</RetLys>", "RetLys", "y" },
        { "<RetLys/>", "RetLys", "" },
        { "<RetLys>opið", "RetLys", "" },
        { "<title>500 - Innri villa</title>", "title", "500 - Innri villa" },
        { "engin merki", "title", "" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(Tag_value(s(c.text), s(c.tag)), s(c.value)) << c.text;
    // Here the closing tag begins at position 10004, beyond the searched span, so nothing is
    // found; below it begins at 9993 and the full 9990 characters come back.
    const QString far = QStringLiteral("<t>") + QString(10001, u'x') + QStringLiteral("</t>");
    EXPECT_TRUE(Tag_value(far, QStringLiteral("t")).isEmpty());
    const QString near = QStringLiteral("<t>") + QString(9990, u'x') + QStringLiteral("</t>");
    EXPECT_EQ(Tag_value(near, QStringLiteral("t")).size(), 9990);
}

TEST(ReplyReader, EncodingIsCheckedBeforeReading)
{
    const QString subject = QStringLiteral("Svarið");
    // A UTF-8 byte-order mark is dropped and the text is decoded.
    EXPECT_EQ(*decodeUtf8Reply(QByteArray("\xEF\xBB\xBF<a>\xC3\xB0</a>"), "text/xml", subject), s("<a>ð</a>"));
    // A quoted "utf-8" charset in the header and a UTF-8 XML declaration are both accepted.
    EXPECT_TRUE(decodeUtf8Reply("<?xml version='1.0' encoding='UTF-8'?><a/>", "text/xml; charset=\"utf-8\"", subject));
    // Any other charset, whether in the header or in the XML declaration, is refused before the
    // text is read.
    EXPECT_FALSE(decodeUtf8Reply("<a/>", "text/xml; charset=windows-1252", subject));
    EXPECT_FALSE(decodeUtf8Reply("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", "text/xml", subject));
    // The explicit length 6 keeps the zero bytes of this UTF-16 text, which would otherwise end
    // the C string.
    EXPECT_FALSE(decodeUtf8Reply(QByteArray("\xFF\xFE<\0a\0", 6), "text/xml", subject));
    // A byte that is not valid UTF-8 is refused, and the error begins with the subject passed in.
    const Result<QString> latin = decodeUtf8Reply("<a>\xF0</a>", "text/xml", subject);
    ASSERT_FALSE(latin);
    EXPECT_TRUE(latin.error().startsWith(subject));
}

TEST(ReplyReader, LimitsAndDefinitionsAreRefused)
{
    const QString subject = QStringLiteral("Svarið");
    ReplyLimits limits;
    // Depth counts nesting levels and elements counts every element, the root included.
    limits.maxDepth = 3;
    limits.maxElements = 5;
    // Three levels and three elements stay within both limits.
    EXPECT_TRUE(ReplyXml::read(QStringLiteral("<a><b><c/></b></a>"), subject, limits));
    // A fourth level goes past maxDepth.
    EXPECT_FALSE(ReplyXml::read(QStringLiteral("<a><b><c><d/></c></b></a>"), subject, limits));
    // One root plus five children makes six elements, one more than maxElements.
    EXPECT_FALSE(ReplyXml::read(QStringLiteral("<a><b/><b/><b/><b/><b/></a>"), subject, limits));
    // Any DOCTYPE is refused, whether it declares entities or points to an outside file.
    EXPECT_FALSE(ReplyXml::read(QStringLiteral("<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"), subject));
    EXPECT_FALSE(ReplyXml::read(QStringLiteral("<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a/>"), subject));
    // An entity that is never declared is refused as well.
    EXPECT_FALSE(ReplyXml::read(QStringLiteral("<a>&e;</a>"), subject));
    // Mismatched tags and empty input are not valid XML.
    EXPECT_FALSE(ReplyXml::read(QStringLiteral("<a><b></a>"), subject));
    EXPECT_FALSE(ReplyXml::read(QString(), subject));
    const Result<ReplyXml> x = ReplyXml::read(
        s("<r xmlns:s=\"u\"><s:Nafn> Jón &amp; Gunna </s:Nafn><P1><N>a</N></P1><P1><N>b</N></P1></r>"), subject);
    ASSERT_TRUE(x) << x.error().toStdString();
    // value() ignores the namespace prefix, trims the surrounding spaces and decodes &amp;.
    EXPECT_EQ(x->value(QStringLiteral("Nafn")), s("Jón & Gunna"));
    // elementsStartingWith gives element indices, which valueIn then searches within.
    const QList<int> people = x->elementsStartingWith(QStringLiteral("P1"));
    ASSERT_EQ(people.size(), 2);
    EXPECT_EQ(x->valueIn(people[1], QStringLiteral("N")), QStringLiteral("b"));
    // values() gives every matching element's text in document order.
    EXPECT_EQ(x->values(QStringLiteral("N")), QStringList({ QStringLiteral("a"), QStringLiteral("b") }));
}
