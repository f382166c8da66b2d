#pragma once
// The browse list TBrowseForm (placement "SækjaHvaða"): a grid of number, name and address
// over any number of matches, 10 rows visible, read through a ring of at most 70 records.
// HefjaLeitR runs a query: with one match the caller's routine gets it at once; with more the
// window shows and the routine gets the row the user chooses ("&Velja", double click, Enter).
#include "patients/search.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <functional>
#include <memory>

class QPushButton;
class QTableView;

namespace glimra {

class TDataForm;

class BrowseModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit BrowseModel(BrowseCache &cache, QObject *parent = nullptr) : QAbstractTableModel(parent), m_cache(cache) {}
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    BrowseCache &m_cache;
};

class TBrowseForm : public QDialog {
    Q_OBJECT
public:
    using OpenRoutine = std::function<void(int punique)>;
    explicit TBrowseForm(TDataForm &data, QWidget *parent = nullptr);

    // The number of matches; 1 runs the routine at once, more show the window.
    int HefjaLeitR(const QString &title, const BrowseQuery &query, OpenRoutine routine);

    QTableView *grid() const { return m_grid; }
    BrowseCache &cache() { return m_cache; }
    // Chooses the selected row (as "&Velja").
    void velja();

signals:
    // "Hætta við": the window hides and the search window shows again.
    void cancelled();

private:
    TDataForm &m_data;
    BrowseCache m_cache;
    BrowseModel *m_model;
    QTableView *m_grid;
    QPushButton *m_velja;
    QPushButton *m_haetta;
    OpenRoutine m_routine;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace glimra
