/*
 * Builds the non-modal month-view date picker: a header with month arrows, a month list, a year
 * box with step arrows, and a 7-by-6 grid of 42 day cells under weekday headings. Each change of
 * month or year is routed into showMonth, which clamps year and month, brings the header into line
 * and refills every cell from Month_grid. A click on a filled cell joins that day with the shown
 * month and year into a day number, writes its Day_text into the target box, emits dateChosen and
 * hides the window. TStepButton records the modifiers of a click so that stepYear can choose its
 * step size.
 */
#include "foundation/ui/tdateinput.h"
#include "foundation/dates.h"
#include "foundation/displaytexts.h"
#include "foundation/seams.h"
#include "foundation/ui/windowplacement.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace glimra {

namespace {

// The headings run Sunday first, so column 0 is the Sunday column that the constructor colours
// red.
const char16_t *const kHeadings[7] = { u"Sun", u"Mán", u"Þri", u"Mið", u"Fim", u"Fös", u"Lau" };

// The month names when the display texts have none.
const char16_t *const kMonthNames[12] = {
    u"Janúar",
    u"Febrúar",
    u"Mars",
    u"Apríl",
    u"Maí",
    u"Júní",
    u"Júlí",
    u"Ágúst",
    u"September",
    u"Október",
    u"Nóvember",
    u"Desember",
};

// These year bounds are enforced by the year validator, by the clamp in showMonth, and by the
// checks in stepMonth and yearTyped.
constexpr int kMinYear = 1;
constexpr int kMaxYear = 9999;

} // namespace

// ---- TDayCell -------------------------------------------------------------------------

TDayCell::TDayCell(int index, QWidget *parent) : QAbstractButton(parent)
{
    // The cell and its note get names that carry the grid index, d0..d41 and t0..t41.
    setObjectName(QStringLiteral("d%1").arg(index));
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("t%1").arg(index));
    m_note->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    // The note lies on top of the button, so mouse events are let through it to keep clicks on the
    // note text reaching the cell.
    m_note->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont small = m_note->font();
    // The note uses three quarters of the cell's font, never below 6 points; for example, 9 pt
    // gives 6.75 and 7 pt gives 6.
    small.setPointSizeF(qMax(6.0, small.pointSizeF() * 0.75));
    m_note->setFont(small);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 1);
    layout->addStretch(1);
    layout->addWidget(m_note);
    // A new cell starts empty and disabled until showMonth gives it a day.
    setDay(0, false);
}

QColor TDayCell::sundayColor() { return QColor(0xD3, 0x2F, 0x2F); }
QColor TDayCell::weekdayColor() { return QColor(Qt::white); }

void TDayCell::setDay(int day, bool sunday)
{
    m_day = day;
    // A filled day is enabled and shows a hand cursor; its note is white on the red Sunday fill
    // and uses the palette's dark colour otherwise.
    if (day > 0) {
        setText(QString::number(day));
        m_color = sunday ? sundayColor() : weekdayColor();
        setEnabled(true);
        setCursor(Qt::PointingHandCursor);
        QPalette p = m_note->palette();
        p.setColor(QPalette::WindowText, sunday ? QColor(Qt::white) : palette().color(QPalette::Dark));
        m_note->setPalette(p);
    } else {
        setText(QString());
        // Outside the month the cell takes the button colour and is disabled, so paintEvent gives
        // it no hover colour.
        m_color = palette().color(QPalette::Button);
        setEnabled(false);
        unsetCursor();
        m_note->clear();
    }
    update();
}

QSize TDayCell::sizeHint() const
{
    const QFontMetrics fm(font());
    // The size leaves room for three widths of two digits and two lines of text, with a floor of
    // 40 by 34 pixels.
    return { qMax(40, fm.horizontalAdvance(QStringLiteral("88")) * 3), qMax(34, fm.height() * 2 + 6) };
}

void TDayCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor fill = m_color;
    // On hover a Sunday's red is lightened by 15% and any other day turns light blue; a press then
    // darkens either fill by 10%.
    if (isEnabled() && underMouse())
        fill = m_day > 0 && m_color == sundayColor() ? fill.lighter(115) : QColor(0xE3, 0xEE, 0xFA);
    if (isDown())
        fill = fill.darker(110);
    // Shrinking the rectangle by one pixel keeps the right and bottom edges of the outline inside
    // the widget.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(r, fill);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(r);
    if (m_day > 0) {
        QFont f = font();
        f.setPointSizeF(f.pointSizeF() * 1.15);
        if (m_color == sundayColor())
            f.setBold(true);
        p.setFont(f);
        p.setPen(m_color == sundayColor() ? QColor(Qt::white) : palette().color(QPalette::Text));
        // The day number is centred above the note only while the note has text, so the two never
        // overlap.
        const int noteHeight = m_note->text().isEmpty() ? 0 : m_note->height();
        p.drawText(QRect(0, 0, width(), height() - noteHeight), Qt::AlignCenter, text());
    }
    // The dotted focus mark is drawn here because this method paints the whole cell itself.
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawRect(r.adjusted(2, 2, -2, -2));
    }
}

// ---- TStepButton ----------------------------------------------------------------------

void TStepButton::mousePressEvent(QMouseEvent *event)
{
    // Press, release and key press all store their modifiers, so the clicked handler takes the
    // modifiers of the latest of these events.
    m_modifiers = event->modifiers();
    QToolButton::mousePressEvent(event);
}

void TStepButton::mouseReleaseEvent(QMouseEvent *event)
{
    m_modifiers = event->modifiers();
    QToolButton::mouseReleaseEvent(event);
}

void TStepButton::keyPressEvent(QKeyEvent *event)
{
    m_modifiers = event->modifiers();
    QToolButton::keyPressEvent(event);
}

// ---- TDateInput -----------------------------------------------------------------------

TDateInput::TDateInput(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TDateInput"));
    // The window is not modal, so the window holding the date box stays usable while the picker is
    // open.
    setModal(false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_prevMonth = new QToolButton(this);
    m_prevMonth->setObjectName(QStringLiteral("PrevMonth"));
    m_prevMonth->setArrowType(Qt::LeftArrow);
    m_prevMonth->setToolTip(QStringLiteral("Fyrri mánuður"));
    m_prevMonth->setAutoRaise(true);
    m_nextMonth = new QToolButton(this);
    m_nextMonth->setObjectName(QStringLiteral("NextMonth"));
    m_nextMonth->setArrowType(Qt::RightArrow);
    m_nextMonth->setToolTip(QStringLiteral("Næsti mánuður"));
    m_nextMonth->setAutoRaise(true);

    m_monthBox = new QComboBox(this);
    m_monthBox->setObjectName(QStringLiteral("ManBox"));
    for (int i = 0; i < 12; ++i)
        m_monthBox->addItem(Display_text(QStringLiteral("man_%1").arg(i), QString::fromUtf16(kMonthNames[i])));
    m_monthBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The month arrows are made square, as tall as the month list.
    const int side = m_monthBox->sizeHint().height();
    for (QToolButton *b : { m_prevMonth, m_nextMonth })
        b->setFixedSize(side, side);

    m_yearBox = new QLineEdit(this);
    m_yearBox->setObjectName(QStringLiteral("ArIc"));
    // The validator limits typing to whole numbers from 1 to 9999, and yearTyped makes the final
    // check when editing finishes.
    m_yearBox->setValidator(new QIntValidator(kMinYear, kMaxYear, m_yearBox));
    m_yearBox->setAlignment(Qt::AlignCenter);
    m_yearBox->setFixedWidth(m_yearBox->fontMetrics().horizontalAdvance(QStringLiteral("88888")) + 16);

    m_yearUp = new TStepButton(this);
    m_yearUp->setObjectName(QStringLiteral("ArUp"));
    m_yearUp->setArrowType(Qt::UpArrow);
    m_yearUp->setToolTip(QStringLiteral("Næsta ár (Shift: 5 ár, Ctrl: tífalt)"));
    m_yearDown = new TStepButton(this);
    m_yearDown->setObjectName(QStringLiteral("ArDown"));
    m_yearDown->setArrowType(Qt::DownArrow);
    m_yearDown->setToolTip(QStringLiteral("Fyrra ár (Shift: 5 ár, Ctrl: tífalt)"));
    const int arrowHeight = m_yearBox->sizeHint().height() / 2;
    for (TStepButton *b : { m_yearUp, m_yearDown }) {
        b->setFixedSize(arrowHeight + 8, arrowHeight);
        // The year arrows take no focus, so Tab skips them.
        b->setFocusPolicy(Qt::NoFocus);
    }

    auto *arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(m_yearUp);
    arrows->addWidget(m_yearDown);

    auto *top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(m_prevMonth);
    top->addWidget(m_monthBox, 1);
    top->addWidget(m_nextMonth);
    top->addSpacing(12);
    top->addWidget(m_yearBox);
    top->addLayout(arrows);

    auto *grid = new QGridLayout;
    grid->setSpacing(2);
    for (int c = 0; c < 7; ++c) {
        auto *heading = new QLabel(QString::fromUtf16(kHeadings[c]), this);
        heading->setObjectName(QStringLiteral("h%1").arg(c));
        heading->setAlignment(Qt::AlignCenter);
        QFont f = heading->font();
        f.setBold(true);
        heading->setFont(f);
        if (c == 0) {
            QPalette p = heading->palette();
            p.setColor(QPalette::WindowText, TDayCell::sundayColor());
            heading->setPalette(p);
        }
        grid->addWidget(heading, 0, c);
    }
    // Cell i sits in row 1 + i/7 and column i%7, below the heading row; for example, cell 9 goes
    // to row 2, column 2, the Þri column.
    for (int i = 0; i < 42; ++i) {
        m_cells[i] = new TDayCell(i, this);
        grid->addWidget(m_cells[i], 1 + i / 7, i % 7);
        connect(m_cells[i], &QAbstractButton::clicked, this, [this, i] { chooseDay(i); });
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addLayout(top);
    layout->addLayout(grid);
    // A fixed-size constraint makes the window take exactly the size its layout asks for.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_prevMonth, &QToolButton::clicked, this, [this] { stepMonth(-1); });
    connect(m_nextMonth, &QToolButton::clicked, this, [this] { stepMonth(1); });
    // The modifiers are taken, and cleared, when the click is handled, so a later click without
    // modifiers uses the plain step.
    connect(m_yearUp, &QToolButton::clicked, this, [this] { stepYear(1, m_yearUp->takeClickModifiers()); });
    connect(m_yearDown, &QToolButton::clicked, this, [this] { stepYear(-1, m_yearDown->takeClickModifiers()); });
    // The month list's signals are blocked inside showMonth, so this runs only on a choice made by
    // the user; index -1 is ignored.
    connect(m_monthBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            showMonth(m_year, index + 1);
    });
    connect(m_yearBox, &QLineEdit::editingFinished, this, &TDateInput::yearTyped);

    // The window first shows today's month, then restores its saved placement under the name
    // Dagatal.
    const QDate today = appClock().today();
    showMonth(today.year(), today.month());
    restoreWindowPlacement(this, QStringLiteral("Dagatal"));
}

// The target is held in a QPointer, so if the box is deleted before a day is chosen, chooseDay
// skips the write; the month shown is the one left from the last use.
void TDateInput::opna(QLineEdit *target, const QString &caption)
{
    m_target = target;
    setWindowTitle(caption);
    show();
    raise();
    activateWindow();
}

void TDateInput::showMonth(int year, int month)
{
    // Out-of-range input is clamped; for example, showMonth(10000, 13) shows December 9999.
    m_year = qBound(kMinYear, year, kMaxYear);
    m_month = qBound(1, month, 12);
    {
        // Blocking the signals keeps this index change from calling showMonth again through the
        // month list's handler.
        const QSignalBlocker blockMonth(m_monthBox);
        m_monthBox->setCurrentIndex(m_month - 1);
    }
    m_yearBox->setText(QString::number(m_year));
    // In the grid's 42 entries, cells outside the month hold 0, which setDay turns into empty,
    // disabled cells.
    const MonthGrid grid = Month_grid(m_year, m_month);
    for (int i = 0; i < 42; ++i)
        m_cells[i]->setDay(grid.day[size_t(i)], grid.isSunday(i));
}

TDayCell *TDateInput::cell(int index) const { return index >= 0 && index < 42 ? m_cells[index] : nullptr; }

void TDateInput::stepYear(int direction, Qt::KeyboardModifiers modifiers)
{
    // Year_step chooses the step size from Shift and Ctrl, and showMonth clamps the resulting year
    // to 1..9999.
    const int step = Year_step(modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier));
    showMonth(m_year + direction * step, m_month);
}

void TDateInput::stepMonth(int direction)
{
    // The step wraps at the ends of the year: December plus one gives January of the next year,
    // and January minus one gives December of the year before.
    int month = m_month + direction;
    int year = m_year;
    if (month < 1) {
        month = 12;
        --year;
    } else if (month > 12) {
        month = 1;
        ++year;
    }
    // At January of year 1 or December of 9999, a step past the range does nothing rather than
    // landing on a clamped month.
    if (year < kMinYear || year > kMaxYear)
        return;
    showMonth(year, month);
}

void TDateInput::yearTyped()
{
    bool ok = false;
    // Text that is not a whole number in range is replaced by the shown year, so the box always
    // agrees with the grid.
    const int year = m_yearBox->text().toInt(&ok);
    if (ok && year >= kMinYear && year <= kMaxYear)
        showMonth(year, m_month);
    else
        m_yearBox->setText(QString::number(m_year));
}

void TDateInput::chooseDay(int cellIndex)
{
    // Empty cells hold day 0; besides being disabled, they are stopped here from writing a date.
    const int day = m_cells[cellIndex]->day();
    if (day <= 0)
        return;
    // Day_make joins the clicked day with the shown month and year into the day number that
    // Day_text formats and dateChosen carries.
    const int dayNumber = Day_make(day, m_month, m_year);
    if (m_target)
        m_target->setText(Day_text(dayNumber));
    emit dateChosen(dayNumber);
    hide();
}

// A mouse press, or any key other than Return, Enter, Tab, Backtab and Escape, counts as opening
// the picker, so typing in a date box opens it while moving on or cancelling does not.
bool opensDatePicker(const QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    switch (static_cast<const QKeyEvent *>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        return false;
    default:
        return true;
    }
}

} // namespace glimra
