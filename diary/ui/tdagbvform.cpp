/*
 * Draws the week view from the day window's week buffer and steers the day window through it. Each
 * WeekDayGrid paints one weekday as hour rows by slot-of-hour columns and turns a mouse press into
 * a (weekday, slot) signal. TDagbVForm lays out the month and year arrows, seven day buttons with
 * their dates and grids, and five week buttons. Every move goes through goTo: the day window reads
 * the new day with lesadag, then syna redraws the captions and grids. The book's current day is
 * shared with the day window; the form itself keeps only which week button is marked.
 */
#include "diary/ui/tdagbvform.h"

#include "diary/ui/tdagbokform.h"
#include "diary/weekview.h"
#include "foundation/dates.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace glimra {

using namespace diary;

namespace {
const char *const kDayNames[] = { "Sun", "Mán", "Þri", "Mið", "Fim", "Fös", "Lau" };
const char *const kMonths[] = { "Janúar", "Febrúar", "Mars", "Apríl", "Maí", "Júní", "Júlí", "Ágúst", "September",
    "Október", "Nóvember", "Desember" };
} // namespace

// ---- One day's grid -------------------------------------------------------------------------------

WeekDayGrid::WeekDayGrid(TDagbokForm &form, int dow, QWidget *parent) : QWidget(parent), m_form(form), m_dow(dow)
{
    setObjectName(QStringLiteral("Grid%1").arg(dow));
    setMinimumSize(60, 100);
}

QSize WeekDayGrid::sizeHint() const
{
    const SchedulerConfig &c = m_form.config();
    // One row per hour from startHour to finalHour inclusive, about 14 pixels per slot and 16 per
    // hour; for example, 4 slots per hour and hours 8 to 17 give a hint of 56 by 160.
    return { c.slotsPerHour * 14, (c.finalHour - c.startHour + 1) * 16 };
}

// Slot s lies in row s / slotsPerHour and column s % slotsPerHour; for example, with 4 slots per
// hour slot 9 is row 2, column 1, and the cell is a width/4 by height/rows rectangle.
QRectF WeekDayGrid::cell(int slot) const
{
    const SchedulerConfig &c = m_form.config();
    const int rows = c.finalHour - c.startHour + 1;
    const qreal w = qreal(width()) / c.slotsPerHour;
    const qreal h = qreal(height()) / rows;
    return { (slot % c.slotsPerHour) * w, (slot / c.slotsPerHour) * h, w, h };
}

int WeekDayGrid::slotAt(const QPoint &p) const
{
    const SchedulerConfig &c = m_form.config();
    const int rows = c.finalHour - c.startHour + 1;
    if (!rect().contains(p))
        return -1;
    // Multiplying before dividing maps a pixel straight to its column, and qMax keeps a zero width
    // or height from dividing by zero; for example, x = 35 in a 140-wide grid with 4 slots gives
    // column 1.
    const int col = int(p.x() * c.slotsPerHour / qMax(1, width()));
    const int row = int(p.y() * rows / qMax(1, height()));
    // Row and column are clamped to the grid before they are handed to weekCellSlot, so an edge
    // pixel never yields an index past the last row or column.
    return weekCellSlot(c, qBound(0, row, rows - 1), qBound(0, col, c.slotsPerHour - 1));
}

void WeekDayGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const WeekBuffer &week = m_form.book().week();
    const int open = m_form.openPatientNumber ? m_form.openPatientNumber() : -1;
    // A week with a negative weekStart is not drawn, so only the empty cell lines appear.
    if (week.weekStart >= 0) {
        const DayBuffer &day = week.days[size_t(m_dow)];
        for (int s = 0; s < int(day.recs.size()); ++s) {
            const SlotRec &r = day.recs[size_t(s)];
            if (r.isFree())
                continue;
            // The first slot of the booking's run holds its length, which tells whether this slot
            // is the booking's last part.
            const SlotRec &head = day.recs[size_t(r.firstSlot(s))];
            // Red for kBlocked, cyan for the patient open in the main window, green otherwise.
            // Without openPatientNumber the number is -1.
            const QColor colour = r.patient == kBlocked ? QColor(Qt::red)
                : r.patient == open                     ? QColor(Qt::cyan)
                                                        : QColor(Qt::green);
            const QRectF c = cell(s);
            // A booking's first slot is filled whole; its later slots get only a 3-pixel band
            // across the middle, so a long booking reads as one line.
            if (r.part == 0) {
                p.fillRect(c, colour);
            } else {
                p.fillRect(QRectF(c.left(), c.center().y() - 1.5, c.width(), 3), colour);
            }
            // The last part of a booking longer than one slot gets a right-pointing triangle; for
            // example, a booking of length 3 marks its part 2. A one-slot booking has only part 0
            // and gets none.
            if (r.part > 0 && r.part == head.length - 1) {
                QPainterPath tri;
                tri.moveTo(c.center().x(), c.bottom());
                tri.lineTo(c.right(), c.center().y());
                tri.lineTo(c.center().x(), c.top());
                tri.closeSubpath();
                p.fillPath(tri, colour);
            }
        }
    }
    // Cell borders are drawn after the fills, so they stay visible over the coloured cells.
    const SchedulerConfig &c = m_form.config();
    p.setPen(QColor(0xC0, 0xC0, 0xC0));
    for (int s = 0; s < c.slotsPerDay(); ++s)
        p.drawRect(cell(s));
}

void WeekDayGrid::mousePressEvent(QMouseEvent *event)
{
    // A press outside the grid gives -1 and emits nothing.
    const int s = slotAt(event->position().toPoint());
    if (s >= 0)
        emit slotClicked(m_dow, s);
}

// ---- The window -----------------------------------------------------------------------------------

TDagbVForm::TDagbVForm(TDagbokForm &form, QWidget *parent) : QWidget(parent, Qt::Window), m_form(form)
{
    setObjectName(QStringLiteral("DagbVForm"));
    setWindowTitle(QStringLiteral("Dagbók - vikuyfirlit"));
    auto *top = new QGridLayout;
    // Makes a narrow, named push button whose click runs the given step.
    auto arrow = [this](const QString &text, const QString &name, auto slot) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setMaximumWidth(28);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    m_month = new QLabel(this);
    m_month->setObjectName(QStringLiteral("Manudur"));
    m_year = new QLabel(this);
    m_year->setObjectName(QStringLiteral("Ar"));
    // The month arrows step one month and the year arrows twelve months, all through stepMonths.
    top->addWidget(arrow(QStringLiteral("<"), QStringLiteral("B_manfyrri"), [this] { stepMonths(-1); }), 0, 0);
    top->addWidget(m_month, 0, 1);
    top->addWidget(arrow(QStringLiteral(">"), QStringLiteral("B_mannaesti"), [this] { stepMonths(1); }), 0, 2);
    top->addWidget(arrow(QStringLiteral("<"), QStringLiteral("B_arfyrra"), [this] { stepMonths(-12); }), 0, 3);
    top->addWidget(m_year, 0, 4);
    top->addWidget(arrow(QStringLiteral(">"), QStringLiteral("B_arnaesta"), [this] { stepMonths(12); }), 0, 5);
    top->setColumnStretch(6, 1);

    auto *days = new QGridLayout;
    const SchedulerConfig &c = form.config();
    auto *hours = new QVBoxLayout;
    hours->addSpacing(44);
    // One zero-padded label per hour, finalHour included, each with stretch 1, so the labels share
    // the height the way the grid rows do.
    for (int h = c.startHour; h <= c.finalHour; ++h)
        hours->addWidget(new QLabel(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')), this), 1);
    days->addLayout(hours, 0, 0, 3, 1);
    // Weekday d, 0 being Sunday, gets a checkable button, a date label and a grid in column d + 1,
    // over layout rows 0, 1 and 2.
    for (int d = 0; d < 7; ++d) {
        auto *b = new QPushButton(QString::fromUtf8(kDayNames[d]), this);
        b->setObjectName(QStringLiteral("B_dagur%1").arg(d));
        b->setCheckable(true);
        connect(b, &QPushButton::clicked, this, [this, d] { clickDay(d); });
        m_dayButtons[size_t(d)] = b;
        m_dayDates[size_t(d)] = new QLabel(this);
        m_dayDates[size_t(d)]->setAlignment(Qt::AlignCenter);
        m_grids[size_t(d)] = new WeekDayGrid(form, d, this);
        connect(m_grids[size_t(d)], &WeekDayGrid::slotClicked, this, &TDagbVForm::openCell);
        days->addWidget(b, 0, d + 1);
        days->addWidget(m_dayDates[size_t(d)], 1, d + 1);
        days->addWidget(m_grids[size_t(d)], 2, d + 1);
    }
    days->setRowStretch(2, 1);

    auto *weeks = new QVBoxLayout;
    weeks->addWidget(arrow(QStringLiteral("^"), QStringLiteral("B_upp"), [this] { stepWeek(-1); }));
    // The five week buttons sit between the up and down arrows; syna sets their captions.
    for (int i = 0; i < 5; ++i) {
        auto *b = new QPushButton(this);
        b->setObjectName(QStringLiteral("B_vika%1").arg(i));
        b->setCheckable(true);
        connect(b, &QPushButton::clicked, this, [this, i] { clickWeekButton(i); });
        m_weekButtons[size_t(i)] = b;
        weeks->addWidget(b);
    }
    weeks->addWidget(arrow(QStringLiteral("v"), QStringLiteral("B_nidur"), [this] { stepWeek(1); }));
    weeks->addStretch(1);

    auto *body = new QHBoxLayout;
    body->addLayout(days, 1);
    body->addLayout(weeks);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body, 1);
    // The height follows the day's last hour, as the day window's grid does.
    resize(760, c.finalHour * 12 + 15 + 120);
}

void TDagbVForm::syna()
{
    // Nothing is shown while the book has no current day (a negative value).
    const int current = m_form.book().currentDay();
    if (current < 0)
        return;
    const QDate d = Day_to_qdate(current);
    m_month->setText(QString::fromUtf8(kMonths[d.month() - 1]));
    m_year->setText(QString::number(d.year()));
    // The seven date captions run from the Sunday of the current day's week, and only the current
    // day's button is checked.
    const int sunday = weekStartOf(current);
    for (int i = 0; i < 7; ++i) {
        m_dayDates[size_t(i)]->setText(weekDayCaption(sunday + i));
        m_dayButtons[size_t(i)]->setChecked(sunday + i == current);
    }
    // The week buttons take their captions from weekButtonSundays for the current day and mark;
    // only the marked button is checked.
    const auto sundays = weekButtonSundays(current, m_mark);
    for (int i = 0; i < 5; ++i) {
        m_weekButtons[size_t(i)]->setText(weekButtonCaption(sundays[size_t(i)]));
        m_weekButtons[size_t(i)]->setChecked(i == m_mark);
    }
    // Grids repaint only while the window is visible.
    if (isVisible())
        for (WeekDayGrid *g : m_grids)
            g->update();
}

void TDagbVForm::goTo(int day)
{
    // The day window must read the day first, because syna and the grids take the current day and
    // week buffer from the book.
    m_form.lesadag(day);
    syna();
}

void TDagbVForm::openCell(int dow, int slot)
{
    // The day is the current week's start plus the weekday; for example, if the week starts at day
    // 99, dow 2 gives day 101.
    const int day = weekStartOf(m_form.book().currentDay()) + dow;
    goTo(day);
    m_form.opnaSlot(slot);
    // syna runs again after the slot is opened, so captions and grids follow the book as it stands
    // then.
    syna();
}

void TDagbVForm::clickDay(int dow) { goTo(weekStartOf(m_form.book().currentDay()) + dow); }

void TDagbVForm::clickWeekButton(int i)
{
    // The move is the distance from the marked button in whole weeks; for example, mark 2 and a
    // click on button 4 go 14 days ahead and mark button 4.
    const int steps = i - m_mark;
    m_mark = i;
    goTo(m_form.book().currentDay() + 7 * steps);
}

void TDagbVForm::stepWeek(int steps)
{
    // The mark is clamped to 0..4, but the day still moves the full step; at mark 4 another down
    // step keeps mark 4 and goes one week on.
    m_mark = qBound(0, m_mark + steps, 4);
    goTo(m_form.book().currentDay() + 7 * steps);
}

void TDagbVForm::stepMonths(int months) { goTo(addMonthsKeepingDay(m_form.book().currentDay(), months)); }

} // namespace glimra
