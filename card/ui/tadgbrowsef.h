#pragma once
// TAdgBrowseF "Aðgerðir": the pick list of procedures, held in memory and drawn from there.
#include "card/procedurestore.h"

#include <QAbstractTableModel>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTableView;

namespace glimra {

// The rows shown: (number, description) pairs in memory.
class AdgerdaListiModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setRows(QList<QPair<QString, QString>> rows);
    const QList<QPair<QString, QString>> &rows() const { return m_rows; }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<QPair<QString, QString>> m_rows;
};

class TAdgBrowseF : public QWidget {
    Q_OBJECT
public:
    explicit TAdgBrowseF(const GagnaTenging &tenging = sjalfgefinTenging(), QWidget *parent = nullptr);

    // opna (client, a): client 0 the card's line entry, 1 the treatment plan; the list opens on
    // the procedure nearest number a.
    void opna(int client, const QString &a);
    // "Leita" and "Hreinsa".
    void leita();
    void hreinsa();
    // Double click or Enter on the selected row: hands its number over.
    void velja();

    int client() const { return m_client; }
    QString valid() const; // number of the selected row, empty when none
    const QList<QPair<QString, QString>> &allar() const { return m_all; }
    AdgerdaListiModel *model() const { return m_model; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void syna(QList<QPair<QString, QString>> rows, int select);

    Adgerdaskra m_skra;
    int m_client = 0;
    QList<QPair<QString, QString>> m_all;
    AdgerdaListiModel *m_model;
    QTableView *m_grid;
    QLineEdit *m_leit;
    QPushButton *m_leita, *m_hreinsa;
};

} // namespace glimra
