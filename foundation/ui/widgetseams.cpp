/*
 * Provides widget-based versions of the program's prompt and file-dialog seams: message boxes and
 * yes/no questions with Icelandic button texts, the warning form, and Qt's file and folder
 * dialogs, each parented to the active window. installWidgetSeams registers one static instance of
 * each through setPrompts and setFileDialogs.
 */
#include "foundation/ui/widgetseams.h"
#include "foundation/ui/twarnform.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace glimra {

namespace {
// Each message kind maps to a box icon, and any other value gives no icon.
QMessageBox::Icon iconOf(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Error:
        return QMessageBox::Critical;
    case MsgKind::Info:
        return QMessageBox::Information;
    case MsgKind::Warning:
        return QMessageBox::Warning;
    case MsgKind::Choice:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}
} // namespace

void WidgetPrompts::message(MsgKind kind, const QString &text)
{
    QMessageBox box(iconOf(kind), askCaption(kind), text, QMessageBox::Ok, QApplication::activeWindow());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

bool WidgetPrompts::askYesNo(MsgKind kind, const QString &text) { return ask(kind, text, QMessageBox::Yes); }

bool WidgetPrompts::askYesNoDefaultNo(MsgKind kind, const QString &text) { return ask(kind, text, QMessageBox::No); }

bool WidgetPrompts::ask(MsgKind kind, const QString &text, int defaultButton)
{
    QMessageBox box(
        iconOf(kind), askCaption(kind), text, QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Já"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Nei"));
    // The default button arrives as an int: askYesNo passes Yes and askYesNoDefaultNo passes No,
    // which decides what Enter answers.
    box.setDefaultButton(QMessageBox::StandardButton(defaultButton));
    // Escape and closing the box answer "Nei".
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

int WidgetPrompts::warn(WarnKind kind, const QString &message, const QString &prompt, QString *value)
{
    TWarnForm form(QApplication::activeWindow());
    switch (kind) {
    case WarnKind::Plain:
        return form.opna(message);
    case WarnKind::Paperless:
        return form.opna2(message);
    case WarnKind::Input: {
        // Without a value the form edits a local string whose text is dropped, so only the button
        // answer comes back.
        QString dummy;
        return form.opnainput(message, prompt, value ? *value : dummy);
    }
    }
    return WarnCancel;
}

QString QtFileDialogs::openFile(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, dir, filter);
}

QString QtFileDialogs::saveFile(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, dir, filter);
}

QString QtFileDialogs::chooseFolder(const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, dir);
}

void installWidgetSeams()
{
    // The instances are static so the pointers handed to setPrompts and setFileDialogs stay valid
    // for the rest of the run.
    static WidgetPrompts prompts;
    static QtFileDialogs dialogs;
    setPrompts(&prompts);
    setFileDialogs(&dialogs);
}

} // namespace glimra
