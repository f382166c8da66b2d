/*
 * Checks that localFolderFor turns a Windows folder from the settings into a path on a non-Windows
 * system. Drive C, in either case and with either slash, maps under the given home folder. Another
 * drive letter becomes a subfolder named after that letter. Backslashes become slashes, a relative
 * folder is kept relative, and a POSIX path passes through unmapped.
 */
#include "settings/localfolder.h"

#include <gtest/gtest.h>

using namespace glimra;

TEST(LocalFolder, AWindowsFolderOfTheSettingsIsFoundOnThisSystem)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "on Windows the folder stands as it is";
#else
    struct Case {
        const char *configured;
        const char *path;
        bool mapped;
    } cases[] = {
        { "C:\\Glimra\\Skjalasafn\\0100\\0123 Jón Jónsson", "/home/ritari/Glimra/Skjalasafn/0100/0123 Jón Jónsson",
            true },
        { "c:/Glimra/Skjalasafn", "/home/ritari/Glimra/Skjalasafn", true },
        { "D:\\Myndir\\0123", "/home/ritari/D/Myndir/0123", true },
        { "/srv/skjol/0123", "/srv/skjol/0123", false },
        { "skjol\\0123", "skjol/0123", true },
    };
    for (const Case &c : cases) {
        const LocalFolder f = localFolderFor(QString::fromUtf8(c.configured), QStringLiteral("/home/ritari"));
        EXPECT_EQ(f.path, QString::fromUtf8(c.path)) << c.configured;
        EXPECT_EQ(f.mapped, c.mapped) << c.configured;
        EXPECT_TRUE(f.error.isEmpty());
        EXPECT_FALSE(f.path.contains(QLatin1Char('\\'))) << c.configured;
    }
    // A path opening with two backslashes is refused: the path comes back empty and the error text
    // names it.
    const LocalFolder share = localFolderFor(QStringLiteral("\\\\thjonn\\skjol\\0123"), QStringLiteral("/home/ritari"));
    EXPECT_TRUE(share.path.isEmpty());
    EXPECT_TRUE(share.error.contains(QStringLiteral("netslóð Windows")));
#endif
}
