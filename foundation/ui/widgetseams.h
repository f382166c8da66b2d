#pragma once
// Production implementations of the user-facing seams: message boxes with Icelandic
// captions and buttons, the warning window, and Qt's file dialogs.
#include "foundation/seams.h"

namespace glimra {

class WidgetPrompts final : public Prompts {
public:
    void message(MsgKind kind, const QString &text) override;
    bool askYesNo(MsgKind kind, const QString &text) override;
    bool askYesNoDefaultNo(MsgKind kind, const QString &text) override;
    int warn(WarnKind kind, const QString &message, const QString &prompt, QString *value) override;

private:
    static bool ask(MsgKind kind, const QString &text, int defaultButton);
};

class QtFileDialogs final : public FileDialogs {
public:
    QString openFile(const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFile(const QString &caption, const QString &dir, const QString &filter) override;
    QString chooseFolder(const QString &caption, const QString &dir) override;
};

// Installs WidgetPrompts and QtFileDialogs for the life of the program.
void installWidgetSeams();

} // namespace glimra
