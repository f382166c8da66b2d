/*
 * Shows local registry persons in a tree and hands the chosen one to the chosen callback. opna
 * fills the tree and keeps the same rows in m_rows in the same order, so choose can map the
 * current item's index back to a person. A double click and Enter, caught by the event filter on
 * the list, both go through choose. When closeOnChoice was set, choose hides the dialog before
 * calling chosen.
 */
#include "patients/ui/tthjodskralist.h"

#include "foundation/kennitala.h"
#include "foundation/ui/windowplacement.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace glimra {

TThjodskraList::TThjodskraList(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TThjodskraList"));
    setWindowTitle(QStringLiteral("Leit í þjóðskrá"));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("Listi"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setHeaderLabels({ QStringLiteral("Kennitala"), QStringLiteral("Nafn"), QStringLiteral("Heimili"),
        QStringLiteral("Póstnr."), QStringLiteral("FjölskylduNr") });
    // The filter sits on the list rather than the dialog, so Enter reaches eventFilter before the
    // tree handles the key itself.
    m_list->installEventFilter(this);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { choose(); });
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("Fjoldi"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_count);
    resize(700, 400);
    restoreWindowPlacement(this, QStringLiteral("ÞjóðskráListi"));
}

void TThjodskraList::opna(const QList<LocalRegistryPerson> &rows, int count, bool closeOnChoice)
{
    // m_rows must stay in step with the items added below, because choose indexes it by tree row.
    m_rows = rows;
    m_closeOnChoice = closeOnChoice;
    m_list->clear();
    for (const LocalRegistryPerson &p : rows) {
        auto *item = new QTreeWidgetItem(m_list);
        item->setText(0, Kt_hyphenate(p.kennitala));
        item->setText(1, p.name);
        item->setText(2, p.address);
        item->setText(3, p.postcode);
        // An empty family number stays an empty cell instead of going through Kt_hyphenate.
        item->setText(4, p.family.isEmpty() ? QString() : Kt_hyphenate(p.family));
    }
    for (int c = 0; c < 5; ++c)
        m_list->resizeColumnToContents(c);
    // When count exceeds the rows given, for example count 250 with 100 rows, the label states
    // both numbers; otherwise it states the count alone.
    m_count->setText(count > rows.size()
            ? QStringLiteral("Alls %1; fyrstu %2 sýndir. Þrengdu leitina til að sjá fleiri.")
                  .arg(count)
                  .arg(rows.size())
            : QStringLiteral("Alls %1").arg(count));
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    show();
    raise();
    activateWindow();
    m_list->setFocus();
}

void TThjodskraList::choose()
{
    // With no current item the index is -1, so an empty list makes choose do nothing.
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (row < 0 || row >= m_rows.size())
        return;
    // A copy, so the callback may call opna again and replace m_rows without the person it was
    // given becoming invalid.
    const LocalRegistryPerson person = m_rows[row];
    if (m_closeOnChoice)
        hide();
    if (chosen)
        chosen(person);
}

bool TThjodskraList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            // Returning true consumes the key, so the tree does not also act on Enter.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace glimra
