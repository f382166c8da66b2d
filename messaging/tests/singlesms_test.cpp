// The single-message window's checks of the number and the text, and its templates.
#include "messaging/singlesms.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace glimra {
namespace {

TEST(SingleSms, NumberChecks)
{
    struct Case {
        const char *typed;
        const char *number;
        const char *error;
        bool ask;
    };
    // Blanks and hyphens are dropped and a leading "+" becomes "00". Letters stay and make the
    // number invalid. The length must be 3 to 20 characters.
    const Case cases[] = {
        { " +354 690-1234 ", "003546901234", "", false }, // 12 digits: no mobile question
        { "690-1234", "6901234", "", false },
        { "5551234", "5551234", "", true }, // 7 digits beginning with 5: may not be a mobile
        { "", "", "Vinsamlega tilgreindu GSM-símanúmer!", false },
        { "690-12a4", "69012a4", "GSM-símanúmer er ógilt!", false },
        { "12", "12", "GSM-símanúmer skal vera 3 til 20 tölustafir að lengd!", false },
        { "123456789012345678901", "123456789012345678901", "GSM-símanúmer skal vera 3 til 20 tölustafir að lengd!",
            false },
    };
    for (const Case &c : cases) {
        const SmsNumberCheck r = checkSmsNumber(QString::fromUtf8(c.typed));
        EXPECT_EQ(r.number, QString::fromUtf8(c.number)) << c.typed;
        EXPECT_EQ(r.error, QString::fromUtf8(c.error)) << c.typed;
        EXPECT_EQ(r.askNotMobile, c.ask) << c.typed;
    }
}

TEST(SingleSms, TextChecks)
{
    const QString t161(161, u'a');
    // The last argument picks whether the limit is named as the service's or the program's.
    EXPECT_EQ(checkSmsText(t161, 160, true).error,
        QStringLiteral("Textinn er lengri en 160 stafir, sem er hámarkið sem sendiþjónustan leyfir!"));
    EXPECT_EQ(checkSmsText(t161, 160, false).error,
        QStringLiteral("Textinn er lengri en 160 stafir, sem er hámarkið sem forritið leyfir!"));
    // A limit of 0 drops the 160-character limit, but text over 160 then asks about sending it in
    // parts.
    EXPECT_TRUE(checkSmsText(t161, 0, true).error.isEmpty());
    EXPECT_TRUE(checkSmsText(t161, 0, true).askParts);
    EXPECT_FALSE(checkSmsText(QString(160, u'a'), 160, true).askParts);
    EXPECT_EQ(checkSmsText(QString(), 160, true).error, QStringLiteral("Texta skeytisins vantar!"));
    // Even without a limit, text over 640 characters is refused.
    EXPECT_TRUE(checkSmsText(QString(641, u'a'), 0, true).error.startsWith(QStringLiteral("Textinn er lengri en 640")));
}

TEST(SingleSms, TemplatesUpToTheFirstMissingName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SMS_textar.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Heiti_3 is missing, so reading stops after the second template and Heiti_4 is never read.
    f.write(QStringLiteral("[SMS_textar]\r\nHeiti_1=Áminning\r\nTexti_1=Þú átt tíma #NDATE\r\nHeiti_2=Kveðja\r\n"
                           "Texti_2=Bestu kveðjur\r\nHeiti_4=Týnt\r\nTexti_4=x\r\n")
                .toUtf8());
    f.close();
    const QList<SmsTemplate> t = readSmsTemplates(path);
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t[0].name, QStringLiteral("Áminning"));
    EXPECT_EQ(t[0].text, QStringLiteral("Þú átt tíma #NDATE"));
    EXPECT_EQ(t[1].text, QStringLiteral("Bestu kveðjur"));
    // A file that does not exist gives an empty list, not an error.
    EXPECT_TRUE(readSmsTemplates(dir.filePath(QStringLiteral("ekki.ini"))).isEmpty());
}

} // namespace
} // namespace glimra
