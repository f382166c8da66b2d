/*
 * Tests IniFile, which parses ini text with load or loadBytes, looks values up with value and
 * setValue, and writes with toBytes or save. Sections, keys, comments, lines without '=' and their
 * order are kept through a round trip. The text encoding of a file (ANSI code page, UTF-8 or
 * UTF-16LE) is detected and kept on write, and the file turns into UTF-8 with a BOM only when text
 * will not fit the code page. Input that is cut short or is garbage must not crash, and save skips
 * writing when nothing changed.
 */
#include "foundation/ansi.h"
#include "settings/inifile.h"
#include "testsupport/fakes.h"

#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace glimra;

namespace {
// Builds code-page bytes from a UTF-8 literal through toAnsi, so that a file can be made as an
// ANSI program would write it.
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
    // The expected text has a blank line after the leading comment that the input lacks, so
    // toBytes separates a top-of-file comment from the first section.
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
    // Section and key lookups ignore case, including the accented capitals in "LÆKNIR" and "sÍMI".
    EXPECT_EQ(ini.encoding(), IniFile::Encoding::Ansi);
    EXPECT_EQ(ini.value(QStringLiteral("Læknir"), QStringLiteral("Nafn")), QStringLiteral("Þórður Ásgeirsson"));
    EXPECT_EQ(ini.value(QStringLiteral("LÆKNIR"), QStringLiteral("sÍMI")), QStringLiteral("555 1234"));
    ini.setValue(QStringLiteral("Læknir"), QStringLiteral("Titill"), QStringLiteral("Sérfræðingur"));
    ASSERT_TRUE(ini.save());

    QFile back(path);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    const QByteArray bytes = back.readAll();
    // A new key goes to the end of its own section, and the CRLF line ends of the file are kept.
    EXPECT_TRUE(bytes.contains(ansi("[Læknir]\r\nNafn=Þórður Ásgeirsson\r\nSími=555 1234\r\nTitill=Sérfræðingur\r\n")));
    // Each accented letter written here would have 0xC3 as its lead byte in UTF-8, so that byte
    // must not appear.
    EXPECT_FALSE(bytes.contains("\xC3")); // no UTF-8 crept in
}

TEST(IniFile, NewFileIsUtf8AndMissingFileIsAnEmptyImage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.ini"));
    IniFile ini;
    QString error;
    // Loading a missing file fails, yet the object stays usable. Saving it creates a UTF-8 file
    // with no BOM and LF line ends.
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
    // A name that does not fit the code page makes the whole file UTF-8 with a BOM, and the older
    // value still reads back.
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
    // Section names are matched regardless of case, and keys come back in file order.
    EXPECT_EQ(ini.keys(QStringLiteral("gluggar")), (QStringList { QStringLiteral("Aðal"), QStringLiteral("Dagbók") }));
    ini.eraseSection(QStringLiteral("Gluggar"));
    EXPECT_FALSE(ini.hasSection(QStringLiteral("Gluggar")));
    EXPECT_EQ(ini.sections(), QStringList { QStringLiteral("B") });
}

TEST(IniFile, GarbageTruncatedAndEmptyInputNeverCrash)
{
    // Empty input, a header cut short, empty keys and section names, NULs with a UTF-16 BOM pair,
    // and a long run of one high byte. The explicit size 13 keeps the embedded NULs.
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
        // The default comes back from every case, since none holds that key.
        EXPECT_EQ(ini.value(QStringLiteral("Options"), QStringLiteral("FileSharing"), QStringLiteral("d")),
            QStringLiteral("d"));
    }
}

namespace {
// Reads a test file from the source tree. EXPECT is used because ASSERT cannot be used in a
// function that returns a value.
QByteArray fixture(const char *name)
{
    QFile f(glimra::test::sourceDir() + QStringLiteral("/settings/tests/fixtures/") + QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// Every "section/key" of a file's bytes, in lower case, as often as it is written.
QStringList keysWritten(const QByteArray &bytes)
{
    QStringList out;
    QString section;
    for (QString line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('[')))
            section = line.toLower();
        else if (line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1Char(';')))
            out << section + QLatin1Char('/') + line.left(line.indexOf(QLatin1Char('='))).toLower();
    }
    return out;
}
} // namespace

TEST(IniFile, AStrayByteSpoilsOnlyItsOwnLineAndTheFileStaysUtf8)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vorp.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(fixture("stray_byte.ini"));
    f.close();

    IniFile ini;
    ASSERT_TRUE(ini.load(path));
    // One bad byte does not make the whole file count as code page: it is still UTF-8.
    EXPECT_EQ(ini.encoding(), IniFile::Encoding::Utf8);
    EXPECT_EQ(ini.value(QStringLiteral("Læknir"), QStringLiteral("Nafn")), QStringLiteral("Þórður Ásgeirsson"));
    EXPECT_EQ(ini.value(QStringLiteral("Læknir"), QStringLiteral("Nafn2")), QStringLiteral("Guðrún Ólafsdóttir"));
    EXPECT_EQ(ini.value(QStringLiteral("Stofa"), QStringLiteral("Sími")), QStringLiteral("555 1234"));
    EXPECT_EQ(ini.value(QStringLiteral("Stofa"), QStringLiteral("SMS")),
        QStringLiteral("Þórður tannlæknir minnir á tímann %d kl. %t."));
    // The line with the stray byte reads in the code page.
    EXPECT_EQ(ini.value(QStringLiteral("Stofa"), QStringLiteral("Heimili2")), QStringLiteral("101 Reykjavík"));

    // Written back (as the program writes its keys), the file is UTF-8 and no key is there twice.
    ini.setValue(QStringLiteral("Stofa"), QStringLiteral("Sími"), QStringLiteral("555 1234"));
    // Setting an existing key to its current value and adding a new key both write back without
    // duplicating any key.
    ini.setValue(QStringLiteral("Læknir"), QStringLiteral("Titill2"), QStringLiteral("sérfræðingur"));
    ASSERT_TRUE(ini.save());
    QFile back(path);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    const QByteArray bytes = back.readAll();
    EXPECT_TRUE(bytes.contains(QStringLiteral("Nafn=Þórður Ásgeirsson\n").toUtf8()));
    EXPECT_TRUE(bytes.contains(QStringLiteral("Heimili2=101 Reykjavík\n").toUtf8()));
    const QStringList keys = keysWritten(bytes);
    // Fewer entries in the set than in the list would mean a section/key was written twice.
    EXPECT_EQ(keys.size(), QSet<QString>(keys.begin(), keys.end()).size()) << bytes.constData();
    IniFile again;
    again.loadBytes(bytes);
    EXPECT_EQ(again.value(QStringLiteral("Stofa"), QStringLiteral("Sími")), QStringLiteral("555 1234"));
}

TEST(IniFile, LinesWithoutAnEqualsSignAreKeptWhereTheyWere)
{
    const QByteArray in = fixture("unknown_lines.ini");
    IniFile ini;
    ini.loadBytes(in);
    EXPECT_EQ(ini.value(QStringLiteral("Options"), QStringLiteral("Flex_search")), QStringLiteral("0"));
    // The fixture's lines without an equals sign are counted as kept lines; there are four of
    // them.
    EXPECT_EQ(ini.shape().kept, 4);
    // Unchanged, every line comes back, in its order.
    auto lines = [](const QByteArray &b) { return QString::fromUtf8(b).split(QLatin1Char('\n'), Qt::SkipEmptyParts); };
    EXPECT_EQ(lines(ini.toBytes()), lines(in));
    ini.setValue(QStringLiteral("Options"), QStringLiteral("Flex_search"), QStringLiteral("1"));
    ini.setValue(QStringLiteral("Stofa"), QStringLiteral("Heimili1"), QStringLiteral("Gata 1"));
    const QString out = QString::fromUtf8(ini.toBytes());
    // The unknown line stays in front of the key that follows it, even after that key changes.
    EXPECT_TRUE(out.contains(QStringLiteral("[Options]\nÞetta er lína án jafnaðarmerkis\nFlex_search=1\n")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[Opt\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("  bara texti  \n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("síðasta lína án gildis"))) << out.toStdString();
}

TEST(IniFile, Utf16FilesAreReadAndWrittenBackInUtf16)
{
    const QString text = QStringLiteral("[Prentarar]\r\nIniFormat=3\r\n[Læknir]\r\nNafn=Þórður\r\n");
    for (const bool bom : { true, false }) {
        // The same text with and without a leading FF FE. Both must be seen as UTF-16LE, and the
        // output always starts with the BOM.
        QByteArray bytes = QStringEncoder(QStringEncoder::Utf16LE).encode(text);
        if (bom)
            bytes.prepend("\xFF\xFE");
        IniFile ini;
        ini.loadBytes(bytes);
        EXPECT_EQ(ini.encoding(), IniFile::Encoding::Utf16Le) << bom;
        EXPECT_EQ(ini.value(QStringLiteral("Læknir"), QStringLiteral("Nafn")), QStringLiteral("Þórður")) << bom;
        EXPECT_EQ(ini.value(QStringLiteral("Prentarar"), QStringLiteral("IniFormat")), QStringLiteral("3")) << bom;
        ini.setValue(QStringLiteral("Læknir"), QStringLiteral("Titill"), QStringLiteral("tannlæknir"));
        const QByteArray out = ini.toBytes();
        ASSERT_TRUE(out.startsWith("\xFF\xFE"));
        const QString back = QStringDecoder(QStringDecoder::Utf16LE).decode(out.mid(2));
        EXPECT_TRUE(back.contains(QStringLiteral("Nafn=Þórður\r\nTitill=tannlæknir\r\n"))) << back.toStdString();
    }
}

TEST(IniFile, AnUnchangedFileIsNotWrittenAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vorp.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Options]\nFlex_search=1\n");
    f.close();
    const QDateTime before = QFileInfo(path).lastModified();
    // With write permission removed, any real write would fail, so a true result and an unchanged
    // date together show that nothing was written.
    QFile::setPermissions(path, QFileDevice::ReadOwner); // a write would show as a changed file
    IniFile ini;
    ASSERT_TRUE(ini.load(path));
    ini.setValue(QStringLiteral("Options"), QStringLiteral("Flex_search"), QStringLiteral("1"));
    QString error;
    EXPECT_TRUE(ini.save(&error)) << error.toStdString();
    EXPECT_EQ(QFileInfo(path).lastModified(), before);
    // Write permission is restored so that the real change can be saved.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ini.setValue(QStringLiteral("Options"), QStringLiteral("Flex_search"), QStringLiteral("0"));
    ASSERT_TRUE(ini.save(&error)) << error.toStdString();
    QFile back(path);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("[Options]\nFlex_search=0\n"));
}
