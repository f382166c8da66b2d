// The move list: ten at most, last in first out, and a move stored all or nothing only while the
// old place still holds the booking as pushed.
#include "diary/movelist.h"
#include "diaryfixture.h"

namespace glimra::test {
namespace {

using namespace diary;

faerslurec entry(int slot, int sjuk)
{
    faerslurec r;
    r.origdags = 1;
    r.origslot = slot;
    r.sjuk = sjuk;
    return r;
}

TEST(MoveList, TenAtMostLastInFirstOut)
{
    MoveList list;
    for (int i = 0; i < MoveList::kMax; ++i)
        EXPECT_TRUE(list.push(entry(i, 100 + i)));
    EXPECT_FALSE(list.push(entry(99, 999))); // the 11th is refused
    EXPECT_EQ(list.size(), 10);
    EXPECT_EQ(list.top()->sjuk, 109);
    EXPECT_EQ(list.pop()->sjuk, 109);
    EXPECT_EQ(list.size(), 9);
    list.clear();
    EXPECT_FALSE(list.pop().has_value());
}

class MoveListStore : public DiaryStoreTest {};

TEST_P(MoveListStore, AMoveIsStoredWholeOrNotAtAll)
{
    DiaryStore s(data());
    const int p = addPatient(QStringLiteral("Anna Jónsdóttir"));
    const int day = today() + 3;
    putRecord({ day, 2, p, 4, 3, QStringLiteral("Fylling"), today() });
    StoredBooking seen;
    seen.uniq = p;
    seen.len = 3;
    seen.flags = 4;
    seen.text = QStringLiteral("Fylling");
    const faerslurec r { day, 2, 0, p, QStringLiteral("Anna Jónsdóttir"), QStringLiteral("Fylling"), 3, true, seen };

    // Another workstation changed the booking meanwhile: the move is refused, nothing changes.
    auto other = otherWorkstation();
    DiaryStore theirs(*other);
    SlotWrite change { day, 0, 2, p, 3, 4, QStringLiteral("Breytt"), SlotSeen::of(seen) };
    ASSERT_TRUE(theirs.setslot(config(), change).ok());
    WriteOutcome o = s.setslots(config(), MoveList::moveWrites(r, day + 1, 0, 10, 2, 4));
    EXPECT_EQ(o.kind, WriteOutcome::Refused);
    ASSERT_EQ(records().size(), 1);
    EXPECT_EQ(records()[0].text, QStringLiteral("Breytt"));

    // As pushed: stored at the new place (cut to the free run) and gone from the old one.
    seen.text = QStringLiteral("Breytt");
    faerslurec again = r;
    again.seen = seen;
    again.texti = seen.text;
    o = s.setslots(config(), MoveList::moveWrites(again, day + 1, 0, 10, 2, 4));
    ASSERT_TRUE(o.ok()) << o.message.toStdString();
    const QList<StoredBooking> after = records();
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].dags, day + 1);
    EXPECT_EQ(after[0].slot, 10);
    EXPECT_EQ(after[0].len, 2);
    EXPECT_EQ(after[0].text, QStringLiteral("Breytt"));
}

INSTANTIATE_TEST_SUITE_P(Engines, MoveListStore, ::testing::ValuesIn(diaryBackends()),
    [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

} // namespace
} // namespace glimra::test
