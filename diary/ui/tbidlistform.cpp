/*
 * Shows the WaitingList in a read-only, single-selection table where a row can be chosen or
 * deleted. The constructor reads the list at once. fill() rebuilds the grid from entries(), so
 * grid row r always stands for entries()[r], and velja and eyda rely on that. opna() clears the
 * chosen fields, runs the dialog modally and returns vuniq, which only velja sets, just before it
 * accepts.
 */
#include "diary/ui/tbidlistform.h"

#include "foundation/dates.h"
#include "foundation/seams.h"
#include "shell/ui/menuitem.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace glimra {

TBidListForm::TBidListForm(TDataForm &data, QWidget *parent) : QDialog(parent), m_list(data)
{
    setObjectName(QStringLiteral("BidListForm"));
    setWindowTitle(QStringLiteral("Sjúklingar á biðlista"));
    resize(640, 400);
    m_grid = new QTableWidget(0, 5, this);
    m_grid->setObjectName(QStringLiteral("Grid"));
    m_grid->setHorizontalHeaderLabels({ QStringLiteral(" Númer"), QStringLiteral(" Nafn"), QStringLiteral(" Símar"),
        QStringLiteral(" Dags."), QStringLiteral(" Texti") });
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // A double-click chooses only when opna allowed choosing by enabling Velja.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (m_velja->isEnabled())
            velja();
    });

    auto *buttons = new QHBoxLayout;
    m_velja = new QPushButton(QStringLiteral("&Velja"), this);
    m_velja->setObjectName(QStringLiteral("B_velja"));
    auto *eydaB = new QPushButton(QStringLiteral("&Eyða af listanum"), this);
    eydaB->setObjectName(QStringLiteral("B_eyda"));
    auto *sms = new QPushButton(QStringLiteral("&Senda SMS ..."), this);
    sms->setObjectName(QStringLiteral("B_sms"));
    auto *prenta = new QPushButton(QStringLiteral("&Prenta listann"), this);
    prenta->setObjectName(QStringLiteral("B_prenta"));
    auto *loka = new QPushButton(QStringLiteral("&Loka"), this);
    loka->setObjectName(QStringLiteral("B_loka"));
    for (QPushButton *b : { m_velja, eydaB, sms, prenta, loka })
        buttons->addWidget(b);
    connect(m_velja, &QPushButton::clicked, this, &TBidListForm::velja);
    connect(eydaB, &QPushButton::clicked, this, &TBidListForm::eyda);
    // The single-message window and the list's print are not built yet.
    connect(sms, &QPushButton::clicked, this, [] { Show_info(kNotYetAvailable); });
    connect(prenta, &QPushButton::clicked, this, [] { Show_info(kNotYetAvailable); });
    connect(loka, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    // Read at construction, so the grid is full before opna shows it.
    LesaLista();
}

void TBidListForm::LesaLista()
{
    const Status read = m_list.LesaLista();
    // A failed read is shown, and the grid is still filled from whatever entries() holds.
    if (!read)
        Show_error(read.error());
    fill();
}

void TBidListForm::fill()
{
    const auto &entries = m_list.entries();
    // setRowCount drops rows left over from a longer list; every remaining cell gets a new item.
    m_grid->setRowCount(int(entries.size()));
    for (int r = 0; r < int(entries.size()); ++r) {
        const diary::WaitingEntry &e = entries[r];
        const QString cells[] = { QString::number(e.uniq), e.name, e.phones, Day_text_dd_mm_yyyy(e.dags), e.text };
        for (int c = 0; c < 5; ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // The first row is selected so Velja and a double-click have a row without a click first.
    if (!entries.isEmpty())
        m_grid->selectRow(0);
}

int TBidListForm::opna(bool mavelja)
{
    // Cleared so that closing with Loka or Escape returns -1 and no name or text is left from an
    // earlier opening.
    vuniq = -1;
    vnafn.clear();
    vtexti.clear();
    m_velja->setEnabled(mavelja);
    m_grid->setFocus();
    exec();
    return vuniq;
}

void TBidListForm::velja()
{
    const int r = m_grid->currentRow();
    // No current row, or a row beyond the entries, does nothing.
    if (r < 0 || r >= int(m_list.entries().size()))
        return;
    const diary::WaitingEntry &e = m_list.entries()[r];
    vuniq = e.uniq;
    vnafn = e.name;
    vtexti = e.text;
    accept();
}

void TBidListForm::eyda()
{
    const int r = m_grid->currentRow();
    if (r < 0 || r >= int(m_list.entries().size()))
        return;
    // A "no" leaves the entry and the grid as they are.
    if (!Ask_yes_no(QStringLiteral("Viltu eyða færslunni af listanum?"), MsgKind::Choice))
        return;
    // Deleted by patient number; the grid is rebuilt even after a failure, so it shows what the
    // list holds.
    const Status done = m_list.Eyda(m_list.entries()[r].uniq);
    if (!done)
        Show_error(done.error());
    fill();
}

} // namespace glimra
