/*
 * Shows the procedure list in a separate window for picking a procedure. opna loads every (number,
 * description) pair from the store into m_all once, and syna pushes either that list or a filtered
 * copy into the model. leita and hreinsa only filter or restore the in-memory copy. velja passes
 * the selected number to the hook chosen by m_client; Enter or a double click triggers it.
 */
#include "card/ui/tadgbrowsef.h"

#include "card/adgerdahooks.h"
#include "foundation/seams.h"
#include "foundation/ui/windowplacement.h"

#include <QCollator>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace glimra {

// A full model reset, so the view drops any selection and current index and syna must select again
// afterwards.
void AdgerdaListiModel::setRows(QList<QPair<QString, QString>> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QVariant AdgerdaListiModel::data(const QModelIndex &index, int role) const
{
    // Guards against an index that outlived a shorter row list.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    // Column 0 shows the number and column 1 the description; other roles are left to the view's
    // defaults.
    if (role == Qt::DisplayRole)
        return index.column() == 0 ? m_rows.at(index.row()).first : m_rows.at(index.row()).second;
    return {};
}

TAdgBrowseF::TAdgBrowseF(const GagnaTenging &tenging, QWidget *parent) : QWidget(parent, Qt::Window), m_skra(tenging)
{
    setObjectName(QStringLiteral("TAdgBrowseF"));
    setWindowTitle(QString::fromUtf8("Aðgerðir"));
    setMinimumSize(360, 200);
    setMaximumSize(500, 1000);
    resize(470, 420);

    m_model = new AdgerdaListiModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setModel(m_model);
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(18);
    m_grid->setColumnWidth(0, 36);
    m_grid->setColumnWidth(1, 400);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setShowGrid(false);
    // The selected row stays yellow with black text even when the grid lacks focus, so the pick
    // remains visible while typing in the search field.
    m_grid->setStyleSheet(QStringLiteral("QTableView { background: white; }"
                                         "QTableView::item:selected { background: yellow; color: black; }"));
    // Lets Enter and Escape on the grid reach eventFilter before the table view handles them.
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableView::doubleClicked, this, [this] { velja(); });

    m_leit = new QLineEdit(this);
    m_leit->setObjectName(QStringLiteral("leit"));
    m_leita = new QPushButton(QStringLiteral("Leita"), this);
    m_leita->setObjectName(QStringLiteral("B_leita"));
    m_hreinsa = new QPushButton(QStringLiteral("Hreinsa"), this);
    m_hreinsa->setObjectName(QStringLiteral("B_hreinsa"));
    connect(m_leita, &QPushButton::clicked, this, &TAdgBrowseF::leita);
    connect(m_hreinsa, &QPushButton::clicked, this, &TAdgBrowseF::hreinsa);
    connect(m_leit, &QLineEdit::returnPressed, this, &TAdgBrowseF::leita);

    auto *top = new QHBoxLayout;
    top->addWidget(m_leit, 1);
    top->addWidget(m_leita);
    top->addWidget(m_hreinsa);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);

    // Restores the saved size and position after resize(), so the stored placement overrides the
    // default 470×420.
    restoreWindowPlacement(this, QString::fromUtf8("Aðgerðalisti"));
}

void TAdgBrowseF::syna(QList<QPair<QString, QString>> rows, int select)
{
    m_model->setRows(std::move(rows));
    // An out-of-range select, such as -1 for an empty list, leaves nothing selected, and valid()
    // then returns empty.
    m_grid->clearSelection();
    if (select >= 0 && select < m_model->rowCount()) {
        m_grid->selectRow(select);
        // Scrolling to the top puts the chosen row first in view rather than merely somewhere
        // visible.
        m_grid->scrollTo(m_model->index(select, 0), QAbstractItemView::PositionAtTop);
    }
}

void TAdgBrowseF::opna(int client, const QString &a)
{
    m_client = client;
    m_leit->clear();
    QList<Adgerd> rows;
    QString err;
    // A failed read is reported, and the list goes on with whatever rows were returned, possibly
    // none.
    if (!m_skra.allar(&rows, &err))
        Show_error(err);
    m_all.clear();
    m_all.reserve(rows.size());
    for (const Adgerd &r : rows)
        m_all.append({ r.num, r.description });
    // The nearest key on the number index: the first number at or after a in Icelandic order.
    static const QCollator order { QLocale(QLocale::Icelandic, QLocale::Iceland) };
    // When no number compares at or after a, the last row is used; -1 only when the list is empty.
    // The search takes the first match in list order.
    int nearest = m_all.isEmpty() ? -1 : int(m_all.size()) - 1;
    for (int i = 0; i < m_all.size(); ++i) {
        if (order.compare(m_all.at(i).first, a) >= 0) {
            nearest = i;
            break;
        }
    }
    show();
    raise();
    // the number column is 36 pixels, wider when the font needs it for the longest number
    qsizetype longest = 0;
    for (const auto &r : m_all)
        longest = qMax(longest, r.first.size());
    // For example, if the longest number has 5 characters and 'W' is 11 pixels wide, the width is
    // 5×11+8 = 63, which beats 36.
    const int numberWidth = qMax(36, m_grid->fontMetrics().horizontalAdvance(QString(longest, QLatin1Char('W'))) + 8);
    m_grid->setColumnWidth(0, numberWidth);
    syna(m_all, nearest);
    m_grid->setFocus();
}

void TAdgBrowseF::leita()
{
    // Case is ignored by upper-casing both sides; only the description is searched, not the
    // number.
    const QString s = m_leit->text().trimmed().toUpper();
    if (s.isEmpty()) {
        syna(m_all, m_all.isEmpty() ? -1 : 0);
        return;
    }
    QList<QPair<QString, QString>> found;
    for (const auto &r : m_all)
        if (r.second.toUpper().contains(s))
            found.append(r);
    // An empty result clears the grid before the message, so no stale row can be picked.
    if (found.isEmpty()) {
        syna({}, -1);
        Show_info(QString::fromUtf8("Ekkert fannst skv. þessum leitarstreng!"));
        return;
    }
    syna(found, 0);
}

void TAdgBrowseF::hreinsa()
{
    m_leit->clear();
    syna(m_all, m_all.isEmpty() ? -1 : 0);
}

// selectedRows returns the selected row indexes; value() gives an empty pair for an index past the
// end, so the result is empty rather than out of range.
QString TAdgBrowseF::valid() const
{
    const QModelIndexList rows = m_grid->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return QString();
    return m_model->rows().value(rows.first().row()).first;
}

void TAdgBrowseF::velja()
{
    const QString num = valid();
    if (num.isEmpty())
        return;
    const AdgerdaTengingar &h = adgerdaTengingar();
    // Client 0 goes to the card and client 1 to the treatment plan. Any other client, or an unset
    // hook, makes the pick do nothing.
    if (m_client == 0 && h.tilKorts)
        h.tilKorts(num);
    else if (m_client == 1 && h.tilAaetlunar)
        h.tilAaetlunar(num);
}

bool TAdgBrowseF::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        // Consumed here so the view does not also move its current row on Enter.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            velja();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            hide();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TAdgBrowseF::keyPressEvent(QKeyEvent *event)
{
    // Escape anywhere else in the window also hides it rather than closing it, so the loaded list
    // stays for the next opna.
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace glimra
