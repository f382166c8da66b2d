/*
 * Edits a card line's extra text in a window-modal dialog: a free-text memo above a grid of
 * endodontic rows with kEndoColumns columns. lesa clears the form, reads the stored text with
 * lesaLTexta and splits it with splitLTexti into both parts. text joins them back with joinLTexti,
 * and geyma hands that to the CardController together with the text as read (m_loaded). Closing or
 * Esc runs askToSave, which offers to store when changed finds a difference, and then sets m_line
 * to -1, so a closed form counts as unchanged and stores nothing.
 */
#include "card/ui/tltextiform.h"

#include "card/cardrules.h"
#include "card/cardstore.h"
#include "card/ui/cardcontroller.h"
#include "foundation/seams.h"
#include "foundation/ui/windowplacement.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextCursor>
#include <QVBoxLayout>

namespace glimra {

namespace {
// Converts UTF-8 literals so the Icelandic captions keep their letters.
QString tr8(const char *s) { return QString::fromUtf8(s); }
constexpr int kMinRows = 5;
} // namespace

TLTextiForm::TLTextiForm(CardController &card, QWidget *parent) : QDialog(parent), m_card(card)
{
    setObjectName(QStringLiteral("TLTextiForm"));
    setWindowTitle(tr8("Viðbótartexti línu"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(250, 250);
    setSizeGripEnabled(true);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo"));
    m_grid = new QTableWidget(kMinRows, kEndoColumns, this);
    m_grid->setObjectName(QStringLiteral("EndoGrid"));
    m_grid->setHorizontalHeaderLabels(endoHeadings());
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // a row filled at the bottom makes room for the next one
        if (item->column() == 0 && item->row() == m_grid->rowCount() - 1 && !item->text().trimmed().isEmpty())
            setRows(m_grid->rowCount() + 1);
    });
    m_geyma = new QPushButton(tr8("&Geyma"), this);
    m_geyma->setObjectName(QStringLiteral("B_geyma"));
    m_afrita = new QPushButton(tr8("&Afrita"), this);
    m_afrita->setObjectName(QStringLiteral("B_afrita"));
    m_endo = new QPushButton(QStringLiteral("Endo"), this);
    m_endo->setObjectName(QStringLiteral("B_endo"));
    // None of the buttons becomes the dialog's default, so Enter does not press them.
    for (QPushButton *b : { m_geyma, m_afrita, m_endo })
        b->setAutoDefault(false);
    connect(m_geyma, &QPushButton::clicked, this, [this] { geyma(); });
    connect(m_afrita, &QPushButton::clicked, this, &TLTextiForm::afrita);
    connect(m_endo, &QPushButton::clicked, this, &TLTextiForm::synaEndo);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_endo);
    buttons->addStretch(1);
    buttons->addWidget(m_afrita);
    buttons->addWidget(m_geyma);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(m_grid);
    outer->addWidget(m_memo, 1);
    outer->addLayout(buttons);
    resize(560, 360);
    restoreWindowPlacement(this, QStringLiteral("LTexti"));
}

void TLTextiForm::setRows(int n)
{
    const QSignalBlocker block(m_grid);
    // Clamped at kMinRows: lesa with 2 endo rows asks for 3 and gets 5, while 7 rows ask for 8,
    // leaving one blank row to type into.
    m_grid->setRowCount(std::max(n, kMinRows));
    fitGrid();
}

void TLTextiForm::fitGrid()
{
    // The grid is made exactly tall enough for all its rows, so the memo takes the stretch: 5 rows
    // of 20 px give header + 100 + both frames + 2.
    const int h = m_grid->horizontalHeader()->height()
        + m_grid->rowCount() * m_grid->verticalHeader()->defaultSectionSize() + 2 * m_grid->frameWidth() + 2;
    m_grid->setFixedHeight(h);
}

void TLTextiForm::hreinsa()
{
    m_memo->clear();
    const QSignalBlocker block(m_grid);
    m_grid->clearContents();
    setRows(kMinRows);
}

bool TLTextiForm::lesa(int patient, int line)
{
    // Cleared first, so a failed read leaves an empty form; patient and line are recorded even
    // then.
    hreinsa();
    m_patient = patient;
    m_line = line;
    QString text, err;
    if (!lesaLTexta(m_card.tenging(), patient, line, &text, &err)) {
        Show_error(err);
        return false;
    }
    // The raw text is kept as the baseline for changed and as the old text passed to
    // storeExtraText.
    m_loaded = text;
    const LTextiContent c = splitLTexti(text);
    m_memo->setPlainText(c.memo.join(QLatin1Char('\n')));
    {
        const QSignalBlocker block(m_grid);
        setRows(int(c.endo.size()) + 1);
        for (int r = 0; r < c.endo.size(); ++r)
            for (int col = 0; col < kEndoColumns; ++col)
                m_grid->setItem(r, col, new QTableWidgetItem(c.endo[r].value(col)));
    }
    // The grid shows only when the line already has endo rows; otherwise the Endo button offers
    // it.
    m_grid->setVisible(!c.endo.isEmpty());
    m_endo->setVisible(c.endo.isEmpty());
    show();
    raise();
    activateWindow();
    m_memo->setFocus();
    m_memo->moveCursor(QTextCursor::End);
    return true;
}

void TLTextiForm::synaEndo()
{
    m_grid->setVisible(true);
    m_endo->setVisible(false);
    m_grid->setFocus();
    m_grid->setCurrentCell(0, 0);
}

QString TLTextiForm::text() const
{
    const QString memo = m_memo->toPlainText();
    QStringList lines;
    // An empty memo gives no lines, where splitting the empty string would give one empty line.
    if (!memo.isEmpty())
        lines = memo.split(QLatin1Char('\n'));
    QList<QStringList> rows;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < kEndoColumns; ++c)
            cells << (m_grid->item(r, c) ? m_grid->item(r, c)->text() : QString());
        rows << cells;
    }
    return joinLTexti(lines, rows);
}

bool TLTextiForm::changed() const
{
    // compared in the form the window writes (line ends, the rows after the memo)
    const LTextiContent loaded = splitLTexti(m_loaded);
    // A line of 0 or less means no line is open, so the form then never reports changes.
    return m_line > 0 && text() != joinLTexti(loaded.memo, loaded.endo);
}

bool TLTextiForm::geyma()
{
    // Hidden first, so the window goes away even when storing fails; m_loaded is then kept, so
    // changed still reports the edit.
    hide();
    if (m_line <= 0)
        return true;
    const QString t = text();
    if (!m_card.storeExtraText(m_line, t, m_loaded))
        return false;
    // The stored text becomes the new baseline, so changed turns false.
    m_loaded = t;
    return true;
}

void TLTextiForm::afrita()
{
    const LTextiContent c = splitLTexti(text());
    auto *mime = new QMimeData;
    mime->setText(ltextiPlainText(c));
    const QByteArray rtf = ltextiRichText(c).toLatin1();
    // The same RTF bytes go under three MIME names so a receiving application finds whichever it
    // looks for; the clipboard takes ownership of mime.
    mime->setData(QStringLiteral("text/rtf"), rtf);
    mime->setData(QStringLiteral("application/rtf"), rtf);
    mime->setData(QStringLiteral("Rich Text Format"), rtf);
    QApplication::clipboard()->setMimeData(mime);
}

bool TLTextiForm::askToSave()
{
    if (!isVisible() || !changed())
        return true;
    if (Ask_warning(tr8("Viltu vista breytingar á textanum?")))
        geyma();
    m_loaded = text(); // dropped
    return true;
}

void TLTextiForm::closeEvent(QCloseEvent *event)
{
    askToSave();
    // Reset only after askToSave, which needs changed and so a positive m_line.
    m_line = -1;
    event->accept();
}

void TLTextiForm::reject()
{
    askToSave();
    m_line = -1;
    QDialog::reject();
}

} // namespace glimra
