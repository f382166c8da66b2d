// The commands that hand a filled template to another program: the debt-collection claim is
// started with its own arguments (never through a shell) and only when the patient owes; the
// message to SÍ and the e-mail to the patient open the mail address, or say what is missing.
#include "messaging/patientactions.h"
#include "testsupport/fakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace glimra {
namespace {

// The name holds quotes, semicolons and a shell command, so the test shows it arrives as one
// untouched argument.
TemplateSources owing(qint64 charges, qint64 payments)
{
    TemplateSources s;
    s.patientOpen = true;
    s.name = QStringLiteral("Jón \"; rm -rf ~; echo \" Jónsson");
    s.kennitala = QStringLiteral("120380-3389");
    s.charges = charges;
    s.payments = payments;
    return s;
}

TEST(SendClaim, OnlyWhenThePatientOwesAndEachValueInItsOwnArgument)
{
    test::FakeClock clock(QDateTime(QDate(2024, 2, 15), QTime(10, 0)));
    struct Case {
        const char *what;
        qint64 charges, payments;
        QString error; // empty: started
    };
    // A balance of 0 or less (0 − 0, and 5000 − 6000 = −1000) is refused with the same error. 6000
    // − 4500 = 1500 is sent as "1.500".
    const Case cases[] = {
        { "nothing owed", 0, 0, QStringLiteral("Sjúklingurinn skuldar ekkert!") },
        { "paid more than charged", 5000, 6000, QStringLiteral("Sjúklingurinn skuldar ekkert!") },
        { "owes 1.500", 6000, 4500, QString() },
    };
    for (const Case &c : cases) {
        test::RecordingLauncher launcher;
        QStringList arguments;
        QString program;
        launcher.onStart = [&](const QString &p, const QStringList &a) {
            program = p;
            arguments = a;
        };
        ClaimRequest r;
        r.pathTemplate = QStringLiteral("StofnaKrofu.exe");
        // The quotes make "/N#XNAME" one argument whatever blanks the filled name contains.
        // Because no guardian id is set, #XKENN and #XNAME use the patient's values.
        r.parameterTemplate = QStringLiteral("/K#XKENN /T#ID /U#SKULD \"/N#XNAME\"");
        r.idText = QStringLiteral("0042");
        r.sources = owing(c.charges, c.payments);
        const Status done = sendClaim(r);
        EXPECT_EQ(done.error(), c.error) << c.what;
        // A refused claim must start no program at all.
        if (!c.error.isEmpty()) {
            EXPECT_TRUE(launcher.commands.isEmpty()) << c.what;
            continue;
        }
        EXPECT_EQ(program, QStringLiteral("StofnaKrofu.exe"));
        // The quotes inside the name survive because they are inserted after the split, which
        // consumes only the quotes written in the template.
        EXPECT_EQ(arguments,
            (QStringList { QStringLiteral("/K120380-3389"), QStringLiteral("/T0042"), QStringLiteral("/U1.500"),
                QStringLiteral("/NJón \"; rm -rf ~; echo \" Jónsson") }))
            << "the name stays one argument";
    }
}

TEST(SendClaim, AProgramBesideThisOneAndOneThatCannotStart)
{
    QTemporaryDir folder;
    // An empty file is enough for the program to be found in the given program folder.
    QFile beside(QDir(folder.path()).filePath(QStringLiteral("StofnaKrofu.exe")));
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
    beside.close();
    test::RecordingLauncher launcher;
    QString program;
    launcher.onStart = [&](const QString &p, const QStringList &) { program = p; };
    ClaimRequest r;
    r.pathTemplate = QStringLiteral("StofnaKrofu.exe");
    r.idText = QStringLiteral("0042");
    r.sources = owing(100, 0);
    r.programFolder = folder.path();
    EXPECT_TRUE(sendClaim(r));
    // A bare program name is resolved to the file of that name in programFolder, giving its full
    // path.
    EXPECT_EQ(program, beside.fileName());

    // With the launcher made to fail, the error must begin with the message for a program that
    // could not start.
    launcher.succeed = false;
    const Status failed = sendClaim(r);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(failed.error().startsWith(QStringLiteral("Ekki tókst að ræsa innheimtuforritið")))
        << failed.error().toStdString();
}

TEST(MailAddresses, TheQueryToSiAndTheEmailToThePatient)
{
    struct Case {
        const char *what;
        std::function<Status()> run;
        QString error;
        QString opened;
    };
    const QString mailto = QStringLiteral("mailto:#MAIL");
    // Each case runs through std::function so one loop checks both sendSiQuery and
    // sendPatientEmail.
    const Case cases[] = {
        { "SÍ, no patient", [&] { return sendSiQuery(false, mailto, QStringLiteral("a@b.is")); },
            QStringLiteral("Enginn sjúklingur inni!"), QString() },
        { "SÍ, the address set", [&] { return sendSiQuery(true, mailto, QStringLiteral("tannl@sjukra.is")); },
            QString(), QStringLiteral("mailto:tannl@sjukra.is") },
        { "SÍ, none set: the general address", [&] { return sendSiQuery(true, mailto, QString()); }, QString(),
            QStringLiteral("mailto:sjukra@sjukra.is") },
        { "e-mail missing", [&] { return sendPatientEmail(QStringLiteral("  "), mailto); },
            QStringLiteral("Netfang vantar fyrir þennan sjúkling!"), QString() },
        { "e-mail invalid", [&] { return sendPatientEmail(QStringLiteral("jon.example.is"), mailto); },
            QStringLiteral("Netfangið er ógilt!"), QString() },
        { "e-mail", [&] { return sendPatientEmail(QStringLiteral("jon@example.is"), mailto); }, QString(),
            QStringLiteral("mailto:jon@example.is") },
    };
    for (const Case &c : cases) {
        test::RecordingLauncher launcher;
        const Status done = c.run();
        EXPECT_EQ(done.error(), c.error) << c.what;
        // On every error nothing is opened. On success exactly one URL is opened.
        if (c.opened.isEmpty())
            EXPECT_TRUE(launcher.opened.isEmpty()) << c.what;
        else
            EXPECT_EQ(launcher.opened, QList<QUrl> { QUrl(c.opened) }) << c.what;
    }
}

} // namespace
} // namespace glimra
