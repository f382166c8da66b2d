// The conversions of older printer sections while the settings are read, and the control and
// character files.
#include "printfixture.h"

#include "settings/inifile.h"

using namespace glimra;

namespace {

// This reads the document sections by their index in documentSectionNames, Prentari_1 to
// Prentari_4 into the printer definitions, and IniFormat from Prentarar. Running it again after
// the upgrade checks that memory and file agree.
PrinterSettings fromIni(IniFile &ini)
{
    PrinterSettings s;
    const auto &names = PrinterSettings::documentSectionNames();
    for (size_t i = 0; i < names.size(); ++i)
        for (const QString &key : ini.keys(QString::fromUtf8(names[i])))
            s.documents[i].setValue(key, ini.value(QString::fromUtf8(names[i]), key));
    for (int i = 0; i < 4; ++i)
        for (const QString &key : ini.keys(QStringLiteral("Prentari_%1").arg(i + 1)))
            s.printers[size_t(i)].setValue(key, ini.value(QStringLiteral("Prentari_%1").arg(i + 1), key));
    s.iniFormat = int(ini.value(QStringLiteral("Prentarar"), QStringLiteral("IniFormat")).toInt());
    return s;
}

// Format 2 sections carry their own Port, Stýring and Stafir. The upgrade makes a printer
// definition for each port and points each section at it with Prentari.
TEST(PrinterUpgrade, FormatTwoGetsPrinterDefinitions)
{
    IniFile ini;
    ini.loadBytes("[Prentarar]\nIniFormat=2\n"
                  "[NótuPrentari]\nPort=LPT1:\nStýring=0\nStafir=1\nLengd=1\nForm=0\n"
                  "[TRPrentari]\nPort=LPT2:\nStýring=1\nStafir=1\n"
                  "[ListaPrentari]\nPort=HP\nStýring=2\nStafir=0\nYOffset-Dagbók=3\nInndrag-Dagbók=5\n"
                  "[SkráPrentun]\nPort=c:\\temp\\prentun.txt\n"
                  "[Vottorð]\nPort=lpt2:\nYOffset=4\n"
                  "[Lyfseðill]\nPort=COM1:\n");
    PrinterSettings s = fromIni(ini);
    // The upgrade changes both the in-memory settings and the ini, and the checks below cover
    // both.
    upgradePrinterSections(s, ini);

    EXPECT_EQ(s.iniFormat, 3);
    EXPECT_EQ(ini.value(QStringLiteral("Prentarar"), QStringLiteral("IniFormat")), QStringLiteral("3"));
    struct Def {
        int n;
        const char *port, *styring, *stafir;
    } defs[] = { { 1, "LPT1:", "0", "1" }, { 2, "LPT2:", "1", "1" }, { 3, "HP", "2", "0" } };
    for (const Def &d : defs) {
        const QString section = QStringLiteral("Prentari_%1").arg(d.n);
        EXPECT_EQ(ini.value(section, QStringLiteral("Port")), QString::fromUtf8(d.port)) << d.n;
        EXPECT_EQ(ini.value(section, QStringLiteral("Stýring")), QString::fromUtf8(d.styring)) << d.n;
        EXPECT_EQ(ini.value(section, QStringLiteral("Stafir")), QString::fromUtf8(d.stafir)) << d.n;
    }
    struct Doc {
        const char *section;
        const char *prentari;
    } docs[] = { { "NótuPrentari", "1" }, { "TRPrentari", "2" }, { "ListaPrentari", "3" }, { "Vottorð", "2" },
        { "Lyfseðill", "4" }, { "Dagbók", "3" } };
    for (const Doc &d : docs) {
        const QString section = QString::fromUtf8(d.section);
        EXPECT_EQ(ini.value(section, QStringLiteral("Prentari")), QString::fromUtf8(d.prentari)) << d.section;
        EXPECT_FALSE(ini.hasKey(section, QStringLiteral("Port"))) << d.section;
        EXPECT_FALSE(ini.hasKey(section, QStringLiteral("Stýring"))) << d.section;
    }
    // The file section keeps its own port; the diary's old keys moved; Lengd became a form.
    EXPECT_EQ(
        ini.value(QStringLiteral("SkráPrentun"), QStringLiteral("Port")), QStringLiteral("c:\\temp\\prentun.txt"));
    EXPECT_EQ(ini.value(QStringLiteral("Dagbók"), QStringLiteral("YOffset")), QStringLiteral("3"));
    EXPECT_EQ(ini.value(QStringLiteral("Dagbók"), QStringLiteral("Inndrag")), QStringLiteral("5"));
    EXPECT_FALSE(ini.hasKey(QStringLiteral("ListaPrentari"), QStringLiteral("YOffset-Dagbók")));
    EXPECT_EQ(ini.value(QStringLiteral("Vottorð"), QStringLiteral("YOffset")), QStringLiteral("4"));
    // Lengd=1 with Form=0 becomes Form 2, and YOffset2 is set to 0.
    EXPECT_EQ(ini.value(QStringLiteral("NótuPrentari"), QStringLiteral("Form")), QStringLiteral("2"));
    EXPECT_FALSE(ini.hasKey(QStringLiteral("NótuPrentari"), QStringLiteral("Lengd")));
    EXPECT_EQ(ini.value(QStringLiteral("NótuPrentari"), QStringLiteral("YOffset2")), QStringLiteral("0"));
    // Memory and file agree.
    const PrinterSettings again = fromIni(ini);
    // 14 is the number of document sections compared.
    for (int d = 0; d < 14; ++d)
        EXPECT_EQ(again.documents[size_t(d)].items(), s.documents[size_t(d)].items()) << d;
}

// In format 3 no definitions are made. Lengd is still dropped, while an existing Form 3 stays.
// Dagbók takes the list section's Prentari, 2, and keeps its own YOffset.
TEST(PrinterUpgrade, FormatThreeIsLeftAloneButForTheSmallUpgrades)
{
    IniFile ini;
    ini.loadBytes("[Prentarar]\nIniFormat=3\n[NótuPrentari]\nPrentari=1\nForm=3\nLengd=1\n"
                  "[ListaPrentari]\nPrentari=2\n[Dagbók]\nYOffset=1\n");
    PrinterSettings s = fromIni(ini);
    upgradePrinterSections(s, ini);
    EXPECT_EQ(ini.value(QStringLiteral("NótuPrentari"), QStringLiteral("Form")), QStringLiteral("3"));
    EXPECT_FALSE(ini.hasKey(QStringLiteral("NótuPrentari"), QStringLiteral("Lengd")));
    EXPECT_EQ(ini.value(QStringLiteral("NótuPrentari"), QStringLiteral("YOffset2")), QStringLiteral("0"));
    EXPECT_EQ(ini.value(QStringLiteral("Dagbók"), QStringLiteral("Prentari")), QStringLiteral("2"));
    EXPECT_EQ(ini.value(QStringLiteral("Dagbók"), QStringLiteral("YOffset")), QStringLiteral("1"));
    EXPECT_EQ(s.iniFormat, 3);
    EXPECT_FALSE(ini.hasSection(QStringLiteral("Prentari_1")));
}

// Control lines are "SET:name=bytes", with decimal or $hex bytes. A line with no set before the
// colon applies to every set.
TEST(PrintResourcesFiles, ControlLinesAndTheirFaults)
{
    ControlTable t;
    QStringList problems;
    t.load({ QStringLiteral("OKI:12cpi=27,77"), QStringLiteral("STAR:6inch=$1B,$43,0,6"),
               QStringLiteral(":RevLF=27,106,36"), QStringLiteral("OKI:bad=27,300"), QStringLiteral("no colon=1"),
               QStringLiteral("IBM:x=abc"), QString(), QStringLiteral("OKI:tomt=") },
        &problems);
    // Names are found regardless of case: "12CPI" finds "12cpi".
    EXPECT_EQ(t.find(QStringLiteral("OKI"), QStringLiteral("12CPI")), QByteArray("\x1b\x4d"));
    EXPECT_EQ(t.find(QStringLiteral("STAR"), QStringLiteral("6inch")), QByteArray("\x1b\x43\x00\x06", 4));
    // IBM has no RevLF line of its own, so it gets the common one.
    EXPECT_EQ(t.find(QStringLiteral("IBM"), QStringLiteral("RevLF")), QByteArray("\x1b\x6a\x24"));
    // An empty value is an empty sequence, unlike an absent name, which is nullopt.
    EXPECT_EQ(t.find(QStringLiteral("OKI"), QStringLiteral("tomt")), QByteArray());
    EXPECT_FALSE(t.find(QStringLiteral("OKI"), QStringLiteral("bad")).has_value());
    // The three problems are "bad" (300 does not fit a byte), the line without a colon and "abc".
    // The empty line is skipped without a problem.
    EXPECT_FALSE(t.find(QStringLiteral("STAR"), QStringLiteral("12cpi")).has_value());
    EXPECT_EQ(problems.size(), 3) << problems.join(u'\n').toStdString();
}

// A character line is a character followed by \xHH, a plain character or a backslash-escaped
// character. "ð\d" maps to "d" and "c\\\\" to a backslash.
TEST(PrintResourcesFiles, CharacterLinesInTheirThreeForms)
{
    CharTranslation t;
    QStringList problems;
    t.load({ QStringLiteral("é\\x82"), QStringLiteral("ab"), QStringLiteral("c\\\\"), QStringLiteral("ð\\d"),
               QStringLiteral("日x"), QStringLiteral("e\\xZZ"), QStringLiteral("f") },
        &problems);
    EXPECT_EQ(t.at(0xE9), 130);
    EXPECT_EQ(t.at('a'), 'b');
    EXPECT_EQ(t.at('c'), '\\');
    EXPECT_EQ(t.at(0xF0), 'd');
    // The faulty lines "日x" (outside 0 to 255), "e\xZZ" (bad hex) and the lone "f" add no mapping
    // and give the three problems. 'e' and the unlisted 'z' map to themselves.
    EXPECT_EQ(t.at('e'), 'e');
    EXPECT_EQ(t.at('z'), 'z');
    EXPECT_EQ(problems.size(), 3) << problems.join(u'\n').toStdString();
}

// With an empty folder, each of the five missing files is named as a problem. The control table is
// empty and the character sets map each code to itself.
TEST(PrintResourcesFiles, MissingFilesLeaveEmptyListsAndAreNamed)
{
    QTemporaryDir empty;
    const PrintResources r = PrintResources::fromFolder(empty.path());
    EXPECT_TRUE(r.controls.isEmpty());
    EXPECT_EQ(r.charSets[1].at(0xFE), 0xFE);
    EXPECT_EQ(r.problems.size(), 5);
}

} // namespace

namespace {

// Through the settings' own reading: the hook converts while the settings are read and the
// start-up write-back leaves Vorp.ini in the new format.
TEST(PrinterUpgrade, SettingsReadingRunsTheConversionAndWritesItBack)
{
    QTemporaryDir dir;
    const QString vorp = dir.filePath(QStringLiteral("Vorp.ini"));
    {
        QFile f(vorp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Prentarar]\nIniFormat=2\n[ListaPrentari]\nPort=LPT1:\nStýring=0\nStafir=1\n"
                "[NótuPrentari]\nPort=LPT1:\nStýring=0\nStafir=1\n");
    }
    // The hook is installed before reading so the conversion runs inside the settings' own read.
    Settings::setPrinterUpgrade(&upgradePrinterSections);
    Settings settings;
    ASSERT_TRUE(settings.openLocal(vorp));
    // The format is read before the first part, while it is still 2.
    ASSERT_EQ(settings.readIniFormat(), 2);
    settings.readFirstPart(dir.path(), dir.filePath(QStringLiteral("takkar.txt")));
    QString error;
    // Closing writes the converted sections back to Vorp.ini.
    ASSERT_TRUE(settings.closeFiles(&error)) << error.toStdString();
    // The hook is cleared so that later Settings in other tests do not run it.
    Settings::setPrinterUpgrade({});

    EXPECT_EQ(settings.printers().iniFormat, 3);
    EXPECT_EQ(settings.printers().documents[ListaPrentari].value(QStringLiteral("Prentari")), QStringLiteral("1"));
    IniFile ini;
    ASSERT_TRUE(ini.load(vorp));
    EXPECT_EQ(ini.value(QStringLiteral("Prentarar"), QStringLiteral("IniFormat")), QStringLiteral("3"));
    EXPECT_EQ(ini.value(QStringLiteral("Prentari_1"), QStringLiteral("Port")), QStringLiteral("LPT1:"));
    EXPECT_EQ(ini.value(QStringLiteral("ListaPrentari"), QStringLiteral("Prentari")), QStringLiteral("1"));
    EXPECT_FALSE(ini.hasKey(QStringLiteral("ListaPrentari"), QStringLiteral("Port")));
    // The list section now reaches LPT1: and character set 1 through definition 1.
    const Result<PrintSetup> setup = resolvePrintSetup(settings.printers(), ListaPrentari, false);
    ASSERT_TRUE(setup) << setup.error().toStdString();
    EXPECT_EQ(setup->port, QStringLiteral("LPT1:"));
    EXPECT_EQ(setup->charSet, 1);
}

} // namespace
