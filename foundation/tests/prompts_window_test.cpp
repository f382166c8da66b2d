// The production message boxes and the warning window, answered by clicking them offscreen.
#include "foundation/seams.h"
#include "foundation/ui/twarnform.h"
#include "foundation/ui/widgetseams.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace glimra;

namespace {

// The fields are copied from the live box before `act` answers it, so they stay readable after the
// box is gone.
struct SeenBox {
    QString caption;
    QString text;
    QStringList buttons;
    QString defaultButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// When the next message box is up, records it and lets `act` answer it.
void whenBoxShows(SeenBox *seen, std::function<void(QMessageBox *)> act)
{
    // A zero-delay timer fires only once an event loop runs, which here is the modal loop of the
    // box opened next. So this must be called just before the prompt call, and `act` must close
    // the box or that call never returns.
    QTimer::singleShot(0, [seen, act] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no message box";
            return;
        }
        seen->caption = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        // Button texts are recorded in the order the box lists them.
        for (QAbstractButton *b : box->buttons())
            seen->buttons << b->text();
        if (box->defaultButton())
            seen->defaultButton = box->defaultButton()->text();
        act(box);
    });
}

// Returns nullptr when no button has exactly this text.
QAbstractButton *buttonTexted(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

// Each kind must map to its own caption and icon, with Error shown as Critical and Choice as
// Question. Every kind has exactly the two buttons Já and Nei, and Já is the default.
TEST(MessageBoxes, QuestionsHaveIcelandicButtonsAndCaptions)
{
    WidgetPrompts prompts;
    const struct {
        MsgKind kind;
        const char *caption;
        QMessageBox::Icon icon;
    } kinds[] = {
        { MsgKind::Warning, "Viðvörun", QMessageBox::Warning },
        { MsgKind::Error, "Villa", QMessageBox::Critical },
        { MsgKind::Info, "Upplýsingar", QMessageBox::Information },
        { MsgKind::Choice, "Valkostur", QMessageBox::Question },
    };
    for (const auto &k : kinds) {
        SeenBox seen;
        whenBoxShows(&seen, [](QMessageBox *box) { buttonTexted(box, QStringLiteral("Já"))->click(); });
        // Clicking Já makes askYesNo return true.
        EXPECT_TRUE(prompts.askYesNo(k.kind, QStringLiteral("Á að halda áfram?")));
        EXPECT_EQ(seen.caption, QString::fromUtf8(k.caption));
        EXPECT_EQ(seen.icon, k.icon);
        EXPECT_EQ(seen.text, QStringLiteral("Á að halda áfram?"));
        EXPECT_EQ(seen.buttons.size(), 2);
        EXPECT_TRUE(seen.buttons.contains(QStringLiteral("Já")));
        EXPECT_TRUE(seen.buttons.contains(QStringLiteral("Nei")));
        EXPECT_EQ(seen.defaultButton, QStringLiteral("Já"));
    }
}

// Clicking Nei, closing the window and pressing Escape must each make askYesNo return false.
TEST(MessageBoxes, NeiAndClosingAnswerNo)
{
    WidgetPrompts prompts;
    SeenBox seen;
    whenBoxShows(&seen, [](QMessageBox *box) { buttonTexted(box, QStringLiteral("Nei"))->click(); });
    EXPECT_FALSE(prompts.askYesNo(MsgKind::Warning, QStringLiteral("Eyða?")));

    SeenBox closed;
    whenBoxShows(&closed, [](QMessageBox *box) { box->close(); });
    EXPECT_FALSE(prompts.askYesNo(MsgKind::Choice, QStringLiteral("Eyða?")));

    SeenBox escaped;
    whenBoxShows(&escaped, [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_FALSE(prompts.askYesNo(MsgKind::Choice, QStringLiteral("Eyða?")));
    EXPECT_EQ(escaped.caption, QStringLiteral("Valkostur"));
}

// message() shows a single OK button whatever the kind and returns once it is clicked.
TEST(MessageBoxes, MessagesHaveOneOkButton)
{
    WidgetPrompts prompts;
    const struct {
        MsgKind kind;
        const char *caption;
    } kinds[] = { { MsgKind::Error, "Villa" }, { MsgKind::Info, "Upplýsingar" }, { MsgKind::Warning, "Viðvörun" } };
    for (const auto &k : kinds) {
        SeenBox seen;
        whenBoxShows(&seen, [](QMessageBox *box) { box->buttons().first()->click(); });
        prompts.message(k.kind, QStringLiteral("Skráin finnst ekki"));
        EXPECT_EQ(seen.caption, QString::fromUtf8(k.caption));
        EXPECT_EQ(seen.buttons, QStringList { QStringLiteral("OK") });
        EXPECT_EQ(seen.text, QStringLiteral("Skráin finnst ekki"));
    }
}

// opna shows the plain form with only OK and Cancel visible, Edit1 hidden and OK as the default.
// Children are found by object name, so renaming B_ok, Edit1, B_paperless, B_cancel or Label1
// breaks these tests.
TEST(TWarnFormWindow, PlainFormHasOkAndCancel)
{
    TWarnForm form;
    QStringList visible;
    bool okIsDefault = false;
    // Giving the form as the context ties the lambda to it: it runs once opna's modal loop has
    // started, and Qt drops it if the form is destroyed first.
    QTimer::singleShot(0, &form, [&] {
        // Only visible buttons are collected, so buttons the plain form hides, such as the
        // paperless one, are left out.
        for (auto *b : form.findChildren<QPushButton *>())
            if (b->isVisible())
                visible << b->text();
        okIsDefault = form.findChild<QPushButton *>(QStringLiteral("B_ok"))->isDefault();
        EXPECT_FALSE(form.findChild<QLineEdit *>(QStringLiteral("Edit1"))->isVisible());
        form.findChild<QPushButton *>(QStringLiteral("B_ok"))->click();
    });
    EXPECT_EQ(form.opna(QStringLiteral("Skrárnar eru læstar! Á að reyna aftur?")), WarnOk);
    EXPECT_EQ(visible, (QStringList { QStringLiteral("OK"), QStringLiteral("Hætta við") }));
    EXPECT_TRUE(okIsDefault);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Aðvörun"));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    EXPECT_EQ(form.minimumSize(), form.maximumSize()); // fixed size
}

// opna2 shows a paperless button and returns WarnPaperless when it is clicked. In opna, Escape
// returns WarnCancel.
TEST(TWarnFormWindow, PaperlessAndEscape)
{
    TWarnForm form;
    QTimer::singleShot(0, &form, [&] {
        auto *paperless = form.findChild<QPushButton *>(QStringLiteral("B_paperless"));
        EXPECT_TRUE(paperless->isVisible());
        EXPECT_EQ(paperless->text(), QStringLiteral("Pappírslaust"));
        paperless->click();
    });
    EXPECT_EQ(form.opna2(QStringLiteral("Prenta reikning?")), WarnPaperless);

    QTimer::singleShot(0, &form, [&] { QTest::keyClick(&form, Qt::Key_Escape); });
    EXPECT_EQ(form.opna(QStringLiteral("Gerðu prentarann tilbúinn og smelltu á \"OK\"")), WarnCancel);

    QString value = QStringLiteral("óbreytt");
    QTimer::singleShot(0, &form, [&] {
        form.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("annað"));
        form.findChild<QPushButton *>(QStringLiteral("B_cancel"))->click();
    });
    // value is passed by reference, and the text typed into Edit1 is thrown away because the form
    // is cancelled.
    EXPECT_EQ(form.opnainput(QStringLiteral("Nafn"), QStringLiteral("Nafn:"), value), WarnCancel);
    EXPECT_EQ(value, QStringLiteral("óbreytt")); // cancel leaves the value alone
}

TEST(TWarnFormWindow, LongMessageIsWrappedWhole)
{
    TWarnForm form;
    // The sentence is repeated eight times so the label has to wrap over many lines.
    const QString message = QStringLiteral("Þetta er löng aðvörun sem nær yfir margar línur. ").repeated(8);
    QTimer::singleShot(0, &form, [&] {
        auto *label = form.findChild<QLabel *>(QStringLiteral("Label1"));
        // The label must be at least as tall as its wrapped text needs at its width, so no line is
        // cut off.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        // The screenshot is saved only for a person to look at; nothing checks it.
        form.grab().save(QStringLiteral("/tmp/glimra-twarnform.png"));
        // reject() closes the form the same way as cancel, so opnainput returns WarnCancel.
        form.reject();
    });
    QString value = QStringLiteral("x");
    EXPECT_EQ(form.opnainput(message, QStringLiteral("Gildi:"), value), WarnCancel);
}
