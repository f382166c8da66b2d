/*
 * Runs the full booking dialog: an editable name box with recent names, Frí, Sækja, the
 * waiting-list check box and window, the slot count, the text and the SMS marks. As in the simple
 * window, prepare() loads a State, opna() runs the dialog modally and returns an Outcome, and
 * state() reads the values back. The waiting list exists only when a TDataForm was given; prepare
 * reads it again and the check box shows whether the current patient is on it. A typed name that
 * differs from m_cnafn, the chosen patient's name, is never stored: Enter, a pick from the list
 * and Geyma each turn it into ChoosePatient.
 */
#include "diary/ui/tdagbinnform.h"

#include "diary/ui/tbidlistform.h"
#include "foundation/dates.h"
#include "foundation/seams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace glimra {

namespace {
// Buttons are not auto-default, so Enter reaches Geyma (the default) or the name filter.
QPushButton *button(QWidget *parent, const char *caption, const char *name)
{
    auto *b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setAutoDefault(false);
    return b;
}
} // namespace

TDagbInnForm::TDagbInnForm(TDataForm *data, QWidget *parent) : QDialog(parent), m_data(data)
{
    // Without data there is no waiting list: the check box and "Sjá biðlista" stay disabled.
    if (m_data)
        m_list.emplace(*m_data);
    setObjectName(QStringLiteral("DagbInnForm"));
    setWindowTitle(QStringLiteral("Innsláttur í dagbók"));
    m_date = new QLabel(this);
    m_date->setObjectName(QStringLiteral("dags"));
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("timi"));
    m_given = new QLabel(this);
    m_given->setObjectName(QStringLiteral("Gefid"));
    m_name = new QComboBox(this);
    m_name->setObjectName(QStringLiteral("nafn"));
    m_name->setEditable(true);
    // NoInsert keeps typed text out of the recent-names list.
    m_name->setInsertPolicy(QComboBox::NoInsert);
    m_name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The filter catches Return and Enter in the name edit before the dialog turns them into
    // Geyma.
    m_name->lineEdit()->installEventFilter(this);
    m_velja = button(this, "&Velja sjúkling ...", "B_velja");
    m_fri = button(this, "Fr&í", "B_fri");
    m_fri->setToolTip(QStringLiteral("Tíminn er ekki laus"));
    m_saekja = button(this, "&Sækja", "B_saekja");
    m_saekja->setToolTip(QStringLiteral("Opna sjúklinginn í aðalglugganum"));
    m_bidlisti = new QCheckBox(QStringLiteral("Á &biðlista"), this);
    m_bidlisti->setObjectName(QStringLiteral("CB_bidlisti"));
    m_sjaBidlista = button(this, "Sjá bið&lista", "B_sjabidlista");
    m_fjoldi = new QSpinBox(this);
    m_fjoldi->setObjectName(QStringLiteral("fjoldi"));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("texti"));
    m_text->setMaxLength(60);
    m_sendSms = new QCheckBox(QStringLiteral("Senda SMS"), this);
    m_sendSms->setObjectName(QStringLiteral("CB_sendasms"));
    m_smsSent = new QCheckBox(QStringLiteral("SMS var sent"), this);
    m_smsSent->setObjectName(QStringLiteral("CB_smssent"));
    m_geyma = button(this, "&Geyma", "B_geyma");
    m_geyma->setDefault(true);
    m_eyda = button(this, "&Eyða", "B_eyda");
    m_faera = button(this, "&Færa tíma", "B_faera");
    m_haetta = button(this, "&Hætta við", "B_haetta");

    auto *form = new QFormLayout;
    auto *when = new QHBoxLayout;
    when->addWidget(m_date);
    when->addSpacing(12);
    when->addWidget(m_time);
    when->addStretch(1);
    form->addRow(QStringLiteral("Dagur:"), when);
    auto *who = new QHBoxLayout;
    who->addWidget(m_name, 1);
    who->addWidget(m_velja);
    who->addWidget(m_fri);
    who->addWidget(m_saekja);
    auto *nameLabel = new QLabel(QStringLiteral("&Nafn:"), this);
    nameLabel->setBuddy(m_name);
    form->addRow(nameLabel, who);
    auto *waiting = new QHBoxLayout;
    waiting->addWidget(m_bidlisti);
    waiting->addWidget(m_sjaBidlista);
    waiting->addStretch(1);
    form->addRow(QString(), waiting);
    auto *fjoldiLabel = new QLabel(QStringLiteral("&Fjöldi tíma:"), this);
    fjoldiLabel->setBuddy(m_fjoldi);
    form->addRow(fjoldiLabel, m_fjoldi);
    auto *textLabel = new QLabel(QStringLiteral("&Texti:"), this);
    textLabel->setBuddy(m_text);
    form->addRow(textLabel, m_text);
    auto *marks = new QHBoxLayout;
    marks->addWidget(m_sendSms);
    marks->addWidget(m_smsSent);
    marks->addStretch(1);
    form->addRow(QString(), marks);
    form->addRow(QStringLiteral("Gefið:"), m_given);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_eyda);
    buttons->addWidget(m_faera);
    buttons->addStretch(1);
    buttons->addWidget(m_geyma);
    buttons->addWidget(m_haetta);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(buttons);

    connect(m_velja, &QPushButton::clicked, this, &TDagbInnForm::veljaClick);
    connect(m_fri, &QPushButton::clicked, this, &TDagbInnForm::friClick);
    connect(m_saekja, &QPushButton::clicked, this, &TDagbInnForm::saekjaClick);
    // clicked, not toggled, so setChecked in showWaitingState never writes to the list.
    connect(m_bidlisti, &QCheckBox::clicked, this, &TDagbInnForm::bidlistiToggled);
    connect(m_sjaBidlista, &QPushButton::clicked, this, &TDagbInnForm::sjaBidlistaClick);
    connect(m_geyma, &QPushButton::clicked, this, &TDagbInnForm::geymaClick);
    connect(m_eyda, &QPushButton::clicked, this, &TDagbInnForm::eydaClick);
    connect(m_faera, &QPushButton::clicked, this, &TDagbInnForm::faeraClick);
    connect(m_haetta, &QPushButton::clicked, this, &QDialog::reject);
    // Choosing a recent patient from the list searches for that name.
    connect(m_name, &QComboBox::activated, this, [this] { nameEntered(); });
    connect(this, &QDialog::rejected, this, [this] { m_outcome = Cancelled; });
    resize(600, 260);
}

void TDagbInnForm::prepare(const diary::SlotOpening &o, const diary::SchedulerConfig &config, const State &s)
{
    m_outcome = Cancelled;
    m_date->setText(o.dateText);
    m_time->setText(diary::slottimi(config, o.slot));
    // As in the simple window: at least 1, so o.max 0 gives the range 1..1.
    m_max = qMax(1, o.max);
    m_fjoldi->setRange(1, m_max);
    m_fjoldi->setValue(qBound(1, s.len, m_max));
    m_uniq = s.uniq;
    {
        // Keeps the combo's signals quiet while it is cleared and filled again.
        const QSignalBlocker quiet(m_name);
        m_name->clear();
        m_name->addItems(s.recentNames);
        // m_cnafn is the name that belongs to m_uniq; a typed name is compared with it to tell
        // whether a search is needed.
        m_cnafn = s.uniq == diary::kBlocked ? diary::blockedName().trimmed() : s.name;
        m_name->setEditText(m_cnafn);
    }
    m_text->setText(s.text);
    m_sendSms->setChecked(s.flags & diary::FlagSendSms);
    m_smsSent->setChecked(s.flags & diary::FlagSmsSent);
    const bool edit = o.kind == diary::SlotOpening::Edit;
    m_eyda->setEnabled(edit);
    m_faera->setEnabled(s.canMove);
    m_given->setText(edit ? o.given : QString());
    m_given->setVisible(edit);
    // Read again at each opening so the check box is up to date; a failed read is shown and the
    // dialog still opens.
    if (m_list) {
        const Status read = m_list->LesaLista();
        if (!read)
            Show_error(read.error());
    }
    updateButtons();
    // With no patient yet the user starts typing a name; otherwise at the slot count.
    m_focus = m_uniq == diary::kFree ? static_cast<QWidget *>(m_name) : m_fjoldi;
    m_focus->setFocus();
}

void TDagbInnForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Showing the dialog gives the focus to its default button; the user types where prepare said.
    if (m_focus)
        m_focus->setFocus();
}

bool TDagbInnForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only Return or Enter in the name edit is taken, and it is consumed so Geyma is not pressed.
    if (watched == m_name->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            nameEntered();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int TDagbInnForm::opna(const diary::SlotOpening &opening, const diary::SchedulerConfig &config, const State &state)
{
    prepare(opening, config, state);
    exec();
    return m_outcome;
}

TDagbInnForm::State TDagbInnForm::state() const
{
    State s;
    s.uniq = m_uniq;
    // The stored name is m_cnafn, not the typed text; canMove is read back from Færa tíma so it
    // survives the round trip through the search.
    s.name = m_cnafn;
    s.len = m_fjoldi->value();
    s.flags = (m_sendSms->isChecked() ? diary::FlagSendSms : 0) | (m_smsSent->isChecked() ? diary::FlagSmsSent : 0);
    s.text = m_text->text();
    s.canMove = m_faera->isEnabled();
    return s;
}

QString TDagbInnForm::typedName() const { return m_name->currentText().trimmed(); }

void TDagbInnForm::updateButtons()
{
    const bool patient = m_uniq >= 0;
    // Unlike the simple window, Geyma is always enabled; geymaClick does the checks instead.
    m_geyma->setEnabled(true);
    m_saekja->setEnabled(patient);
    m_sjaBidlista->setEnabled(m_list.has_value());
    showWaitingState();
}

void TDagbInnForm::showWaitingState()
{
    const QSignalBlocker quiet(m_bidlisti);
    // The check box is only for a real patient (uniq >= 0) with a list, and it is ticked only when
    // finna finds that patient.
    m_bidlisti->setEnabled(m_uniq >= 0 && m_list);
    m_bidlisti->setChecked(m_uniq >= 0 && m_list && m_list->finna(m_uniq));
}

void TDagbInnForm::veljaClick()
{
    m_outcome = ChoosePatient;
    accept();
}

void TDagbInnForm::nameEntered()
{
    const QString typed = typedName();
    // A non-empty name equal to the chosen one just moves on; an empty or changed name starts a
    // search.
    if (!typed.isEmpty() && typed == m_cnafn) {
        focusNextChild();
        return;
    }
    veljaClick();
}

void TDagbInnForm::friClick()
{
    m_uniq = diary::kBlocked;
    m_cnafn = diary::blockedName().trimmed();
    m_name->setEditText(m_cnafn);
    m_sendSms->setChecked(false);
    updateButtons();
    m_fjoldi->setFocus();
}

void TDagbInnForm::saekjaClick()
{
    // A free or blocked slot has no patient to open.
    if (m_uniq < 0)
        return;
    m_outcome = Fetch;
    accept();
}

void TDagbInnForm::bidlistiToggled(bool on)
{
    if (m_uniq < 0 || !m_list)
        return;
    // Ticking adds the patient with today's date and the current text; unticking removes the
    // patient.
    const Status done = on ? m_list->Faera(m_uniq, Day_today(), m_text->text()) : m_list->Eyda(m_uniq);
    if (!done)
        Show_error(done.error());
    // The box is set again from the list, so after a failed write it shows what the list really
    // holds.
    showWaitingState();
}

void TDagbInnForm::sjaBidlistaClick()
{
    if (!m_data)
        return;
    TBidListForm window(*m_data, this);
    window.firstPractitioner = firstPractitioner;
    const int chosen = window.opna(true);
    // A chosen entry replaces the patient, the name and the text; a cancel keeps them.
    if (chosen >= 0) {
        m_uniq = chosen;
        m_cnafn = window.vnafn;
        m_name->setEditText(m_cnafn);
        m_text->setText(window.vtexti);
    }
    // Read again because the window may have deleted entries.
    if (m_list) {
        const Status read = m_list->LesaLista();
        if (!read)
            Show_error(read.error());
    }
    updateButtons();
    if (chosen >= 0)
        m_fjoldi->setFocus();
}

void TDagbInnForm::geymaClick()
{
    // A name typed and not yet looked up is looked up first.
    const QString typed = typedName();
    // A name typed but not looked up is searched instead of stored under the old patient.
    if (!typed.isEmpty() && typed != m_cnafn) {
        veljaClick();
        return;
    }
    // Still no patient and no Frí: the user is sent back to the name.
    if (m_uniq == diary::kFree) {
        Show_error(QStringLiteral("Veldu sjúkling, eða „Frí“ fyrir tíma sem er ekki laus."));
        m_name->setFocus();
        return;
    }
    m_outcome = Store;
    accept();
}

void TDagbInnForm::eydaClick()
{
    // Declining the question leaves the dialog open.
    if (!Ask_confirm(QStringLiteral("Viltu örugglega eyða þessari bókun?")))
        return;
    m_outcome = Delete;
    accept();
}

void TDagbInnForm::faeraClick()
{
    m_outcome = Move;
    accept();
}

} // namespace glimra
