/*
 * Runs a modal warning window with a word-wrapped message, an optional prompt with a text box, and
 * the buttons OK, Pappírslaust and Hætta við. The three opna entry points all call run, which
 * shows only the parts asked for, fits the height to the message, centres the window and runs it.
 * Every way of closing is reduced to WarnOk, WarnPaperless or WarnCancel, and an edited value is
 * handed back only on OK.
 */
#include "foundation/ui/twarnform.h"
#include "foundation/seams.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace glimra {

namespace {
// These are the designed width and the smallest height; run may only make the window taller.
constexpr int kWidth = 420;
constexpr int kMinHeight = 170;
} // namespace

TWarnForm::TWarnForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TWarnForm"));
    setWindowTitle(QStringLiteral("Aðvörun"));
    setModal(true);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("Label1"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_prompt = new QLabel(this);
    m_prompt->setObjectName(QStringLiteral("Label2"));
    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("Edit1"));
    m_prompt->setBuddy(m_input);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("B_ok"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Hætta við"), this);
    m_cancel->setObjectName(QStringLiteral("B_cancel"));
    m_paperless = new QPushButton(QStringLiteral("Pappírslaust"), this);
    m_paperless->setObjectName(QStringLiteral("B_paperless"));

    // Each button ends the dialog with its own code, which exec then returns to run.
    connect(m_ok, &QPushButton::clicked, this, [this] { done(WarnOk); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(WarnCancel); });
    connect(m_paperless, &QPushButton::clicked, this, [this] { done(WarnPaperless); });

    auto *inputRow = new QHBoxLayout;
    inputRow->addWidget(m_prompt);
    inputRow->addWidget(m_input, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_paperless);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_message, 1);
    layout->addLayout(inputRow);
    layout->addLayout(buttons);
    setFixedSize(kWidth, kMinHeight);
}

int TWarnForm::opna(const QString &message) { return run(message, false, nullptr, nullptr); }

int TWarnForm::opna2(const QString &message) { return run(message, true, nullptr, nullptr); }

int TWarnForm::opnainput(const QString &message, const QString &prompt, QString &value)
{
    // The value fills the text box and receives the edited text only when the answer is OK.
    return run(message, false, &prompt, &value);
}

int TWarnForm::run(const QString &message, bool paperless, const QString *prompt, QString *value)
{
    m_message->setText(message);
    m_paperless->setVisible(paperless);
    const bool input = prompt != nullptr;
    m_prompt->setVisible(input);
    m_input->setVisible(input);
    if (input) {
        m_prompt->setText(*prompt);
        m_input->setText(*value);
        // The old value is selected so that typing replaces it.
        m_input->selectAll();
        m_input->setFocus();
    } else {
        m_ok->setFocus();
    }
    // Fixed size: the designed one, taller only when a long message needs it.
    const int needed = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(kWidth) : kMinHeight;
    setFixedSize(kWidth, qMax(kMinHeight, needed));
    // The window is centred on the primary screen's free area; without a screen it stays where Qt
    // places it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Escape closes with "Hætta við" (QDialog::reject gives 0; map it).
    int result = exec();
    if (result != WarnOk && result != WarnPaperless)
        result = WarnCancel;
    // On Cancel, Pappírslaust or Escape the caller's value is left unchanged.
    if (input && result == WarnOk)
        *value = m_input->text();
    return result;
}

} // namespace glimra
