/*
 * Runs Settings end to end against real files in a temporary folder. Each test writes a Vorp.ini,
 * sometimes with a shared Common.ini or a takkar.txt, reads it through Files::readAll and checks
 * the values, corrections and derived settings that result. What Settings writes is checked by
 * reading the file back through IniFile. readAll makes the calls in start-up order: open Vorp.ini,
 * readCommon, open the shared file it names, readIniFormat, the first part, the vault's key
 * folders, then the second part. closeFiles writes what start-up adds to Vorp.ini, and
 * Save_settings writes the whole file as at closing.
 */
#include "foundation/ansi.h"
#include "settings/settings.h"
#include "testsupport/fakes.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace glimra;

namespace {
// A Vorp.ini (and optionally a shared file) in a temporary folder, read as start-up reads them.
struct Files {
    // Owns the folder; every file path below lives in it and is removed with the struct.
    QTemporaryDir dir;
    QString vorp() const { return dir.filePath(QStringLiteral("Vorp.ini")); }
    QString shared() const { return dir.filePath(QStringLiteral("Common.ini")); }
    // Truncates, so each write replaces the file instead of appending to it.
    void write(const QString &path, const QByteArray &bytes) const
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }
    QByteArray read(const QString &path) const
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // programFolder is where relative data folders resolve; its default /opt/vorp appears in the
    // expected paths of DataFolderRelativeToTheProgramFolder.
    void readAll(Settings &s, const QString &programFolder = QStringLiteral("/opt/vorp"))
    {
        s.openLocal(vorp());
        s.readCommon();
        // The shared path comes from Settings= in [Common], as readCommon found it, so readCommon
        // has to run first.
        s.openShared(s.sharedSettingsPath());
        s.readIniFormat();
        s.readFirstPart(programFolder, dir.filePath(QStringLiteral("takkar.txt")));
        // The vault's key folder is DB inside the temporary folder.
        s.vault().setKeyFolders({ dir.filePath(QStringLiteral("DB")) });
        s.readSecondPart();
    }
};

// Reads one value from saved bytes; the fallback <missing> tells an absent key from an empty one.
QString iniValue(const QByteArray &bytes, const char *section, const char *key)
{
    IniFile ini;
    ini.loadBytes(bytes);
    return ini.value(QString::fromUtf8(section), QString::fromUtf8(key), QStringLiteral("<missing>"));
}
} // namespace

TEST(Settings, VorpIniWinsAndSharedOnlyKeysAreCopiedIntoVorpIni)
{
    Files f;
    f.write(f.shared(), "[Options]\nPrentaHaus=SAMEIGINLEGT\nReikningur=Sameiginlegur titill\n[Læknir]\nNafn=Anna\n");
    f.write(f.vorp(),
        "[Common]\nSettings=" + f.shared().toUtf8() + "\n[Prentarar]\nIniFormat=3\n[Options]\nPrentaHaus=EIGIÐ\n");
    Settings s;
    f.readAll(s);
    // A key present in both files takes Vorp.ini's value, and a key only in the shared file still
    // comes through.
    EXPECT_EQ(s.text(SettingKey::Options_PrentaHaus), QStringLiteral("EIGIÐ"));
    EXPECT_EQ(s.text(SettingKey::Options_Reikningur), QStringLiteral("Sameiginlegur titill"));
    EXPECT_EQ(s.practitioner(1).Nafn, QStringLiteral("Anna"));
    // closeFiles writes the start-up additions: the shared-only Reikningur is copied into
    // Vorp.ini.
    ASSERT_TRUE(s.closeFiles());
    const QByteArray after = f.read(f.vorp());
    EXPECT_EQ(iniValue(after, "Options", "Reikningur"), QStringLiteral("Sameiginlegur titill"));
    EXPECT_EQ(iniValue(after, "Options", "PrentaHaus"), QStringLiteral("EIGIÐ"));
    // The shared file is never written.
    EXPECT_EQ(f.read(f.shared()),
        QByteArray("[Options]\nPrentaHaus=SAMEIGINLEGT\nReikningur=Sameiginlegur titill\n[Læknir]\nNafn=Anna\n"));

    // Also when the start-up write did not happen, the next save writes it.
    f.write(f.vorp(), "[Common]\nSettings=" + f.shared().toUtf8() + "\n[Prentarar]\nIniFormat=3\n");
    // Vorp.ini is replaced behind Settings' back and loses the copied key; Save_settings writes it
    // again from memory.
    ASSERT_TRUE(s.Save_settings());
    EXPECT_EQ(iniValue(f.read(f.vorp()), "Options", "Reikningur"), QStringLiteral("Sameiginlegur titill"));
}

TEST(Settings, VorpIniAloneSectionsIgnoreTheSharedFile)
{
    Files f;
    f.write(f.shared(),
        "[Prentarar]\nIniFormat=3\n[Defaults]\nLeitarsvið=4\n[Gluggar]\nAðal=1 2 3 4\n[ShortCuts]\nHætta=F11\n");
    f.write(f.vorp(), "[Common]\nSettings=" + f.shared().toUtf8() + "\n");
    Settings s;
    s.openLocal(f.vorp());
    s.readCommon();
    s.openShared(s.sharedSettingsPath());
    // IniFormat=3 sits only in the shared file and does not count there, so the format reads 0.
    EXPECT_EQ(s.readIniFormat(), 0);
    s.readFirstPart(QStringLiteral("/p"), QString());
    s.readSecondPart();
    // The Defaults, Gluggar and ShortCuts sections of the shared file are not read, so both
    // lookups are empty and the registration keeps its given F12.
    EXPECT_EQ(s.Default_text(QStringLiteral("Leitarsvið")), QString());
    EXPECT_EQ(s.placement(QStringLiteral("Aðal")), QString());
    QAction quit;
    s.Register_shortcut(&quit, nullptr, QStringLiteral("Hætta"), QStringLiteral("F12"));
    EXPECT_EQ(s.Shortcut_text(QStringLiteral("Hætta")), QStringLiteral("F12"));
}

TEST(Settings, RangeCorrectionsAndUnreadableNumbersTakeTheDefaults)
{
    // Each case stores one key. Out-of-range or unreadable values take the default:
    // Default_open_page 0 and 5 both become 1 while 4 stays, Timeout 50 becomes 10000, and an
    // empty SMS_text_limit gives 160. x3 for LaeknBits reads as 3.
    struct Case {
        const char *section, *key, *stored;
        qint64 expected;
    } cases[] = {
        { "Options", "Default_open_page", "0", 1 },
        { "Options", "Default_open_page", "5", 1 },
        { "Options", "Default_open_page", "4", 4 },
        { "SMS", "SMS_same_delay", "20000", 0 },
        { "SMS", "SMS_same_delay", "-1", 0 },
        { "SMS", "SMS_same_delay", "300", 300 },
        { "SMS", "Timeout", "50", 10000 },
        { "SMS", "Timeout", "20000", 20000 },
        { "SMS", "Update_check_timeout", "30000", 4000 },
        { "SMS", "Update_check_timeout", "abc", 4000 },
        { "SMS", "SMS_text_limit", "", 160 },
        { "Version", "LaeknBits", "x3", 3 },
        { "Scheduler", "Final_hour", "", 18 },
    };
    for (const Case &c : cases) {
        // A fresh folder and a fresh Settings for each case keep one case's key from reaching the
        // next.
        Files f;
        f.write(
            f.vorp(), QByteArray("[Prentarar]\nIniFormat=3\n[") + c.section + "]\n" + c.key + "=" + c.stored + "\n");
        Settings s;
        f.readAll(s);
        // findSettingKey is dereferenced without a check, so every section and key pair here must
        // be in the table.
        EXPECT_EQ(s.number(*findSettingKey(QString::fromUtf8(c.section), QString::fromUtf8(c.key))), c.expected)
            << c.section << "/" << c.key << "=" << c.stored;
    }
}

TEST(Settings, FinalHourDefaultsToTheDiaryHours)
{
    Files f;
    // With Final_hour absent, its value follows Options/DagbókTímar instead of the default of 18
    // seen in the range cases.
    f.write(f.vorp(), "[Options]\nDagbókTímar=20\n");
    Settings s;
    f.readAll(s);
    EXPECT_EQ(s.number(SettingKey::Scheduler_Final_hour), 20);
}

TEST(Settings, DataFolderRelativeToTheProgramFolder)
{
    // A value starting with a backslash hangs under the program folder, and a doubled backslash
    // gives one separator. An empty LOCALDB follows a folder DB but not a server DB, and a missing
    // LOCALDB gives LocalDB. A server written as LOCALDB is replaced by the LocalDB folder, and a
    // server DB is trimmed of its surrounding spaces.
    struct Case {
        QByteArray ini;
        QString data, local;
    } cases[] = {
        { "[Path]\nDB=\\Gogn\nLOCALDB=\n", QStringLiteral("/opt/vorp/Gogn"), QStringLiteral("/opt/vorp/Gogn") },
        { "[Path]\nDB=\\Gogn\\\\x\n", QStringLiteral("/opt/vorp/Gogn/x"), QStringLiteral("/opt/vorp/LocalDB") },
        { "", QStringLiteral("/opt/vorp/DB"), QStringLiteral("/opt/vorp/LocalDB") },
        { "[Path]\nDB=/srv/gogn\nLOCALDB=/srv/stadbundid\n", QStringLiteral("/srv/gogn"),
            QStringLiteral("/srv/stadbundid") },
        // A server is a location, not a folder: kept as written; the local folder stays here.
        { "[Path]\nDB= postgresql://vorp@server:5432/vorp?sslmode=require \nLOCALDB=\n",
            QStringLiteral("postgresql://vorp@server:5432/vorp?sslmode=require"), QStringLiteral("/opt/vorp/LocalDB") },
        { "[Path]\nDB=postgresql://vorp@server/vorp\nLOCALDB=postgresql://vorp@server/local\n",
            QStringLiteral("postgresql://vorp@server/vorp"), QStringLiteral("/opt/vorp/LocalDB") },
    };
    for (const Case &c : cases) {
        Files f;
        f.write(f.vorp(), c.ini);
        Settings s;
        f.readAll(s);
        EXPECT_EQ(s.dataDir(), c.data) << c.ini.constData();
        EXPECT_EQ(s.localDir(), c.local) << c.ini.constData();
    }
}

TEST(Settings, PractitionersUseSuffixedKeysAndAnEmptiedNameDisappears)
{
    Files f;
    // The file is written in the code page with CRLF line ends, and saving keeps it in the code
    // page.
    f.write(f.vorp(),
        toAnsi(QStringLiteral("[Læknir]\r\nNafn=Jón Jónsson\r\nLitur=$ff0000\r\nSérfræðigreinar=5\r\n"
                              "Nafn2=Gunna\r\nTitill2=tannlæknir\r\nLitur2=rautt\r\nNafn3=Siggi\r\n"
                              "[Annað]\r\nÓþekkt=1\r\n")));
    Settings s;
    f.readAll(s);
    // The first practitioner's keys have no suffix; the second and third use suffixes 2 and 3.
    EXPECT_EQ(s.practitioner(1).Nafn, QStringLiteral("Jón Jónsson"));
    // A $ before a colour marks hex: $ff0000 reads as 0xFF0000 and is written back in upper case.
    EXPECT_EQ(s.practitioner(1).Litur, 0xFF0000u);
    EXPECT_EQ(s.practitioner(1).Serfraedigreinar, 5);
    EXPECT_EQ(s.practitioner(2).Titill, QStringLiteral("tannlæknir"));
    EXPECT_EQ(s.practitioner(2).Litur, 0u); // unreadable colour
    EXPECT_EQ(s.practitioner(3).Litur, 0xFFFFFFu); // default
    s.closeFiles();

    // Clearing a name drops every key of that practitioner on save. Later practitioners keep their
    // own suffixes, and their absent colours are written out as the default.
    s.practitioner(2).Nafn.clear();
    ASSERT_TRUE(s.Save_settings());
    const QByteArray bytes = f.read(f.vorp());
    EXPECT_EQ(iniValue(bytes, "Læknir", "Nafn"), QStringLiteral("Jón Jónsson"));
    EXPECT_EQ(iniValue(bytes, "Læknir", "Litur"), QStringLiteral("$FF0000"));
    EXPECT_EQ(iniValue(bytes, "Læknir", "Nafn2"), QStringLiteral("<missing>"));
    EXPECT_EQ(iniValue(bytes, "Læknir", "Titill2"), QStringLiteral("<missing>"));
    EXPECT_EQ(iniValue(bytes, "Læknir", "Nafn3"), QStringLiteral("Siggi"));
    EXPECT_EQ(iniValue(bytes, "Læknir", "Litur3"), QStringLiteral("$FFFFFF"));
    // An unknown section survives the save untouched.
    EXPECT_EQ(iniValue(bytes, "Annað", "Óþekkt"), QStringLiteral("1"));
    EXPECT_TRUE(bytes.contains(toAnsi(QStringLiteral("[Læknir]")))); // still in the code page
}

TEST(Settings, StatusMarksGoToTheDisplayTextsAndBack)
{
    Files f;
    f.write(f.vorp(), "[Status]\nMerki_1=$0000FF:Brotin\nMerki_2=Athuga\nMerki_3=Bráð: strax\n");
    Settings s;
    f.readAll(s);
    // A leading $colour: is split off into markColour and the display text is Merki: plus the
    // label. A colon separates only a $colour, so Bráð: strax keeps its colon.
    EXPECT_EQ(s.displayTexts().value(QStringLiteral("tact_321")), QStringLiteral("Merki: Brotin"));
    EXPECT_EQ(s.markColour(1), 0x0000FFu);
    EXPECT_EQ(s.displayTexts().value(QStringLiteral("tact_322")), QStringLiteral("Merki: Athuga"));
    EXPECT_EQ(s.displayTexts().value(QStringLiteral("tact_323")), QStringLiteral("Merki: Bráð: strax"));
    // An unset mark shows just the prefix.
    EXPECT_EQ(s.displayTexts().value(QStringLiteral("tact_32C")), QStringLiteral("Merki: "));
    EXPECT_TRUE(s.marksHaveColours());
    s.closeFiles();
    ASSERT_TRUE(s.Save_settings());
    const QByteArray bytes = f.read(f.vorp());
    // Saving gives every mark a colour, black when none was stored; an unset mark such as Merki_12
    // is written as #12.
    EXPECT_EQ(iniValue(bytes, "Status", "Merki_1"), QStringLiteral("$0000FF:Brotin"));
    EXPECT_EQ(iniValue(bytes, "Status", "Merki_2"), QStringLiteral("$000000:Athuga"));
    EXPECT_EQ(iniValue(bytes, "Status", "Merki_12"), QStringLiteral("$000000:#12"));
}

TEST(Settings, QuickButtonsFallBackToTakkarTxtOnlyWithoutTheSection)
{
    Files f;
    // takkar.txt is used when Vorp.ini has no [FlýtiTakkar] section; each Tn= line fills slot n.
    f.write(f.dir.filePath(QStringLiteral("takkar.txt")), "T0=Skoðun;Skoðun;$C0FFC0;101\nT3=Flúor;Flúor;$FFFFFF;126\n");
    f.write(f.vorp(), "[Prentarar]\nIniFormat=3\n");
    Settings s;
    f.readAll(s);
    EXPECT_EQ(s.quickButtons()[0], QStringLiteral("Skoðun;Skoðun;$C0FFC0;101"));
    EXPECT_EQ(s.quickButtons()[3], QStringLiteral("Flúor;Flúor;$FFFFFF;126"));
    EXPECT_EQ(s.quickButtons()[1], QString());

    Files g;
    g.write(g.dir.filePath(QStringLiteral("takkar.txt")), "T0=Skoðun;Skoðun;$C0FFC0;101\n");
    // Once the section exists, even with only T1, takkar.txt is ignored entirely, so slot 0 stays
    // empty.
    g.write(g.vorp(), "[FlýtiTakkar]\nT1=Eigin;Eigin;$000000;200\n");
    Settings t;
    g.readAll(t);
    EXPECT_EQ(t.quickButtons()[0], QString());
    EXPECT_EQ(t.quickButtons()[1], QStringLiteral("Eigin;Eigin;$000000;200"));
}

TEST(Settings, PracticeAddressOfTheSecondPlaceTakesTheFirstKennitalaWhenEmpty)
{
    Files f;
    f.write(f.vorp(),
        "[Stofa]\nStofa=5501012345\nHeimili1=Aðalstræti 1\nHeimili2=101 Reykjavík\nSími=5550000\n"
        "Heimili1B=Hafnargata 2\nHeimili2B=230 Reykjanesbær\nSímiB=4210000\n");
    Settings s;
    f.readAll(s);
    PracticeAddress a = s.Practice_address();
    EXPECT_EQ(a.line1, QStringLiteral("Aðalstræti 1"));
    // Choosing the second place switches to the B keys. The empty StofaB takes Stofa's kennitala,
    // and the text setting itself reads it too.
    s.setSecondPlaceChosen(true);
    a = s.Practice_address();
    EXPECT_EQ(a.line1, QStringLiteral("Hafnargata 2"));
    EXPECT_EQ(a.phone, QStringLiteral("4210000"));
    EXPECT_EQ(a.kennitala, QStringLiteral("5501012345"));
    EXPECT_EQ(s.text(SettingKey::Stofa_StofaB), QStringLiteral("5501012345"));
}

TEST(Settings, ShortcutTableRegistersAppliesAndWritesItsEntries)
{
    Files f;
    f.write(f.vorp(), "[ShortCuts]\nKort=Ctrl+K\n");
    Settings s;
    f.readAll(s);
    QAction kort, sækja, kvittun;
    // Register_shortcut uses the stored key when there is one, so Kort gets Ctrl+K and not F2, and
    // otherwise the default it is given.
    s.Register_shortcut(&kort, nullptr, QStringLiteral("Kort"), QStringLiteral("F2"));
    s.Register_shortcut(&sækja, nullptr, QStringLiteral("Sækja"), QStringLiteral("F1"));
    s.Register_shortcut(&kvittun, nullptr, QStringLiteral("Greiðslu-Lína"), QStringLiteral("Shift+F5"));
    EXPECT_EQ(kort.shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
    EXPECT_EQ(sækja.shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(kvittun.shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F5));
    // An unregistered name gives a single space.
    EXPECT_EQ(s.Shortcut_text(QStringLiteral("Ekkert")), QStringLiteral(" "));
    s.Set_shortcut_text(QStringLiteral("Sækja"), QStringLiteral("F11"));
    // Suspend_shortcuts clears each registered action's key. Apply_shortcuts puts back the current
    // table, including the text changed before suspending.
    s.Suspend_shortcuts();
    EXPECT_TRUE(sækja.shortcut().isEmpty());
    s.Apply_shortcuts();
    EXPECT_EQ(sækja.shortcut(), QKeySequence(Qt::Key_F11));
    s.closeFiles();
    ASSERT_TRUE(s.Save_settings());
    const QByteArray bytes = f.read(f.vorp());
    EXPECT_EQ(iniValue(bytes, "ShortCuts", "Sækja"), QStringLiteral("F11"));
    EXPECT_EQ(iniValue(bytes, "ShortCuts", "Kort"), QStringLiteral("Ctrl+K"));
    // Only registered names are written: Ekkert was looked up but never registered.
    EXPECT_EQ(iniValue(bytes, "ShortCuts", "Ekkert"), QStringLiteral("<missing>"));
}

TEST(Settings, DefaultsListAndPlacementsAreWrittenWhole)
{
    Files f;
    f.write(f.vorp(), "[Defaults]\nLeitarsvið=2\nMailMerge=bréf.doc\n[Gluggar]\nDagbók=1 2 3 4\nGamall=9 9\n");
    Settings s;
    f.readAll(s);
    EXPECT_EQ(s.Default_int(QStringLiteral("Leitarsvið")), 2);
    // A non-numeric default reads as 0, but its text is kept and written back.
    EXPECT_EQ(s.Default_int(QStringLiteral("MailMerge")), 0);
    s.Set_default_int(QStringLiteral("Aldurgreining"), 3);
    // Placements are written from the attached callback at save time. A stored placement with no
    // callback, such as Gamall, is dropped.
    s.attachPlacement(QStringLiteral("Dagbók"), [] { return QStringLiteral("10 20 300 400"); });
    s.closeFiles();
    ASSERT_TRUE(s.Save_settings());
    const QByteArray bytes = f.read(f.vorp());
    EXPECT_EQ(iniValue(bytes, "Defaults", "Aldurgreining"), QStringLiteral("3"));
    EXPECT_EQ(iniValue(bytes, "Defaults", "MailMerge"), QStringLiteral("bréf.doc"));
    EXPECT_EQ(iniValue(bytes, "Gluggar", "Dagbók"), QStringLiteral("10 20 300 400"));
    EXPECT_EQ(iniValue(bytes, "Gluggar", "Gamall"), QStringLiteral("<missing>")); // nothing registered it
}

TEST(Settings, PrinterSectionsAreKeptAndRewritten)
{
    Files f;
    f.write(f.vorp(),
        "[Prentarar]\nIniFormat=3\n[NótuPrentari]\nPrentari=1\nNúmer=120\n[ListaPrentari]\nInndrag=2\n"
        "[Prentari_1]\nPort=LPT1:\n");
    Settings s;
    f.readAll(s);
    // documents[0] holds the NótuPrentari section and printers[0] holds Prentari_1.
    EXPECT_EQ(s.printers().documents[0].value(QStringLiteral("Númer")), QStringLiteral("120"));
    EXPECT_EQ(s.printers().printers[0].value(QStringLiteral("Port")), QStringLiteral("LPT1:"));
    s.printers().documents[0].remove(QStringLiteral("Númer")); // taken by the data module
    s.closeFiles();
    ASSERT_TRUE(s.Save_settings());
    const QByteArray bytes = f.read(f.vorp());
    EXPECT_EQ(iniValue(bytes, "NótuPrentari", "Númer"), QStringLiteral("<missing>"));
    // A key missing from ListaPrentari is written with its default of 12.
    EXPECT_EQ(iniValue(bytes, "ListaPrentari", "Skrop-Aldur"), QStringLiteral("12"));
    EXPECT_EQ(iniValue(bytes, "ListaPrentari", "Inndrag"), QStringLiteral("2"));
    EXPECT_EQ(iniValue(bytes, "Prentari_1", "Port"), QStringLiteral("LPT1:"));
}

TEST(Settings, OwnerKennitalaGivesTheInsurerDefaults)
{
    Files f;
    f.write(f.vorp(), "[Stofa]\nEigandi=Tannlæknastofa Jóns\nKennitalaEiganda=120160-3389\n");
    Settings s;
    f.readAll(s);
    EXPECT_EQ(s.ownerName(), QStringLiteral("Tannlæknastofa Jóns"));
    // The owner's kennitala, with its hyphen removed, becomes the default for both insurer fields.
    EXPECT_EQ(s.text(SettingKey::Insurer_Wplace), QStringLiteral("1201603389"));
    EXPECT_EQ(s.text(SettingKey::Insurer_Aowner), QStringLiteral("1201603389"));
}

TEST(Settings, AWholeFileRoundTripsExactlyAsItDid)
{
    // The golden files hold what reading a whole file at start-up and saving it at closing wrote
    // before the key table replaced the hand-written reads and writes: unknown sections and keys,
    // comments, corrections, appended keys and their order, in UTF-8 and in the code page.
    const QString folder = glimra::test::sourceDir() + QStringLiteral("/settings/tests/fixtures/");
    // Reads a fixture as bytes; a missing file fails the test and yields empty bytes.
    auto fixture = [&](const char *name) {
        QFile f(folder + QString::fromLatin1(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        return f.readAll();
    };
    // Makes a code-page copy with CRLF line ends from a UTF-8 fixture, so one golden file checks
    // both encodings.
    auto ansiCrlf = [](const QByteArray &utf8) {
        return toAnsi(QString::fromUtf8(utf8).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    };
    for (const bool ansi : { false, true }) {
        Files f;
        const QByteArray in = fixture("roundtrip.ini");
        f.write(f.vorp(), ansi ? ansiCrlf(in) : in);
        Settings s;
        f.readAll(s);
        // The file after closeFiles is compared with roundtrip.start.ini, and the file after
        // Save_settings with roundtrip.save.ini.
        ASSERT_TRUE(s.closeFiles());
        const QByteArray afterStart = f.read(f.vorp());
        ASSERT_TRUE(s.Save_settings());
        const QByteArray afterSave = f.read(f.vorp());
        // With GLIMRA_WRITE_FIXTURES set, the UTF-8 pass rewrites the golden files instead of
        // checking them. The code-page pass that follows then compares against the freshly written
        // files.
        if (qEnvironmentVariableIsSet("GLIMRA_WRITE_FIXTURES") && !ansi) {
            f.write(folder + QStringLiteral("roundtrip.start.ini"), afterStart);
            f.write(folder + QStringLiteral("roundtrip.save.ini"), afterSave);
            continue;
        }
        const QByteArray start = fixture("roundtrip.start.ini"), save = fixture("roundtrip.save.ini");
        EXPECT_EQ(afterStart, ansi ? ansiCrlf(start) : start) << (ansi ? "ansi" : "utf-8");
        EXPECT_EQ(afterSave, ansi ? ansiCrlf(save) : save) << (ansi ? "ansi" : "utf-8");
    }
}
