/*
 * Shows the matches of a query in a three-column, read-only grid and hands the chosen patient
 * number to a routine given with each query. BrowseModel reads rows straight from the form's
 * BrowseCache, so the cache must be filled by start before the model is reset and the grid asks
 * for rows. HefjaLeitR fills the cache and then either runs the routine on a single match or shows
 * the window. velja is reached by the button, a double click or Enter, and it checks that the
 * number still exists in Patient.DB before passing it on.
 */
#include "patients/ui/tbrowseform.h"

#include "datastore/dataform.h"
#include "foundation/seams.h"
#include "foundation/ui/windowplacement.h"
#include "patients/unitofwork.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace glimra {

// A flat table: a valid parent means a child index, and no row has children, so only the top level
// has rows.
int BrowseModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_cache.count(); }
int BrowseModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 3; }

QVariant BrowseModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole) {
        // Grid rows count from 0 but the cache's row takes a position counting from 1, so grid row
        // 0 reads cache row 1. When the cache gives no row, the cell is empty.
        const BrowseRow *r = m_cache.row(index.row() + 1);
        if (!r)
            return {};
        switch (index.column()) {
        case 0:
            return r->number;
        case 1:
            return r->name;
        default:
            return r->address;
        }
    }
    // Only the number column is right-aligned; the other columns keep the view's default
    // alignment.
    if (role == Qt::TextAlignmentRole && index.column() == 0)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant BrowseModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *titles[] = { "Númer", "Nafn", "Heimili" };
    // qBound keeps any section inside the three titles, so a section above 2 gets the last title
    // instead of reading past the array.
    return QString::fromUtf8(titles[qBound(0, section, 2)]);
}

TBrowseForm::TBrowseForm(TDataForm &data, QWidget *parent) : QDialog(parent), m_data(data), m_cache(data)
{
    setObjectName(QStringLiteral("TBrowseForm"));
    // The model holds a reference to m_cache, which is already built here because it is declared
    // before m_model.
    m_model = new BrowseModel(m_cache, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("Grid"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    // The row height is the font height plus 6. The minimum height below uses this height for its
    // ten rows, for example 20 × 10 plus the header height plus 4.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->resizeSection(0, 70);
    m_grid->horizontalHeader()->resizeSection(1, 240);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setStyleSheet(QStringLiteral("QTableView { background: white; color: black; }"
                                         "QTableView::item:selected { background: #87CEEB; color: black; }"));
    // The filter lets Enter in the grid choose the current row instead of reaching the view.
    m_grid->installEventFilter(this);
    // Ten rows visible.
    m_grid->setMinimumHeight(
        m_grid->verticalHeader()->defaultSectionSize() * 10 + m_grid->horizontalHeader()->sizeHint().height() + 4);
    connect(m_grid, &QTableView::doubleClicked, this, [this] { velja(); });
    m_velja = new QPushButton(QStringLiteral("&Velja"), this);
    m_velja->setObjectName(QStringLiteral("Velja"));
    m_haetta = new QPushButton(QStringLiteral("Hætta við"), this);
    m_haetta->setObjectName(QStringLiteral("Haetta"));
    connect(m_velja, &QPushButton::clicked, this, &TBrowseForm::velja);
    // The window hides before the signal, so a listener such as the search window can show itself
    // in its place.
    connect(m_haetta, &QPushButton::clicked, this, [this] {
        hide();
        emit cancelled();
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_velja);
    row->addWidget(m_haetta);
    layout->addLayout(row);
    resize(560, 380);
    restoreWindowPlacement(this, QStringLiteral("SækjaHvaða"));
}

int TBrowseForm::HefjaLeitR(const QString &title, const BrowseQuery &query, OpenRoutine routine)
{
    // The routine is stored before the query runs because both the single-match path below and a
    // later velja use it.
    m_routine = std::move(routine);
    setWindowTitle(title);
    const int count = m_cache.start(query);
    // The reset comes after start so that views drop the old rows and read rowCount again from the
    // new contents.
    m_model->reset();
    // With one match the routine gets cache.single() at once and the window is never shown.
    if (count == 1) {
        if (m_routine)
            m_routine(m_cache.single());
        return 1;
    }
    // With more than one match the first row is selected, so Enter works without a click. With
    // zero or fewer the window is left as it was and the caller gets the count to report.
    if (count > 1) {
        m_grid->selectRow(0);
        show();
        raise();
        m_grid->setFocus();
    }
    return count;
}

void TBrowseForm::velja()
{
    const QModelIndex current = m_grid->currentIndex();
    // With no current row nothing happens and the window stays open.
    const BrowseRow *r = current.isValid() ? m_cache.row(current.row() + 1) : nullptr;
    if (!r)
        return;
    const int number = r->number;
    // The patient must still be there.
    bool found = false;
    {
        UnitOfWork unit(m_data);
        auto t = patientsTable(m_data, QStringLiteral("Patient.DB"));
        // The && chain stops at the first failure. found is true only when the unit holds its
        // lock, the table exists, it opens, and the number is found as a key.
        found = unit.locked() && t && t->open() && t->findKey({ number });
        // The table is closed whenever the object exists, even if opening it failed. The unit
        // commits whether or not the patient was found.
        if (t)
            t->close();
        unit.commit();
    }
    // The window hides before the error or the routine, so the routine is free to open another
    // window.
    hide();
    if (!found) {
        Show_error(QStringLiteral("Villa: sjúklingur fannst ekki!"));
        return;
    }
    if (m_routine)
        m_routine(number);
}

bool TBrowseForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            velja();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace glimra
