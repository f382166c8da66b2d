/*
 * Collects a search text, a field and an optional last-visit period, builds a BrowseQuery with
 * saekjaSQuery, and sends it with openRoutine to the shared TBrowseForm. Saekja chooses the
 * not-found message from the query before running it. It skips the browse form when the query is
 * refused or holds an invalid number. The from and to boxes are filled only through a TDateInput,
 * opened by a double click while the period box is checked. When the browse form is cancelled,
 * this window shows again if a routine is set.
 */
#include "patients/ui/tsaekjasform.h"

#include "datastore/dataform.h"
#include "foundation/seams.h"
#include "foundation/ui/tdateinput.h"
#include "foundation/ui/windowplacement.h"
#include "patients/search.h"
#include "patients/ui/tbrowseform.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace glimra {

TSaekjaSForm::TSaekjaSForm(TDataForm &data, TBrowseForm &browse, QWidget *parent)
    : QDialog(parent), m_data(data), m_browse(browse)
{
    setObjectName(QStringLiteral("TSaekjaSForm"));
    setWindowTitle(QStringLiteral("Sækja sjúkling"));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("strengur"));
    m_fields = new QListWidget(this);
    m_fields->setObjectName(QStringLiteral("svid"));
    m_fields->addItems({ QStringLiteral("nafn"), QStringLiteral("heimili"), QStringLiteral("póstnúmer"),
        QStringLiteral("kennitala"), QStringLiteral("hópur"), QStringLiteral("númer") });
    // The first field, "nafn", is selected by default.
    m_fields->setCurrentRow(0);
    // The list is fixed to six rows plus its frame. For example, a row hint of 18 and a frame of 1
    // give 108 + 2 + 4 = 114.
    m_fields->setFixedHeight(m_fields->sizeHintForRow(0) * 6 + 2 * m_fields->frameWidth() + 4);
    m_period = new QCheckBox(QStringLiteral("sem kom síðast á &tímabilinu :"), this);
    m_period->setObjectName(QStringLiteral("timabil"));
    m_fra = new QLineEdit(this);
    m_fra->setObjectName(QStringLiteral("fra"));
    m_til = new QLineEdit(this);
    m_til->setObjectName(QStringLiteral("til"));
    for (QLineEdit *e : { m_fra, m_til }) {
        // The date boxes cannot be typed into. They stay disabled until the period box is checked,
        // and the toggled handler below enables and disables both together.
        e->setReadOnly(true);
        e->setEnabled(false);
        e->installEventFilter(this);
    }
    connect(m_period, &QCheckBox::toggled, this, [this](bool on) {
        m_fra->setEnabled(on);
        m_til->setEnabled(on);
    });
    m_saekja = new QPushButton(QStringLiteral("Sækja"), this);
    m_saekja->setObjectName(QStringLiteral("Saekja"));
    m_saekja->setAutoDefault(false);
    m_hreinsa = new QPushButton(QStringLiteral("Hreinsa"), this);
    m_hreinsa->setObjectName(QStringLiteral("Hreinsa"));
    m_hreinsa->setAutoDefault(false);
    connect(m_saekja, &QPushButton::clicked, this, &TSaekjaSForm::Saekja);
    connect(m_hreinsa, &QPushButton::clicked, this, &TSaekjaSForm::Hreinsa);
    // Enter in these widgets moves focus to the next one; see eventFilter.
    for (QWidget *w :
        { static_cast<QWidget *>(m_text), static_cast<QWidget *>(m_fields), static_cast<QWidget *>(m_period) })
        w->installEventFilter(this);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Leitartexti:"), this), 0, 0);
    grid->addWidget(m_text, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Leita í:"), this), 1, 0, Qt::AlignTop);
    grid->addWidget(m_fields, 1, 1, 1, 3);
    grid->addWidget(m_period, 2, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("frá:"), this), 3, 0);
    grid->addWidget(m_fra, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("til:"), this), 3, 2);
    grid->addWidget(m_til, 3, 3);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_hreinsa);
    row->addWidget(m_saekja);
    grid->addLayout(row, 4, 0, 1, 4);
    resize(420, 300);
    restoreWindowPlacement(this, QStringLiteral("Sækja"));
    // The window shows again only when a routine is set, since without one a new search has
    // nothing to hand its choice to.
    connect(&m_browse, &TBrowseForm::cancelled, this, [this] {
        if (openRoutine)
            show();
    });
}

void TSaekjaSForm::Hreinsa()
{
    // Clears the text, the dates and the period check. The selected field is kept.
    m_text->clear();
    m_fra->clear();
    m_til->clear();
    m_period->setChecked(false);
}

void TSaekjaSForm::Saekja()
{
    // The button stays disabled until the end of this method and is enabled again on every path.
    m_saekja->setEnabled(false);
    // A patient table still open is reported and closed before the search starts.
    if (Table *t = m_data.PatientTable(); t && t->isOpen()) {
        Show_info(QStringLiteral("Patienttable er opið"));
        t->close();
    }
    if (closeOpenPatient)
        closeOpenPatient();
    // With no current row (-1) the first field, 0, is used.
    const int field = qMax(0, m_fields->currentRow());
    if (storeSearchField)
        storeSearchField(field);
    SaekjaSInput in;
    in.text = m_text->text();
    in.field = field;
    in.period = m_period->isChecked();
    in.from = m_fra->text();
    in.to = m_til->text();
    // The message is chosen in this order: the query's refusal, then an invalid number, then a
    // search for one number, and otherwise the general message.
    QString notFound = QStringLiteral("Enginn sjúklingur fundinn");
    const BrowseQuery q = saekjaSQuery(in);
    if (!q.refusal.isEmpty())
        notFound = q.refusal;
    else if (q.invalidNumber)
        notFound = QStringLiteral("Ógilt númer");
    else if (q.number >= 0)
        notFound = QStringLiteral("Sjúklingur fannst ekki");
    // A refused query or an invalid number gives 0 without using the browse form. A count of 1
    // means the routine has already run; a higher count means the browse window is showing.
    const int count = q.invalidNumber || !q.refusal.isEmpty()
        ? 0
        : m_browse.HefjaLeitR(QStringLiteral("Sækja hvaða sjúkling?"), q, openRoutine);
    // With any match this window hides. A count of 0 or less shows the chosen message instead.
    if (count > 0)
        hide();
    else
        Show_error(notFound);
    m_saekja->setEnabled(true);
}

bool TSaekjaSForm::eventFilter(QObject *watched, QEvent *event)
{
    // This applies to every watched widget (the text, the field list, the check box and both date
    // boxes), so Enter always moves focus and never starts a search.
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    // A double click on a date box is always consumed, but it opens the date input only while the
    // period is checked.
    if ((watched == m_fra || watched == m_til) && event->type() == QEvent::MouseButtonDblClick) {
        if (m_period->isChecked()) {
            // The date input is created on first use and then reused.
            if (!m_dateInput)
                m_dateInput = new TDateInput(this);
            m_dateInput->opna(static_cast<QLineEdit *>(watched), QStringLiteral("Dagsetning"));
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace glimra
