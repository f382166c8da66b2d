#pragma once
// The week view "Dagbók - vikuyfirlit" (TDagbVForm): seven small grids, Sunday to Saturday, one
// row per hour and one column per slot of the hour, drawn from the day window's week buffer. A
// click makes that day current and opens the slot as the day window does.
#include <QWidget>
#include <array>

class QButtonGroup;
class QLabel;
class QPushButton;

namespace glimra {

class TDagbokForm;

class WeekDayGrid : public QWidget {
    Q_OBJECT
public:
    WeekDayGrid(TDagbokForm &form, int dow, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // The slot under a point, -1 outside.
    int slotAt(const QPoint &p) const;

signals:
    void slotClicked(int dow, int slot);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QRectF cell(int slot) const;
    TDagbokForm &m_form;
    int m_dow;
};

class TDagbVForm : public QWidget {
    Q_OBJECT
public:
    explicit TDagbVForm(TDagbokForm &form, QWidget *parent = nullptr);

    // syna: the captions, the week buttons and the grids from the current day.
    void syna();
    // A cell clicked: that day current, then the slot opened as in the day window.
    void openCell(int dow, int slot);
    // The five week buttons: the marked one (0..4).
    int weekMark() const { return m_mark; }
    void clickWeekButton(int i);
    void stepWeek(int steps); // the up (-1) and down (+1) arrows
    void stepMonths(int months);
    void clickDay(int dow);
    WeekDayGrid *grid(int dow) const { return m_grids[size_t(dow)]; }

private:
    void goTo(int day);
    TDagbokForm &m_form;
    int m_mark = 2;
    QLabel *m_month = nullptr;
    QLabel *m_year = nullptr;
    std::array<QPushButton *, 7> m_dayButtons {};
    std::array<QLabel *, 7> m_dayDates {};
    std::array<WeekDayGrid *, 7> m_grids {};
    std::array<QPushButton *, 5> m_weekButtons {};
};

} // namespace glimra
