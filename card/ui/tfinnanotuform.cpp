/*
 * Runs the invoice search window. Opna fills the patient line and the tick, sets a default start
 * date, and empties the results. leita builds a NotuLeit from the period, an optional number and
 * an optional patient, fills m_entries through finnaNotur, and lists each entry's text. Activating
 * a list row calls opna with that row's index, which is read as an index into m_entries, so the
 * list and m_entries must hold the same entries in the same order. opna switches the patient
 * through the host hook when needed, reads the invoice's line numbers, and marks them on the card.
 * Both date fields share one date picker, created on first use.
 */
#include "card/ui/tfinnanotuform.h"

#include "card/ui/cardcontroller.h"
#include "foundation/dates.h"
#include "foundation/seams.h"
#include "foundation/ui/tdateinput.h"
#include "patients/openpatient.h"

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

namespace {
// The source literals hold Icelandic characters, so they are converted explicitly from UTF-8.
QString tr8(const char *s) { return QString::fromUtf8(s); }
} // namespace

TFinnaNotuForm::TFinnaNotuForm(CardController &card, QWidget *parent) : QDialog(parent), m_card(card)
{
    setObjectName(QStringLiteral("TFinnaNotuForm"));
    setWindowTitle(tr8("Finna nótu"));
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    m_sjuklingur = edit("Sjuklingur");
    // Only Opna sets this text; it shows the open patient and is not edited.
    m_sjuklingur->setReadOnly(true);
    m_fra = edit("Fra");
    m_til = edit("Til");
    m_numer = edit("Numer");
    m_adeins = new QCheckBox(tr8("aðeins nótur á:"), this);
    m_adeins->setObjectName(QStringLiteral("Adeins"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("Listi"));
    m_leita = new QPushButton(tr8("&Leita"), this);
    m_leita->setObjectName(QStringLiteral("B_leita"));
    // As the dialog's default button, Leita runs when Enter is pressed in a field.
    m_leita->setDefault(true);
    m_loka = new QPushButton(tr8("Loka"), this);
    m_loka->setObjectName(QStringLiteral("B_loka"));
    // Loka never becomes the Enter button, even when it has focus.
    m_loka->setAutoDefault(false);
    connect(m_leita, &QPushButton::clicked, this, &TFinnaNotuForm::leita);
    connect(m_loka, &QPushButton::clicked, this, &QDialog::reject);
    // The row index maps into m_entries, which leita fills in the same order as the list.
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *i) { opna(m_list->row(i)); });

    auto label = [this](const char *text, QWidget *buddy) {
        auto *l = new QLabel(tr8(text), this);
        l->setBuddy(buddy);
        return l;
    };
    auto *g = new QGridLayout;
    g->addWidget(m_adeins, 0, 0);
    g->addWidget(m_sjuklingur, 0, 1, 1, 3);
    g->addWidget(label("Tímabil &frá", m_fra), 1, 0);
    g->addWidget(m_fra, 1, 1);
    g->addWidget(label("&til", m_til), 1, 2);
    g->addWidget(m_til, 1, 3);
    g->addWidget(label("&Nótunúmer", m_numer), 2, 0);
    g->addWidget(m_numer, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_leita);
    buttons->addWidget(m_loka);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(g);
    outer->addWidget(m_list, 1);
    outer->addLayout(buttons);
    resize(520, 420);
    // Only the two date fields get the picker behaviour.
    m_fra->installEventFilter(this);
    m_til->installEventFilter(this);
}

// Every mouse press on a date field opens the picker. A key press opens it only for F4 or
// Alt+Down, and all other keys pass through so a date can still be typed. The opening event is
// consumed.
bool TFinnaNotuForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_fra && watched != m_til)
        return QDialog::eventFilter(watched, event);
    bool open = event->type() == QEvent::MouseButtonPress;
    if (event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<const QKeyEvent *>(event);
        open = k->key() == Qt::Key_F4 || (k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier));
    }
    if (!open)
        return QDialog::eventFilter(watched, event);
    // A single picker is created on first use and reused for both fields; only its title differs.
    if (!m_picker)
        m_picker = new TDateInput(this);
    // watched is m_fra or m_til here, and both are line edits.
    m_picker->opna(static_cast<QLineEdit *>(watched), tr8(watched == m_fra ? "Byrjun tímabils" : "Tímabil endar"));
    return true;
}

// Looks up a line edit child by object name; returns nullptr when no line edit has that name.
QLineEdit *TFinnaNotuForm::field(const char *objectName) const
{
    return findChild<QLineEdit *>(QString::fromLatin1(objectName));
}

// With no patient open, the patient text is empty and the tick is cleared and disabled, so the
// search cannot filter by patient.
void TFinnaNotuForm::Opna()
{
    const bool open = m_card.hasPatient();
    const OpenPatientValues &v = openPatient().values();
    // trimmed() removes the separating space when the kennitala or the name is empty.
    m_sjuklingur->setText(open ? QStringLiteral("%1 %2").arg(v.kennitala, v.name).trimmed() : QString());
    m_adeins->setChecked(open);
    m_adeins->setEnabled(open);
    // The start date is kept between openings and set to today only when it is blank.
    if (m_fra->text().trimmed().isEmpty())
        m_fra->setText(Day_text(Day_today()));
    m_list->clear();
    // The list and m_entries are cleared together so the two stay in step.
    m_entries.clear();
    show();
    raise();
    activateWindow();
    m_fra->setFocus();
}

// The start date is required. The end date and the number are checked only when filled in, and
// each error focuses its own field and stops the search.
void TFinnaNotuForm::leita()
{
    NotuLeit leit;
    leit.fra = Day_from_date_box(m_fra->text());
    if (leit.fra <= 0) {
        Show_error(tr8(kOgildDagsetning));
        m_fra->setFocus();
        return;
    }
    if (!m_til->text().trimmed().isEmpty()) {
        leit.til = Day_from_date_box(m_til->text());
        if (leit.til <= 0) {
            Show_error(tr8(kOgildDagsetning));
            m_til->setFocus();
            return;
        }
    }
    if (!m_numer->text().trimmed().isEmpty()) {
        bool ok = false;
        // A number such as "12a" fails toInt and stops the search; a blank number field sets no
        // number at all.
        const int n = m_numer->text().trimmed().toInt(&ok);
        if (!ok) {
            Show_error(tr8("Nótunúmer verður að vera heil tala."));
            m_numer->setFocus();
            return;
        }
        leit.numer = n;
    }
    // The patient filter applies only when the box is ticked and a patient is still open.
    if (m_adeins->isChecked() && m_card.hasPatient())
        leit.sjuklingur = m_card.punique();
    // The list is cleared before the query, so a failed or empty search leaves it empty.
    m_list->clear();
    QString err;
    if (!finnaNotur(m_card.tenging(), leit, &m_entries, &err)) {
        Show_error(tr8("Ekki tókst að lesa færslur reikninga: ") + err);
        return;
    }
    if (m_entries.isEmpty()) {
        Show_info(tr8(kEngarFaerslur));
        return;
    }
    for (const NotuFaersla &e : std::as_const(m_entries))
        m_list->addItem(e.text);
    // The first row is selected and focused so that activating it opens that invoice.
    m_list->setCurrentRow(0);
    m_list->setFocus();
}

// A row outside m_entries returns false. An invoice belonging to another patient first needs the
// host's openPatientNumber hook. When that hook is missing or returns false, opna returns false
// without a message. After that, the line numbers are read and marked; a read failure shows the
// error and returns false.
bool TFinnaNotuForm::opna(int row)
{
    if (row < 0 || row >= m_entries.size())
        return false;
    const NotuFaersla e = m_entries[row];
    if (e.uniq != m_card.punique()) {
        if (!m_card.host().openPatientNumber || !m_card.host().openPatientNumber(e.uniq))
            return false;
    }
    QList<int> nums;
    QString err;
    if (!linurNotu(m_card.tenging(), e, &nums, &err)) {
        Show_error(tr8("Ekki tókst að lesa færslur reikningsins: ") + err);
        return false;
    }
    m_card.markInvoiceLines(nums);
    return true;
}

} // namespace glimra
