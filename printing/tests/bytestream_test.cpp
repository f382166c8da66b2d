// The byte stream of a text job, for each control set and each character set, as it reaches the
// file the printer's Port names.
#include "printfixture.h"

#include <QTemporaryFile>

using namespace glimra;

namespace {

const char *const kLine = "Þóra Ýr Ægisdóttir – ð€ö";

// The line's bytes in each character set: the Icelandic letters at the set's own codes, the
// dash and the euro sign as "-" and "E" (the sets have neither).
const char *textBytes(int charSet)
{
    switch (charSet) {
    case 0:
        return "de f3 72 61 20 dd 72 20 c6 67 69 73 64 f3 74 74 69 72 20 2d 20 f0 45 f6";
    case 1:
        return "8d a2 72 61 20 97 72 20 92 67 69 73 64 a2 74 74 69 72 20 2d 20 8c 45 94";
    case 2:
        return "f0 c6 72 61 20 b1 72 20 d3 67 69 73 64 c6 74 74 69 72 20 2d 20 e4 45 ce";
    default:
        return "e8 a2 72 61 20 ed 72 20 92 67 69 73 64 a2 74 74 69 72 20 2d 20 d0 45 94";
    }
}

struct StreamCase {
    const char *name;
    int controlSet;
    int charSet;
    const char *pitch12; // the "12cpi" sequence
    const char *revLf; // "RevLF"
    const char *pageEnd;
    const char *pitch10;
};

const StreamCase kCases[] = {
    { "OKI", 0, 0, "1b 4d", "1b 6a 24", "0c", "1b 50" },
    { "STAR", 1, 0, "1b 4d", "1b 6a 24", "0c", "1b 50" },
    { "LQ300", 5, 0, "1b 4d", "1b 6a 24", "0c", "1b 50" },
    { "IBM", 6, 0, "1b 3a", "1b 5d", "0c", "12" },
    { "FILE", 3, 0, "", "", "0d 0a", "" },
    { "OKI_PC861", 0, 1, "1b 4d", "1b 6a 24", "0c", "1b 50" },
    { "OKI_Roman8", 0, 2, "1b 4d", "1b 6a 24", "0c", "1b 50" },
    { "OKI_PC850", 0, 3, "1b 4d", "1b 6a 24", "0c", "1b 50" },
};

QByteArray hex(const QStringList &parts) { return QByteArray::fromHex(parts.join(QLatin1Char(' ')).toLatin1()); }

using PrintBytes = test::PrintFixture;

class ByteStream : public test::PrintFixture, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(ByteStream, ReportBytesReachTheFile)
{
    const StreamCase &c = GetParam();
    const QByteArray stafir = QByteArray::number(c.charSet), styring = QByteArray::number(c.controlSet);
    const bool file = c.controlSet == 3;
    if (file) {
        section(SkraPrentun, { { "Port", "Temp\\prentun.txt" }, { "Program", "" }, { "YOffset", "1" } });
        section(ListaPrentari, { { "Prentari", "1" }, { "YOffset", "1" } });
    } else {
        printer(
            2, { { "Port", "utprentun.prn" }, { "Stýring", styring.constData() }, { "Stafir", stafir.constData() } });
        section(ListaPrentari, { { "Prentari", "2" }, { "YOffset", "1" } });
    }
    // An older output of the same name is replaced whole.
    const QString out = file ? path(QStringLiteral("Temp/prentun.txt")) : path(QStringLiteral("utprentun.prn"));
    {
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("gamalt innihald sem á að hverfa");
    }

    ASSERT_TRUE(file ? engine.prentopna(ListaPrentari, true) : engine.prentopna(ListaPrentari))
        << engine.lastError().toStdString();
    engine.prenttitill(QStringLiteral("Listi"));
    EXPECT_TRUE(engine.prentstyring(QStringLiteral("12cpi")));
    EXPECT_TRUE(engine.prentsida());
    EXPECT_TRUE(engine.prentlinur(engine.YOffset()));
    EXPECT_TRUE(engine.prentlina(QString::fromUtf8(kLine)));
    EXPECT_TRUE(engine.prentlinur(-2));
    EXPECT_TRUE(engine.prentsidulok());
    EXPECT_TRUE(engine.prentstyring(QStringLiteral("10cpi")));
    // Nothing reaches the file before the job is closed.
    EXPECT_EQ(read(out), QByteArray("gamalt innihald sem á að hverfa"));
    ASSERT_TRUE(engine.prentloka()) << engine.lastError().toStdString();

    const QString revLf = QString::fromLatin1(c.revLf);
    const QByteArray expected
        = hex({ QString::fromLatin1(c.pitch12), QStringLiteral("0d 0a"), QString::fromLatin1(textBytes(c.charSet)),
            QStringLiteral("0d 0a"), revLf, revLf, QString::fromLatin1(c.pageEnd), QString::fromLatin1(c.pitch10) });
    EXPECT_EQ(read(out).toHex(' '), expected.toHex(' '));
    EXPECT_TRUE(prompts.shown().empty()) << prompts.last().toStdString();
    const QStringList left = filesIn(file ? QStringLiteral("Temp") : QString());
    EXPECT_EQ(left, QStringList(QFileInfo(out).fileName())) << left.join(u',').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sets, ByteStream, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<StreamCase> &info) { return std::string(info.param.name); });

// Control lines of a set win over the line for every set; a set without its own line takes that.
TEST_F(PrintBytes, ControlLineOfTheSetBeforeTheCommonLine)
{
    engine.prentinit(QStringList { QStringLiteral("OKI:12cpi=27,77"), QStringLiteral(":12cpi=15") }, {});
    struct Case {
        const char *styring;
        QByteArray bytes;
    } cases[] = { { "0", QByteArray("\x1b\x4d", 2) }, { "1", QByteArray("\x0f", 1) } };
    for (const Case &c : cases) {
        section(ListaPrentari, { { "Port", "p.prn" }, { "Stýring", c.styring } });
        ASSERT_TRUE(engine.prentopna(ListaPrentari));
        engine.prentstyring(QStringLiteral("12cpi"));
        ASSERT_TRUE(engine.prentloka());
        EXPECT_EQ(read(path(QStringLiteral("p.prn"))), c.bytes) << c.styring;
    }
}

// Characters the Windows code page lacks are printed as their plain letter or "?": one byte for
// every character, none left out.
TEST_F(PrintBytes, CharactersOutsideTheCodePageAreReplacedNotDropped)
{
    section(ListaPrentari, { { "Port", "p.prn" }, { "Stýring", "0" }, { "Stafir", "1" } });
    ASSERT_TRUE(engine.prentopna(ListaPrentari));
    const QString text = QStringLiteral("Łódź ő Ā 日 😀 þ");
    engine.prenttexti(text);
    ASSERT_TRUE(engine.prentloka());
    EXPECT_EQ(read(path(QStringLiteral("p.prn"))),
        QByteArray("?\xa2"
                   "dz o A ? ? \x95",
            14));
}

} // namespace
