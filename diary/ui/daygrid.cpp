/*
 * Shows the book's current day as a four-column table and paints booking colours over it. The
 * model keeps only a row count and reads each cell from the DiaryBook when asked, so reload()
 * either resets the model (the slot count changed) or reports every cell changed. The delegate
 * gets each row's SlotRec through the model's slotAt() and asks the openPatient callback which
 * patient to highlight.
 */
#include "diary/ui/daygrid.h"

#include <QPainter>

namespace glimra {

DayGridModel::DayGridModel(diary::DiaryBook &book, QObject *parent) : QAbstractTableModel(parent), m_book(book)
{
    // The row count comes from the configuration, not from the day's records; slotAt() covers rows
    // that have no record.
    m_rows = book.config().slotsPerDay();
}

void DayGridModel::reload()
{
    const int rows = m_book.config().slotsPerDay();
    // Views cache the row count, so a changed number of slots needs a full reset; dataChanged
    // alone would leave the old row count in the view.
    if (rows != m_rows) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    // With zero rows, index(-1, 3) would be invalid, so no signal is sent.
    if (m_rows > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, 3));
}

int DayGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }
int DayGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 4; }

const diary::SlotRec *DayGridModel::slotAt(int row) const
{
    const diary::DayBuffer &d = m_book.day();
    // The records can be fewer than the configured rows; such rows give nullptr and show only
    // their time.
    return row >= 0 && row < int(d.recs.size()) ? &d.recs[size_t(row)] : nullptr;
}

QVariant DayGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const int row = index.row();
    // The time depends only on the configuration and the row, so it shows even when the row has no
    // record; it has no tooltip.
    if (index.column() == 0)
        return role == Qt::DisplayRole ? diary::slottimi(m_book.config(), row) : QVariant();
    const diary::SlotRec *r = slotAt(row);
    if (!r)
        return {};
    switch (index.column()) {
    case 1:
        return r->name;
    case 2:
        return r->phones;
    case 3:
        return r->text;
    }
    return {};
}

QVariant DayGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 1:
        return QStringLiteral("Nafn");
    case 2:
        return QStringLiteral("Símar");
    case 3:
        return QStringLiteral("Texti");
    }
    // The time column (section 0) gets an empty header.
    return QString();
}

DayGridDelegate::DayGridDelegate(DayGridModel &model, std::function<int()> openPatient, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model), m_openPatient(std::move(openPatient))
{
}

QColor DayGridDelegate::bookingColour(int patient, int openPatient)
{
    // Blocked is tested first. A patient of -1 or below never matches, so with no open patient
    // (-1) every booking is lime.
    if (patient == diary::kBlocked)
        return QColor(Qt::red);
    if (patient >= 0 && patient == openPatient)
        return QColor(Qt::cyan); // aqua
    return QColor(Qt::green); // lime
}

void DayGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const diary::SlotRec *r = m_model.slotAt(index.row());
    // Free slots and rows without a record keep the default look.
    if (!r || r->isFree()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Without a callback the open patient counts as -1, so no booking is drawn aqua.
    const QColor colour = bookingColour(r->patient, m_openPatient ? m_openPatient() : -1);
    if (index.column() == 0) {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        // Part 0 is the booking's first slot: the cell is filled and the time drawn in black over
        // it. Later parts keep the normal look plus a bar 6 pixels wide, from right() - 5 to
        // right().
        if (r->part == 0) {
            painter->fillRect(option.rect, colour);
            painter->save();
            painter->setPen(Qt::black);
            painter->drawText(option.rect.adjusted(3, 2, -8, 0), Qt::AlignLeft | Qt::AlignTop, o.text);
            painter->restore();
        } else {
            QStyledItemDelegate::paint(painter, option, index);
            painter->fillRect(QRect(option.rect.right() - 5, option.rect.top(), 6, option.rect.height()), colour);
        }
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
    // The cross goes only on the first slot's text cells.
    if (r->part == 0 && r->crossed()) {
        painter->save();
        painter->setPen(QPen(Qt::gray, 1));
        painter->drawLine(option.rect.topLeft(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.topRight());
        painter->restore();
    }
}

} // namespace glimra
