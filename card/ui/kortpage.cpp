/*
 * Builds the 'Kort' page: a read-only table of the card's lines, a totals box under it, side
 * buttons, recall and next-appointment fields, and twenty quick buttons. KortModel reads every
 * cell straight from CardController::kort() and keeps only a row count, so reload() must follow
 * any change in the number of lines. KortDelegate paints the colours and alignment the model
 * reports. Mouse and key events on the grid go through KortPage's event filter and become card
 * actions such as toggling a mark or opening a line. patientChanged() enables the controls and
 * fills the side fields from the controller.
 */
#include "card/ui/kortpage.h"

#include "card/cardhooks.h"
#include "card/cardrules.h"
#include "card/ui/cardcontroller.h"
#include "foundation/dates.h"
#include "foundation/seams.h"
#include "foundation/texthelpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace glimra {

namespace {

QString tr8(const char *s) { return QString::fromUtf8(s); }

const QColor kWhite(255, 255, 255);
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);
const QColor kGrey(128, 128, 128);
const QColor kLime(0, 255, 0);
const QColor kGreen(0, 128, 0);
const QColor kBlue(0, 0, 255);
const QColor kAqua(0, 255, 255);

// Red is in the low byte, green in the next, blue in the third: 0x0000FF gives red 255 and
// 0xFF0000 gives blue 255.
QColor fromBgr(quint32 c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// The order must match headings() and the widths in columnWidth; ColMark is column 0.
enum Column {
    ColMark,
    ColTr,
    ColPosted,
    ColPractitioner,
    ColDate,
    ColQty,
    ColTooth,
    ColSurfaces,
    ColNumber,
    ColText,
    ColMore,
    ColCharge,
    ColPayment
};

} // namespace

// ---- The model -----------------------------------------------------------------------------------------

KortModel::KortModel(CardController &card, QObject *parent) : QAbstractTableModel(parent), m_card(card) {}

// The card is flat, so any valid parent has no rows.
int KortModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }

QStringList KortModel::headings()
{
    return { QStringLiteral("M"), QStringLiteral("Tr"), QStringLiteral("N"), QStringLiteral("L"), tr8("Dags."),
        QStringLiteral("Fj"), QStringLiteral("T"), QStringLiteral("Fletir"), tr8("Aðg."), QStringLiteral("Texti"),
        QStringLiteral("Meira"), QStringLiteral("Kostn."), QStringLiteral("Greitt") };
}

int KortModel::columnWidth(int column)
{
    // Thirteen pixel widths, one per Column value in the same order; an index out of range gives
    // 0.
    static const int widths[kColumns] = { 18, 10, 10, 14, 64, 22, 19, 41, 35, 220, 12, 60, 60 };
    return column >= 0 && column < kColumns ? widths[column] : 0;
}

void KortModel::reload()
{
    // m_rows changes only inside a reset, so the view never sees a count that differs from the one
    // it was told about.
    beginResetModel();
    m_rows = m_card.kort().KortaLinuFjoldi();
    endResetModel();
}

void KortModel::marksChanged()
{
    // Only the mark column's background changes, so only that column is signalled; an empty card
    // signals nothing, because index(-1, ...) would be invalid.
    if (m_rows > 0)
        emit dataChanged(index(0, ColMark), index(m_rows - 1, ColMark), { Qt::BackgroundRole });
}

QVariant KortModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return headings().value(section);
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QVariant KortModel::data(const QModelIndex &index, int role) const
{
    // Checked against the card's live count rather than m_rows, so a card that shrank before
    // reload() gives empty cells instead of reading past its end.
    if (!index.isValid() || index.row() >= m_card.kort().KortaLinuFjoldi())
        return {};
    const Kortalina &k = m_card.kort().line(index.row());
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (c) {
        case ColPractitioner: {
            // Practitioner 0 means none; it shows blank here and white in the background role.
            const int p = m_card.kort().shownPractitioner(index.row());
            return p ? QString::number(p) : QString();
        }
        case ColDate:
            return Day_text(k.date());
        case ColQty:
            return k.quantity() ? QString::number(k.quantity()) : QString();
        case ColTooth:
            return k.tooth;
        case ColSurfaces:
            return k.surfaces;
        case ColNumber:
            return k.number();
        case ColText:
            return k.text();
        case ColMore:
            return k.extraText() ? QStringLiteral("...") : QStringLiteral(" .");
        case ColCharge:
            return k.charge() ? Money_text(k.charge()) : QString();
        case ColPayment:
            return k.payment() ? Money_text(k.payment()) : QString();
        default:
            return QString();
        }
    case Qt::TextAlignmentRole:
        if (c == ColDate || c == ColQty || c == ColCharge || c == ColPayment)
            return int(Qt::AlignRight | Qt::AlignTop);
        return int(Qt::AlignLeft | Qt::AlignTop);
    case Qt::BackgroundRole:
        switch (c) {
        case ColMark:
            return k.marked() ? kRed : kWhite;
        case ColTr:
            // Cost and payment lines are always grey in Tr; other lines are white for insurer
            // state 0, yellow for 1 and grey for anything else.
            if (k.kind() == LinaKostnadur || k.kind() == LinaGreidsla)
                return kGrey;
            return k.insurerState() == 0 ? kWhite : (k.insurerState() == 1 ? kYellow : kGrey);
        case ColPosted:
            return k.posted() ? kLime : kWhite;
        case ColPractitioner: {
            const int p = m_card.kort().shownPractitioner(index.row());
            return p ? fromBgr(m_card.practitionerColour(p)) : kWhite;
        }
        case ColMore:
            return k.extraText() ? kGreen : kWhite;
        default:
            return kWhite;
        }
    case Qt::ForegroundRole:
        switch (c) {
        case ColTooth:
            return k.singleTooth() ? kBlue : QColor(Qt::black);
        case ColNumber:
        case ColText:
            // Payment lines are green whatever their sign; other lines are red when negative.
            return k.kind() == LinaGreidsla ? kGreen : (k.negative() ? kRed : QColor(Qt::black));
        case ColCharge:
            return k.charge() < 0 ? kRed : QColor(Qt::black);
        case ColPayment:
            // A negative payment is red, anything else green; a zero payment shows no text at all.
            return k.payment() < 0 ? kRed : kGreen;
        default:
            return QColor(Qt::black);
        }
    case Qt::ToolTipRole:
        if (c == ColMore && k.extraText())
            return tr8("Viðbótartexti");
        if (c == ColTr)
            return k.insurerState() == 1 ? tr8("Krafið á SÍ") : QVariant();
        if (c == ColPosted && k.posted())
            return tr8("Bókfærð lína");
        return {};
    default:
        return {};
    }
}

// ---- The delegate --------------------------------------------------------------------------------------

void KortDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect r = option.rect;
    // The style is not used, so a selected row gets no fill, only the dotted lines below.
    p->fillRect(r, index.data(Qt::BackgroundRole).value<QColor>());
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) {
        p->setPen(index.data(Qt::ForegroundRole).value<QColor>());
        const int align = index.data(Qt::TextAlignmentRole).toInt();
        // Text is inset 2 px on the left, top and right; empty text also skips setting the pen.
        p->drawText(r.adjusted(2, 2, -2, 0), align, text);
    }
    if (option.state & QStyle::State_Selected) {
        // the current line: a frame along its top and bottom edges
        QPen pen(QColor(0, 0, 128));
        pen.setStyle(Qt::DotLine);
        p->setPen(pen);
        p->drawLine(r.topLeft(), r.topRight());
        p->drawLine(r.bottomLeft(), r.bottomRight());
    }
}

QSize KortDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(option);
    // Height 18 matches the fixed row height KortPage gives the grid.
    return { KortModel::columnWidth(index.column()), 18 };
}

// ---- Totals ----------------------------------------------------------------------------------------------

SummurWidget::SummurWidget(CardController &card, QWidget *parent) : QWidget(parent), m_card(card)
{
    setObjectName(QStringLiteral("Summur"));
}

QSize SummurWidget::sizeHint() const
{
    // Each column fits "-12.345.678" plus 6 px, with at least 60 px; the extra 1 px in each
    // dimension leaves room for the far border line.
    const int w = qMax(60, fontMetrics().horizontalAdvance(QStringLiteral("-12.345.678")) + 6);
    return { 2 * w + 1, 2 * 18 + 1 };
}

QStringList SummurWidget::texts() const
{
    const Kort &k = m_card.kort();
    return { moneyText64(k.summaK()), moneyText64(k.summaG()), tr8("Skuld:"), moneyText64(k.skuld()) };
}

void SummurWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Four cells in a 2×2 grid: 0 charges top-left, 1 payments top-right, 2 the "Skuld:" label
    // bottom-left, 3 the debt bottom-right; e.g. i=3 gives x=w, y=18.
    const int w = (width() - 1) / 2;
    const Kort &k = m_card.kort();
    const QStringList t = texts();
    const QColor colours[4] = { k.summaK() < 0 ? kRed : QColor(Qt::black), k.summaG() < 0 ? kRed : kGreen,
        QColor(Qt::black), k.skuld() < 0 ? kRed : QColor(Qt::black) };
    for (int i = 0; i < 4; ++i) {
        const QRect cell((i % 2) * w, (i / 2) * 18, w, 18);
        p.fillRect(cell, kWhite);
        p.setPen(QColor(192, 192, 192));
        p.drawRect(cell);
        p.setPen(colours[i]);
        p.drawText(cell.adjusted(2, 2, -2, 0), Qt::AlignRight | Qt::AlignTop, t[i]);
    }
}

// ---- The page --------------------------------------------------------------------------------------------

KortPage::KortPage(CardController &card, QWidget *parent) : QWidget(parent), m_card(card)
{
    setObjectName(QStringLiteral("KortPage"));
    m_model = new KortModel(card, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("Kortgrid"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new KortDelegate(m_grid));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Nothing is edited in the grid; every change goes through CardController, started from the
    // event filter or the buttons.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setShowGrid(true);
    m_grid->setGridStyle(Qt::SolidLine);
    m_grid->setWordWrap(false);
    m_grid->setCornerButtonEnabled(false);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(18);
    m_grid->verticalHeader()->setMinimumSectionSize(18);
    QHeaderView *h = m_grid->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Fixed);
    h->setHighlightSections(false);
    h->setMinimumSectionSize(8);
    const QFontMetrics fm = m_grid->fontMetrics();
    for (int c = 0; c < KortModel::kColumns; ++c) {
        int w = KortModel::columnWidth(c);
        // the columns are as wide as the card always had them, or wider when the font needs it
        if (c == ColDate)
            w = qMax(w, fm.horizontalAdvance(QStringLiteral("28 Des 2024")) + 6);
        else if (c == ColCharge || c == ColPayment)
            w = qMax(w, fm.horizontalAdvance(QStringLiteral("1.234.567")) + 6);
        else if (c == ColQty || c == ColTooth || c == ColNumber || c == ColSurfaces)
            w = qMax(w, fm.horizontalAdvance(c == ColNumber ? QStringLiteral("0000") : QStringLiteral("rMO")) + 6);
        m_grid->setColumnWidth(c, w);
    }
    // The widths are set while every section is Fixed, and only then is ColText switched to
    // Stretch, so it takes whatever width is left over.
    h->setSectionResizeMode(ColText, QHeaderView::Stretch);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse events arrive on the viewport and key events on the view itself, so the filter is
    // installed on both.
    m_grid->viewport()->installEventFilter(this);
    m_grid->installEventFilter(this);
    connect(m_grid, &QWidget::customContextMenuRequested, this, &KortPage::gridMenu);

    m_summur = new SummurWidget(card, this);

    auto pushButton = [this](const char *name, const char *caption) {
        auto *b = new QPushButton(tr8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *ny = pushButton("B_nyfaersla", "&Ný færsla");
    QPushButton *greidsla = pushButton("B_greidsla", "&Greiðsla");
    QPushButton *afsl = pushButton("B_afslattur", "&Afsláttur");
    QPushButton *prenta = pushButton("B_prenta", "&Prenta");
    QPushButton *komur = pushButton("B_komur", "Komur");
    QPushButton *innkall = pushButton("B_innkall", "Innkall");
    connect(ny, &QPushButton::clicked, &card, &CardController::nyFaersla);
    connect(greidsla, &QPushButton::clicked, &card, &CardController::greidsla);
    connect(afsl, &QPushButton::clicked, &card, &CardController::nyrAfslattur);
    connect(prenta, &QPushButton::clicked, this, &KortPage::prentaMenu);
    connect(komur, &QPushButton::clicked, &card, &CardController::komur);
    connect(innkall, &QPushButton::clicked, &card, &CardController::innkall);

    // NoFocus keeps keyboard focus on the grid when these buttons are clicked.
    auto speed = [this](const char *name, const char *caption, const char *hint) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(tr8(caption));
        b->setToolTip(tr8(hint));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    QToolButton *clear = speed("SB_clear_marks", "Afmerkja", "Afmerkja línur");
    QToolButton *del = speed("SB_delete_marked", "Eyða merktum ...", "Eyða merktum línum");
    connect(clear, &QToolButton::clicked, &card, &CardController::afmerkja);
    connect(del, &QToolButton::clicked, &card, &CardController::eydaMerktum);

    m_innk = new QLabel(this);
    m_innk->setObjectName(QStringLiteral("innktext"));
    // The label has to fill its background or the recall colour that patientChanged puts in its
    // palette would not show.
    m_innk->setAutoFillBackground(true);
    m_innk->setFrameShape(QFrame::Panel);
    m_innk->setFrameShadow(QFrame::Sunken);
    m_timi = new QLabel(this);
    m_timi->setObjectName(QStringLiteral("timi"));
    m_timi->setFrameShape(QFrame::Panel);
    m_timi->setFrameShadow(QFrame::Sunken);
    m_complete = new QCheckBox(tr8("Meðferð lokið"), this);
    m_complete->setObjectName(QStringLiteral("CB_complete"));
    connect(m_complete, &QCheckBox::clicked, this, &KortPage::setComplete);

    auto *side = new QVBoxLayout;
    for (QPushButton *b : { ny, greidsla, afsl, prenta, komur, innkall })
        side->addWidget(b);
    side->addSpacing(12);
    side->addWidget(new QLabel(tr8("Innköllun:"), this));
    side->addWidget(m_innk);
    side->addWidget(new QLabel(tr8("Næsti tími:"), this));
    side->addWidget(m_timi);
    side->addSpacing(8);
    side->addWidget(m_complete);
    side->addStretch(1);

    auto *under = new QHBoxLayout;
    under->addWidget(clear);
    under->addWidget(del);
    under->addStretch(1);
    under->addWidget(m_summur);
    // The spacing keeps the totals clear of the grid's always-on vertical scrollbar, so they end
    // where the grid's columns end.
    under->addSpacing(m_grid->verticalScrollBar()->sizeHint().width() + 2);

    auto *quick = new QGridLayout;
    quick->setSpacing(4);
    // Twenty buttons start hidden until SetFlytitakkar reads the settings; i/10 and i%10 place
    // them in two rows of ten, e.g. button 13 at row 1, column 3.
    for (int i = 0; i < 20; ++i) {
        auto *b = new QPushButton(this);
        b->setObjectName(QStringLiteral("flytit%1").arg(i));
        b->setAutoDefault(false);
        b->setVisible(false);
        connect(b, &QPushButton::clicked, this, [this, i] { m_card.flytiTakki(i); });
        quick->addWidget(b, i / 10, i % 10);
        m_quick << b;
    }

    auto *left = new QVBoxLayout;
    left->addWidget(m_grid, 1);
    left->addLayout(under);
    left->addLayout(quick);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->addLayout(left, 1);
    outer->addLayout(side);

    // A new page takes the current quick-button settings and patient state at once, without
    // waiting for a signal.
    SetFlytitakkar();
    patientChanged();
}

QPushButton *KortPage::button(const char *objectName) const
{
    return findChild<QPushButton *>(QString::fromLatin1(objectName));
}

void KortPage::SetFlytitakkar()
{
    for (int i = 0; i < 20; ++i) {
        // quickButtons must hold at least 20 entries; entry i drives button flytit<i>.
        const QuickButton q = parseQuickButton(m_card.settings().quickButtons[size_t(i)]);
        QPushButton *b = m_quick[i];
        b->setVisible(q.visible);
        b->setText(q.caption);
        b->setToolTip(q.hint);
        if (q.hasColour) {
            const QColor c = fromBgr(q.colour);
            // A colour whose channels add up to 383 or less gets white text, otherwise black:
            // 127,127,127 (381) gives white, 128,128,128 (384) gives black.
            const bool dark = c.red() + c.green() + c.blue() <= 383;
            b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; padding: 3px 6px; }")
                                 .arg(c.name(), dark ? QStringLiteral("white") : QStringLiteral("black")));
        } else {
            b->setStyleSheet(QString());
        }
    }
}

void KortPage::reload()
{
    m_model->reload();
    const int n = m_model->rowCount();
    if (n > 0) {
        // the last line selected, the card scrolled to its end
        m_grid->setCurrentIndex(m_model->index(n - 1, 1));
        m_grid->scrollToBottom();
    }
    m_summur->update();
    // After a reload the side buttons, the check box and the recall fields are refreshed too.
    patientChanged();
}

void KortPage::marksChanged()
{
    m_model->marksChanged();
    m_grid->viewport()->update();
}

void KortPage::patientChanged()
{
    const bool open = m_card.hasPatient();
    for (const char *name : { "B_nyfaersla", "B_greidsla", "B_afslattur", "B_prenta", "B_komur", "B_innkall" })
        button(name)->setEnabled(open);
    for (QPushButton *b : std::as_const(m_quick))
        b->setEnabled(open);
    m_complete->setEnabled(open);
    // Unchecked whenever no patient is open, whatever complete() would say.
    m_complete->setChecked(open && m_card.complete());
    m_innk->setText(open ? m_card.recallText() : QString());
    QPalette pal = m_innk->palette();
    const int colour = open ? m_card.recallColour() : 0;
    // Recall colour 1 gives aqua, 2 lime, and anything else the page's own button colour.
    pal.setColor(QPalette::Window, colour == 1 ? kAqua : (colour == 2 ? kLime : palette().color(QPalette::Button)));
    m_innk->setPalette(pal);
    m_timi->setText(open ? m_card.nextAppointmentText() : QString());
    m_summur->update();
}

void KortPage::setComplete(bool on) { m_card.setComplete(on); }

void KortPage::cellClicked(int row, int column)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    if (column == ColMark) {
        m_card.kort().toggleMark(row);
        marksChanged();
    } else if (column == ColMore) {
        m_card.openExtraText(row);
    }
    // The count is read again after the action, so the current cell is set only if the row still
    // exists; it lands on ColText when that was clicked, else on ColTr.
    if (row < m_model->rowCount())
        m_grid->setCurrentIndex(m_model->index(row, column == ColText ? ColText : ColTr));
}

void KortPage::cellDoubleClicked(int row, int column)
{
    // Double clicks on the mark, Tr, posted and 'more' columns open nothing; those columns act on
    // a single click.
    if (column <= ColPosted || column == ColMore)
        return;
    m_card.openRow(row);
}

void KortPage::prentaMenu()
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PrentaMenu"));
    const QList<PrintMenuItem> &items = printMenuItems();
    for (int i = 0; i < items.size(); ++i) {
        if (i == 9 || i == 16) // the invoices, the documents, the instalment agreements
            menu.addSeparator();
        QAction *a = menu.addAction(tr8(items[i].caption));
        const QString key = QString::fromLatin1(items[i].key);
        a->setObjectName(key);
        // The hook is looked up when the item is clicked, so hooks registered after the page was
        // built still work; a key with no hook shows kEkkiTiltaekt.
        connect(a, &QAction::triggered, this, [key] {
            const auto f = cardHooks().prenta.value(key);
            if (f)
                f();
            else
                Show_info(tr8(kEkkiTiltaekt));
        });
    }
    QPushButton *b = button("B_prenta");
    // The menu opens at the Prenta button's top-right corner.
    menu.exec(b->mapToGlobal(QPoint(b->width(), 0)));
}

void KortPage::gridMenu(const QPoint &at)
{
    QMenu menu(this);
    QAction *mark = menu.addAction(tr8("&Merkja óreikningsfærðar línur"));
    QAction *unmark = menu.addAction(tr8("&Afmerkja línur"));
    QAction *del = menu.addAction(tr8("Eyða merktum línum ..."));
    // Only the mark item depends on an open patient; unmark and delete are always enabled.
    mark->setEnabled(m_card.hasPatient());
    QAction *chosen = menu.exec(m_grid->viewport()->mapToGlobal(at));
    if (chosen == mark)
        m_card.merkjaOreikningsfaerdar();
    else if (chosen == unmark)
        m_card.afmerkja();
    else if (chosen == del)
        m_card.eydaMerktum();
}

bool KortPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *m = static_cast<QMouseEvent *>(event);
            const QModelIndex i = m_grid->indexAt(m->position().toPoint());
            // A left press on a cell is consumed, so the view's own selection handling never runs;
            // cellClicked sets the current cell itself.
            if (m->button() == Qt::LeftButton && i.isValid()) {
                m_grid->setFocus();
                cellClicked(i.row(), i.column());
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            auto *m = static_cast<QMouseEvent *>(event);
            const QModelIndex i = m_grid->indexAt(m->position().toPoint());
            if (m->button() == Qt::LeftButton && i.isValid())
                cellDoubleClicked(i.row(), i.column());
            // Every double click on the viewport is consumed, even off a cell or with another
            // button.
            return true;
        }
    } else if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        const int row = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1;
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (row >= 0)
                m_card.openRow(row);
            // Return, Enter, Space, Delete and Insert are consumed even when no row is current;
            // other keys reach the table as usual.
            return true;
        case Qt::Key_Space:
            if (row >= 0) {
                m_card.kort().toggleMark(row);
                marksChanged();
            }
            return true;
        case Qt::Key_Delete:
            // Delete works on the marked lines, whichever row is current.
            m_card.eydaMerktum();
            return true;
        case Qt::Key_Insert:
            m_card.nyFaersla();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace glimra
