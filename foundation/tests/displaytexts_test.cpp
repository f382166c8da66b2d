/*
 * Exercises the global display-text table: loading key=value lines from files in UTF-8 or ANSI,
 * looking keys up with or without a fallback, clearing the table, and a registered source that is
 * asked before the table. The table and the source are shared process-wide. Each test therefore
 * clears the table first, and the second test puts the previous source back before it ends.
 */
#include "foundation/ansi.h"
#include "foundation/displaytexts.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace glimra;

TEST(DisplayTexts, LoadsKeyTextLinesInUtf8OrAnsi)
{
    QTemporaryDir dir;
    const QString utf8 = dir.filePath(QStringLiteral("a.txt"));
    {
        QFile f(utf8);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file mixes a comment line, a value that holds '=', a line with no '=' and one with
        // an empty key, all ending in CRLF. The load must still succeed, and "Fylling = ný" shows
        // that only the first '=' splits key from value.
        f.write(
            QStringLiteral("# comment\r\nman_0=janúar\r\ntact_102=Fylling = ný\r\nno equals sign\r\n=x\r\n").toUtf8());
    }
    Clear_display_texts();
    ASSERT_TRUE(Load_display_texts(utf8));
    EXPECT_EQ(Display_text(QStringLiteral("man_0")), QStringLiteral("janúar"));
    EXPECT_EQ(Display_text(QStringLiteral("tact_102")), QStringLiteral("Fylling = ný"));
    EXPECT_EQ(Display_text(QStringLiteral("missing"), QStringLiteral("sjálfgefið")), QStringLiteral("sjálfgefið"));

    const QString ansi = dir.filePath(QStringLiteral("b.txt"));
    {
        QFile f(ansi);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // toAnsi writes ú as one byte that is not valid UTF-8, so the loader has to read the file
        // correctly without being told its encoding.
        f.write(toAnsi(QStringLiteral("man_1=febrúar\n")));
    }
    ASSERT_TRUE(Load_display_texts(ansi));
    EXPECT_EQ(Display_text(QStringLiteral("man_1")), QStringLiteral("febrúar"));

    QString error;
    // A missing file makes the load return false and fills the optional error text.
    EXPECT_FALSE(Load_display_texts(dir.filePath(QStringLiteral("none.txt")), &error));
    EXPECT_FALSE(error.isEmpty());
    Clear_display_texts();
    // With no default given, a key that is not found yields an empty QString.
    EXPECT_EQ(Display_text(QStringLiteral("man_0")), QString());
}

TEST(DisplayTexts, ARegisteredSourceIsAskedFirst)
{
    Clear_display_texts();
    Set_display_text(QStringLiteral("man_2"), QStringLiteral("mars"));
    Set_display_text(QStringLiteral("man_3"), QStringLiteral("apríl"));
    // The returned previous source is restored below so this lambda does not leak into other
    // tests. Keys it answers empty for fall through: man_3 comes from the table, and man_4 falls
    // to the default.
    const DisplayTextSource previous = setDisplayTextSource(
        [](const QString &key) { return key == QStringLiteral("man_2") ? QStringLiteral("Mars!") : QString(); });
    EXPECT_EQ(Display_text(QStringLiteral("man_2")), QStringLiteral("Mars!"));
    EXPECT_EQ(Display_text(QStringLiteral("man_3")), QStringLiteral("apríl"));
    EXPECT_EQ(Display_text(QStringLiteral("man_4"), QStringLiteral("Maí")), QStringLiteral("Maí"));
    setDisplayTextSource(previous);
    EXPECT_EQ(Display_text(QStringLiteral("man_2")), QStringLiteral("mars"));
    Clear_display_texts();
}
