/*
 * Runs the credit-note command and its dialog. The three fields start from a program-wide kept()
 * copy and are written back when the dialog finishes, whether by OK or Cancel. Focus or a double
 * click on the file field asks SI_credit_fill_name for a name, and SB_select picks a file. OK
 * passes the fields to SI_credit_ok; a non-empty focus in its answer names the control to fix and
 * keeps the dialog open. SI_credit_command gates on SI_credit_start, shows the dialog modally and
 * sends the trimmed numbers with the made note.
 */
#include "insurer/ui/tsicreditoptions.h"

#include "foundation/seams.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace glimra {

namespace {
QString u8(const char *s) { return QString::fromUtf8(s); }

// The texts kept between openings while the program runs.
SI_credit_fields &kept()
{
    // A function-local static, so every dialog opened during the run shares the same remembered
    // texts.
    static SI_credit_fields fields;
    return fields;
}
} // namespace

TSI_credit_options::TSI_credit_options(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TSI_credit_options"));
    setWindowTitle(u8("Bakfæra SÍ-reikning"));
    auto *group = new QGroupBox(u8("Tilgreindu forsendur"), this);
    auto *form = new QFormLayout(group);
    auto edit = [this](const char *name, const QString &text) {
        auto *e = new QLineEdit(text, this);
        // okPressed finds controls by these object names when SI_credit_ok names a field to focus,
        // so renaming one breaks that lookup.
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    m_finnr = edit("Finnr", kept().Finnr);
    m_fcrnr = edit("Fcrnr", kept().Fcrnr);
    m_fname = edit("Fname", kept().Fname);
    // Wide enough for about 48 'x' characters in the current font, so a full file path stays
    // readable.
    m_fname->setMinimumWidth(m_fname->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 48);
    m_select = new QToolButton(this);
    m_select->setObjectName(QStringLiteral("SB_select"));
    m_select->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_select->setToolTip(u8("Veldu skrá með SÍ-reikningi"));
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(m_fname, 1);
    nameRow->addWidget(m_select);
    form->addRow(u8("Númer upphaflega reikningsins:"), m_finnr);
    form->addRow(u8("Númer kreditnótunnar:"), m_fcrnr);
    form->addRow(u8("Skrá með SÍ-reikningi:"), nameRow);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("B_ok"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("B_cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &TSI_credit_options::okPressed);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_select, &QToolButton::clicked, this, &TSI_credit_options::selectFile);
    // The filter lets eventFilter see the file field's focus and double-click events.
    m_fname->installEventFilter(this);
    // finished fires for both accept and reject, so texts typed before Cancel are remembered too.
    connect(this, &QDialog::finished, this, [this] { kept() = fields(); });
    m_finnr->setFocus();
}

SI_credit_fields TSI_credit_options::fields() const { return { m_finnr->text(), m_fcrnr->text(), m_fname->text() }; }

bool TSI_credit_options::eventFilter(QObject *watched, QEvent *event)
{
    // The event is still passed on to the base filter, so focus and double click behave as usual
    // after the name is filled.
    if (watched == m_fname && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonDblClick))
        fillName();
    return QDialog::eventFilter(watched, event);
}

void TSI_credit_options::fillName()
{
    const QString name = SI_credit_fill_name(fields());
    // Writes only when the name differs, so focusing the field does not reset its text and cursor
    // needlessly.
    if (name != m_fname->text())
        m_fname->setText(name);
}

void TSI_credit_options::selectFile()
{
    // While the field holds kSiChooseFile, the file dialog starts in the configured SIpath folder
    // instead.
    const QString current = m_fname->text() == kSiChooseFile ? SI_settings().SIpath : m_fname->text();
    const QString chosen = fileDialogs().openFile(
        u8("Veldu skrá með SÍ-reikningi"), current, u8("XML-skrár (*.xml);;Allar skrár (*.*)"));
    // A cancelled dialog or a path that is not a plain file leaves the field as it was.
    if (!chosen.isEmpty() && QFileInfo(chosen).isFile())
        m_fname->setText(chosen);
}

void TSI_credit_options::okPressed()
{
    m_made = SI_credit_ok(fields());
    if (!m_made.focus.isEmpty()) {
        // If no child has the named object, the dialog stays open with focus unchanged.
        if (QWidget *w = findChild<QWidget *>(m_made.focus))
            w->setFocus();
        return;
    }
    accept();
}

void SI_credit_command(QWidget *parent)
{
    if (!SI_credit_start())
        return;
    TSI_credit_options dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const SI_credit_fields f = dialog.fields();
    // The numbers are trimmed here, but kept() holds them exactly as typed.
    SI_send_credit(f.Finnr.trimmed(), f.Fcrnr.trimmed(), dialog.made().text, dialog.made().reference);
}

} // namespace glimra
