// The waiting list on both engines: put on, the text changed without the date, taken off, the
// phones column.
#include "diary/waitinglist.h"
#include "diaryfixture.h"
#include "foundation/dates.h"

namespace glimra::test {
namespace {

using diary::WaitingList;

TEST(WaitingListPhones, JoinedAndReduced)
{
    EXPECT_EQ(
        diary::waitingListPhones("690-1234", "555-1111", "511-2222"), QStringLiteral("690-1234 / 555-1111 / 511-2222"));
    EXPECT_EQ(diary::waitingListPhones("690-1234", "", "511-2222"), QStringLiteral("690-1234 / 511-2222"));
    EXPECT_EQ(diary::waitingListPhones("690  1234", "", ""), QStringLiteral("690 1234 / "));
    EXPECT_EQ(diary::waitingListPhones("1234567890", "1234567890", "1234567890").size(), 30);
}

TEST(WaitingListPage, HeadingColumnsAndTheEmptyList)
{
    const int day = Day_from_qdate(QDate(2024, 2, 15)); // a Thursday
    const QStringList empty = diary::waitingListPage({}, QStringLiteral("Jón Jónsson"), day);
    EXPECT_EQ(empty,
        (QStringList { QStringLiteral("Tannlæknir: Jón Jónsson"), QString(), QString(),
            QStringLiteral("Biðlisti sjúklinga Fimmtudagur 15 Feb 2024"), QString(), QString(),
            QStringLiteral("Enginn sjúklingur á biðlista") }));
    EXPECT_EQ(diary::waitingListHeadingLines({}), 6);

    diary::WaitingEntry e;
    e.uniq = 12;
    e.name = QStringLiteral("Guðrún Ósk Þórðardóttir Kjerúlf Bergmann"); // 40: cut to 32
    e.phones = QStringLiteral("690-1234 / 555-1111");
    e.dags = day - 3;
    e.text = QStringLiteral("Vill fyrr");
    const QStringList one = diary::waitingListPage({ e }, QStringLiteral("Jón Jónsson"), day);
    ASSERT_EQ(one.size(), 9);
    EXPECT_EQ(diary::waitingListHeadingLines({ e }), 8);
    EXPECT_EQ(
        one[6].left(71), QStringLiteral("Nafn                             Símar               Dags         Texti"));
    EXPECT_EQ(one[7], QString(98, u'-'));
    EXPECT_EQ(one[8], QStringLiteral("Guðrún Ósk Þórðardóttir Kjerúlf  690-1234 / 555-1111 12.02.2024   Vill fyrr"));
}

class WaitingListTest : public DiaryStoreTest {};

TEST_P(WaitingListTest, FaeraEydaFinna)
{
    const int a = addPatient({ QStringLiteral("Ari Jónsson"), {}, {}, QStringLiteral("690-0001") });
    const int b = addPatient({ QStringLiteral("Bára Sif"), {}, {}, QStringLiteral("690-0002") });
    WaitingList list(data());
    ASSERT_TRUE(list.Faera(b, today(), QStringLiteral("Vill fyrr")).ok());
    ASSERT_TRUE(list.Faera(a, today() - 5, QStringLiteral("Eftirlit")).ok());
    ASSERT_EQ(list.entries().size(), 2);
    EXPECT_EQ(list.entries()[0].uniq, a); // oldest first
    EXPECT_EQ(list.entries()[0].name, QStringLiteral("Ari Jónsson"));
    EXPECT_EQ(list.entries()[0].phones, QStringLiteral("690-0001 / "));
    EXPECT_TRUE(list.finna(b));

    // Already there: only the text changes, the date added stays.
    ASSERT_TRUE(list.Faera(a, today(), QStringLiteral("Nýr texti")).ok());
    EXPECT_EQ(list.entries()[0].dags, today() - 5);
    EXPECT_EQ(list.entries()[0].text, QStringLiteral("Nýr texti"));

    // Another workstation sees the same list.
    auto other = otherWorkstation();
    WaitingList theirs(*other);
    ASSERT_TRUE(theirs.LesaLista().ok());
    EXPECT_EQ(theirs.entries().size(), 2);

    ASSERT_TRUE(list.Eyda(a).ok());
    ASSERT_TRUE(list.Eyda(a).ok()); // not there: nothing
    EXPECT_FALSE(list.finna(a));
    EXPECT_EQ(list.entries().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, WaitingListTest, ::testing::ValuesIn(diaryBackends()),
    [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

} // namespace
} // namespace glimra::test
