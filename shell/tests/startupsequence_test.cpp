// The start-up steps without a window: what the start decides and what the window must show.
#include "programfolder.h"
#include "shell/startupsequence.h"

#include <QDir>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::test;

namespace {
// Runs initProgramState and then the start-up steps in the constructor, keeping the settings,
// state and outcome for the test to inspect.
struct StartRun {
    Settings settings;
    ProgramState state;
    StartupOutcome out;
    explicit StartRun(const ProgramFolder &pf)
    {
        initProgramState(state, pf.path());
        out = runStartupSteps(settings, state);
    }
    // Joins all notice texts with '|' so that a failed check prints what the steps reported.
    QString shown() const
    {
        QStringList texts;
        for (const StartupNotice &n : out.notices)
            texts << n.text;
        return texts.join(QLatin1Char('|'));
    }
};

// An absolute path with native separators, used in place of "{}" in expected messages.
QString folderOf(const ProgramFolder &pf) { return QDir::toNativeSeparators(QDir(pf.path()).absolutePath()); }
} // namespace

TEST(StartupSteps, AGoodProgramFolderStartsWithTheOwnersTitleAndThePictures)
{
    ScriptedPrompts prompts;
    ProgramFolder pf;
    pf.appendIni("[Stofa]\nEigandi=Tannsi ehf.");
    // The steps run without a window and without a main program, over this folder alone.
    StartRun r(pf);
    EXPECT_FALSE(r.out.failed) << r.shown().toStdString();
    // A good folder gives no notice at all.
    EXPECT_TRUE(r.out.notices.isEmpty()) << r.shown().toStdString();
    EXPECT_EQ(r.out.applicationTitle, QStringLiteral("Tannsi ehf."));
    EXPECT_FALSE(r.out.upperJaw.isNull());
    EXPECT_FALSE(r.out.lowerJaw.isNull());
    // DataDir becomes the absolute path of the folder's DB subfolder.
    EXPECT_EQ(r.state.DataDir, QDir(pf.file(QStringLiteral("DB"))).absolutePath());
    EXPECT_EQ(r.state.charTables.value(QStringLiteral("PC861")).size(), 123);
    EXPECT_TRUE(QDir(pf.file(QStringLiteral("Afrit"))).exists());
    // Nothing was shown: the steps only say what the window must show.
    EXPECT_TRUE(prompts.texts().isEmpty());
}

TEST(StartupSteps, WithoutAnOwnerTheTitleStaysGlimra)
{
    ProgramFolder pf;
    // Renaming the key hides the owner while keeping the rest of the file intact.
    pf.write(QStringLiteral("Vorp.ini"), pf.read(QStringLiteral("Vorp.ini")).replace("Eigandi=", "Eigandi_x="));
    StartRun r(pf);
    EXPECT_FALSE(r.out.failed) << r.shown().toStdString();
    EXPECT_EQ(r.out.applicationTitle, QStringLiteral("Glimra"));
}

TEST(StartupSteps, EachCheckEndsTheStartWithItsMessage)
{
    struct Case {
        const char *name;
        std::function<void(ProgramFolder &)> prepare;
        MsgKind kind;
        QString text; // "{}" stands for the program folder
        // Most cases fail; the name-index warning is the only one that lets the start go on. The
        // outdated printer format is a warning and still fails.
        bool failed = true;
    } cases[] = {
        { "no Vorp.ini", [](ProgramFolder &pf) { QFile::remove(pf.file(QStringLiteral("Vorp.ini"))); }, MsgKind::Error,
            QStringLiteral("Stillingaskráin Vorp.ini finnst ekki!  Athugið að setja inn nýjustu útgáfu.") },
        { "old printer format", [](ProgramFolder &pf) { pf.appendIni("[Prentarar]\nIniFormat=1"); }, MsgKind::Warning,
            QStringLiteral("Úrelt INI-format (Prentarar)\r\n\r\nOrsök: IniFormat=1: prentarastillingarnar eru á sniði "
                           "eldri útgáfu.") },
        { "no tables", [](ProgramFolder &pf) { QFile::remove(pf.file(QStringLiteral("DB/patient.db"))); },
            MsgKind::Error,
            QStringLiteral(
                "Gagnagrunnstöflurnar finnast ekki!  Athugið nettengingar og skilgreiningar í Vorp.ini\r\n\r\n{}/DB"
                "\r\n\r\nOrsök: Í möppunni er engin sjúklingatafla.") },
        { "no upper jaw", [](ProgramFolder &pf) { QFile::remove(pf.file(QStringLiteral("resources/ef8.bmp"))); },
            MsgKind::Error,
            QStringLiteral("Mikilvæg skrá fannst ekki!  Athugið uppsetningu forritsins.\r\n\r\n{}/resources/ef8.bmp") },
        { "no lower jaw", [](ProgramFolder &pf) { QFile::remove(pf.file(QStringLiteral("resources/ne8.bmp"))); },
            MsgKind::Error,
            QStringLiteral("Mikilvæg skrá fannst ekki!  Athugið uppsetningu forritsins.\r\n\r\n{}/resources/ne8.bmp") },
        { "name index missing", [](ProgramFolder &pf) { pf.appendIni("[Options]\nFlex_search=1"); }, MsgKind::Warning,
            QStringLiteral("Ef sveigjanleg leit er notuð, þarf fyrst að byggja upp nafna-index í VorpTool"), false },
    };
    for (const Case &c : cases) {
        ProgramFolder pf;
        c.prepare(pf);
        StartRun r(pf);
        EXPECT_EQ(r.out.failed, c.failed) << c.name;
        QString expected = c.text;
        // The rest of the path keeps forward slashes, as in "{}/DB".
        expected.replace(QStringLiteral("{}"), folderOf(pf));
        // Each check ends the start with exactly one notice.
        ASSERT_EQ(r.out.notices.size(), 1) << c.name << ": " << r.shown().toStdString();
        EXPECT_EQ(r.out.notices[0].kind, c.kind) << c.name;
        EXPECT_EQ(r.out.notices[0].text, expected) << c.name;
    }
}

TEST(StartupSteps, ACredentialThatCannotBeOpenedIsToldOnceAndKept)
{
    QTemporaryDir otherKey;
    // Seals with a key kept in a separate temporary folder, so the program folder's vault cannot
    // open the value.
    CredentialVault vault;
    vault.setKeyFolders({ otherKey.path() });
    QString sealed;
    ASSERT_TRUE(vault.seal(QStringLiteral("sjukra.is/password"), QStringLiteral("leyndó"), &sealed));
    ProgramFolder pf;
    pf.appendIni("[sjukra.is]\nPassword=" + sealed.toUtf8());
    StartRun r(pf);
    EXPECT_FALSE(r.out.failed);
    // One warning that starts with the fixed text and names the section and key. The start still
    // goes through.
    ASSERT_EQ(r.out.notices.size(), 1) << r.shown().toStdString();
    EXPECT_EQ(r.out.notices[0].kind, MsgKind::Warning);
    EXPECT_TRUE(r.out.notices[0].text.startsWith(startup_text::sealedUnreadable));
    EXPECT_TRUE(r.out.notices[0].text.contains(QStringLiteral("[sjukra.is] Password: ")));
    // The unreadable sealed value is left in Vorp.ini unchanged.
    EXPECT_TRUE(pf.read(QStringLiteral("Vorp.ini")).contains("Password=" + sealed.toUtf8()));
}

TEST(StartupSteps, TheKeyFileOfAServerPracticeLiesBesideTheSharedSettings)
{
    ProgramState state;
    initProgramState(state, QStringLiteral("/opt/vorp"));
    Settings settings;
    state.DataDir = QStringLiteral("/srv/gogn");
    // With a folder as DataDir, the key folders are the data folder and then the program folder.
    EXPECT_EQ(credentialKeyFolders(state, settings),
        (QStringList { QStringLiteral("/srv/gogn"), QStringLiteral("/opt/vorp") }));
    state.DataDir = QStringLiteral("postgresql://vorp@server/vorp");
    // A URL as DataDir adds no folder, leaving only the program folder.
    EXPECT_EQ(credentialKeyFolders(state, settings), QStringList { QStringLiteral("/opt/vorp") });
    settings.setText(SettingKey::Common_Settings, QStringLiteral("/mnt/stofa/Common.ini"));
    // Naming a shared settings file puts that file's folder first.
    EXPECT_EQ(credentialKeyFolders(state, settings),
        (QStringList { QStringLiteral("/mnt/stofa"), QStringLiteral("/opt/vorp") }));
}

TEST(StartupSteps, AVorpIniThatCannotBeReadSaysWhy)
{
    QByteArray garbage(2048, '\0');
    // The fixed seed makes the bytes the same on every run. fillRange counts in quint32 units, so
    // 2048/4 = 512 values fill the whole array.
    QRandomGenerator(11).fillRange(reinterpret_cast<quint32 *>(garbage.data()), garbage.size() / 4);
    struct Case {
        const char *name;
        QByteArray ini;
        const char *cause;
    } cases[] = {
        { "no printer section", "[Path]\nDB=\\DB\n", "vantar hlutann [Prentarar]" },
        { "no format key", "[Prentarar]\nAnnad=1\n", "vantar IniFormat" },
        { "not a number", "[Prentarar]\nIniFormat=þrír\n", "IniFormat=þrír í hlutanum [Prentarar] er ekki tala" },
        { "empty", "", "Vorp.ini er tóm" },
        { "random bytes", garbage, "stýritákn" },
        { "a text that is no settings file", "Kæri viðtakandi,\nhér er bréfið.\n", "enginn hluti" },
    };
    // Each broken file fails with the printer-format message, followed after "Orsök: " by a cause
    // that names what is wrong.
    for (const Case &c : cases) {
        ProgramFolder pf;
        pf.write(QStringLiteral("Vorp.ini"), c.ini);
        StartRun r(pf);
        EXPECT_TRUE(r.out.failed) << c.name;
        ASSERT_EQ(r.out.notices.size(), 1) << c.name;
        EXPECT_TRUE(r.out.notices[0].text.startsWith(QStringLiteral("Úrelt INI-format (Prentarar)\r\n\r\nOrsök: ")))
            << c.name << ": " << r.out.notices[0].text.toStdString();
        EXPECT_TRUE(r.out.notices[0].text.contains(QString::fromUtf8(c.cause)))
            << c.name << ": " << r.out.notices[0].text.toStdString();
    }
}

TEST(StartupSteps, AVorpIniSavedAsUtf16StartsAndStaysUtf16)
{
    ProgramFolder pf;
    const QString text
        = QString::fromUtf8(pf.read(QStringLiteral("Vorp.ini"))).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // A byte order mark followed by UTF-16LE text.
    pf.write(QStringLiteral("Vorp.ini"), "\xFF\xFE" + QByteArray(QStringEncoder(QStringEncoder::Utf16LE).encode(text)));
    StartRun r(pf);
    EXPECT_FALSE(r.out.failed) << r.shown().toStdString();
    EXPECT_EQ(r.out.applicationTitle, QStringLiteral("Tannlæknastofan"));
    // When the start writes the file back, it keeps the byte order mark, so the file stays UTF-16.
    EXPECT_TRUE(pf.read(QStringLiteral("Vorp.ini")).startsWith("\xFF\xFE"));
}
