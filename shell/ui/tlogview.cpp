/*
 * Shows a log file in a dialog as read-only, unwrapped, fixed-width text, scrolled to its end,
 * with a single close button. The file is read once in the constructor, decoded with the settings
 * text decoder, and each CRLF pair becomes a single line break. When the file cannot be opened,
 * the view holds a message with the file's error instead. text() returns whatever the view holds,
 * either the log or that message.
 */
#include "shell/ui/tlogview.h"
#include "foundation/ui/windowplacement.h"
#include "settings/inifile.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace glimra {

TLogView::TLogView(const QString &logFile, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TLogView"));
    setWindowTitle(QStringLiteral("Atburðaskráning - ") + QDir::toNativeSeparators(logFile));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("Log"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QFile file(logFile);
    if (file.open(QIODevice::ReadOnly))
        m_text->setPlainText(decodeSettingsText(file.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    else
        m_text->setPlainText(QStringLiteral("Atburðaskráin %1 finnst ekki eða er ekki læsileg: %2")
                                 .arg(QDir::toNativeSeparators(logFile), file.errorString()));
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close = buttons->addButton(QStringLiteral("Loka"), QDialogButtonBox::AcceptRole);
    close->setObjectName(QStringLiteral("Loka"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addWidget(buttons);
    resize(900, 560);
    // Restored after the default size, so a placement stored under this name overrides 900 by 560.
    restoreWindowPlacement(this, QStringLiteral("Atburðaskrá"));
    // The newest lines are at the end.
    m_text->verticalScrollBar()->setValue(m_text->verticalScrollBar()->maximum());
    // moveCursor also scrolls the cursor into view, which keeps the last lines shown.
    m_text->moveCursor(QTextCursor::End);
}

QString TLogView::text() const { return m_text->toPlainText(); }

} // namespace glimra
