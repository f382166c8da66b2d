#include "foundation/ansi.h"
#include "settings/inifile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace glimra;

namespace {
QByteArray ansi(const char *utf8) { return toAnsi(QString::fromUtf8(utf8)); }
} // namespace

TEST(IniFile, UnknownSectionsKeysCommentsAndOrderRoundTrip)
{
    const QByteArray text = "; the practice's own notes\n"
                            "[Zeta]\n"
                            "b=2\n"
                            "a=1\n"
                            "\n"
                            "; about the options\n"
                            "[Options]\n"
                            "Mine=x\n"
                            "FileSharing=0\n";
    IniFile ini;
    ini.loadBytes(text);
    ini.setValue(QStringLiteral("Options"), QStringLiteral("FileSharing"), QStringLiteral("1"));
    const QString out = QString::fromUtf8(ini.toBytes());
    EXPECT_TRUE(out.startsWith(QLatin1String("; the practice's own notes\n\n[Zeta]\nb=2\na=1\n\n; about")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("; about the options\n[Options]\nMine=x\nFileSharing=1\n")));
    EXPECT_LT(out.indexOf(QLatin1String("[Zeta]")), out.indexOf(QLatin1String("[Options]")));
}

TEST(IniFile, AnsiFileIsReadAndWrittenBackInTheCodePage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vorp.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ansi("[Læknir]\r\nNafn=Þórður Ásgeirsson\r\nSími=555 1234\r\n[Stofa]\r\nSími=562 0000\r\n"));
    f.close();

    IniFile ini;
    ASSERT_TRUE(ini.load(path));
    EXPECT_EQ(ini.encoding(), IniFile::Encoding::Ansi);
    EXPECT_EQ(ini.value(QStringLiteral("Læknir"), QStringLiteral("Nafn")), QStringLiteral("Þórður Ásgeirsson"));
    EXPECT_EQ(ini.value(QStringLiteral("LÆKNIR"), QStringLiteral("sÍMI")), QStringLiteral("555 1234"));
    ini.setValue(QStringLiteral("Læknir"), QStringLiteral("Titill"), QStringLiteral("Sérfræðingur"));
    ASSERT_TRUE(ini.save());

    QFile back(path);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    const QByteArray bytes = back.readAll();
    EXPECT_TRUE(bytes.contains(ansi("[Læknir]\r\nNafn=Þórður Ásgeirsson\r\nSími=555 1234\r\nTitill=Sérfræðingur\r\n")));
    EXPECT_FALSE(bytes.contains("\xC3")); // no UTF-8 crept in
}

TEST(IniFile, NewFileIsUtf8AndMissingFileIsAnEmptyImage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.ini"));
    IniFile ini;
    QString error;
    EXPECT_FALSE(ini.load(path, &error));
    EXPECT_FALSE(ini.exists());
    ini.setValue(QStringLiteral("Læknir"), QStringLiteral("Nafn"), QStringLiteral("Ýr"));
    ASSERT_TRUE(ini.save());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Læknir]\nNafn=Ýr\n"));
}

TEST(IniFile, TextOutsideTheCodePageTurnsTheFileIntoUtf8RatherThanLosingIt)
{
    IniFile ini;
    ini.loadBytes(ansi("[Læknir]\nNafn=Jón\n"));
    ini.setValue(QStringLiteral("Læknir"), QStringLiteral("Nafn2"), QStringLiteral("Łukasz Wiśniewski"));
    const QByteArray bytes = ini.toBytes();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    IniFile again;
    again.loadBytes(bytes);
    EXPECT_EQ(again.value(QStringLiteral("Læknir"), QStringLiteral("Nafn2")), QStringLiteral("Łukasz Wiśniewski"));
    EXPECT_EQ(again.value(QStringLiteral("Læknir"), QStringLiteral("Nafn")), QStringLiteral("Jón"));
}

TEST(IniFile, EraseSectionAndKeysInFileOrder)
{
    IniFile ini;
    ini.loadBytes("[Gluggar]\nAðal=1 2 3 4\nDagbók=5 6\n[B]\nk=v\n");
    EXPECT_EQ(ini.keys(QStringLiteral("gluggar")), (QStringList { QStringLiteral("Aðal"), QStringLiteral("Dagbók") }));
    ini.eraseSection(QStringLiteral("Gluggar"));
    EXPECT_FALSE(ini.hasSection(QStringLiteral("Gluggar")));
    EXPECT_EQ(ini.sections(), QStringList { QStringLiteral("B") });
}

TEST(IniFile, GarbageTruncatedAndEmptyInputNeverCrash)
{
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("[Opt"),
        QByteArray("=\n==\n[]\n[a]\nb"),
        QByteArray("\0\0\xFF\xFE[x]\0k=v", 13),
        QByteArray(4096, '\xE6'),
    };
    for (const QByteArray &bytes : cases) {
        IniFile ini;
        ini.loadBytes(bytes);
        (void)ini.toBytes();
        EXPECT_EQ(ini.value(QStringLiteral("Options"), QStringLiteral("FileSharing"), QStringLiteral("d")),
            QStringLiteral("d"));
    }
}
