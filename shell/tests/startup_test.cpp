// The start of Vorp in a throw-away program folder, with the real main window offscreen.
#include "foundation/ansi.h"
#include "foundation/eventlog.h"
#include "programfolder.h"
#include "shell/ui/menuitem.h"
#include "shell/ui/tbackform.h"
#include "shell/ui/tlogview.h"
#include "shell/ui/tmainform.h"
#include "shell/ui/vorpprogram.h"

#include "foundation/ui/windowplacement.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::test;

namespace {
// Builds start options from the throw-away folder's path, lock folder and store file. Each test
// makes its own ProgramFolder, so locks, Vorp.ini and stored component state never carry over from
// one test to the next. "Vorp" is the same name the InstanceGuard checks below pass.
VorpProgram::Options optionsFor(const ProgramFolder &pf)
{
    return { pf.path(), pf.lockFolder(), pf.storeFile(), QStringLiteral("Vorp") };
}

// Looks through every top-level widget by object name rather than asking the program. A window
// made during a failed start would still be caught here even if program.mainform() returned null.
bool anyMainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("TMainform"))
            return true;
    return false;
}

// Parses raw file bytes with IniFile and returns "<missing>" for an absent key. Tests can then
// tell a key removed from the file apart from one written with an empty value.
QString iniValue(const QByteArray &bytes, const char *section, const char *key)
{
    IniFile ini;
    ini.loadBytes(bytes);
    return ini.value(QString::fromUtf8(section), QString::fromUtf8(key), QStringLiteral("<missing>"));
}
} // namespace

// The start must fail with exactly one error prompt and leave no main window, neither through the
// program nor among the top-level widgets.
TEST(Startup, WithoutVorpIniShowsTheErrorAndNoMainWindow)
{
    // Collects each prompt the start shows, so kind and text can be checked without a dialog
    // waiting for input.
    ScriptedPrompts prompts;
    ProgramFolder pf(false);
    VorpProgram program(optionsFor(pf));
    EXPECT_FALSE(program.start({}));
    // ASSERT rather than EXPECT because the following lines index shown()[0].
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].kind, QStringLiteral("error"));
    EXPECT_EQ(prompts.shown()[0].text,
        QStringLiteral("Stillingaskráin Vorp.ini finnst ekki!  Athugið að setja inn nýjustu útgáfu."));
    EXPECT_EQ(program.mainform(), nullptr);
    EXPECT_FALSE(anyMainWindow());
}

TEST(Startup, SecondInstanceIsRefusedUnlessTheFirstArgumentIsExactlyCapitalM)
{
    ProgramFolder pf;
    // This guard holds the instance lock for the whole loop, so every start below meets a running
    // first instance.
    InstanceGuard first(QStringLiteral("Vorp"), pf.lockFolder());
    ASSERT_TRUE(first.isFirst());
    // Each of these must still be refused: no arguments, lowercase "/m", a dash instead of the
    // slash, and "/M" given as the second argument. So the override is case-sensitive and is
    // looked for only in the first argument.
    for (const QStringList &args : { QStringList {}, QStringList { QStringLiteral("/m") },
             QStringList { QStringLiteral("-M") }, QStringList { QStringLiteral("x"), QStringLiteral("/M") } }) {
        ScriptedPrompts prompts;
        VorpProgram program(optionsFor(pf));
        // The joined arguments name the failing case in the test output.
        EXPECT_FALSE(program.start(args)) << args.join(QLatin1Char(' ')).toStdString();
        ASSERT_EQ(prompts.texts(),
            QStringList {
                QStringLiteral("Glimra er þegar í gangi!\r\nNotaðu rofa /M á skipanalínu til að ræsa mörg eintök.") });
        EXPECT_EQ(prompts.shown()[0].kind, QStringLiteral("error"));
        EXPECT_EQ(program.mainform(), nullptr);
    }
    // With "/M" as the first argument, the start goes through while the first guard still holds
    // the lock, and it shows no prompt at all.
    ScriptedPrompts prompts;
    VorpProgram second(optionsFor(pf));
    EXPECT_TRUE(second.start({ QStringLiteral("/M") }));
    ASSERT_NE(second.mainform(), nullptr);
    EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join(QLatin1Char('|')).toStdString();
}

TEST(Startup, NextStartSucceedsAfterTheFirstEndsAndAfterACrash)
{
    ProgramFolder pf;
    {
        // The guard is destroyed at the end of this block, which releases the lock that the next
        // guard must be able to take.
        InstanceGuard first(QStringLiteral("Vorp"), pf.lockFolder());
        ASSERT_TRUE(first.isFirst());
    }
    InstanceGuard again(QStringLiteral("Vorp"), pf.lockFolder());
    EXPECT_TRUE(again.isFirst());
    const QString path = again.lockPath();

    // A lock left behind by a process that has ended (a crash).
    ProgramFolder crashed;
    // Runs a short-lived process and waits for it to end, so its PID belonged to a process that is
    // no longer running.
    QProcess gone;
    gone.start(QStringLiteral("sleep"), { QStringLiteral("0.1") });
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    const QString lock = QDir(crashed.lockFolder()).filePath(QStringLiteral("PREVINST_Vorp.lock"));
    QDir().mkpath(crashed.lockFolder());
    {
        // The lock file as the ended process would have left it.
        QLockFile model(lock);
        // QLockFile writes its own content with the PID on the first line. The file is read while
        // still locked because unlock() deletes it.
        ASSERT_TRUE(model.tryLock(0));
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray content = f.readAll();
        f.close();
        // Keeps everything from the first newline on, so only the PID line changes. For example,
        // "1234\nrest" becomes "<deadPid>\nrest".
        content = QByteArray::number(deadPid) + content.mid(content.indexOf('\n'));
        model.unlock();
        // Writing after unlock() puts back a lock file that no live QLockFile owns, the way a
        // crashed run would leave it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    ASSERT_TRUE(QFile::exists(lock));
    // The guard must treat a lock whose PID has ended as stale and take it.
    InstanceGuard afterCrash(QStringLiteral("Vorp"), crashed.lockFolder());
    EXPECT_TRUE(afterCrash.isFirst());
    EXPECT_FALSE(path.isEmpty());
}

TEST(Startup, MainWindowHasItsSixPagesAndStartsWithoutAPatient)
{
    ScriptedPrompts prompts;
    ProgramFolder pf;
    VorpProgram program(optionsFor(pf));
    ASSERT_TRUE(program.start({}));
    TMainform *m = program.mainform();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->isVisible());
    EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join(QLatin1Char('|')).toStdString();
    // The page control is looked up by object name, so renaming it in the window breaks this test.
    auto *tabs = m->findChild<QTabWidget *>(QStringLiteral("PageControl"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 6);
    const QStringList names = { QStringLiteral("Sækja"), QStringLiteral("Kort"), QStringLiteral("Stofn"),
        QStringLiteral("Status"), QStringLiteral("Perio"), QStringLiteral("Nýr") };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(tabs->tabText(i), names[i]);
        // A page is found by its tab text and is the same widget as the tab at that index.
        EXPECT_EQ(m->page(names[i]), tabs->widget(i));
    }
    // The last page is also reachable by its object name, so page() accepts both kinds of name.
    EXPECT_EQ(m->page(QStringLiteral("Page_Nyr")), tabs->widget(5));
    // No patient: only "Sækja" and "Nýr" are shown, the patient items are off.
    EXPECT_EQ(m->state().OpenPatient, -1);
    EXPECT_TRUE(m->isPageVisible(QStringLiteral("Sækja")));
    EXPECT_TRUE(m->isPageVisible(QStringLiteral("Nýr")));
    EXPECT_FALSE(m->isPageVisible(QStringLiteral("Kort")));
    EXPECT_FALSE(m->menuItem(QStringLiteral("M_patientclose"))->isEnabled());
    EXPECT_EQ(m->currentPageName(), QStringLiteral("Sækja"));
    EXPECT_EQ(m->windowTitle(), QStringLiteral("Glimra - Tannlæknastofan"));
    EXPECT_FALSE(m->upperJaw().isNull());
    EXPECT_FALSE(m->lowerJaw().isNull());
    // Only the entry count of the PC861 character table is checked.
    EXPECT_EQ(m->state().charTables.value(QStringLiteral("PC861")).size(), 123);
    // The start creates the Temp, Afrit and Prent folders in the program folder.
    EXPECT_TRUE(QDir(pf.file(QStringLiteral("Temp"))).exists());
    EXPECT_TRUE(QDir(pf.file(QStringLiteral("Afrit"))).exists());
    EXPECT_TRUE(QDir(pf.file(QStringLiteral("Prent"))).exists());

    // The shortcuts of the table.
    EXPECT_EQ(m->menuItem(QStringLiteral("HaettaM"))->shortcut(), QKeySequence(Qt::Key_F12));
    EXPECT_EQ(m->menuItem(QStringLiteral("M_kvittun"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F9));

    // Opening and closing a patient.
    m->Patient_opened(42, QStringLiteral("42 Jón Jónsson"));
    EXPECT_TRUE(m->isPageVisible(QStringLiteral("Kort")));
    EXPECT_EQ(m->findChild<QLabel *>(QStringLiteral("Sjuklnafnlabel"))->text(), QStringLiteral("42 Jón Jónsson"));
    EXPECT_TRUE(m->menuItem(QStringLiteral("M_patientclose"))->isEnabled());
    int chartWritten = 0;
    // Replaced with a counter so that closing the patient can be shown to write the chart exactly
    // once, without a real chart.
    m->writeChart = [&] { ++chartWritten; };
    // Moving away from the first page first makes the later check meaningful: closing must bring
    // the window back to "Sækja".
    m->showPage(QStringLiteral("Kort"));
    m->menuItem(QStringLiteral("M_patientclose"))->trigger();
    EXPECT_EQ(chartWritten, 1);
    EXPECT_EQ(m->state().OpenPatient, -1);
    // With no patient, patientName() gives a placeholder sentence while the label is left empty.
    EXPECT_EQ(m->patientName(), QStringLiteral("Enginn sjúklingur inni!"));
    EXPECT_TRUE(m->findChild<QLabel *>(QStringLiteral("Sjuklnafnlabel"))->text().isEmpty());
    EXPECT_EQ(m->currentPageName(), QStringLiteral("Sækja"));

    m->Status_text(QStringLiteral("Sækir gögn"));
    // Status_text puts two spaces before the text, but an empty text stays empty with no padding.
    EXPECT_EQ(m->statusText(), QStringLiteral("  Sækir gögn"));
    m->Status_text(QString());
    EXPECT_TRUE(m->statusText().isEmpty());

    // A screenshot for people to look at (GLIMRA_SCREENSHOT names the file).
    if (const QString shot = qEnvironmentVariable("GLIMRA_SCREENSHOT"); !shot.isEmpty()) {
        m->Patient_opened(1001, QStringLiteral("1001  Guðrún Ósk Þórðardóttir  120160-3389"));
        m->showPage(QStringLiteral("Sækja"));
        m->resize(1280, 800);
        QTest::qWait(50);
        EXPECT_TRUE(m->grab().save(shot));
    }
}

TEST(Startup, AFailedCheckShowsItsMessageAndNoMainWindow)
{
    // The checks themselves are tested without a window (startupsequence_test.cpp).
    ScriptedPrompts prompts;
    ProgramFolder pf;
    // Removing the lower-jaw picture makes a start-up check fail. The single error prompt ends
    // with that file's path.
    QFile::remove(pf.file(QStringLiteral("resources/ne8.bmp")));
    VorpProgram program(optionsFor(pf));
    EXPECT_FALSE(program.start({}));
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].kind, QStringLiteral("error"));
    EXPECT_TRUE(prompts.shown()[0].text.endsWith(QStringLiteral("ne8.bmp")));
    EXPECT_FALSE(anyMainWindow());
}

TEST(Startup, ApplicationTitleIsGlimraUntilTheSettingsNameTheOwner)
{
    ScriptedPrompts prompts;
    ProgramFolder pf;
    QString titleInHandler;
    {
        VorpProgram program(optionsFor(pf));
        // Before the settings are read the title is the product's name.
        startupHooks().prepareDataFolder = [&](const QString &, const QString &, const QString &) {
            titleInHandler = QGuiApplication::applicationDisplayName();
        };
        ASSERT_TRUE(program.start({}));
        // The hooks are shared across tests, so this one is cleared; otherwise every later start
        // would run it.
        startupHooks().prepareDataFolder = nullptr;
    }
    EXPECT_EQ(titleInHandler, QStringLiteral("Glimra"));
    // The owner name from the default Vorp.ini replaces the title and stays set after the program
    // object is gone.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Tannlæknastofan"));
}

TEST(Startup, MissingNameIndexWarnsAndGoesOn)
{
    ScriptedPrompts prompts;
    ProgramFolder pf;
    // Turning on the flexible search without a built name index gives a warning, and the start
    // still succeeds.
    pf.appendIni("[Options]\nFlex_search=1");
    VorpProgram program(optionsFor(pf));
    EXPECT_TRUE(program.start({}));
    EXPECT_EQ(prompts.texts(),
        QStringList {
            QStringLiteral("Ef sveigjanleg leit er notuð, þarf fyrst að byggja upp nafna-index í VorpTool") });
}

TEST(Startup, DriveMappingStartsTheProgramAndSleepsOnlyWithinTheLimits)
{
    // Each case pairs a DriveMapDelay with the time the start must sleep. Of these values, 500 and
    // 9999 are slept in full, while 10000, 0 and -5 give no sleep at all.
    struct Case {
        int delay;
        qint64 slept;
    } cases[] = { { 10000, 0 }, { 0, 0 }, { -5, 0 }, { 500, 500 }, { 9999, 9999 } };
    for (const Case &c : cases) {
        ScriptedPrompts prompts;
        FakeClock clock;
        RecordingLauncher launcher;
        ProgramFolder pf;
        // The DriveMap section names tengja.cmd in the folder, so the launcher must be asked to
        // open exactly that file once per start.
        pf.appendIni("[Common]\nSettings=" + pf.file(QStringLiteral("net/Common.ini")).toUtf8()
            + "\n[DriveMap]\nDriveMapPath=" + pf.file(QStringLiteral("tengja.cmd")).toUtf8()
            + "\nDriveMapDelay=" + QByteArray::number(c.delay));
        // Read before the program is made, so the difference covers every sleep of the whole start
        // on the fake clock.
        const qint64 before = clock.ticks();
        VorpProgram program(optionsFor(pf));
        EXPECT_TRUE(program.start({})) << c.delay;
        ASSERT_EQ(launcher.opened.size(), 1) << c.delay;
        EXPECT_EQ(launcher.opened[0].toLocalFile(), pf.file(QStringLiteral("tengja.cmd")));
        EXPECT_EQ(clock.ticks() - before, c.slept) << c.delay;
    }
}

TEST(Startup, SharedFileLayeringThroughAWholeStartAndClose)
{
    ScriptedPrompts prompts;
    ProgramFolder pf;
    // The shared file gives three values, and the own Vorp.ini overrides only PrentaHaus.
    pf.write(QStringLiteral("Common.ini"),
        "[Options]\nPrentaHaus=ÚR SAMEIGN\nReikningur=Sameiginlegur\n"
        "[Sjúklingur]\nAfrita=#NAME\n");
    pf.appendIni(
        "[Common]\nSettings=" + pf.file(QStringLiteral("Common.ini")).toUtf8() + "\n[Options]\nPrentaHaus=EIGIN\n");
    {
        VorpProgram program(optionsFor(pf));
        ASSERT_TRUE(program.start({}));
        Settings &s = program.mainform()->settings();
        // The own value wins over the shared one, and values absent from the own file come from
        // the shared file.
        EXPECT_EQ(s.text(SettingKey::Options_PrentaHaus), QStringLiteral("EIGIN"));
        EXPECT_EQ(s.text(SettingKey::Options_Reikningur), QStringLiteral("Sameiginlegur"));
        // Closing asks the exit question, so its answer is queued before close() is called.
        prompts.answerYes(); // "Viltu loka Glimra núna?"
        program.mainform()->close();
    }
    const QByteArray vorp = pf.read(QStringLiteral("Vorp.ini"));
    // After closing, Vorp.ini holds its own value plus the values taken from the shared file.
    EXPECT_EQ(iniValue(vorp, "Options", "PrentaHaus"), QStringLiteral("EIGIN"));
    EXPECT_EQ(iniValue(vorp, "Options", "Reikningur"), QStringLiteral("Sameiginlegur"));
    EXPECT_EQ(iniValue(vorp, "Sjúklingur", "Afrita"), QStringLiteral("#NAME"));
    // The shared file is byte for byte as it was written, so closing never writes Common.ini.
    EXPECT_EQ(pf.read(QStringLiteral("Common.ini")),
        QByteArray("[Options]\nPrentaHaus=ÚR SAMEIGN\nReikningur=Sameiginlegur\n"
                   "[Sjúklingur]\nAfrita=#NAME\n"));
}

TEST(Closing, SaveQuestionComesBeforeTheExitQuestion)
{
    ScriptedPrompts prompts;
    ProgramFolder pf;
    VorpProgram program(optionsFor(pf));
    ASSERT_TRUE(program.start({}));
    TMainform *m = program.mainform();
    // With autosave off, a changed record is asked about; with the exit warning on, the exit
    // question follows.
    m->menuItem(QStringLiteral("M_autosave"))->setChecked(false);
    m->menuItem(QStringLiteral("M_warnexit"))->setChecked(true);
    int saved = 0;
    // Stands in for the real save and counts calls; returning true reports success.
    m->saveMasterRecord = [&] {
        ++saved;
        return true;
    };
    m->Patient_opened(7, QStringLiteral("7 Anna"));
    m->setStofnModified(true);

    // Answers are used in the order the prompts appear: yes to saving, no to closing Glimra.
    prompts.answerYes().answerNo(); // save: yes; close Glimra: no
    // close() returns false and the window stays open, yet the save has already happened and
    // StofnModified is cleared.
    EXPECT_FALSE(m->close());
    EXPECT_TRUE(m->isVisible());
    EXPECT_EQ(prompts.texts(),
        (QStringList { QStringLiteral("Upplýsingar um sjúklinginn hafa breyst! Viltu vista þær?"),
            QStringLiteral("Viltu loka Glimra núna?") }));
    EXPECT_EQ(saved, 1);
    EXPECT_FALSE(m->state().StofnModified);
    EXPECT_EQ(prompts.shown()[1].kind, QStringLiteral("choice"));

    // Answered: closes, writes the chart of the open patient and the settings.
    int chart = 0;
    m->writeChart = [&] { ++chart; };
    // A changed practitioner name checks that the settings are written when the close goes
    // through.
    m->settings().practitioner(1).Nafn = QStringLiteral("Ný Nafnsdóttir");
    prompts.clear();
    prompts.answerYes();
    EXPECT_TRUE(m->close());
    // The save question does not come again because the record was saved in the first round.
    EXPECT_EQ(prompts.texts(), QStringList { QStringLiteral("Viltu loka Glimra núna?") });
    EXPECT_EQ(chart, 1);
    EXPECT_EQ(iniValue(pf.read(QStringLiteral("Vorp.ini")), "Læknir", "Nafn"), QStringLiteral("Ný Nafnsdóttir"));
}

TEST(Closing, AutosaveAndNoExitWarningCloseWithoutQuestions)
{
    ScriptedPrompts prompts;
    ProgramFolder pf;
    VorpProgram program(optionsFor(pf));
    ASSERT_TRUE(program.start({}));
    TMainform *m = program.mainform();
    // M_autosave keeps the value the start gave it. With that value, the changed record is saved
    // without a question, and with the exit warning off, no prompt appears.
    m->menuItem(QStringLiteral("M_warnexit"))->setChecked(false);
    int saved = 0;
    m->saveMasterRecord = [&] {
        ++saved;
        return true;
    };
    m->setStofnModified(true);
    EXPECT_TRUE(m->close());
    EXPECT_TRUE(prompts.texts().isEmpty());
    EXPECT_EQ(saved, 1);
}

TEST(Closing, EmptiedPractitionerDisappearsFromTheFile)
{
    ScriptedPrompts prompts;
    ProgramFolder pf;
    // Three practitioners, with a colour for the second.
    pf.appendIni("[Læknir]\nNafn=Fyrsti\nNafn2=Annar\nLitur2=$00FF00\nNafn3=Þriðji");
    VorpProgram program(optionsFor(pf));
    ASSERT_TRUE(program.start({}));
    TMainform *m = program.mainform();
    m->menuItem(QStringLiteral("M_warnexit"))->setChecked(false);
    // Emptying the second name makes the close drop both Nafn2 and Litur2. The third keeps its
    // number and is not moved up.
    m->settings().practitioner(2).Nafn.clear();
    ASSERT_TRUE(m->close());
    const QByteArray vorp = pf.read(QStringLiteral("Vorp.ini"));
    EXPECT_EQ(iniValue(vorp, "Læknir", "Nafn"), QStringLiteral("Fyrsti"));
    EXPECT_EQ(iniValue(vorp, "Læknir", "Nafn2"), QStringLiteral("<missing>"));
    EXPECT_EQ(iniValue(vorp, "Læknir", "Litur2"), QStringLiteral("<missing>"));
    EXPECT_EQ(iniValue(vorp, "Læknir", "Nafn3"), QStringLiteral("Þriðji"));
}

TEST(EventLog, LongCaptionIsWrittenWholeAndEmptyTextWritesTheCaptionAlone)
{
    ScriptedPrompts prompts;
    // A fixed clock with milliseconds, so every log line carries a known timestamp.
    FakeClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7, 42)));
    ProgramFolder pf;
    VorpProgram program(optionsFor(pf));
    ASSERT_TRUE(program.start({}));
    Log_event(QStringLiteral("DataForm.laesa"), QStringLiteral("Endurlæsing"));
    Log_event(QStringLiteral("Stutt"), QStringLiteral("texti"));
    Log_event(QStringLiteral("Aðeins"), QString());
    const QByteArray log = pf.read(QStringLiteral("Vorp.log"));
    // The caption field is 12 characters wide: "Stutt" gets 7 spaces and "FormCreate" gets 2. A
    // longer caption such as "DataForm.laesa" is written whole. Lines end in CRLF and non-ASCII
    // text is in the ANSI encoding, hence toAnsi.
    EXPECT_TRUE(log.contains(toAnsi(QStringLiteral("2026.12.14 09:05:07.042  DataForm.laesa: Endurlæsing\r\n"))));
    EXPECT_TRUE(log.contains("2026.12.14 09:05:07.042  Stutt       : texti\r\n"));
    // An empty text writes the caption alone, with no padding and no colon.
    EXPECT_TRUE(log.contains(toAnsi(QStringLiteral("2026.12.14 09:05:07.042  Aðeins\r\n"))));
    EXPECT_TRUE(log.contains("FormCreate  : Endir\r\n"));
    EXPECT_TRUE(log.contains("FormCreate  : Fyrir lestur stillinga"));
    clock.advance(1500);
    // Elapsed_ms measures against the program clock, so advancing the fake clock by 1500 gives
    // 1500.
    EXPECT_EQ(Elapsed_ms(QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7, 42))), 1500);
}

TEST(ComponentState, CheckMarksAndTextsAreStoredAndRestored)
{
    ScriptedPrompts prompts;
    ProgramFolder pf;
    {
        VorpProgram program(optionsFor(pf));
        ASSERT_TRUE(program.start({}));
        TMainform *m = program.mainform();
        // Both check marks differ from how the start sets them, so restoring them on the next
        // start proves they were stored when the window closed.
        m->menuItem(QStringLiteral("M_warnexit"))->setChecked(false);
        m->menuItem(QStringLiteral("M_debug_details"))->setChecked(true);
        ASSERT_TRUE(m->close());
    }
    VorpProgram again(optionsFor(pf));
    ASSERT_TRUE(again.start({}));
    TMainform *m = again.mainform();
    EXPECT_FALSE(m->menuItem(QStringLiteral("M_warnexit"))->isChecked());
    EXPECT_TRUE(m->menuItem(QStringLiteral("M_debug_details"))->isChecked());
    // A restored M_debug_details turns on detailed logging, and unchecking it below turns that
    // logging off again.
    EXPECT_TRUE(logLevels().details);
    // Never changed here, so it keeps the state it was built with.
    EXPECT_TRUE(m->menuItem(QStringLiteral("M_showwarning"))->isChecked()); // designed state
    // The list date field shows today from the program clock in the locale's short format.
    EXPECT_EQ(m->findChild<QLineEdit *>(QStringLiteral("Listdate"))->text(),
        QLocale().toString(appClock().today(), QLocale::ShortFormat));
    m->menuItem(QStringLiteral("M_debug_details"))->setChecked(false);
    EXPECT_FALSE(logLevels().details);
}

TEST(Startup, BackgroundWindowWhenTheOptionIsOn)
{
    ScriptedPrompts prompts;
    ProgramFolder pf;
    // Turns on the background window and names an owner for its title and label.
    pf.appendIni("[Options]\nBakgrunnur=1\n[Stofa]\nEigandi=Tannsi ehf.");
    VorpProgram program(optionsFor(pf));
    ASSERT_TRUE(program.start({}));
    TbackForm *back = program.mainform()->backForm();
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isVisible());
    // The background window is shown but disabled, so it takes no input. Its title is "Glimra - "
    // followed by the owner, its first label sits at (30,30) and its second label shows the owner.
    EXPECT_FALSE(back->isEnabled());
    EXPECT_EQ(back->windowTitle(), QStringLiteral("Glimra - Tannsi ehf."));
    ASSERT_GT(back->labels().size(), 2);
    EXPECT_EQ(back->labels()[0]->pos(), QPoint(30, 30));
    EXPECT_EQ(back->labels()[1]->text(), QStringLiteral("Tannsi ehf."));
}

TEST(Startup, DataModuleHookRunsAtItsPlaceAndCanEndTheStart)
{
    ScriptedPrompts prompts;
    ProgramFolder pf;
    QString seenDataDir;
    // The hook receives the state with DataDir already set and can end the start by returning
    // false. Its own message is the only prompt, so the start adds none of its own.
    startupHooks().createDataModule = [&](Settings &, ProgramState &state, QString *error) {
        seenDataDir = state.DataDir;
        *error = QStringLiteral("Fann ekki gögn! Er móðurstöð í sambandi?");
        Show_error(*error);
        return false;
    };
    VorpProgram program(optionsFor(pf));
    EXPECT_FALSE(program.start({}));
    // Cleared because the hooks are shared across tests.
    startupHooks().createDataModule = nullptr;
    EXPECT_EQ(seenDataDir, QDir(pf.file(QStringLiteral("DB"))).absolutePath());
    EXPECT_EQ(prompts.texts(), QStringList { QStringLiteral("Fann ekki gögn! Er móðurstöð í sambandi?") });
    EXPECT_FALSE(anyMainWindow());
}

TEST(Startup, TheBenchmarkSwitchEndsTheProgramRightAfterTheMainWindowShowsAndWritesNoSettings)
{
    ScriptedPrompts prompts;
    ProgramFolder pf;
    {
        // A first start writes what the start writes (sealing, shared values, its own format).
        VorpProgram first(optionsFor(pf));
        // The first start writes Vorp.ini, so the second start has nothing left to change.
        ASSERT_TRUE(first.start({}));
    }
    const QByteArray ini = pf.read(QStringLiteral("Vorp.ini"));
    const QDateTime written = QFileInfo(pf.file(QStringLiteral("Vorp.ini"))).lastModified();
    // Makes run() end right after the main window shows. It is unset after the run so later tests
    // are not affected.
    qputenv("GLIMRA_QUIT_AFTER_SHOW", "1");
    int shown = 0;
    VorpProgram program(optionsFor(pf));
    // Fires inside run()'s event loop, once the window has been shown.
    QTimer::singleShot(0, [&] {
        if (program.mainform() && program.mainform()->isVisible())
            ++shown;
    });
    const int code = program.run({});
    qunsetenv("GLIMRA_QUIT_AFTER_SHOW");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join(QLatin1Char('|')).toStdString();
    // Nothing changed, so the start did not write Vorp.ini again.
    EXPECT_EQ(pf.read(QStringLiteral("Vorp.ini")), ini);
    // Both the bytes and the modification time are unchanged, so the benchmark start wrote no
    // settings.
    EXPECT_EQ(QFileInfo(pf.file(QStringLiteral("Vorp.ini"))).lastModified(), written);
}

TEST(Startup, TheMainWindowHasAMinimumSizeAndDialogsOpenCentredOnIt)
{
    ScriptedPrompts prompts;
    ProgramFolder pf;
    // A stored placement smaller than the minimum size: the size is raised to the minimum while
    // the position is kept.
    pf.appendIni("[Gluggar]\nAðal=40 30 300 200");
    VorpProgram program(optionsFor(pf));
    ASSERT_TRUE(program.start({}));
    TMainform *m = program.mainform();
    EXPECT_GE(m->width(), TMainform::kMinimumSize.width());
    EXPECT_GE(m->height(), TMainform::kMinimumSize.height());
    EXPECT_EQ(m->pos(), QPoint(40, 30));

    // A dialog without a placement of its own opens over the middle of the main window, at the
    // size its layout asks for.
    QDialog dialog(m);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Prófun á staðsetningu"), &dialog));
    // "Prófun" has no stored placement, so the dialog falls back to centring on its parent.
    restoreWindowPlacement(&dialog, QStringLiteral("Prófun"));
    dialog.show();
    // Gives the window system time to place the dialog before its frame is measured.
    QTest::qWait(20);
    const QPoint gap = dialog.frameGeometry().center() - m->frameGeometry().center();
    // Allows up to 4 pixels of rounding or frame difference between the two centres.
    EXPECT_LE(gap.manhattanLength(), 4) << gap.x() << "," << gap.y();
    EXPECT_LT(dialog.width(), 400);
}

TEST(Startup, AtFirstShowingTheTextWindowsTakeTheChosenFontAndThePhoneButtonItsCaption)
{
    ScriptedPrompts prompts;
    ProgramFolder pf;
    QFont chosen(QStringLiteral("DejaVu Serif"), 15);
    {
        // The store is written and closed in this block so that the start reads these values.
        ComponentStore store(pf.storeFile());
        store.setValue(QStringLiteral("Stillingar"), QStringLiteral("FontDialog.Font"), chosen.toString());
        store.setValue(QStringLiteral("Stillingar"), QStringLiteral("M_phone_data_ws.checked"), false);
        store.sync();
    }
    // A notes window and a page with the phone button, made before the main window shows.
    QWidget notes;
    notes.setObjectName(QStringLiteral("TTextiForm"));
    auto *memo = new QPlainTextEdit(&notes);
    QWidget stofn;
    auto *phones = new QPushButton(QStringLiteral("?"), &stofn);
    phones->setObjectName(QStringLiteral("B_getphones"));

    VorpProgram program(optionsFor(pf));
    ASSERT_TRUE(program.start({}));
    EXPECT_EQ(memo->font().family(), chosen.family());
    EXPECT_EQ(memo->font().pointSize(), 15);
    EXPECT_EQ(phones->text(), QStringLiteral("Skoða ja.is"));
    // Changing the check mark changes the caption right away.
    program.mainform()->menuItem(QStringLiteral("M_phone_data_ws"))->setChecked(true);
    EXPECT_EQ(phones->text(), QStringLiteral("Sækja símanúmer"));
}

TEST(Startup, TheComponentStateIsWrittenAtDestructionWhenClosingDidNotWriteIt)
{
    ScriptedPrompts prompts;
    ProgramFolder pf;
    {
        VorpProgram program(optionsFor(pf));
        ASSERT_TRUE(program.start({}));
        // The window is never closed, so only the program's destruction can store this check mark.
        program.mainform()->menuItem(QStringLiteral("M_warnexit"))->setChecked(false);
        // Ended without closing the window (the session ended).
    }
    VorpProgram again(optionsFor(pf));
    ASSERT_TRUE(again.start({}));
    EXPECT_FALSE(again.mainform()->menuItem(QStringLiteral("M_warnexit"))->isChecked());
}

TEST(MenuItems, EveryItemAndButtonEitherWorksOrSaysItIsNotThereYet)
{
    ScriptedPrompts prompts;
    RecordingLauncher launcher;
    ProgramFolder pf;
    VorpProgram program(optionsFor(pf));
    ASSERT_TRUE(program.start({}));
    TMainform *m = program.mainform();
    // Every MenuItem in the window must have a handler, and the streamed name and text identify
    // any that lack one.
    const QList<MenuItem *> items = m->findChildren<MenuItem *>();
    ASSERT_GT(items.size(), 40);
    for (MenuItem *item : items)
        EXPECT_TRUE(item->hasHandler()) << item->objectName().toStdString() << " " << item->text().toStdString();

    // Items and buttons of commands not built yet say so; an empty submenu too.
    for (const char *name : { "M_about", "M_checkupdate", "M_contents", "M_thjodskra" }) {
        prompts.clear();
        QAction *a = m->menuItem(QString::fromLatin1(name));
        // Enabled first because a disabled QAction ignores trigger(), and some items start
        // disabled.
        a->setEnabled(true);
        a->trigger();
        EXPECT_EQ(prompts.texts(), QStringList { QStringLiteral("Ekki tiltækt enn") }) << name;
    }
    prompts.clear();
    auto *thjodskra = m->findChild<QToolButton *>(QStringLiteral("ThjSkrButton"));
    // The button must already be enabled, because click() does nothing on a disabled button.
    ASSERT_TRUE(thjodskra->isEnabled());
    thjodskra->click();
    EXPECT_EQ(prompts.texts(), QStringList { QStringLiteral("Ekki tiltækt enn") });
    prompts.clear();
    QMenu *fylgi = m->menu(QStringLiteral("Fylgiskjmenu_menu"));
    // The submenu holds just one placeholder item, which gives the same message.
    ASSERT_EQ(fylgi->actions().size(), 1);
    fylgi->actions()[0]->trigger();
    EXPECT_EQ(prompts.texts(), QStringList { QStringLiteral("Ekki tiltækt enn") });
    // Without a data module, clearing the locks has nothing to clear, and says why.
    prompts.clear();
    // No data module exists in these tests, so clearing locks reports that the data is not open.
    m->menuItem(QStringLiteral("delock"))->trigger();
    EXPECT_EQ(prompts.texts(), QStringList { QStringLiteral("Gögnin eru ekki opin.") });
}

TEST(MenuItems, TheEventLogOpensInTheSystemsViewerOrElseInTheProgram)
{
    ScriptedPrompts prompts;
    RecordingLauncher launcher;
    ProgramFolder pf;
    VorpProgram program(optionsFor(pf));
    ASSERT_TRUE(program.start({}));
    TMainform *m = program.mainform();
    // The log is first handed to the system launcher, and no in-program viewer is made.
    m->menuItem(QStringLiteral("M_logview"))->trigger();
    ASSERT_EQ(launcher.opened.size(), 1);
    EXPECT_EQ(launcher.opened[0].toLocalFile(), pf.file(QStringLiteral("Vorp.log")));
    EXPECT_EQ(m->findChild<TLogView *>(), nullptr);

    // When the launcher fails, the log opens in a TLogView inside the program that shows the
    // file's text, and no prompt appears.
    launcher.succeed = false; // no program is set for the file
    m->menuItem(QStringLiteral("M_logview"))->trigger();
    auto *view = m->findChild<TLogView *>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->text().contains(QStringLiteral("FormCreate  : Fyrir lestur stillinga")))
        << view->text().toStdString();
    EXPECT_TRUE(prompts.texts().isEmpty());
}
