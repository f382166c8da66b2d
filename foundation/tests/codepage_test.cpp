/*
 * Tests Char_Xlat, a 256-entry byte translation table, and the ANSI conversions. Each table is
 * built in code, taken from the built-in Windows-to-CP861 set, or read from a file written into a
 * temporary folder. The cases check err, the header name, the entries of xlc that should have
 * changed and nel, which they expect to match the number of pairs read. The same object is read
 * again and again, so each read must replace everything the previous one left.
 */
#include "foundation/ansi.h"
#include "foundation/codepage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace glimra;

namespace {

// EXPECT rather than ASSERT: a failed open is recorded and the path is still returned, so the test
// goes on to the read.
QString writeFile(const QTemporaryDir &dir, const char *name, const QByteArray &content)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
}

} // namespace

TEST(CharXlat, ClearedTable)
{
    Char_Xlat t;
    t.add(65, 66);
    // Init returns every entry to itself and clears the name, undoing the add before it.
    t.Init();
    EXPECT_FALSE(t.xl_needed());
    EXPECT_FALSE(t.is_error());
    EXPECT_TRUE(t.xlcname.isEmpty());
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(t.xlc[size_t(i)], i);
}

TEST(CharXlat, BuiltInWindowsTo861)
{
    Char_Xlat t;
    t.set_win_861();
    EXPECT_EQ(t.xlcname, QStringLiteral("Windows --> CP861"));
    EXPECT_EQ(t.nel, 25);
    EXPECT_EQ(t.xlate_str(QStringLiteral("Plain ASCII 123")), QStringLiteral("Plain ASCII 123"));
    EXPECT_EQ(toAnsi(t.xlate_str(QStringLiteral("þ"))), QByteArray("\x95"));
    // Every Icelandic letter comes out at its code page 861 place, also those whose byte has
    // no Windows-1252 character (É -> 0x90, Þ -> 0x8D).
    EXPECT_EQ(toAnsi(t.xlate_str(QStringLiteral("ÁÉÍÓÚÝÐÞÆÖáéíóúýðþæö"))),
        QByteArray("\xA4\x90\xA5\xA6\xA7\x97\x8B\x8D\x92\x99\xA0\x82\xA1\xA2\xA3\x98\x8C\x95\x91\x94"));
    EXPECT_EQ(t.xlate_bytes(QByteArray("\xFE")), QByteArray("\x95"));
    // A character the ANSI code page cannot hold is kept as it is.
    EXPECT_EQ(t.xlate_str(QStringLiteral("Łþ")), QStringLiteral("Ł") + fromAnsi("\x95"));
}

TEST(CharXlat, ReadsATableFile)
{
    QTemporaryDir dir;
    // The file is in the ANSI code page: the name and the letter tokens too.
    const QByteArray content = toAnsi(QStringLiteral("XLC Mitt borð\r\n"
                                                     "#254 #149 * þ, a comment\r\n"
                                                     "$E6 $91\tA B\n"
                                                     "*only a comment\n"
                                                     "\n"
                                                     "ð #140\n"));
    const QString path = writeFile(dir, "t.cxl", content);
    Char_Xlat t;
    t.read_from_file(path);
    EXPECT_EQ(t.err, Char_Xlat::NoError);
    EXPECT_EQ(t.xlcname, QStringLiteral("Mitt borð"));
    EXPECT_EQ(t.fname, path);
    EXPECT_EQ(t.xlc[254], 149);
    EXPECT_EQ(t.xlc[0xE6], 0x91);
    EXPECT_EQ(t.xlc[size_t('A')], 'B');
    EXPECT_EQ(t.xlc[0xF0], 140);
    EXPECT_EQ(t.nel, 4);
    EXPECT_EQ(toAnsi(t.xlate_str(QStringLiteral("Aþð"))), QByteArray("B\x95\x8C"));

    // The name is cut at 64 characters.
    t.read_from_file(writeFile(dir, "n.cxl", "XLC " + QByteArray(100, 'n') + "\nA B\n"));
    EXPECT_EQ(t.xlcname.size(), 64);
}

TEST(CharXlat, PairsRunAcrossLines)
{
    QTemporaryDir dir;
    Char_Xlat t;
    // A pair may be split across lines: C ends the second line and D, its partner, stands alone on
    // the third.
    t.read_from_file(writeFile(dir, "a.cxl", "XLC\nA B C\nD\n"));
    EXPECT_EQ(t.err, Char_Xlat::NoError);
    EXPECT_TRUE(t.xlcname.isEmpty()); // "XLC" alone: no name
    EXPECT_EQ(t.xlc[size_t('A')], 'B');
    EXPECT_EQ(t.xlc[size_t('C')], 'D');
    EXPECT_EQ(t.nel, 2);
    EXPECT_EQ(t.xlate_str(QStringLiteral("ACE")), QStringLiteral("BDE"));
}

TEST(CharXlat, Errors)
{
    QTemporaryDir dir;
    Char_Xlat t;

    t.read_from_file(dir.filePath(QStringLiteral("missing.cxl")));
    EXPECT_EQ(t.err, Char_Xlat::FileMissing);
    EXPECT_TRUE(t.is_error());

    t.read_from_file(writeFile(dir, "b.cxl", "Table\n#1 #2\n"));
    EXPECT_EQ(t.err, Char_Xlat::BadHeader);
    EXPECT_FALSE(t.xl_needed());

    t.read_from_file(writeFile(dir, "e.cxl", ""));
    EXPECT_EQ(t.err, Char_Xlat::BadHeader);

    // A code outside 0-255 spoils its pair only.
    t.read_from_file(writeFile(dir, "c.cxl", "XLC x\n#300 #1\n#65 #66\n"));
    EXPECT_EQ(t.err, Char_Xlat::BadCode);
    EXPECT_EQ(t.xlc[65], 66);
    EXPECT_EQ(t.xlc[44], 44);

    t.read_from_file(writeFile(dir, "d.cxl", "XLC x\n#65 #66 #67\n"));
    EXPECT_EQ(t.err, Char_Xlat::BadCode); // a code without its partner
    EXPECT_EQ(t.xlc[65], 66);

    // A header with no pairs, or pairs that map a byte to itself such as A A, leave the table
    // unchanged and are reported as ChangesNothing.
    t.read_from_file(writeFile(dir, "h.cxl", "XLC only the header\n"));
    EXPECT_EQ(t.err, Char_Xlat::ChangesNothing);

    t.read_from_file(writeFile(dir, "s.cxl", "XLC x\nA A\n"));
    EXPECT_EQ(t.err, Char_Xlat::ChangesNothing);

    // The bad tokens are a non-digit after #, a non-hex digit after $, a negative code, a decimal
    // too long for any integer and a ten-digit hexadecimal value. Each must spoil only its own
    // pair.
    for (const char *bad : { "#abc #66", "$GG #66", "#-5 #66", "#99999999999999999999 #66", "$FFFFFFFFFF #1" }) {
        t.read_from_file(writeFile(dir, "g.cxl", QByteArray("XLC\n") + bad + "\n#65 #66\n"));
        EXPECT_EQ(t.err, Char_Xlat::BadCode) << bad;
        EXPECT_EQ(t.xlc[65], 66) << bad;
    }
}

TEST(CharXlat, OverLongLinesAndBinaryDoNotHang)
{
    QTemporaryDir dir;
    QByteArray content("XLC big\n");
    // A 300 000-byte token followed by every byte value: either outcome is accepted, and the test
    // asks only that reading ends and that the header name read first is kept.
    content += QByteArray(300000, 'x') + "\n"; // one token far beyond the line limit
    for (int i = 0; i < 256; ++i)
        content += char(i);
    Char_Xlat t;
    t.read_from_file(writeFile(dir, "big.cxl", content));
    EXPECT_TRUE(t.is_error() || t.xl_needed());
    EXPECT_EQ(t.xlcname, QStringLiteral("big"));
}

TEST(Ansi, UnassignedBytesRoundTrip)
{
    // These single bytes have no Windows-1252 character, yet fromAnsi followed by toAnsi must give
    // them back unchanged.
    for (int b : { 0x81, 0x8D, 0x8F, 0x90, 0x9D }) {
        const QByteArray one(1, char(b));
        EXPECT_EQ(toAnsi(fromAnsi(one)), one) << b;
    }
}
