// The count of registry queries read from an event log, the checks of its dates, and the phone
// book's printed pages.
#include "foundation/ansi.h"
#include "foundation/dates.h"
#include "patients/lookupstats.h"
#include "patients/phonebook.h"
#include "testsupport/fakes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::test;

namespace {
// Builds QStrings from UTF-8 literals, which carry Icelandic letters.
QString s(const char *text) { return QString::fromUtf8(text); }

const char *const kLog[] = {
    "2024.01.31 23:59:59.999  Kennitala   : url=https://skra.example.is/tjodarsyn/service.asmx/GetNafn_Grunn?x",
    "2024.02.01 08:00:00.000  Kennitala   : url=https://skra.example.is/tjodarsyn/service.asmx/GetNafn_Grunn?x",
    "2024.02.01 08:00:00.100  Svar        : rc=200 stærð=512",
    "2024.02.03 09:00:00.000  Fjölskylda  : url=https://skra.example.is/tjodarsyn/service.asmx/GetFjolskyldu?x",
    "2024.02.03 09:10:00.000  Nafnalisti  : url=https://skra.example.is/tjodarsyn/service.asmx/GetNafnaListi?x",
    "2024.02.03 09:11:00.000  Nafnalisti  : url=https://annad.example.is/tjodarsyn/service.asmx/GetNafnaListi?x",
    "2024.02.03 09:12:00.000  Kennitala   : url=https://skra.example.is/annad/GetNafn_Grunn?x",
    "2024.02.10 10:00:00.000  Kennitala   : url=http://127.0.0.1:8080/tjodarsyn/service.asmx/GetNafn_Grunn?x",
    "2024.02.15 17:00:00.000  Kennitala   : url=https://skra.example.is/tjodarsyn/service.asmx/GetNafn_Grunn?x",
    "stutt",
};

class QueryCount : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Lines are written in the ANSI encoding with CRLF endings, the form in which the event
        // log itself is read back.
        QFile f(log());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const char *line : kLog)
            f.write(toAnsi(s(line)) + "\r\n");
    }
    QString log() const { return m_dir.filePath(QStringLiteral("Vorp.log")); }
    QTemporaryDir m_dir;
    FakeClock m_clock; // 15 February 2024
    const QStringList m_hosts = { QStringLiteral("skra.example.is"), QStringLiteral("127.0.0.1:8080") };
};
} // namespace

TEST_F(QueryCount, LinesOfTheRegistryHostsBetweenTheDatesByTheirCaption)
{
    // From 1 to 15 Feb gives 3/1/1, so the 15 Feb 17:00 line counts: the to-date covers its whole
    // day. From 2 to 14 Feb leaves only the 10 Feb kennitala line and the 3 Feb family and name
    // lines. A from-date of 0 sets no lower bound, so 31 Jan and 1 Feb give 2.
    const struct {
        int from, to;
        qint64 kennitala, names, families;
    } cases[] = {
        { Day_make(1, 2, 2024), Day_make(15, 2, 2024), 3, 1, 1 },
        { Day_make(2, 2, 2024), Day_make(14, 2, 2024), 1, 1, 1 }, { 0, Day_make(1, 2, 2024), 2, 0, 0 },
        { Day_make(1, 2, 2024), 0, 0, 0, 0 }, // an empty to-date counts nothing
    };
    for (const auto &c : cases) {
        const RegistryQueryCount n = Count_registry_queries(log(), m_hosts, c.from, c.to);
        EXPECT_TRUE(n.ok);
        EXPECT_EQ(n.kennitala, c.kennitala) << c.from << ' ' << c.to;
        EXPECT_EQ(n.names, c.names) << c.from << ' ' << c.to;
        EXPECT_EQ(n.families, c.families) << c.from << ' ' << c.to;
    }
}

TEST_F(QueryCount, DatesAreCheckedAndTheReportWritten)
{
    // Today is 15 Feb 2024 by the fake clock. 30 days ahead is 16 Mar (14 days to 29 Feb, then
    // 16), so 17.03 is refused. The report below shows 16.03 accepted.
    const struct {
        const char *from, *to, *text;
    } refusals[] = {
        { "32.01.2024", "15.02.2024", "Dagsetning frá er ógild!" },
        { "16.02.2024", "", "Dagsetning frá er ógild!" }, // after today
        { "01.01.2024", "17.03.2024", "Dagsetning til er ógild!" }, // more than 30 days ahead
        { "10.02.2024", "09.02.2024", "Dagsetning frá er hærri en til!" },
    };
    for (const auto &r : refusals) {
        const RegistryQueryReport out = Registry_query_report(s(r.from), s(r.to), log(), m_hosts);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.text, s(r.text)) << r.from << ' ' << r.to;
    }
    // Only the text is checked for a missing log: the message, a blank line, then the path.
    const RegistryQueryReport missing
        = Registry_query_report({}, {}, m_dir.filePath(QStringLiteral("engin.log")), m_hosts);
    EXPECT_EQ(missing.text, s("Logg-skráin finnst ekki!\r\n\r\n") + m_dir.filePath(QStringLiteral("engin.log")));

    // A date without leading zeros is accepted and shown as 01.02.2024. No lines fall after 15
    // Feb, so the counts match the first case.
    const RegistryQueryReport out = Registry_query_report(s("1.2.2024"), s("16.3.2024"), log(), m_hosts);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.text,
        s("Þjóðskrárfyrirspurnir á tímabilinu 01.02.2024 - 16.03.2024\r\n\r\n   3 kennitöluflettingar\r\n"
          "   1 nafnaflettingar\r\n   1 fjölskyldulistar\r\n\r\nAthugið:  Þetta eru aðeins fyrirspurnir framkvæmdar\r\n"
          "frá þessari tölvu skv. atburðaskráningu í skránni\r\n")
            + log());
    // An empty to-date is not refused, but counts nothing, as in the last count case.
    const RegistryQueryReport none = Registry_query_report(s("1.2.2024"), {}, log(), m_hosts);
    ASSERT_TRUE(none.ok);
    EXPECT_TRUE(none.text.contains(s("   0 kennitöluflettingar\r\n   0 nafnaflettingar\r\n   0 fjölskyldulistar")));
}

// A page length of 20 gives 16 lines a page: four heading lines and 12 entries. 25 entries fill
// 12, 12 and 1, so the last page has 4 + 1 lines.
TEST(PhoneBookPages, HeadingOnEveryPageAndANewPageAtItsLengthLessFour)
{
    QList<PhoneBookEntry> entries;
    // Names are zero-padded to two digits so they sort in index order. The phone is not padded, so
    // entry 12, the first on page 2, is 555-0112.
    for (int i = 0; i < 25; ++i)
        entries.append({ QStringLiteral("Nafn %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("555-01%1").arg(i),
            QStringLiteral("texti") });
    const QList<QStringList> pages = phoneBookPages(entries, s("Jóna"), Day_make(5, 1, 2024), 20);
    ASSERT_EQ(pages.size(), 3); // 16 lines a page: 12 entries under the four heading lines
    EXPECT_EQ(pages[0].size(), 16);
    EXPECT_EQ(pages[2].size(), 4 + 1);
    // The heading is the practitioner, the book's title and the date left-justified to 60, with
    // the page number right-justified in 30.
    EXPECT_EQ(
        pages[1][0], (s("Jóna - Símaskrá 05.01.2024").leftJustified(60) + QStringLiteral("síða 2").rightJustified(30)));
    EXPECT_EQ(pages[1][1],
        QStringLiteral("Nafn").leftJustified(31) + s("Símar").leftJustified(31)
            + QStringLiteral("Texti").leftJustified(30));
    EXPECT_TRUE(pages[1][2].isEmpty());
    EXPECT_EQ(pages[1][3], QString(90, u'-'));
    EXPECT_EQ(pages[1][4],
        QStringLiteral("Nafn 12").leftJustified(31) + QStringLiteral("555-0112").leftJustified(31)
            + QStringLiteral("texti").leftJustified(30));
    // An empty book prints its heading.
    EXPECT_EQ(phoneBookPages({}, s("Jóna"), Day_make(5, 1, 2024), 60).value(0).size(), 4);
}
