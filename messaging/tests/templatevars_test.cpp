// Template variables: every variable with its value, the order of replacement, and the two users
// whose outside programs must not be steered by a patient's data.
#include "foundation/dates.h"
#include "messaging/templatevars.h"
#include "testsupport/fakes.h"

#include <gtest/gtest.h>

namespace glimra {
namespace {

TemplateSources child()
{
    TemplateSources s;
    s.name = QStringLiteral("  Jón Páll Ari Sigmarsson ");
    s.kennitala = QStringLiteral("150312-2990"); // 11 years old on 15.2.2024
    s.address = QStringLiteral("Laugavegi 1");
    s.postcode = QStringLiteral("101");
    s.town = QStringLiteral("Reykjavík");
    s.hphone = QStringLiteral("555-1111");
    s.wphone = QString();
    s.gsm = QStringLiteral("690-1234");
    s.guardian = QStringLiteral("Guðrún Ósk Jónsdóttir");
    s.guardianId = QStringLiteral("010180-2989");
    s.email = QStringLiteral("jon@example.is");
    s.job = QStringLiteral("Nemi");
    s.group = QStringLiteral("Skóli");
    s.genderIndex = 0;
    s.charges = 12000;
    s.payments = 13500;
    s.nextBookingDay = Day_from_qdate(QDate(2024, 3, 5));
    s.nextBookingTime = QStringLiteral("09:15");
    s.practiceName = QStringLiteral("Tannlæknastofan");
    s.practiceKennitala = QStringLiteral("5001012880");
    s.stofa = QStringLiteral("4101012880");
    s.heimili1 = QStringLiteral("Aðalgötu 2");
    s.heimili2 = QStringLiteral("600 Akureyri");
    s.simi = QStringLiteral("461-2000");
    s.bankareikn = QStringLiteral("0162-26-1234");
    s.dataFolder = QStringLiteral("C:\\Vorp\\DB");
    s.programFolder = QStringLiteral("C:\\Vorp\\");
    return s;
}

TEST(ReplaceVariables, EveryVariable)
{
    test::FakeClock clock(QDateTime(QDate(2024, 2, 15), QTime(10, 0)));
    const TemplateSources s = child();
    struct Case {
        const char *templ;
        const char *expected;
    };
    const Case cases[] = {
        { "#IDZ", "1234" }, { "#ID00", "001200" }, { "#ID", "001234" },
        { "#NATIDD|#KENN|#NATID", "150312-2990|150312-2990|1503122990" }, { "#XKENN", "010180-2989" },
        { "#FNAME|#LNAME|#MNAME|#MI|#LFNAME", "Jón|Sigmarsson|Páll Ari|P|Sigmarsson;Jón" },
        { "#NAME", "  Jón Páll Ari Sigmarsson " }, { "#XNAME", "Guðrún Ósk Jónsdóttir" },
        { "#HOME|#POST", "Laugavegi 1|101 Reykjavík" },
        { "#TELS|#TELH|#TELW|#TELG", "690-1234 555-1111|555-1111||690-1234" },
        { "#BDATEC|#BDATE", "15.03.2012|15.03.12" },
        { "#DBDIR|#EDBDIR|#APPDIR|#APPPATH", "C:\\Vorp\\DB|C:\\Vorp|C:\\Vorp|C:\\Vorp" },
        { "#YYYY #DD #MM #YY", "2012 15 03 12" },
        { "#GUARDID|#GUARD|#XFNAME", "010180-2989|Guðrún Ósk Jónsdóttir|Guðrún" },
        { "a#CRLF2b#CRLFc#NLd%Ne#TABf#ESC", "a\r\n\r\nb\r\nc\r\nd\r\ne\tf\x1b" },
        { "#AGE|#EMAIL|#JOB|#GROUP", "11|jon@example.is|Nemi|Skóli" },
        { "#NDATE kl. #NTIME", "5. mars 2024 kl. 09:15" },
        { "#DNAME|#LKENN|#DPRAC|#DKENN", "Tannlæknastofan|5001012880|4101012880|4101012880" },
        { "#DHOME|#DTELS|#BANKAR", "Aðalgötu 2, 600 Akureyri|461-2000|0162-26-1234" },
        { "#SKULD #BALANCE", "(-1.500) (-1.500)" },
        { "#GENDERCODE #GENDER #KYNKÓDI #KYN", "M Male 1 Maður" }, // from the first name
        { "#id #Name", "#id #Name" }, // case-sensitive
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            Replace_variables(QString::fromUtf8(c.templ), QStringLiteral("001234"), s), QString::fromUtf8(c.expected))
            << c.templ;
}

TEST(ReplaceVariables, EdgesOfTheSources)
{
    test::FakeClock clock(QDateTime(QDate(2024, 2, 15), QTime(10, 0)));
    TemplateSources s = child();
    s.name = QStringLiteral("Eyrún");
    s.guardianId.clear();
    s.genderIndex = 2;
    s.nextBookingDay.reset();
    s.heimili2.clear();
    EXPECT_EQ(Replace_variables(QStringLiteral("#FNAME|#LNAME|#MNAME|#MI|#XNAME|#XKENN"), QString(), s),
        QStringLiteral("Eyrún||||Eyrún|150312-2990"));
    EXPECT_EQ(Replace_variables(QStringLiteral("#ID00|#GUARDID"), QStringLiteral("1234"), s), QStringLiteral("1200|"));
    EXPECT_EQ(Replace_variables(QStringLiteral("#NDATE #NTIME #DHOME"), QString(), s),
        QStringLiteral("(engin bókun) __:__ Aðalgötu 2"));
    EXPECT_EQ(
        Replace_variables(QStringLiteral("#SKULD #GENDER #KYN #IDZ"), QString(), s), QStringLiteral("0 Female Kona 0"));
    s.charges = 2000000;
    s.payments = 500;
    EXPECT_EQ(Replace_variables(QStringLiteral("#SKULD"), QStringLiteral("1"), s), QStringLiteral("1.999.500"));
    s.kennitala = QStringLiteral("010180-2989"); // an adult: the guardian's first name is not used
    s.name = QStringLiteral("Anna Jónsdóttir");
    EXPECT_EQ(Replace_variables(QStringLiteral("#XFNAME"), QString(), s), QStringLiteral("Anna"));
    s.patientOpen = false;
    s.nextBookingDay = Day_from_qdate(QDate(2024, 3, 5));
    EXPECT_EQ(Replace_variables(QStringLiteral("#NDATE"), QString(), s), QStringLiteral("(engin bókun)"));
}

TEST(ClaimArguments, APatientsDataStaysInItsArgument)
{
    test::FakeClock clock(QDateTime(QDate(2024, 2, 15), QTime(10, 0)));
    TemplateSources s = child();
    s.guardianId.clear();
    s.name = QStringLiteral("Jón \"/K0000000000\" & del *.*");
    const QStringList args
        = claimArguments(QStringLiteral("/K#XKENN /T#ID /U#SKULD \"/N#XNAME\""), QStringLiteral("1234"), s);
    EXPECT_EQ(args,
        (QStringList { QStringLiteral("/K150312-2990"), QStringLiteral("/T1234"), QStringLiteral("/U(-1.500)"),
            QStringLiteral("/NJón \"/K0000000000\" & del *.*") }));
}

TEST(MailtoAddress, TheAddressCannotAddHeaders)
{
    EXPECT_EQ(mailtoAddress(QStringLiteral("mailto:#MAIL"), QStringLiteral("jon@example.is")),
        QStringLiteral("mailto:jon@example.is"));
    EXPECT_EQ(mailtoAddress(QStringLiteral("mailto:#MAIL"), QStringLiteral("a@b.is?bcc=x@y.is&body=hi")),
        QStringLiteral("mailto:a@b.is%3Fbcc%3Dx@y.is%26body%3Dhi"));
}

} // namespace
} // namespace glimra
