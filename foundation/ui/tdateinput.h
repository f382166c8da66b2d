#pragma once
// The date-input window: a month view from which a click writes the date, in the Day_text
// form ("5 Jan 2024"), into the edit box that opened it. One instance lives for the whole run
// and keeps the month it last showed.
#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <QToolButton>
#include <utility>

class QComboBox;
class QEvent;
class QLabel;
class QLineEdit;

namespace glimra {

// One day cell of the month view (`d0` .. `d41`) with its small text (`t0` .. `t41`) under
// the day number.
class TDayCell : public QAbstractButton {
    Q_OBJECT
public:
    TDayCell(int index, QWidget *parent);

    // Shows the day (0: a cell outside the month: empty, button-coloured and disabled).
    void setDay(int day, bool sunday);
    int day() const { return m_day; }
    QColor cellColor() const { return m_color; }
    QLabel *note() const { return m_note; }

    static QColor sundayColor();
    static QColor weekdayColor();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_day = 0;
    QColor m_color;
    QLabel *m_note;
};

// A button that remembers the keyboard modifiers held when it was clicked.
class TStepButton : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;
    // The modifiers of the click being handled; cleared once taken.
    Qt::KeyboardModifiers takeClickModifiers() { return std::exchange(m_modifiers, Qt::NoModifier); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Qt::KeyboardModifiers m_modifiers;
};

class TDateInput : public QDialog {
    Q_OBJECT
public:
    explicit TDateInput(QWidget *parent = nullptr);

    // Shows the window (not modal) with the caption, on the month last shown; a click on a day
    // writes that date into the target box and hides the window.
    void opna(QLineEdit *target, const QString &caption);

    void showMonth(int year, int month);
    int shownYear() const { return m_year; }
    int shownMonth() const { return m_month; }
    TDayCell *cell(int index) const;

signals:
    void dateChosen(int dayNumber);

private:
    void stepYear(int direction, Qt::KeyboardModifiers modifiers);
    void stepMonth(int direction);
    void chooseDay(int cellIndex);
    void yearTyped();

    QPointer<QLineEdit> m_target;
    int m_year = 0;
    int m_month = 0;
    QLineEdit *m_yearBox; // ArIc
    TStepButton *m_yearUp; // ArUp
    TStepButton *m_yearDown; // ArDown
    QComboBox *m_monthBox; // ManBox
    QToolButton *m_prevMonth; // PrevMonth
    QToolButton *m_nextMonth; // NextMonth
    TDayCell *m_cells[42];
};

// A date box that opens the date picker: a click, or any key but those that move on or close
// (Enter, Tab, Shift+Tab, Esc), opens it. True when the event opens the picker.
bool opensDatePicker(const QEvent *event);

} // namespace glimra
