#pragma once
// The bookings list of the card's "Komur" (TMaetForm, "Mætingar og bókanir"): every booking of
// the open patient, oldest first, the last one selected; a line clicked (or Enter on it) opens the
// day window at its day and practitioner, "Gefa tíma" at the patient's next appointment.
#include "diary/nextappointment.h"

#include <QDialog>
#include <functional>

class QListWidget;

namespace glimra {

class TMaetForm : public QDialog {
    Q_OBJECT
public:
    explicit TMaetForm(QWidget *parent = nullptr);

    // Where the window sends the user: the day window at day and practitioner.
    std::function<void(int day, int laekn)> gefatima;

    // The lines shown at (x, y) (screen); nextAppointment is where "Gefa tíma" goes.
    void opna(const QList<diary::KomaLine> &lines, int nextAppointment, const QPoint &at);
    QListWidget *list() const { return m_list; }
    void gefaTima();

private:
    void lineChosen(int row);

    QListWidget *m_list;
    QList<diary::KomaLine> m_lines;
    int m_next = 0;
};

} // namespace glimra
