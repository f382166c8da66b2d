/*
 * Lists persons in a five-column tree without branches and passes the picked person to the chosen
 * callback. opna copies the list and builds one item per person in the same order, so an item's
 * top-level index is also its index into m_persons. Velja uses this to map the current item back
 * to its record. The button, a double click and Enter (through the event filter on the list) all
 * lead to Velja.
 */
#include "patients/ui/tnafnalisti.h"

#include "foundation/kennitala.h"
#include "foundation/texthelpers.h"
#include "patients/registrysearch.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace glimra {

TNafnalisti::TNafnalisti(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TNafnalisti"));
    setWindowTitle(QStringLiteral("Nafnalisti"));
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("Caption"));
    QFont f = m_caption->font();
    f.setBold(true);
    m_caption->setFont(f);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("Listi"));
    // No root decoration, so the tree shows as a plain list.
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setHeaderLabels({ QStringLiteral("  Kennitala"), QStringLiteral("  Nafn"), QStringLiteral("  Heimili"),
        QStringLiteral("  Póstnr."), QStringLiteral("  Fjölskylda") });
    m_list->installEventFilter(this);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { Velja(); });
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("StatusLine"));
    m_velja = new QPushButton(QStringLiteral("&Velja"), this);
    m_velja->setObjectName(QStringLiteral("Velja"));
    m_velja->setAutoDefault(false);
    connect(m_velja, &QPushButton::clicked, this, &TNafnalisti::Velja);
    auto *close = new QPushButton(QStringLiteral("&Loka"), this);
    close->setObjectName(QStringLiteral("Loka"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_caption);
    layout->addWidget(m_list, 1);
    auto *row = new QHBoxLayout;
    row->addWidget(m_count, 1);
    row->addWidget(m_velja);
    row->addWidget(close);
    layout->addLayout(row);
    resize(760, 380);
}

void TNafnalisti::opna(const QString &caption, const QList<Name_info_record> &persons)
{
    // The copy is kept so Velja can return the full record, not just the shown text.
    m_persons = persons;
    m_caption->setText(caption);
    // Clearing removes the items of the previous call before the new persons are added.
    m_list->clear();
    for (const Name_info_record &p : persons) {
        auto *item = new QTreeWidgetItem(m_list);
        item->setText(0, Kt_hyphenate(Kt_strip(p.Natid)));
        item->setText(1, p.Name);
        item->setText(2, p.Address);
        // The postcode is padded to at least three characters before the space and the place name.
        item->setText(3, Pad_right_min(p.Zipcode, 3) + QLatin1Char(' ') + p.Zipname);
        // A person without a family id gets a blank cell instead of hyphenated empty text.
        item->setText(4, p.Familyid.isEmpty() ? QString() : Kt_hyphenate(Kt_strip(p.Familyid)));
    }
    // Columns are sized after filling, so the widths fit this list's contents.
    for (int c = 0; c < 5; ++c)
        m_list->resizeColumnToContents(c);
    m_count->setText(nameListCount(int(persons.size())));
    // The first person is made current, so Enter picks them without a click.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    show();
    raise();
    activateWindow();
    m_list->setFocus();
}

QString TNafnalisti::countText() const { return m_count->text(); }

void TNafnalisti::Velja()
{
    // With an empty list nothing is chosen and the window stays open.
    if (m_persons.isEmpty())
        return;
    int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    // With no current item the index is -1, and the first person is taken.
    if (row < 0)
        row = 0;
    // value gives a default record if the row is out of range.
    const Name_info_record person = m_persons.value(row);
    // The window hides before the callback runs.
    hide();
    if (chosen)
        chosen(person);
}

bool TNafnalisti::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Velja();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace glimra
