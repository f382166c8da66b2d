/*
 * Provides a non-modal plain-text memo window with a close button, and two variants that differ
 * only in object name, caption and the key of their saved placement. An event filter on the memo
 * catches Ctrl+D. done runs the onClose callback with the memo's text after the dialog closes.
 */
#include "patients/ui/textforms.h"

#include "foundation/dates.h"
#include "foundation/ui/windowplacement.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace glimra {

TMemoForm::TMemoForm(const QString &objectName, const QString &caption, QWidget *parent) : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setModal(false);
    resize(460, 320);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo"));
    m_memo->installEventFilter(this);
    m_loka = new QPushButton(QStringLiteral("Loka"), this);
    m_loka->setObjectName(QStringLiteral("Loka"));
    m_loka->setAutoDefault(false);
    // Loka rejects, so its result goes through done like every other way of closing.
    connect(m_loka, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_memo, 1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_loka);
    layout->addLayout(row);
}

QString TMemoForm::text() const { return m_memo->toPlainText(); }
void TMemoForm::setText(const QString &text) { m_memo->setPlainText(text); }

bool TMemoForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_memo && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_D && (ke->modifiers() & Qt::ControlModifier)) {
            // The date text and a space go in at the cursor and replace any selected text.
            m_memo->textCursor().insertText(Day_text(Day_today()) + u' ');
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TMemoForm::done(int result)
{
    // Visibility is read before the base done hides the window. onClose runs only if the window
    // was showing, so calling done on a hidden window stores nothing a second time.
    const bool wasVisible = isVisible();
    QDialog::done(result);
    if (wasVisible && onClose)
        onClose(text());
}

TTextiForm::TTextiForm(QWidget *parent) : TMemoForm(QStringLiteral("TTextiForm"), QStringLiteral("Texti"), parent)
{
    // Each variant restores its own saved placement, so the two windows keep separate positions.
    restoreWindowPlacement(this, QStringLiteral("Texti"));
}

TVidvForm::TVidvForm(QWidget *parent) : TMemoForm(QStringLiteral("TVidvForm"), QStringLiteral("Viðvörun"), parent)
{
    restoreWindowPlacement(this, QStringLiteral("Viðvörun"));
}

} // namespace glimra
