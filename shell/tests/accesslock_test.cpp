// The access lock: which checks ask, what a wrong password says, and that only a salted hash of
// the password is kept.
#include "shell/accesslock.h"
#include "testsupport/fakes.h"

#include <gtest/gtest.h>

using namespace glimra;
using glimra::test::ScriptedPrompts;

namespace {

TEST(AccessLock, WhoAsksAndWhatPasses)
{
    ScriptedPrompts shown;
    int asked = 0;
    QString typed;
    const AccessLock::Ask ask = [&]() -> std::optional<QString> {
        ++asked;
        return typed;
    };
    AccessLock lock;
    // No password: every check passes without asking.
    EXPECT_TRUE(lock.Opna(ask));
    EXPECT_TRUE(lock.OpnaBok(ask));
    lock.bokhald = lock.saga = true;
    EXPECT_TRUE(lock.OpnaKort(ask));
    EXPECT_EQ(asked, 0);

    lock.setPassword(QString::fromUtf8("Tönn#1"));
    lock.bokhald = false;
    struct Case {
        bool (AccessLock::*check)(const AccessLock::Ask &) const;
        const char *typed;
        bool asks, passes;
    } cases[] = {
        { &AccessLock::Opna, "Tönn#1", true, true },
        { &AccessLock::Opna, "tönn#1", true, false }, // compared exactly
        { &AccessLock::Opna, "", true, false },
        { &AccessLock::OpnaBok, "rangt", false, true }, // its option is off
        { &AccessLock::OpnaKort, "Tönn#1", true, true },
        { &AccessLock::OpnaKort, "Tönn#1 ", true, false },
    };
    for (const Case &c : cases) {
        asked = 0;
        shown.clear();
        typed = QString::fromUtf8(c.typed);
        EXPECT_EQ((lock.*c.check)(ask), c.passes) << c.typed;
        EXPECT_EQ(asked, c.asks ? 1 : 0) << c.typed;
        EXPECT_EQ(shown.last(), c.passes ? QString() : QString::fromUtf8(kRangtAdgangsord)) << c.typed;
    }
    // The window closed: refused without a message.
    shown.clear();
    EXPECT_FALSE(lock.Opna([] { return std::optional<QString>(); }));
    EXPECT_TRUE(shown.last().isEmpty());
    // Emptied: no password any more.
    lock.setPassword(QString());
    EXPECT_FALSE(lock.hasPassword());
    EXPECT_TRUE(lock.OpnaKort(ask));
}

TEST(AccessLock, KeepsOnlyASaltedHash)
{
    const QByteArray a = AccessLock::hashOf(QStringLiteral("lykill"), QByteArray(16, 'a'));
    const QByteArray b = AccessLock::hashOf(QStringLiteral("lykill"), QByteArray(16, 'b'));
    EXPECT_EQ(a.size(), 32);
    EXPECT_NE(a, b) << "the salt changes the hash";
    EXPECT_FALSE(a.contains("lykill"));
    AccessLock one, two;
    one.setPassword(QStringLiteral("lykill"));
    two.setPassword(QStringLiteral("lykill"));
    EXPECT_TRUE(one.matches(QStringLiteral("lykill")));
    EXPECT_TRUE(two.matches(QStringLiteral("lykill")));
    EXPECT_FALSE(one.matches(QStringLiteral("lykil")));
}

} // namespace
