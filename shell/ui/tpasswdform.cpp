/*
 * Builds the access lock's modal password dialog and registers it as the lock's question.
 * registerPasswdForm gives setAccessAsk a callback that builds a new TPasswdForm on each call and
 * returns what ask() returns: the typed text on OK, nullopt on cancel.
 */
#include "shell/ui/tpasswdform.h"

#include "shell/accesslock.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace glimra {

TPasswdForm::TPasswdForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TPasswdForm"));
    setWindowTitle(QString::fromUtf8("Bókhald er læst!"));
    setWindowModality(Qt::ApplicationModal);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("Passwd"));
    m_field->setEchoMode(QLineEdit::Password);
    auto *label = new QLabel(QString::fromUtf8("&Aðgangsorð:"), this);
    // The & in the label text makes Alt+A a shortcut, and the buddy link moves that focus to the
    // password field.
    label->setBuddy(m_field);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8("Í lagi"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("Hætta við"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_field, 1);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(row);
    outer->addWidget(buttons);
}

std::optional<QString> TPasswdForm::ask()
{
    m_field->clear();
    m_field->setFocus();
    // exec() runs its own event loop until OK or Cancel, and application modality blocks input to
    // every other window meanwhile.
    const bool ok = exec() == QDialog::Accepted;
    const QString typed = m_field->text();
    m_field->clear(); // the typed password stays nowhere
    if (!ok)
        return std::nullopt;
    return typed;
}

void registerPasswdForm(QWidget *mainWindow)
{
    // The QPointer turns null if the main window is destroyed before a later question, so the form
    // then opens without a parent.
    const QPointer<QWidget> parent(mainWindow);
    setAccessAsk([parent]() -> std::optional<QString> {
        TPasswdForm form(parent);
        return form.ask();
    });
}

} // namespace glimra
