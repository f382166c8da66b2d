// The SMS gateway: translation, the request address, the answer check, and real requests to the
// local stand-in gateway on 127.0.0.1.
#include "foundation/eventlog.h"
#include "messaging/smsgateway.h"
#include "testsupport/fakesmsgateway.h"

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace glimra {
namespace {

using test::FakeSmsGateway;

const QString kDefaultXlat = QStringLiteral("þöðáéíóúýÞÖÐÁÉÍÓÚÝ todaeiouyTODAEIOUY");

TEST(SmsXlat, TranslatesByTheSettingThenAe)
{
    struct Case {
        const char *text;
        QString xlat;
        const char *expected;
    };
    const Case cases[] = {
        { "Árið", kDefaultXlat, "Arid" },
        { "Æfing", kDefaultXlat, "AEfing" },
        { "Þórður æfir", kDefaultXlat, "Tordur aefir" },
        { "Árið Æfing", QString(), "Árið Æfing" }, // empty setting: unchanged
        { "Árið æ", QStringLiteral("áðé ad"), "Árið ae" }, // lengths differ: only the æ rule
        { "abc", QStringLiteral(" abc"), "abc" }, // blank at the first position: no pairs
        { "báð", QStringLiteral("áð ad"), "bad" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(SMS_xlat(QString::fromUtf8(c.text), c.xlat), QString::fromUtf8(c.expected)) << c.text;
}

TEST(SmsEscape, OnlyLettersDigitsAndUnreservedStay)
{
    struct Case {
        const char *text;
        const char *expected;
    };
    const Case cases[] = {
        { "Jón & Gunna", "J%F3n%20%26%20Gunna" },
        { "#1 100% + 2", "%231%20100%25%20%2B%202" },
        { "a=b?c/d", "a%3Db%3Fc%2Fd" },
        { "kl. 10:15", "kl.%2010%3A15" },
        { "Lína\nönnur", "L%EDna%0A%F6nnur" },
        { "€", "%80" }, // Windows-1252
        { "x-y_z~", "x-y_z~" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(smsEscape(QString::fromUtf8(c.text)), QByteArray(c.expected)) << c.text;
}

TEST(SmsAddress, NumberAndTextGoInWholeAndTheAccountIsNeverShown)
{
    const SmsAddress a
        = smsAddress(QStringLiteral("https://gw.example.is/send?user=stofa1&pass=Leyni%23ord&to=#PHONE&text=#TEXT"),
            QStringLiteral("690-1234"), QStringLiteral("Jón & Gunna #TEXT"));
    ASSERT_TRUE(a.ok()) << a.error.toStdString();
    EXPECT_EQ(a.url.toEncoded(),
        QByteArray(
            "https://gw.example.is/send?user=stofa1&pass=Leyni%23ord&to=6901234&text=J%F3n%20%26%20Gunna%20%23TEXT"));
    EXPECT_EQ(a.shown, QStringLiteral("https://gw.example.is/send"));

    const SmsAddress user = smsAddress(QStringLiteral("http://stofa1:Leyni@gw.example.is/s/#PHONE?m=#TEXT"),
        QStringLiteral("6901234"), QStringLiteral("x"));
    ASSERT_TRUE(user.ok());
    EXPECT_EQ(user.url.path(), QStringLiteral("/s/6901234"));
    EXPECT_FALSE(user.shown.contains(QLatin1String("Leyni")));
    EXPECT_FALSE(user.shown.contains(QLatin1String("stofa1")));

    for (const char *bad : { "", "https://gw.example.is/send?text=#TEXT", "file:///tmp/#PHONE#TEXT", "gw/#PHONE" })
        EXPECT_FALSE(smsAddress(QString::fromLatin1(bad), QStringLiteral("6901234"), QStringLiteral("x")).ok()) << bad;
}

TEST(SmsAnswerCheck, AcceptedOnlyAsTheAcceptedAnswerSays)
{
    struct Case {
        int status;
        const char *body;
        const char *ok;
        SmsAnswer::Kind kind;
        const char *error;
    };
    const Case cases[] = {
        { 200, "0 1234", "0", SmsAnswer::Accepted, "" },
        { 200, "\r\n0", "0", SmsAnswer::Accepted, "" }, // line breaks removed first
        { 200, "10 villa", "0", SmsAnswer::Refused, "10 villa" }, // the 0 comes later
        { 200, "anything", "", SmsAnswer::Accepted, "" },
        { 200, "Status: SENT-OK id 5", "SENT-OK", SmsAnswer::Accepted, "" }, // longer than 5: anywhere
        { 200, "Status: OK!", "OK!", SmsAnswer::Refused, "Status: OK!" }, // 5 or shorter: at the start only
        { 200, "Villa\tí númeri\r\n", "0", SmsAnswer::Refused, "Villa{9}í númeri" },
        { 200, "", "0", SmsAnswer::Refused, "SMS-þjónustan svaraði ekki með staðfestingu (tómt svar)." },
        { 500, "0 innri villa", "0", SmsAnswer::Refused, "0 innri villa" }, // only status 200 is taken
        { 403, "", "0", SmsAnswer::Refused, "SMS-þjónustan svaraði með villu (HTTP 403)." },
    };
    for (const Case &c : cases) {
        const SmsAnswer a = smsAnswer(c.status, QByteArray(c.body), QString::fromUtf8(c.ok));
        EXPECT_EQ(a.kind, c.kind) << c.body;
        EXPECT_EQ(a.error, QString::fromUtf8(c.error)) << c.body;
        // A message not taken is never recorded "OK".
        EXPECT_EQ(smsResultText(a) == QLatin1String("OK"), c.kind == SmsAnswer::Accepted) << c.body;
    }
}

TEST(SmsReport, NumbersCompareByDigits)
{
    EXPECT_TRUE(smsSameNumber(QStringLiteral("690-1234"), QStringLiteral("6901234")));
    EXPECT_TRUE(smsSameNumber(QStringLiteral("690 1234"), QStringLiteral("690-1234")));
    EXPECT_FALSE(smsSameNumber(QStringLiteral("690-1235"), QStringLiteral("6901234")));
    EXPECT_FALSE(smsSameNumber(QString(), QString()));
}

class SmsRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_log.isValid());
        m_saved = logLevels();
        logLevels().basic = true;
        setEventLogFile(m_log.filePath(QStringLiteral("event.log")));
        config.url = gateway.serviceUrl();
        config.charxlat = kDefaultXlat;
        config.timeoutMs = 400;
    }
    void TearDown() override
    {
        setEventLogFile(QString());
        logLevels() = m_saved;
    }
    QString logText()
    {
        QFile f(m_log.filePath(QStringLiteral("event.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir m_log;
    LogLevels m_saved;
    FakeSmsGateway gateway;
    SmsGatewayConfig config;
};

TEST_F(SmsRequestTest, EachAnswerOfTheGateway)
{
    struct Case {
        FakeSmsGateway::Mode mode;
        SmsAnswer::Kind kind;
        const char *error;
    };
    const Case cases[] = {
        { FakeSmsGateway::Mode::Ok, SmsAnswer::Accepted, "" },
        { FakeSmsGateway::Mode::ErrorText, SmsAnswer::Refused, "3 Ógilt símanúmer" },
        { FakeSmsGateway::Mode::HttpError, SmsAnswer::Refused, "Innri villa í SMS-gátt" },
        { FakeSmsGateway::Mode::NoAnswer, SmsAnswer::NoAnswer, "óvíst er hvort skeytið var sent" },
    };
    for (const Case &c : cases) {
        gateway.mode = c.mode;
        gateway.clear();
        QString sent;
        const SmsAnswer a = SendSMS_message(
            config, QStringLiteral("+354 690-1234"), QStringLiteral("Jón & Gunna: Árið #1 100%"), &sent);
        EXPECT_EQ(a.kind, c.kind) << int(c.mode);
        EXPECT_TRUE(a.error.contains(QString::fromUtf8(c.error))) << a.error.toStdString();
        ASSERT_EQ(gateway.messages().size(), 1);
        EXPECT_EQ(gateway.messages()[0].to, QStringLiteral("003546901234"));
        EXPECT_EQ(gateway.messages()[0].text, QStringLiteral("Jon & Gunna: Arid #1 100%"));
        EXPECT_EQ(sent, gateway.messages()[0].text);
    }
    const QString log = logText();
    EXPECT_TRUE(log.contains(QLatin1String("Sendasms"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QLatin1String("res=True")));
    EXPECT_TRUE(log.contains(QLatin1String("res=False")));
    EXPECT_FALSE(log.contains(gateway.pass)) << log.toStdString();
}

TEST_F(SmsRequestTest, WrongAccountIsRefusedAndNoGatewayIsNotSent)
{
    gateway.pass = QStringLiteral("annað");
    const SmsAnswer wrong = SendSMS_message(config, QStringLiteral("6901234"), QStringLiteral("x"));
    EXPECT_EQ(wrong.kind, SmsAnswer::Refused);
    EXPECT_TRUE(gateway.taken().isEmpty());

    // Nobody listens on the port: the request never reached a gateway.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    config.url = QStringLiteral("http://127.0.0.1:%1/sms/send.php?to=#PHONE&text=#TEXT").arg(port);
    EXPECT_EQ(SendSMS_message(config, QStringLiteral("6901234"), QStringLiteral("x")).kind, SmsAnswer::NotSent);

    config.url.clear();
    const SmsAnswer none = SendSMS_message(config, QStringLiteral("6901234"), QStringLiteral("x"));
    EXPECT_EQ(none.kind, SmsAnswer::NotSent);
    EXPECT_FALSE(none.error.isEmpty());
}

} // namespace
} // namespace glimra
