/*
 * Builds the background window: a disabled top-level window with a pale fill and one large, bold,
 * light label, which setOwner turns into a staggered grid of copies of the owner's name. The
 * constructor makes the first label. setOwner keeps that label, deletes every other copy and lays
 * out a new set for the given screen size, so it can be called again when the name or the screen
 * changes.
 */
#include "shell/ui/tbackform.h"

#include <QLabel>

namespace glimra {

TbackForm::TbackForm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TbackForm"));
    // Disabled so the window takes no input.
    setEnabled(false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xEE, 0xF2, 0xF6));
    setPalette(pal);
    auto *first = new QLabel(this);
    first->setObjectName(QStringLiteral("Label1"));
    QFont f = first->font();
    f.setPointSize(20);
    f.setBold(true);
    first->setFont(f);
    QPalette lp = first->palette();
    lp.setColor(QPalette::WindowText, QColor(0xC8, 0xD2, 0xDC));
    // The disabled colour is set too, because the window is disabled and its labels would
    // otherwise be drawn in the style's disabled colour.
    lp.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xC8, 0xD2, 0xDC));
    first->setPalette(lp);
    m_labels << first;
}

void TbackForm::setOwner(const QString &ownerName, const QSize &screen)
{
    setWindowTitle(QStringLiteral("Glimra - ") + ownerName);
    QLabel *first = m_labels.first();
    for (int i = 1; i < m_labels.size(); ++i)
        delete m_labels[i];
    m_labels = { first };
    first->setText(ownerName);
    first->adjustSize();
    first->move(30, 30);
    // A column is the label's width plus 60 pixels of gap; for example, a 240-pixel label gives
    // 300-pixel columns.
    const int column = first->width() + 60;
    // Enough rows and columns to overfill the screen: a height of 768 gives 16 rows, and a width
    // of 1024 with 300-pixel columns gives 5 columns, the extras covering the left shift of odd
    // rows.
    const int rows = screen.height() / 50 + 1;
    const int columns = screen.width() / column + 2;
    for (int r = 0; r < rows; ++r) {
        const int top = 30 + r * 80;
        const int shift = (r % 2 == 1) ? column / 2 : 0;
        for (int c = 0; c < columns; ++c) {
            // The first label already sits at 30,30.
            if (r == 0 && c == 0)
                continue;
            auto *copy = new QLabel(ownerName, this);
            copy->setFont(first->font());
            copy->setPalette(first->palette());
            copy->adjustSize();
            copy->move(30 + c * column - shift, top);
            m_labels << copy;
        }
    }
}

} // namespace glimra
