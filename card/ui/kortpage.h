#pragma once
// The page "Kort": the card's 13-column grid drawn from the card in memory, the totals, the
// recall and next-appointment panels, the buttons of the card and the quick-entry buttons.
//
// Keys on the grid: Enter opens the line (as a double click), Space marks it (as a click in the
// first column), Delete deletes the marked lines, Insert starts a new line.
#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;
class QToolButton;

namespace glimra {

class CardController;

// The card's lines as the grid shows them: text, alignment, background and text colour of every
// cell come from here (DisplayRole, TextAlignmentRole, BackgroundRole, ForegroundRole); nothing
// is read from the store while painting or scrolling.
class KortModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 13;
    explicit KortModel(CardController &card, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : kColumns; }
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The whole card changed (read again).
    void reload();
    // Only the marks changed.
    void marksChanged();

    // "M", "Tr", "N", "L", "Dags.", "Fj", "T", "Fletir", "Aðg.", "Texti", "Meira", "Kostn.", "Greitt"
    static QStringList headings();
    // 18, 10, 10, 14, 64, 22, 19, 41, 35, 220, 12, 60, 60
    static int columnWidth(int column);

private:
    CardController &m_card;
    int m_rows = 0;
};

// Paints a cell from the model's roles: its background, the text 2 pixels in from the left or
// right edge and 2 down; the current row gets a dotted frame.
class KortDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The totals `Summur`: charges, payments, "Skuld:" and the debt.
class SummurWidget : public QWidget {
    Q_OBJECT
public:
    explicit SummurWidget(CardController &card, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The four texts in the order top left, top right, bottom left, bottom right.
    QStringList texts() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CardController &m_card;
};

class KortPage : public QWidget {
    Q_OBJECT
public:
    explicit KortPage(CardController &card, QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    KortModel *model() const { return m_model; }
    SummurWidget *summur() const { return m_summur; }
    QLabel *innktext() const { return m_innk; }
    QLabel *timi() const { return m_timi; }
    QPushButton *button(const char *objectName) const;
    QPushButton *quickButton(int i) const { return m_quick[i]; }

    // The card was read again / the marks changed / a patient was opened or closed.
    void reload();
    void marksChanged();
    void patientChanged();
    // The quick-entry buttons from their definitions (SetFlytitakkar).
    void SetFlytitakkar();

    // A click on a cell (the mark, the extra text) and a double click (open the line).
    void cellClicked(int row, int column);
    void cellDoubleClicked(int row, int column);
    // The print menu beside "&Prenta".
    void prentaMenu();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void gridMenu(const QPoint &at);
    void setComplete(bool on);

    CardController &m_card;
    KortModel *m_model;
    QTableView *m_grid;
    SummurWidget *m_summur;
    QLabel *m_innk;
    QLabel *m_timi;
    QCheckBox *m_complete;
    QList<QPushButton *> m_quick;
    bool m_clickHandled = false;
};

} // namespace glimra
