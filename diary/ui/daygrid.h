#pragma once
// The day window's grid: one row per slot of the current day, the columns time, "Nafn",
// "Símar" and "Texti". The time column is painted in the booking's colour (red blocked, aqua
// the patient open in the main window, lime other patients): a booking's first slot filled, its
// following slots a bar at the right edge; a crossed-out booking gets a grey cross over its text
// cells.
#include "diary/diarybook.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <functional>

namespace glimra {

class DayGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DayGridModel(diary::DiaryBook &book, QObject *parent = nullptr);
    // The rows again (a day read, a store).
    void reload();
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    const diary::SlotRec *slotAt(int row) const;

private:
    diary::DiaryBook &m_book;
    int m_rows = 0;
};

class DayGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // openPatient: the number of the patient open in the main window (-1 none).
    DayGridDelegate(DayGridModel &model, std::function<int()> openPatient, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The colour of a booking's time cell.
    static QColor bookingColour(int patient, int openPatient);

private:
    DayGridModel &m_model;
    std::function<int()> m_openPatient;
};

} // namespace glimra
