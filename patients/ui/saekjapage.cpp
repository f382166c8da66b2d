/*
 * Builds the search page: a left column with the editable search box, the field list, the period
 * check box with its two date boxes and the search button, and on the right a panel holding the
 * result list. The page gathers what was typed into a SaekjaInput through input(), shows the rows
 * it is handed through showRows, and reports what the user does through the signals
 * searchRequested, rowChosen and dropDownRequested. One event filter on the page catches Enter,
 * the box losing focus and double clicks on its child controls. The flag m_guessPending ties the
 * box to the field list: typing sets it, a field the user picks clears it, and strengurExitGuess
 * clears it while letting strengurExit pick a field from the text.
 */
#include "patients/ui/saekjapage.h"

#include "foundation/ui/tdateinput.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace glimra {

SaekjaPage::SaekjaPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SaekjaPage"));

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(12);

    // ---- Left: what to search for ---------------------------------------------------------
    auto *left = new QVBoxLayout;
    left->setSpacing(6);
    auto *textLabel = new QLabel(QStringLiteral("&Leitartexti:"), this);
    m_strengur = new SearchCombo(this);
    m_strengur->setObjectName(QStringLiteral("strengur"));
    m_strengur->setEditable(true);
    // With NoInsert, Enter does not add the typed text to the drop-down, so its items come only
    // from setDropDownItems.
    m_strengur->setInsertPolicy(QComboBox::NoInsert);
    m_strengur->setMinimumWidth(240);
    m_strengur->lineEdit()->setPlaceholderText(QStringLiteral("Nafn, kennitala, númer eða sími"));
    // The combo box has the keyboard focus (its text editor passes focus to it) and hands keys to
    // the editor directly: its leaving and Enter are seen on the box itself.
    m_strengur->installEventFilter(this);
    m_strengur->lineEdit()->installEventFilter(this);
    textLabel->setBuddy(m_strengur);
    // m_strengur is declared as a QComboBox, so a cast is needed to reach SearchCombo's signal; it
    // is correct because the object was created as a SearchCombo just above.
    connect(
        static_cast<SearchCombo *>(m_strengur), &SearchCombo::aboutToDropDown, this, &SaekjaPage::dropDownRequested);
    left->addWidget(textLabel);
    left->addWidget(m_strengur);

    auto *fieldLabel = new QLabel(QStringLiteral("Leita &í:"), this);
    m_svid = new QListWidget(this);
    m_svid->setObjectName(QStringLiteral("svid"));
    m_svid->addItems(searchFieldCaptions());
    m_svid->setCurrentRow(0);
    // Room for eight rows plus the frame on both sides and 4 pixels spare; for example, a row hint
    // of 18 and a frame of 1 give 18*8+2+4 = 150 pixels.
    m_svid->setFixedHeight(m_svid->sizeHintForRow(0) * 8 + 2 * m_svid->frameWidth() + 4);
    fieldLabel->setBuddy(m_svid);
    left->addWidget(fieldLabel);
    left->addWidget(m_svid);

    m_period = new QCheckBox(QStringLiteral("sem kom síðast á &tímabilinu:"), this);
    m_period->setObjectName(QStringLiteral("FStimabil"));
    m_period->installEventFilter(this);
    left->addWidget(m_period);
    auto *dates = new QGridLayout;
    dates->setContentsMargins(20, 0, 0, 0);
    m_from = new QLineEdit(this);
    m_from->setObjectName(QStringLiteral("Fsfra"));
    m_to = new QLineEdit(this);
    m_to->setObjectName(QStringLiteral("Fstil"));
    int row = 0;
    for (QLineEdit *e : { m_from, m_to }) {
        // Both date boxes are read-only and disabled until the period box is checked; a date gets
        // in only through the date-input window opened by a double click.
        e->setReadOnly(true);
        e->setEnabled(false);
        e->setPlaceholderText(QStringLiteral("tvísmelltu til að velja"));
        e->installEventFilter(this);
        // The loop counter picks the label, so "frá:" goes beside m_from and "til:" beside m_to.
        dates->addWidget(new QLabel(row == 0 ? QStringLiteral("frá:") : QStringLiteral("til:"), this), row, 0);
        dates->addWidget(e, row, 1);
        ++row;
    }
    left->addLayout(dates);
    connect(m_period, &QCheckBox::toggled, this, &SaekjaPage::periodToggled);

    m_saekja = new QPushButton(QStringLiteral("Sækja"), this);
    m_saekja->setObjectName(QStringLiteral("Saekja"));
    m_saekja->setDefault(true);
    m_saekja->setMinimumHeight(32);
    connect(m_saekja, &QPushButton::clicked, this, &SaekjaPage::searchRequested);
    left->addSpacing(6);
    left->addWidget(m_saekja);
    left->addStretch(1);

    m_listdate = new QLineEdit(this);
    m_listdate->setObjectName(QStringLiteral("Listdate"));
    // These two stay hidden and only hold data for the controller; adopt may replace them with the
    // main window's own.
    m_listdate->setVisible(false);
    m_last = new QListWidget(this);
    m_last->setObjectName(QStringLiteral("LastPatients"));
    m_last->setVisible(false);
    left->addWidget(m_listdate);
    left->addWidget(m_last);

    auto *leftBox = new QWidget(this);
    leftBox->setLayout(left);
    leftBox->setFixedWidth(280);
    outer->addWidget(leftBox);

    // ---- Right: the result list -------------------------------------------------------------
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("leitPanel"));
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_list = new QTreeWidget(m_panel);
    m_list->setObjectName(QStringLiteral("PatientsList"));
    m_list->setRootIsDecorated(false);
    m_list->setAlternatingRowColors(true);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHeaderLabels({ QStringLiteral("Númer"), QStringLiteral("Nafn sjúklings"), QStringLiteral("Heimili"),
        QStringLiteral("Póstnr"), QStringLiteral("Kennitala") });
    const int widths[] = { 70, 280, 240, 70, 110 };
    for (int i = 0; i < 5; ++i)
        m_list->header()->resizeSection(i, widths[i]);
    m_list->header()->setStretchLastSection(true);
    m_list->installEventFilter(this);
    // The number is read from column 0; text that is not a number gives 0.
    connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        if (item)
            emit rowChosen(item->text(0).toInt());
    });
    panelLayout->addWidget(m_list);
    outer->addWidget(m_panel, 1);

    // The field guess waits for leaving the box or the search, unless the user chooses a field.
    connect(m_strengur, &QComboBox::editTextChanged, this, [this] { m_guessPending = true; });
    // A row change made through setField keeps m_guessPending as it was, so only the user's own
    // choice cancels a pending guess.
    connect(m_svid, &QListWidget::currentRowChanged, this, [this] {
        if (!m_settingField)
            m_guessPending = false;
    });
    m_svid->installEventFilter(this);

    // The tab order runs box, field list, period box, button, result list.
    setTabOrder(m_strengur, m_svid);
    setTabOrder(m_svid, m_period);
    setTabOrder(m_period, m_saekja);
    setTabOrder(m_saekja, m_list);
}

// Each non-null argument replaces the page's own control and a null one keeps it. Each replaced
// control loses its object name at once and is deleted later, so a search by name finds only the
// new control.
void SaekjaPage::adopt(QLineEdit *strengurEdit, QTreeWidget *list, QListWidget *lastPatients, QLineEdit *listdate)
{
    if (strengurEdit) {
        strengurEdit->setObjectName(QStringLiteral("strengurEdit"));
        // The placeholder is copied before setLineEdit, which makes the combo box take the new
        // editor and delete the old one, so the filter has to be installed again on the new
        // editor.
        strengurEdit->setPlaceholderText(m_strengur->lineEdit()->placeholderText());
        m_strengur->setLineEdit(strengurEdit);
        strengurEdit->installEventFilter(this);
    }
    if (list) {
        auto *layout = m_panel->layout();
        // The layout hands back the item that held the old list; it is ours to delete.
        delete layout->replaceWidget(m_list, list);
        m_list->deleteLater();
        m_list->setObjectName(QString());
        m_list = list;
        // A list made elsewhere gets the same view settings as the page's own, plus the filter and
        // the activation connection; the old list's connection ends when it is destroyed.
        m_list->setParent(m_panel);
        m_list->setRootIsDecorated(false);
        m_list->setAlternatingRowColors(true);
        m_list->setUniformRowHeights(true);
        m_list->setSelectionMode(QAbstractItemView::SingleSelection);
        m_list->installEventFilter(this);
        m_list->show();
        connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
            if (item)
                emit rowChosen(item->text(0).toInt());
        });
    }
    if (lastPatients) {
        m_last->deleteLater();
        m_last->setObjectName(QString());
        m_last = lastPatients;
        // Reparented to the page and kept hidden, like the control it replaces.
        m_last->setParent(this);
        m_last->hide();
    }
    if (listdate) {
        m_listdate->deleteLater();
        m_listdate->setObjectName(QString());
        m_listdate = listdate;
        m_listdate->setParent(this);
        m_listdate->hide();
    }
}

// Reads the selection, not the current row, so after setField clears the selection this gives -1
// even while a current row remains.
int SaekjaPage::field() const
{
    const QList<QListWidgetItem *> sel = m_svid->selectedItems();
    return sel.isEmpty() ? -1 : m_svid->row(sel.first());
}

void SaekjaPage::setField(int field)
{
    // With m_settingField raised, the row change does not cancel the pending guess. Any value out
    // of range, such as -1 or count(), clears the selection.
    m_settingField = true;
    if (field < 0 || field >= m_svid->count())
        m_svid->clearSelection();
    else
        m_svid->setCurrentRow(field);
    m_settingField = false;
}

void SaekjaPage::focusSearchBox()
{
    m_strengur->setFocus(Qt::OtherFocusReason);
    m_strengur->lineEdit()->selectAll();
}

SaekjaInput SaekjaPage::input() const
{
    SaekjaInput in;
    in.text = m_strengur->currentText();
    in.field = field();
    // Tells the controller whether the text changed since the field was last guessed or chosen.
    in.guessField = m_guessPending;
    in.period = m_period->isChecked();
    in.from = m_from->text();
    in.to = m_to->text();
    return in;
}

void SaekjaPage::showRows(const QList<PatientRow> &rows)
{
    // Painting is paused while the list is refilled, and all items go in with one call.
    m_list->setUpdatesEnabled(false);
    m_list->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(rows.size());
    for (const PatientRow &r : rows) {
        auto *item = new QTreeWidgetItem({ QString::number(r.number), r.name, r.address, r.postcode, r.kennitala });
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        items << item;
    }
    m_list->addTopLevelItems(items);
    m_list->setUpdatesEnabled(true);
    m_panel->show();
    // The first row becomes current and gets the focus, so Enter opens it; with no rows the focus
    // stays where it was.
    if (!items.isEmpty()) {
        m_list->setCurrentItem(items.first());
        m_list->setFocus();
    }
}

void SaekjaPage::clearRows() { m_list->clear(); }

int SaekjaPage::selectedNumber() const
{
    QTreeWidgetItem *item = m_list->currentItem();
    // Goes by the current item, which showRows sets to the first row.
    return item ? item->text(0).toInt() : 0;
}

void SaekjaPage::setDropDownItems(const QStringList &items)
{
    // clear() and addItems would replace the typed text, so it is saved and put back. With signals
    // blocked, editTextChanged does not fire and the pending guess is left as it was.
    const QString text = m_strengur->currentText();
    m_strengur->blockSignals(true);
    m_strengur->clear();
    m_strengur->addItems(items);
    m_strengur->setCurrentIndex(-1);
    m_strengur->setEditText(text);
    m_strengur->blockSignals(false);
}

void SaekjaPage::periodToggled(bool on)
{
    m_from->setEnabled(on);
    m_to->setEnabled(on);
}

void SaekjaPage::strengurExitGuess()
{
    // The flag is cleared first, so even empty text counts as handled; text that is blank after
    // trimming leaves the field as it is.
    m_guessPending = false;
    const QString text = m_strengur->currentText().trimmed();
    if (text.isEmpty())
        return;
    // strengurExit gets the text and the present field, and the list is changed only when the
    // guess differs.
    const int guessed = strengurExit(text, field());
    if (guessed != field())
        setField(guessed);
}

void SaekjaPage::openDateInput(QLineEdit *target)
{
    // One window is made on first use, owned by the top-level window, unless setDateInput gave
    // one; it is reused after that.
    if (!m_dateInput)
        m_dateInput = new TDateInput(window());
    m_dateInput->opna(target, QStringLiteral("Veldu dagsetningu"));
}

bool SaekjaPage::eventFilter(QObject *watched, QEvent *event)
{
    // Both the combo box and its editor are watched, so focus leaving either one runs the guess.
    if (watched == m_strengur || watched == m_strengur->lineEdit()) {
        if (event->type() == QEvent::FocusOut)
            strengurExitGuess();
        if (event->type() == QEvent::KeyPress) {
            auto *ke = static_cast<QKeyEvent *>(event);
            if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
                // Enter searches, with the field guessed as on leaving the box.
                strengurExitGuess();
                emit searchRequested();
                // Returning true keeps the Enter key from also reaching the combo box or the
                // default button.
                return true;
            }
        }
    } else if (watched == m_svid && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            emit searchRequested(); // the field chosen in the list
            return true;
        }
    } else if (watched == m_period && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            // Enter on the period box moves the focus on instead of triggering the default button.
            focusNextChild();
            return true;
        }
    } else if ((watched == m_from || watched == m_to) && event->type() == QEvent::MouseButtonDblClick) {
        if (m_period->isChecked())
            openDateInput(static_cast<QLineEdit *>(watched));
        // The double click is swallowed even when the period is off, when the boxes are disabled
        // anyway.
        return true;
    } else if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            if (m_list->currentItem())
                emit rowChosen(selectedNumber());
            // The key is consumed in every case, so it does not reach the view's own handling,
            // which would report the row again through itemActivated.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace glimra
