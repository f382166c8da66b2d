// The day's reminder run against the local stand-in gateway, on both engines: who is reminded and
// who passed over, the marks 4 and 8, the failures listed, and the stop, crash and time-out cases,
// after which a later run sends no message twice.
#include "diaryfixture.h"
#include "foundation/dates.h"
#include "messaging/reminders.h"
#include "testsupport/fakesmsgateway.h"

#include <QTimer>

namespace glimra {
namespace {

using diary::StoredBooking;
using test::FakeSmsGateway;

TEST(ReminderText, EveryVariable)
{
    // The date is fixed so that %v gives its weekday abbreviation.
    const int day = Day_from_qdate(QDate(2024, 2, 16)); // a Friday
    const ReminderValues v { QStringLiteral("Þóra"), QStringLiteral("Jón Páll Sigmarsson"), day,
        QStringLiteral("10:15"), QStringLiteral("555-1234") };
    struct Case {
        const char *templ;
        const char *expected;
    };
    // %n gives only the patient's first name. %N gives a bare "\n", unlike the "\r\n" of the #
    // templates, and "%%" gives one "%".
    const Case cases[] = {
        { "%T tannlæknir minnir á, að %n á tíma %v. %d kl. %t.  Látið vita í síma %s, ef breyta skal bókun.",
            "Þóra tannlæknir minnir á, að Jón á tíma fös. 16. feb. 2024 kl. 10:15.  Látið vita í síma 555-1234, ef "
            "breyta skal bókun." },
        { "a%Nb", "a\nb" },
        { "100%% %x %", "100% %x " }, // an unknown pair stays, a "%" at the end is dropped
        { "%%n", "%n" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(reminderText(QString::fromUtf8(c.templ), v), QString::fromUtf8(c.expected)) << c.templ;
    ReminderValues longName = v;
    // A first name over 16 letters is cut to 16 and ends with a dot: 19 letters become
    // "Aðalsteinnguðmun.".
    longName.patientName = QStringLiteral("Aðalsteinnguðmundur Jónsson"); // 19 letters
    EXPECT_EQ(reminderText(QStringLiteral("%n"), longName), QStringLiteral("Aðalsteinnguðmun."));
}

TEST(ReminderMessage, CountsAndFailures)
{
    ReminderReport r;
    // With nothing sent and nothing failed, the message is a warning, not information.
    EXPECT_EQ(reminderMessage(r).kind, ReminderMessage::Warning);
    EXPECT_EQ(reminderMessage(r).text, QStringLiteral("Ekkert SMS-skeyti var sent!"));
    // The expected texts use the singular wording for 1 and 21 and the plural for 11 and 3.
    for (const auto &[n, text] :
        std::vector<std::pair<int, const char *>> { { 1, "Alls var sent 1 SMS-skeyti til að minna á tíma!" },
            { 11, "Alls voru send 11 SMS-skeyti til að minna á tíma!" },
            { 21, "Alls var sent 21 SMS-skeyti til að minna á tíma!" },
            { 3, "Alls voru send 3 SMS-skeyti til að minna á tíma!" } }) {
        r.sent = n;
        EXPECT_EQ(reminderMessage(r).text, QString::fromUtf8(text));
        EXPECT_EQ(reminderMessage(r).kind, ReminderMessage::Info);
    }
    r.failures << QStringLiteral("Jón (6901234): 3 Ógilt símanúmer");
    // One failure turns the whole message into an error that lists each failure after a blank
    // line.
    EXPECT_EQ(reminderMessage(r).kind, ReminderMessage::Error);
    EXPECT_TRUE(
        reminderMessage(r).text.startsWith(QStringLiteral("Ekki tókst að senda SMS til:\r\n\r\nJón (6901234)")));
}

class ReminderRunTest : public test::DiaryStoreTest {
protected:
    void SetUp() override
    {
        DiaryStoreTest::SetUp();
        gateway.config = {};
        gateway.config.url = fake.serviceUrl();
        gateway.config.service = QStringLiteral("Prófunargátt");
        // The sent text shows each letter before the blank replaced by the letter in the same
        // position after it, so "Þóra" is sent as "Tora".
        gateway.config.charxlat = QStringLiteral("þöðáéíóúýÞÖÐÁÉÍÓÚÝ todaeiouyTODAEIOUY");
        // The 300 ms time-out is what the no-answer case, delayed by 3000 ms, exceeds.
        gateway.config.timeoutMs = 300;
        // This is the pause expected before a second message to the same number. The run reports
        // it through wait, and the total ends up in waited.
        gateway.config.sameDelayMs = 1500;
    }
    struct Gateway {
        SmsGatewayConfig config;
    } gateway;

    int book(int slot, int uniq, int flags, int len = 1, const QString &text = QString())
    {
        // Every booking is placed on today at the given slot. The returned slot lets the caller
        // look its flags up again.
        putRecord({ today(), slot, uniq, flags, len, text, today() - 3 });
        return slot;
    }
    int flagsAt(int slot)
    {
        for (const StoredBooking &b : records())
            if (b.dags == today() && b.slot == slot)
                return b.flags;
        // A return of −1 means no booking today in that slot.
        return -1;
    }
    ReminderReport runOnce(std::function<bool()> stop = {})
    {
        // A new run each call keeps no state between runs. Anything remembered comes back only
        // from the stored bookings and report rows.
        ReminderRun run(data(), config(), gateway.config,
            QStringLiteral("%T minnir á, að %n á tíma %v. %d kl. %t. Sími %s"), QStringLiteral("555-1234"));
        run.stopRequested = std::move(stop);
        // Waits are added up instead of slept, so the test stays fast and the delays can be
        // checked.
        run.wait = [this](int ms) { waited += ms; };
        return run.run(today(), 0, QStringLiteral("Þóra"));
    }
    QList<SmsReportRow> reportRows()
    {
        const auto rows = SMS_report_rows(data());
        EXPECT_TRUE(rows.ok()) << rows.error().toStdString();
        // A failed read fails the test and returns an empty list.
        return rows ? *rows : QList<SmsReportRow>();
    }

    FakeSmsGateway fake;
    int waited = 0;
};

TEST_P(ReminderRunTest, RemindsWhoShouldBeAndListsFailures)
{
    // The number is typed with a hyphen, and the expected message goes to "6901234".
    const int jon = addPatient(
        { QStringLiteral("Jón Páll Sigmarsson"), QStringLiteral("0101802989"), {}, QStringLiteral("690-1234") });
    const int sent = addPatient({ QStringLiteral("Anna Sent"), {}, {}, QStringLiteral("6905555") });
    const int noSms = addPatient({ QStringLiteral("Gunnar Ekki"), {}, {}, QStringLiteral("6906666") });
    const int shortGsm = addPatient({ QStringLiteral("Sigga Stutt"), {}, {}, QStringLiteral("12-34") });
    const int bad = addPatient({ QStringLiteral("Eva Villa"), {}, {}, QStringLiteral("699 9999") });
    // The bookings cover one sent twice (slots 4 and 20), one already marked, one with no send
    // flag, a number too short, a blocked slot and a number the gateway refuses.
    book(4, jon, diary::FlagSendSms, 2);
    book(8, sent, diary::FlagSendSms | diary::FlagSmsSent);
    book(9, noSms, 0);
    book(10, shortGsm, diary::FlagSendSms);
    book(12, diary::kBlocked, diary::FlagSendSms, 3);
    book(20, jon, diary::FlagSendSms);
    book(24, bad, diary::FlagSendSms);
    fake.byNumber.insert(QStringLiteral("6999999"), FakeSmsGateway::Mode::ErrorText);

    const ReminderReport first = runOnce();
    // Two are sent, and the refused one is a failure. The too-short number is neither sent nor
    // listed, and stays unmarked.
    EXPECT_EQ(first.sent, 2);
    ASSERT_EQ(first.failures.size(), 1);
    EXPECT_TRUE(first.failures[0].contains(QStringLiteral("(6999999): 3 Ógilt símanúmer")))
        << first.failures[0].toStdString();
    EXPECT_TRUE(first.unknown.isEmpty());
    // Three requests reach the gateway because the refused message is also sent to it.
    ASSERT_EQ(fake.messages().size(), 3);
    EXPECT_EQ(fake.messages()[0].to, QStringLiteral("6901234"));
    EXPECT_EQ(fake.messages()[0].text,
        QStringLiteral("Tora minnir a, ad Jon a tima fim. 15. feb. 2024 kl. 09:00. Simi 555-1234"));
    EXPECT_TRUE(fake.messages()[1].text.contains(QLatin1String("kl. 13:00")));
    EXPECT_EQ(waited, 1500); // the second message to the same number waited
    EXPECT_EQ(flagsAt(4), diary::FlagSendSms | diary::FlagSmsSent);
    EXPECT_EQ(flagsAt(20), diary::FlagSendSms | diary::FlagSmsSent);
    // A refused booking keeps only its send flag, so the next run tries it again.
    EXPECT_EQ(flagsAt(24), diary::FlagSendSms); // refused: a later run tries again
    EXPECT_EQ(flagsAt(9), 0);
    EXPECT_EQ(flagsAt(10), diary::FlagSendSms);

    const QList<SmsReportRow> rows = reportRows();
    // One report row is written per request, including the refused one, with the gateway's answer
    // as its result.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].id, jon);
    EXPECT_EQ(rows[0].to, QStringLiteral("6901234"));
    EXPECT_EQ(rows[0].result, QStringLiteral("OK"));
    EXPECT_EQ(rows[0].via, QStringLiteral("Prófunargátt"));
    EXPECT_EQ(rows[2].result, QStringLiteral("3 Ógilt símanúmer"));

    // The later run: only the refused one again, and it goes now.
    fake.byNumber.clear();
    fake.clear();
    // Only the refused booking is left unmarked, so the second run sends exactly that one.
    const ReminderReport second = runOnce();
    EXPECT_EQ(second.sent, 1);
    EXPECT_TRUE(second.failures.isEmpty());
    ASSERT_EQ(fake.messages().size(), 1);
    EXPECT_EQ(fake.messages()[0].to, QStringLiteral("6999999"));
    EXPECT_EQ(flagsAt(24), diary::FlagSendSms | diary::FlagSmsSent);
}

TEST_P(ReminderRunTest, StoppedHalfWayAndRunAgainSendsNothingTwice)
{
    const int a = addPatient({ QStringLiteral("Ari"), {}, {}, QStringLiteral("6900001") });
    const int b = addPatient({ QStringLiteral("Bára"), {}, {}, QStringLiteral("6900002") });
    const int c = addPatient({ QStringLiteral("Cecilía"), {}, {}, QStringLiteral("6900003") });
    book(0, a, diary::FlagSendSms);
    book(1, b, diary::FlagSendSms);
    book(2, c, diary::FlagSendSms);
    // Stopping after the first message leaves slots 1 and 2 unmarked.
    const ReminderReport stopped = runOnce([this] { return fake.messages().size() >= 1; });
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.sent, 1);
    EXPECT_EQ(flagsAt(1), diary::FlagSendSms);
    const ReminderReport rest = runOnce();
    EXPECT_EQ(rest.sent, 2);
    ASSERT_EQ(fake.messages().size(), 3);
    QStringList numbers;
    for (const auto &m : fake.messages())
        numbers << m.to;
    // The rerun sends only the two that were not marked, in slot order, and no number receives two
    // messages.
    EXPECT_EQ(numbers, (QStringList { "6900001", "6900002", "6900003" }));
}

TEST_P(ReminderRunTest, WhileTheRequestRunsTheMarkAndTheRowAreAlreadyStored)
{
    // What a crash during the request leaves: the booking marked and the row saying the answer
    // never came; a later run passes it over.
    const int a = addPatient({ QStringLiteral("Ari"), {}, {}, QStringLiteral("6900001") });
    book(0, a, diary::FlagSendSms);
    int flagsDuring = -1;
    QList<SmsReportRow> rowsDuring;
    // The handler reads the store while the request is still open. This shows that the mark and a
    // pending row are saved before the gateway answers.
    fake.server()->setHandler([&](const test::ReceivedRequest &r) {
        flagsDuring = flagsAt(0);
        rowsDuring = reportRows();
        return fake.answer(r);
    });
    EXPECT_EQ(runOnce().sent, 1);
    EXPECT_EQ(flagsDuring, diary::FlagSendSms | diary::FlagSmsSent);
    ASSERT_EQ(rowsDuring.size(), 1);
    EXPECT_EQ(rowsDuring[0].result, smsPendingResult());
    // Once the answer arrives, the pending row is overwritten with the gateway's result.
    EXPECT_EQ(reportRows()[0].result, QStringLiteral("OK"));
}

TEST_P(ReminderRunTest, NoAnswerIsUnknownNotSentAgainAndEndsTheRun)
{
    const int a = addPatient({ QStringLiteral("Ari"), {}, {}, QStringLiteral("6900001") });
    const int b = addPatient({ QStringLiteral("Bára"), {}, {}, QStringLiteral("6900002") });
    book(0, a, diary::FlagSendSms);
    book(1, b, diary::FlagSendSms);
    fake.byNumber.insert(QStringLiteral("6900001"), FakeSmsGateway::Mode::NoAnswer);
    // The delay is far beyond the 300 ms time-out, so the answer counts as never having come.
    fake.noAnswerDelayMs = 3000;
    const ReminderReport first = runOnce();
    EXPECT_EQ(first.sent, 0);
    // An unknown outcome ends the run, so the second booking is not reached, and it is reported
    // apart from failures.
    EXPECT_TRUE(first.stopped);
    ASSERT_EQ(first.unknown.size(), 1);
    EXPECT_TRUE(first.unknown[0].contains(QStringLiteral("(6900001)")));
    EXPECT_TRUE(first.failures.isEmpty());
    // The booking stays marked, so its message is never sent a second time.
    EXPECT_EQ(flagsAt(0), diary::FlagSendSms | diary::FlagSmsSent);
    EXPECT_EQ(flagsAt(1), diary::FlagSendSms); // not reached: waits for a later run
    const QList<SmsReportRow> rows = reportRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].result.startsWith(smsPendingResult())) << rows[0].result.toStdString();
    const ReminderMessage m = reminderMessage(first);
    EXPECT_EQ(m.kind, ReminderMessage::Error);
    EXPECT_TRUE(m.text.contains(QStringLiteral("óvíst er hvort SMS var sent"))) << m.text.toStdString();

    // A later run: the unknown one is not sent again, the other goes.
    fake.clear();
    fake.byNumber.clear();
    // The later run sends only the booking that was never reached.
    EXPECT_EQ(runOnce().sent, 1);
    ASSERT_EQ(fake.messages().size(), 1);
    EXPECT_EQ(fake.messages()[0].to, QStringLiteral("6900002"));
}

TEST_P(ReminderRunTest, WithoutGatewayEveryReminderIsAFailureAndNothingIsMarked)
{
    const int a = addPatient({ QStringLiteral("Ari"), {}, {}, QStringLiteral("6900001") });
    book(0, a, diary::FlagSendSms);
    book(3, a, diary::FlagSendSms);
    // With no gateway address, every booking is a failure. No booking is marked and no row is
    // written.
    gateway.config.url.clear();
    const ReminderReport r = runOnce();
    EXPECT_EQ(r.sent, 0);
    EXPECT_EQ(r.failures.size(), 2);
    EXPECT_EQ(flagsAt(0), diary::FlagSendSms);
    EXPECT_TRUE(reportRows().isEmpty());
}

// Every test of the suite runs once per diary backend, named after it.
INSTANTIATE_TEST_SUITE_P(Engines, ReminderRunTest, ::testing::ValuesIn(test::diaryBackends()),
    [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

} // namespace
} // namespace glimra
