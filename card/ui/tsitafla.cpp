/*
 * Lets the user edit an insurer table in a grid. siToflusporning gives the overwrite warning for
 * the children's and the elderly tables, matched case-insensitively, and breytaSiToflu asks it,
 * logs, and runs TSiTafla modally. The dialog reads columns and rows through Adgerdaskra, lets
 * rows be added and removed, and on Geyma writes every row back. Cells the user edits are flagged
 * with kTyped, and only flagged cells of the "Verð" column are parsed as prices; everything else
 * is written as read.
 */
#include "card/ui/tsitafla.h"

#include "foundation/eventlog.h"
#include "foundation/seams.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace glimra {

QString siToflusporning(const QString &tafla)
{
    if (tafla.compare(QStringLiteral("Barnataxti.db"), Qt::CaseInsensitive) == 0)
        return QString::fromUtf8("Barnataxti SÍ er uppfærður tvisvar á ári.\r\n"
                                 "Breytingar sem þú gerir verða yfirritaðar í næstu uppfærslu.\r\n"
                                 "Viltu halda áfram?");
    if (tafla.compare(QStringLiteral("Aldradir.db"), Qt::CaseInsensitive) == 0)
        return QString::fromUtf8("Endurgreiðslutaxti SÍ fyrir aldraða og öryrkja er uppfærður tvisvar á ári.\r\n"
                                 "Breytingar sem þú gerir verða yfirritaðar í næstu uppfærslu.\r\n"
                                 "Viltu halda áfram?");
    return QString();
}

TSiTafla::TSiTafla(const QString &tafla, const GagnaTenging &tenging, QWidget *parent)
    : QDialog(parent), m_skra(tenging), m_tafla(tafla)
{
    setObjectName(QStringLiteral("TSiTafla"));
    setWindowTitle(tafla);
    resize(720, 480);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    auto *nyr = new QPushButton(QString::fromUtf8("Ný lína"), this);
    nyr->setObjectName(QStringLiteral("B_nylina"));
    auto *eyda = new QPushButton(QString::fromUtf8("Eyða línu"), this);
    eyda->setObjectName(QStringLiteral("B_eydalinu"));
    auto *geymaB = new QPushButton(QStringLiteral("Geyma"), this);
    geymaB->setObjectName(QStringLiteral("B_geyma"));
    auto *haetta = new QPushButton(QString::fromUtf8("Hætta við"), this);
    haetta->setObjectName(QStringLiteral("B_haetta"));
    for (QPushButton *b : { nyr, eyda, geymaB, haetta })
        b->setAutoDefault(false);
    connect(nyr, &QPushButton::clicked, this, &TSiTafla::nyLina);
    connect(eyda, &QPushButton::clicked, this, &TSiTafla::eydaLinu);
    // The window closes only when the rows were written; on an error it stays open with the data.
    connect(geymaB, &QPushButton::clicked, this, [this] {
        if (geyma())
            accept();
    });
    connect(haetta, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(nyr);
    buttons->addWidget(eyda);
    buttons->addStretch();
    buttons->addWidget(geymaB);
    buttons->addWidget(haetta);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    // A price the user types is read the Icelandic way when saved; what the table held stays.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // m_loading keeps cells filled by lesa unflagged, so the table's own prices go back
        // unparsed; cells added by nyLina count as typed once edited.
        if (!m_loading)
            item->setData(kTyped, true);
    });
    lesa();
}

bool TSiTafla::lesa()
{
    QStringList cols;
    QList<QStringList> rows;
    QString err;
    if (!m_skra.lesaToflu(m_tafla, &cols, &rows, &err)) {
        // A failure with no message returns silently.
        if (!err.isEmpty())
            Show_error(err);
        return false;
    }
    m_loading = true;
    // clear drops the headings too, since the column set comes from the table itself.
    m_grid->clear();
    m_grid->setColumnCount(int(cols.size()));
    m_grid->setHorizontalHeaderLabels(cols);
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < cols.size(); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(rows.at(r).value(c)));
    m_grid->resizeColumnsToContents();
    m_loading = false;
    return true;
}

void TSiTafla::nyLina()
{
    const int r = m_grid->rowCount();
    m_grid->insertRow(r);
    for (int c = 0; c < m_grid->columnCount(); ++c)
        m_grid->setItem(r, c, new QTableWidgetItem);
    m_grid->setCurrentCell(r, 0);
}

void TSiTafla::eydaLinu()
{
    // currentRow is -1 when nothing is selected, and then nothing is removed.
    if (m_grid->currentRow() >= 0)
        m_grid->removeRow(m_grid->currentRow());
}

bool TSiTafla::geyma()
{
    int priceColumn = -1;
    // With two "Verð" headings the last one counts; with none, no cell is parsed.
    for (int c = 0; c < m_grid->columnCount(); ++c)
        if (m_grid->horizontalHeaderItem(c) && m_grid->horizontalHeaderItem(c)->text() == QString::fromUtf8("Verð"))
            priceColumn = c;
    QList<QStringList> rows;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < m_grid->columnCount(); ++c) {
            const QTableWidgetItem *item = m_grid->item(r, c);
            QString text = item ? item->text() : QString();
            if (c == priceColumn && item && item->data(kTyped).toBool()) {
                const Result<QString> price = siVerdUrInnslaetti(text);
                if (!price) {
                    m_grid->setCurrentCell(r, c);
                    m_grid->setFocus();
                    // Rows are numbered from 1 for the user: an error in the third row reads "Lína
                    // 3, Verð: " followed by the parser's message, and nothing is written.
                    Show_error(QString::fromUtf8("Lína %1, Verð: ").arg(r + 1) + price.error());
                    return false;
                }
                text = *price;
            }
            row << text;
        }
        rows.append(row);
    }
    QString err;
    if (!m_skra.skrifaToflu(m_tafla, rows, &err)) {
        Show_error(err);
        return false;
    }
    return true;
}

bool breytaSiToflu(const QString &tafla, QWidget *parent, const GagnaTenging &tenging)
{
    const QString question = siToflusporning(tafla);
    // Tables without a question open without asking.
    if (!question.isEmpty() && !Ask_warning(question))
        return false;
    Log_event(QStringLiteral("Breyta"), tafla);
    TSiTafla window(tafla, tenging, parent);
    // True once the window opened, whether the user saved or cancelled there.
    window.exec();
    return true;
}

} // namespace glimra
