// The waiting list on both engines: put on, the text changed without the date, taken off, the
// phones column.
#include "diary/waitinglist.h"
#include "diaryfixture.h"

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
