/*
 * Covers the event log's line layout, appending to the log file in ANSI with CRLF endings, the
 * gating of detail entries by log level, and a write failure that is reported through the prompts
 * seam while logging carries on. It also checks the ANSI round-trip for Icelandic letters. The log
 * file path and the levels are global, so each test resets them at the end.
 */
#include "foundation/ansi.h"
#include "foundation/eventlog.h"
#include "testsupport/fakes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace glimra;

TEST(EventLog, LineFormatPadsShortCaptionsAndKeepsLongOnesWhole)
{
    const QDateTime t(QDate(2026, 12, 14), QTime(9, 5, 7, 42));
    // The layout is the timestamp as yyyy.MM.dd hh:mm:ss.zzz, two spaces, then the caption padded
    // to 12 characters and ": ". For example, "Starting" has 8 characters and gets 4 spaces. The
    // 14-character caption below gets no padding and is not cut.
    EXPECT_EQ(eventLogLine(t, QStringLiteral("Starting"), QStringLiteral("Mainform ready")),
        QStringLiteral("2026.12.14 09:05:07.042  Starting    : Mainform ready"));
    EXPECT_EQ(eventLogLine(t, QStringLiteral("DataForm.laesa"), QStringLiteral("Endurlæsing")),
        QStringLiteral("2026.12.14 09:05:07.042  DataForm.laesa: Endurlæsing"));
    // An empty message drops the ": " part, leaving only the timestamp and the caption.
    EXPECT_EQ(eventLogLine(t, QStringLiteral("Aðeins"), QString()), QStringLiteral("2026.12.14 09:05:07.042  Aðeins"));
}

TEST(EventLog, AppendsInAnsiAndHonoursLevels)
{
    QTemporaryDir dir;
    // The fake clock fixes the time, so both lines carry the same stamp with .000 milliseconds.
    test::FakeClock clock(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
    setEventLogFile(dir.filePath(QStringLiteral("Vorp.log")));
    logLevels() = LogLevels {};
    // Default LogLevels let Log_event through but not Log_details, so "Falið" must not appear in
    // the file.
    Log_event(QStringLiteral("Þjóðskrá"), QStringLiteral("Sótt"));
    Log_details(QStringLiteral("Falið"), QStringLiteral("ekki skrifað"));
    logLevels().details = true;
    Log_details(QStringLiteral("Sýnt"), QStringLiteral("skrifað"));
    QFile f(eventLogFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is read back through fromAnsi, and each entry ends in "\r\n".
    const QString content = fromAnsi(f.readAll());
    EXPECT_EQ(content,
        QStringLiteral("2024.01.02 03:04:05.000  Þjóðskrá    : Sótt\r\n"
                       "2024.01.02 03:04:05.000  Sýnt        : skrifað\r\n"));
    setEventLogFile(QString());
    logLevels() = LogLevels {};
}

TEST(EventLog, WriteFailureShowsTheBoxAndGoesOn)
{
    test::ScriptedPrompts prompts;
    // The folder does not exist, so the write fails. Exactly one prompt must be shown, starting
    // with the path and a line for the reason, and Log_event must return normally.
    setEventLogFile(QStringLiteral("/nonexistent-folder/Vorp.log"));
    Log_event(QStringLiteral("A"), QStringLiteral("b"));
    setEventLogFile(QString());
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_TRUE(prompts.last().startsWith(
        QStringLiteral("Villa kom upp við skrift í skrána: /nonexistent-folder/Vorp.log: \r\nOrsök: ")));
}

TEST(Ansi, RoundTripsIcelandicAndWindowsPunctuation)
{
    const QString s = QStringLiteral("ÁáÐðÉéÍíÓóÚúÝýÞþÆæÖö „€“");
    const QByteArray b = toAnsi(s);
    // Every character becomes a single byte. The euro sign, second to last, becomes 0x80.
    EXPECT_EQ(b.size(), s.size());
    EXPECT_EQ(static_cast<unsigned char>(b.at(b.size() - 2)), 0x80);
    EXPECT_EQ(fromAnsi(b), s);
    // A letter outside the ANSI code page is reported as not fitting and is written as '?'.
    EXPECT_FALSE(fitsAnsi(QStringLiteral("ő")));
    EXPECT_EQ(toAnsi(QStringLiteral("ő")), QByteArray("?"));
}
