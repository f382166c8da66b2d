/*
 * Builds the print options dialog once and reuses it. On each opening, prepare shows only the
 * panels the call's flags ask for and resets the outcome and the patient type; opna, opnadef or
 * opnamedlimm then run the dialog modally and read m_outcome. The print buttons go through start,
 * which checks the typed dates, asks ritvel to open the job, and only then records Printed and
 * closes; a failed open leaves the dialog up. Callers read the choices afterwards through the
 * getters, and those keep their answers once the dialog has closed.
 */
#include "printing/ui/tprentform.h"

#include "foundation/dates.h"
#include "foundation/seams.h"
#include "foundation/ui/tdateinput.h"
#include "foundation/ui/windowplacement.h"
#include "printing/printtargets.h"
#include "printing/ritvel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace glimra {

namespace {
// Auto-default is off, so Enter is not taken by whichever button has focus; it goes to the one
// default button, "Prenta".
QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TPrentForm::TPrentForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TPrentForm"));
    setWindowTitle(QStringLiteral("Útprentun"));
    auto *layout = new QVBoxLayout(this);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("L_titill"));
    QFont bold = m_title->font();
    bold.setBold(true);
    // The title is bold and 1.2 times the standard size, so 9 pt becomes 10.8 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_title->setFont(bold);
    layout->addWidget(m_title);

    // Date range.
    m_dates = new QWidget(this);
    m_dates->setObjectName(QStringLiteral("P_dates"));
    {
        auto *g = new QHBoxLayout(m_dates);
        g->setContentsMargins(0, 0, 0, 0);
        m_mess2 = new QLabel(QStringLiteral("fæddir"), m_dates);
        m_mess2->setObjectName(QStringLiteral("L_mess2"));
        m_fra = new QLineEdit(m_dates);
        m_fra->setObjectName(QStringLiteral("fra"));
        m_til = new QLineEdit(m_dates);
        m_til->setObjectName(QStringLiteral("til"));
        auto *fraLabel = new QLabel(QStringLiteral("á tímabilinu &frá"), m_dates);
        fraLabel->setBuddy(m_fra);
        auto *tilLabel = new QLabel(QStringLiteral("&til"), m_dates);
        tilLabel->setBuddy(m_til);
        for (QLineEdit *e : { m_fra, m_til }) {
            e->setMaximumWidth(130);
            e->setToolTip(QStringLiteral("Smelltu til að velja dag (t.d. 5 Jan 2024)"));
            // The dialog filters these boxes' events so that a mouse press opens the date picker,
            // as handled in eventFilter.
            e->installEventFilter(this);
        }
        g->addWidget(m_mess2);
        g->addWidget(fraLabel);
        g->addWidget(m_fra);
        g->addWidget(tilLabel);
        g->addWidget(m_til);
        g->addStretch();
    }
    layout->addWidget(m_dates);

    // Patient type.
    m_patType = new QGroupBox(QStringLiteral("Sjúklingar"), this);
    m_patType->setObjectName(QStringLiteral("pattypegroup"));
    {
        auto *g = new QVBoxLayout(m_patType);
        const char *texts[] = { "Allir sjúklingar", "Almennir sjúklingar", "TR sjúklingar", "Sérkjarasjúklingar" };
        // The four radio buttons share one parent, so ticking one unticks the others.
        for (int i = 0; i < 4; ++i) {
            m_types[i] = new QRadioButton(QString::fromUtf8(texts[i]), m_patType);
            m_types[i]->setObjectName(QStringLiteral("RB_pattype%1").arg(i));
            g->addWidget(m_types[i]);
        }
    }
    layout->addWidget(m_patType);

    // Practitioner.
    m_practitionerPanel = new QWidget(this);
    m_practitionerPanel->setObjectName(QStringLiteral("P_laeknir"));
    {
        auto *g = new QHBoxLayout(m_practitionerPanel);
        g->setContentsMargins(0, 0, 0, 0);
        m_practitioner = new QComboBox(m_practitionerPanel);
        m_practitioner->setObjectName(QStringLiteral("CB_laeknir"));
        m_practitioner->setMinimumContentsLength(24);
        auto *label = new QLabel(QStringLiteral("T&annlæknir:"), m_practitionerPanel);
        label->setBuddy(m_practitioner);
        g->addWidget(label);
        g->addWidget(m_practitioner, 1);
    }
    layout->addWidget(m_practitionerPanel);

    // Field check boxes.
    m_fieldsPanel = new QWidget(this);
    m_fieldsPanel->setObjectName(QStringLiteral("P_fields"));
    {
        auto *g = new QGridLayout(m_fieldsPanel);
        g->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < 6; ++i) {
            m_fields[i] = new QCheckBox(m_fieldsPanel);
            m_fields[i]->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
            // Two columns are filled row by row: box i goes to row i/2, column i%2, so the fifth
            // box (i = 4) sits at row 2, column 0.
            g->addWidget(m_fields[i], i / 2, i % 2);
        }
    }
    layout->addWidget(m_fieldsPanel);

    // Patient status and group: always shown.
    {
        auto *row = new QHBoxLayout;
        m_patStatus = new QComboBox(this);
        m_patStatus->setObjectName(QStringLiteral("CB_patstat"));
        m_patStatus->addItems({ QStringLiteral("Allir"), QStringLiteral("Aðeins virkir"),
            QStringLiteral("Aðeins óvirkir"), QStringLiteral("Aðeins látnir") });
        auto *label = new QLabel(QStringLiteral("Staða sjúklin&ga:"), this);
        label->setBuddy(m_patStatus);
        m_groupOnly = new QCheckBox(QStringLiteral("Aðeins &hóp:"), this);
        m_groupOnly->setObjectName(QStringLiteral("CB_hopur"));
        m_group = new QLineEdit(this);
        m_group->setObjectName(QStringLiteral("E_hopur"));
        // The group text is kept while the box is unticked, and the edit follows the check box
        // through toggled; groupOnly() tells whether group() applies.
        m_group->setEnabled(false);
        connect(m_groupOnly, &QCheckBox::toggled, m_group, &QLineEdit::setEnabled);
        row->addWidget(label);
        row->addWidget(m_patStatus);
        row->addSpacing(16);
        row->addWidget(m_groupOnly);
        row->addWidget(m_group, 1);
        layout->addLayout(row);
    }

    // Buttons.
    auto *buttons = new QHBoxLayout;
    m_prenta = button(this, "B_prenta", QStringLiteral("&Prenta"));
    m_skja = button(this, "B_skja", QStringLiteral("Á &skjá"));
    m_skra = button(this, "B_skra", QStringLiteral("Í S&krá"));
    m_pdf = button(this, "B_pdf", QStringLiteral("P&DF..."));
    m_haetta = button(this, "B_haetta", QStringLiteral("Hætta við"));
    m_prenta->setDefault(true);
    m_prenta->setToolTip(QStringLiteral("Prenta á listaprentarann"));
    m_skja->setToolTip(QStringLiteral("Sýna útprentunina á skjánum"));
    m_skra->setToolTip(QStringLiteral("Skrifa útprentunina í skrá"));
    m_pdf->setToolTip(QStringLiteral("Vista útprentunina sem PDF-skjal"));
    for (QPushButton *b : { m_prenta, m_skja, m_skra, m_pdf })
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(m_haetta);
    layout->addLayout(buttons);
    m_labelsRow = new QWidget(this);
    m_labelsRow->setObjectName(QStringLiteral("P_limmidar"));
    {
        auto *g = new QHBoxLayout(m_labelsRow);
        g->setContentsMargins(0, 0, 0, 0);
        m_limmidar = button(m_labelsRow, "B_limmidar", QStringLiteral("&Límmiðar"));
        g->addWidget(m_limmidar);
        g->addStretch();
    }
    layout->addWidget(m_labelsRow);

    connect(m_prenta, &QPushButton::clicked, this, &TPrentForm::prentaClick);
    connect(m_skja, &QPushButton::clicked, this, &TPrentForm::skjaClick);
    connect(m_skra, &QPushButton::clicked, this, &TPrentForm::skraClick);
    connect(m_pdf, &QPushButton::clicked, this, &TPrentForm::pdfClick);
    connect(m_limmidar, &QPushButton::clicked, this, &TPrentForm::limmidarClick);
    // "Hætta" reaches reject without touching m_outcome, so the call returns the Cancelled that
    // prepare set.
    connect(m_haetta, &QPushButton::clicked, this, &TPrentForm::reject);
    restoreWindowPlacement(this, QStringLiteral("Prentun"));
}

void TPrentForm::prepare(int flags, const QString &mess, const QString &mess2, int a, int dag)
{
    // The outcome is reset on every opening, so Esc, the title-bar close or "Hætta" all report
    // Cancelled even after an earlier Printed.
    m_outcome = Cancelled;
    m_title->setText(mess);
    // A null mess2, as opnadef passes, keeps the label's current text ("fæddir" at first); an
    // empty but non-null string blanks it.
    if (!mess2.isNull())
        m_mess2->setText(mess2);
    // Each panel shows when its flag bit is set. For example, flags 5 (Dates | Practitioner) shows
    // the date row and the practitioner box, and hides patient type, the fields and the Límmiðar
    // row.
    m_dates->setVisible(flags & Dates);
    m_patType->setVisible(flags & PatientType);
    // Patient type starts again at the first choice, all patients, on every opening.
    m_types[0]->setChecked(true);
    m_practitionerPanel->setVisible(flags & Practitioner);
    m_fieldsPanel->setVisible(flags & Fields);
    m_labelsRow->setVisible(flags & Labels);
    // The practitioner list is rebuilt only when its panel is shown. With no practitioner list in
    // ritvel's environment, the box stays empty; otherwise laeknaval turns the list and the number
    // a into the items and the index to select.
    if (flags & Practitioner) {
        m_practitioner->clear();
        if (const auto *list = ritvel().environment().practitioners) {
            const PractitionerChoice choice = laeknaval(*list, a);
            m_practitioner->addItems(choice.items);
            m_practitioner->setCurrentIndex(choice.selected);
        }
    }
    // A positive dag fills both boxes with the same day; otherwise the dates typed at the previous
    // opening stay.
    if (dag > 0) {
        m_fra->setText(Day_text(dag));
        m_til->setText(Day_text(dag));
    }
    // The dialog is resized to fit the panels now visible, so hiding several of them shrinks it.
    adjustSize();
    m_prenta->setFocus();
}

bool TPrentForm::opna(int flags, const QString &mess, const QString &mess2)
{
    // opna never shows the Límmiðar row: flags 33 becomes 1, so only Cancelled or Printed can come
    // back.
    prepare(flags & ~Labels, mess, mess2, 0, 0);
    exec();
    return m_outcome == Printed;
}

bool TPrentForm::opnadef(int flags, const QString &mess, int laeknir, int dag)
{
    prepare(flags & ~Labels, mess, QString(), laeknir, dag);
    exec();
    return m_outcome == Printed;
}

int TPrentForm::opnamedlimm(int flags, const QString &mess, const QString &mess2)
{
    // Labels is forced on, and the caller gets any of the three outcomes as an int.
    prepare(flags | Labels, mess, mess2, 0, 0);
    exec();
    return m_outcome;
}

void TPrentForm::SetFields(const QString &list)
{
    // The list is split on ';' only, so a space after a separator stays part of the next label.
    // For example, "+Nafn;Sími" ticks box 1 labelled "Nafn", leaves box 2 "Sími" unticked, and
    // hides and unticks boxes 3 to 6. An empty list hides all six, and items past the sixth are
    // ignored.
    const QStringList items = list.isEmpty() ? QStringList() : list.split(QLatin1Char(';'));
    for (int i = 0; i < 6; ++i) {
        if (i < items.size()) {
            QString text = items[i];
            const bool ticked = text.startsWith(QLatin1Char('+'));
            if (ticked)
                text.remove(0, 1);
            m_fields[i]->setText(text);
            m_fields[i]->setChecked(ticked);
            m_fields[i]->setVisible(true);
        } else {
            m_fields[i]->setChecked(false);
            m_fields[i]->setVisible(false);
        }
    }
}

bool TPrentForm::getField(int i) const
{
    // isHidden reads the box's own hide flag set by SetFields, not whether it is on screen. The
    // answer therefore holds after the dialog has closed, and also while the whole fields panel is
    // hidden. Any i outside 1..6 gives false.
    return i >= 1 && i <= 6 && !m_fields[i - 1]->isHidden() && m_fields[i - 1]->isChecked();
}

int TPrentForm::laeknir() const { return laeknanr(m_practitioner->currentText()); }
QString TPrentForm::fra() const { return m_fra->text().trimmed(); }
QString TPrentForm::til() const { return m_til->text().trimmed(); }

int TPrentForm::patientType() const
{
    for (int i = 0; i < 4; ++i)
        if (m_types[i]->isChecked())
            return i;
    // Falls back to 0, all patients, when no button is checked.
    return 0;
}

// currentIndex is -1 for an empty combo; qMax maps that to 0, all.
int TPrentForm::patientStatus() const { return qMax(0, m_patStatus->currentIndex()); }
bool TPrentForm::groupOnly() const { return m_groupOnly->isChecked(); }
QString TPrentForm::group() const { return m_group->text().trimmed(); }

bool TPrentForm::datesValid()
{
    // With the date row hidden, the dates are not checked at all.
    if (m_dates->isHidden())
        return true;
    for (QLineEdit *box : { m_fra, m_til }) {
        // An empty box is accepted; only typed text must parse. The first box that fails shows the
        // error, gets the focus with its text selected, and ends the check, so the second box is
        // then not examined.
        if (box->text().trimmed().isEmpty())
            continue;
        const Result<int> day = Day_from_day_text(box->text().trimmed());
        if (!day) {
            Show_error(day.error());
            box->setFocus();
            box->selectAll();
            return false;
        }
    }
    return true;
}

bool TPrentForm::start(int doc, const QString &pdfPath)
{
    // Dates are checked before anything opens; a bad date returns false with the dialog still
    // open.
    if (!datesValid())
        return false;
    // An empty pdfPath opens the job on target doc; otherwise the same doc is opened to be written
    // to that PDF file.
    const bool opened = pdfPath.isEmpty() ? ritvel().prentopna(doc) : ritvel().prentopnaPdf(doc, pdfPath);
    // On failure m_outcome stays Cancelled and the dialog stays open, so another target can be
    // tried.
    if (!opened)
        return false;
    // Printed is recorded before accept ends exec, so the opening call reads it.
    m_outcome = Printed;
    accept();
    return true;
}

bool TPrentForm::prentaClick() { return start(ListaPrentari); }
bool TPrentForm::skjaClick() { return start(SkjaPrentun); }
bool TPrentForm::skraClick() { return start(SkraPrentun); }

bool TPrentForm::pdfClick()
{
    // The dates are checked before the file is asked for, so a bad date costs no file choice;
    // start checks them again. An empty path returns false with the dialog open. The PDF is made
    // from the list-printer document, ListaPrentari.
    if (!datesValid())
        return false;
    const QString path = askPdfPath(m_title->text());
    return !path.isEmpty() && start(ListaPrentari, path);
}

void TPrentForm::limmidarClick()
{
    // No date check happens here: the labels request closes the dialog with whatever dates are
    // typed.
    m_outcome = LabelsRequested;
    accept();
}

void TPrentForm::openDateInput(QLineEdit *box, const QString &caption)
{
    // The picker is created on first use and then reused, so the dateChosen connection is made
    // only once. After a choice, the focus goes to "Prenta", or to "Á skjá" when "Prenta" is not
    // visible.
    if (!m_dateInput) {
        m_dateInput = new TDateInput(this);
        connect(m_dateInput, &TDateInput::dateChosen, this,
            [this] { (m_prenta->isVisible() ? m_prenta : m_skja)->setFocus(); });
    }
    m_dateInput->opna(box, caption);
}

bool TPrentForm::eventFilter(QObject *watched, QEvent *event)
{
    // A press on either date box opens the picker for that box, with a caption that tells which
    // end of the range it sets.
    if (event->type() == QEvent::MouseButtonPress && (watched == m_fra || watched == m_til))
        openDateInput(static_cast<QLineEdit *>(watched),
            watched == m_fra ? QStringLiteral("Innköllun frá") : QStringLiteral("Innköllun til"));
    // The event is handed on to the base filter rather than consumed here, so the line edit still
    // gets the press.
    return QDialog::eventFilter(watched, event);
}

} // namespace glimra
