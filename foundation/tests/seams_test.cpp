/*
 * Covers the seams that stand between the program and the outside world. While a
 * test::ScriptedPrompts exists, the Ask_ and Show_ calls go to it instead of a real window: each
 * question uses up the next scripted answer, and each prompt is recorded with its caption and
 * answer. TWarnForm is a modal window whose calls block, so a zero-delay timer queued beforehand
 * acts on it from inside its event loop. http() is run against a test::LocalHttpServer with canned
 * replies, and appClock() against a test::FakeClock.
 */
#include "foundation/seams.h"
#include "foundation/ui/twarnform.h"
#include "testsupport/fakes.h"
#include "testsupport/localhttpserver.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace glimra;

TEST(Prompts, ScriptedNoToAskWarningGivesFalse)
{
    // The scripted answers are used up in the order they are queued.
    test::ScriptedPrompts prompts;
    prompts.answerNo();
    EXPECT_FALSE(Ask_warning(QStringLiteral("Á að eyða?")));
    // shown() holds one entry per prompt, in order.
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].caption, QStringLiteral("Viðvörun"));
    EXPECT_EQ(prompts.shown()[0].answer, QStringLiteral("Nei"));
    // False here means the one scripted answer was used.
    EXPECT_FALSE(prompts.unansweredQuestions());
}

TEST(Prompts, CaptionsByKind)
{
    test::ScriptedPrompts prompts;
    // Two answers are queued for the two questions; Show_info asks nothing, yet it is still
    // recorded as the third entry.
    prompts.answerYes().answerYes();
    EXPECT_TRUE(Ask_confirm(QStringLiteral("a")));
    // The kind picks the caption, so this yes/no question is captioned as an error.
    EXPECT_TRUE(Ask_yes_no(QStringLiteral("b"), MsgKind::Error));
    Show_info(QStringLiteral("c"));
    EXPECT_EQ(prompts.shown()[0].caption, QStringLiteral("Valkostur"));
    EXPECT_EQ(prompts.shown()[1].caption, QStringLiteral("Villa"));
    EXPECT_EQ(prompts.shown()[2].caption, QStringLiteral("Upplýsingar"));
}

TEST(TWarnFormWindow, InputTakesTypedTextOnOk)
{
    TWarnForm form;
    QString value = QStringLiteral("gamalt");
    // opnainput below blocks until the window closes. This zero-delay timer fires once its event
    // loop runs, types into the field and clicks OK. A failed ASSERT only leaves the lambda.
    QTimer::singleShot(0, &form, [&] {
        auto *edit = form.findChild<QLineEdit *>(QStringLiteral("Edit1"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QStringLiteral("gamalt"));
        edit->setText(QStringLiteral("nýtt"));
        form.findChild<QPushButton *>(QStringLiteral("B_ok"))->click();
    });
    // The value passed in is shown as the starting text, and the typed text is written back into
    // it on OK.
    EXPECT_EQ(form.opnainput(QStringLiteral("Skilaboð"), QStringLiteral("Gildi:"), value), WarnOk);
    EXPECT_EQ(value, QStringLiteral("nýtt"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Aðvörun"));
}

TEST(TWarnFormWindow, EscapeIsCancel)
{
    TWarnForm form;
    // reject() is what Escape triggers on a QDialog; opna2 then returns WarnCancel.
    QTimer::singleShot(0, &form, [&] { form.reject(); });
    EXPECT_EQ(form.opna2(QStringLiteral("Prenta?")), WarnCancel);
}

TEST(HttpSeam, TalksToLocalServerAndTimesOut)
{
    // The /slow path gets 3000 in the last field while the read time-out below is 300, so that
    // request has to end timed out. Every other path echoes the request body.
    test::LocalHttpServer server([](const test::ReceivedRequest &r) {
        if (r.path == "/slow")
            return test::CannedResponse { 200, "text/plain", "seint", 3000 };
        return test::CannedResponse { 200, "text/plain", "svar:" + r.body, 0 };
    });
    HttpRequest req;
    req.method = "POST";
    // baseUrl() gives bytes, hence fromLatin1.
    req.url = QUrl(QString::fromLatin1(server.baseUrl() + "/a"));
    req.body = "halló";
    HttpResponse res = http().send(req);
    EXPECT_TRUE(res.ok()) << res.error.toStdString();
    EXPECT_EQ(res.body, QByteArray("svar:halló"));

    req.url = QUrl(QString::fromLatin1(server.baseUrl() + "/slow"));
    // The same request is reused, so it is still a POST with the same body.
    req.readTimeoutMs = 300;
    res = http().send(req);
    EXPECT_FALSE(res.ok());
    EXPECT_TRUE(res.timedOut);
}

TEST(HttpSeam, AnswerTooLargeOrTooSlowIsDropped)
{
    test::LocalHttpServer server([](const test::ReceivedRequest &r) {
        // Every path answers with 64 KiB of 'x'.
        test::CannedResponse res { 200, "text/plain", QByteArray(64 * 1024, 'x'), 0 };
        if (r.path == "/trickle")
            res.trickleMs = 20; // never still long enough for the read time-out
        return res;
    });
    HttpRequest req;
    req.url = QUrl(QString::fromLatin1(server.baseUrl() + "/big"));
    // A limit below the reply size marks the reply tooLarge and leaves its body empty.
    req.maxReplyBytes = 1000;
    HttpResponse res = http().send(req);
    EXPECT_TRUE(res.tooLarge);
    EXPECT_FALSE(res.ok());
    EXPECT_TRUE(res.body.isEmpty());
    // With 0 the same large reply comes through, so 0 sets no limit.
    req.maxReplyBytes = 0;
    EXPECT_TRUE(http().send(req).ok());

    req.url = QUrl(QString::fromLatin1(server.baseUrl() + "/trickle"));
    req.readTimeoutMs = 200;
    // The trickle keeps resetting the read time-out, so only the 500 ms total limit can end this
    // request. The elapsed-time check shows it did.
    req.totalTimeoutMs = 500;
    QElapsedTimer timer;
    timer.start();
    res = http().send(req);
    EXPECT_TRUE(res.timedOut);
    EXPECT_FALSE(res.ok());
    EXPECT_LT(timer.elapsed(), 3000);
}

TEST(ClockSeam, FakeClockStandsStillUntilMoved)
{
    // The fake clock is fixed at 08:30 on a leap day. sleep(1000) moves it on by exactly one
    // second and does not wait.
    test::FakeClock fake(QDateTime(QDate(2024, 2, 29), QTime(8, 30)));
    EXPECT_EQ(appClock().today(), QDate(2024, 2, 29));
    appClock().sleep(1000);
    EXPECT_EQ(appClock().now().time(), QTime(8, 30, 1));
}
