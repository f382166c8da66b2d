/*
 * Collects one booking's patient, slot count, text and SMS marks in a modal dialog and reports
 * which button closed it. prepare() loads a SlotOpening and a State into the widgets, opna() runs
 * the dialog and returns an Outcome, and the caller reads the edited values through state(). Every
 * button handler sets m_outcome before accept(), and any reject, Hætta við included, resets it to
 * Cancelled. Whether m_uniq is still kFree decides whether Geyma is enabled and where the focus
 * starts.
 */
#include "diary/ui/tbokunform.h"

#include "foundation/seams.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace glimra {

TBokunForm::TBokunForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TBokunForm"));
    setWindowTitle(QStringLiteral("Innsláttur í dagbók"));
    m_date = new QLabel(this);
    m_date->setObjectName(QStringLiteral("dags"));
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("timi"));
    m_given = new QLabel(this);
    m_given->setObjectName(QStringLiteral("Gefid"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("nafn"));
    // The name can't be typed: the patient changes only through Velja (a search by the caller) or
    // Frí.
    m_name->setReadOnly(true);
    m_name->setFocusPolicy(Qt::NoFocus);
    m_velja = new QPushButton(QStringLiteral("&Velja sjúkling ..."), this);
    m_velja->setObjectName(QStringLiteral("B_velja"));
    // The other buttons are not auto-default, so Enter presses Geyma, the default.
    m_velja->setAutoDefault(false);
    m_fri = new QPushButton(QStringLiteral("Fr&í"), this);
    m_fri->setObjectName(QStringLiteral("B_fri"));
    m_fri->setAutoDefault(false);
    m_fri->setToolTip(QStringLiteral("Tíminn er ekki laus"));
    m_fjoldi = new QSpinBox(this);
    m_fjoldi->setObjectName(QStringLiteral("fjoldi"));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("texti"));
    m_text->setMaxLength(60);
    m_sendSms = new QCheckBox(QStringLiteral("Senda SMS"), this);
    m_sendSms->setObjectName(QStringLiteral("CB_sendasms"));
    m_smsSent = new QCheckBox(QStringLiteral("SMS var sent"), this);
    m_smsSent->setObjectName(QStringLiteral("CB_smssent"));
    m_geyma = new QPushButton(QStringLiteral("&Geyma"), this);
    m_geyma->setObjectName(QStringLiteral("B_geyma"));
    m_geyma->setDefault(true);
    m_eyda = new QPushButton(QStringLiteral("&Eyða"), this);
    m_eyda->setObjectName(QStringLiteral("B_eyda"));
    m_eyda->setAutoDefault(false);
    m_faera = new QPushButton(QStringLiteral("&Færa tíma"), this);
    m_faera->setObjectName(QStringLiteral("B_faera"));
    m_faera->setAutoDefault(false);
    m_haetta = new QPushButton(QStringLiteral("&Hætta við"), this);
    m_haetta->setObjectName(QStringLiteral("B_haetta"));
    m_haetta->setAutoDefault(false);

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
    form->addRow(QStringLiteral("Sjúklingur:"), who);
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

    connect(m_velja, &QPushButton::clicked, this, &TBokunForm::veljaClick);
    connect(m_fri, &QPushButton::clicked, this, &TBokunForm::friClick);
    connect(m_geyma, &QPushButton::clicked, this, &TBokunForm::geymaClick);
    connect(m_eyda, &QPushButton::clicked, this, &TBokunForm::eydaClick);
    connect(m_faera, &QPushButton::clicked, this, &TBokunForm::faeraClick);
    connect(m_haetta, &QPushButton::clicked, this, &QDialog::reject);
    // Escape and the window's close also reject, so they give Cancelled as well.
    connect(this, &QDialog::rejected, this, [this] { m_outcome = Cancelled; });
    resize(520, 220);
}

void TBokunForm::prepare(const diary::SlotOpening &o, const diary::SchedulerConfig &config, const State &s)
{
    // Reset so an outcome from an earlier opening can't come back.
    m_outcome = Cancelled;
    m_date->setText(o.dateText);
    m_time->setText(diary::slottimi(config, o.slot));
    // At least 1, so the spin range is always valid: o.max 0 gives the range 1..1, and a state
    // length of 3 is then shown as 1.
    m_max = qMax(1, o.max);
    m_fjoldi->setRange(1, m_max);
    m_fjoldi->setValue(qBound(1, s.len, m_max));
    m_uniq = s.uniq;
    // A blocked time shows the trimmed blocked name instead of a patient's name.
    m_name->setText(s.uniq == diary::kBlocked ? diary::blockedName().trimmed() : s.name);
    m_text->setText(s.text);
    m_sendSms->setChecked(s.flags & diary::FlagSendSms);
    m_smsSent->setChecked(s.flags & diary::FlagSmsSent);
    // Eyða is only for an existing booking; Færa tíma follows the state's canMove.
    const bool edit = o.kind == diary::SlotOpening::Edit;
    m_eyda->setEnabled(edit);
    m_faera->setEnabled(s.canMove);
    m_given->setText(edit ? o.given : QString());
    m_given->setVisible(edit);
    updateButtons();
    // With no patient yet, the user starts at choosing one; otherwise at the slot count.
    m_focus = m_uniq == diary::kFree ? static_cast<QWidget *>(m_velja) : m_fjoldi;
    m_focus->setFocus();
}

void TBokunForm::showEvent(QShowEvent *event)
{
    // The base showEvent runs first; the focus is set after it.
    QDialog::showEvent(event);
    // Showing the dialog gives the focus to its default button; the user types where prepare said.
    if (m_focus)
        m_focus->setFocus();
}

int TBokunForm::opna(const diary::SlotOpening &opening, const diary::SchedulerConfig &config, const State &state)
{
    prepare(opening, config, state);
    exec();
    return m_outcome;
}

TBokunForm::State TBokunForm::state() const
{
    State s;
    s.uniq = m_uniq;
    s.name = m_name->text();
    s.len = m_fjoldi->value();
    // Only the two SMS bits are rebuilt from the check boxes; any other bits of the State given to
    // prepare are not carried over.
    s.flags = (m_sendSms->isChecked() ? diary::FlagSendSms : 0) | (m_smsSent->isChecked() ? diary::FlagSmsSent : 0);
    s.text = m_text->text();
    return s;
}

// Geyma stays disabled until a patient or Frí is chosen.
void TBokunForm::updateButtons() { m_geyma->setEnabled(m_uniq != diary::kFree); }

void TBokunForm::veljaClick()
{
    // The dialog closes so the caller can run the patient search; the State is kept across it.
    m_outcome = ChoosePatient;
    accept();
}

void TBokunForm::friClick()
{
    // Marks the slot blocked: the name becomes the blocked name and Senda SMS is unchecked.
    m_uniq = diary::kBlocked;
    m_name->setText(diary::blockedName().trimmed());
    m_sendSms->setChecked(false);
    updateButtons();
    m_fjoldi->setFocus();
}

void TBokunForm::geymaClick()
{
    // Checked again because geymaClick is public and can be called while the button is disabled.
    if (m_uniq == diary::kFree) {
        Show_error(QStringLiteral("Veldu sjúkling, eða „Frí“ fyrir tíma sem er ekki laus."));
        return;
    }
    m_outcome = Store;
    accept();
}

void TBokunForm::eydaClick()
{
    // Declining the question leaves the dialog open with nothing changed.
    if (!Ask_confirm(QStringLiteral("Viltu örugglega eyða þessari bókun?")))
        return;
    m_outcome = Delete;
    accept();
}

void TBokunForm::faeraClick()
{
    // The move itself is left to the caller; the dialog only reports it.
    m_outcome = Move;
    accept();
}

} // namespace glimra
