/*
 * A dialog that lists a patient's bookings and sends the user to a day. opna stores the lines and
 * the next appointment, selects the last line and shows the dialog at the given point. Choosing a
 * line or pressing "Gefa tíma" hides the dialog and passes a day and practitioner to the gefatima
 * callback, when one is set.
 */
#include "diary/ui/tmaetform.h"

#include "foundation/dates.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace glimra {

TMaetForm::TMaetForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MaetForm"));
    setWindowTitle(QStringLiteral("Mætingar og bókanir"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListBox1"));
    auto *gefa = new QPushButton(QStringLiteral("&Gefa tíma"), this);
    gefa->setObjectName(QStringLiteral("B_gefatima"));
    // With auto-default off, Enter in the list activates the current item instead of pressing a
    // button.
    gefa->setAutoDefault(false);
    auto *loka = new QPushButton(QStringLiteral("&Loka"), this);
    loka->setObjectName(QStringLiteral("B_loka"));
    loka->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(gefa);
    buttons->addStretch(1);
    buttons->addWidget(loka);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    // Both a click and an activation (double click or Enter) choose the line.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *i) { lineChosen(m_list->row(i)); });
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *i) { lineChosen(m_list->row(i)); });
    connect(gefa, &QPushButton::clicked, this, &TMaetForm::gefaTima);
    connect(loka, &QPushButton::clicked, this, &QDialog::reject);
    resize(260, 320);
}

void TMaetForm::opna(const QList<diary::KomaLine> &lines, int nextAppointment, const QPoint &at)
{
    m_lines = lines;
    m_next = nextAppointment;
    m_list->clear();
    for (const diary::KomaLine &l : lines)
        m_list->addItem(l.text);
    if (!lines.isEmpty())
        m_list->setCurrentRow(int(lines.size()) - 1);
    move(at);
    show();
    raise();
    activateWindow();
    m_list->setFocus();
}

void TMaetForm::lineChosen(int row)
{
    // A row outside the stored lines, such as -1, is ignored.
    if (row < 0 || row >= int(m_lines.size()))
        return;
    hide();
    if (gefatima)
        gefatima(m_lines[row].day, m_lines[row].laekn);
}

void TMaetForm::gefaTima()
{
    hide();
    if (gefatima)
        gefatima(m_next > 0 ? m_next : Day_today(), 0);
}

} // namespace glimra
