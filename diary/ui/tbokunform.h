#pragma once
// The simple booking window of the day window ("Innsláttur í dagbók"): the day and time, the
// patient (the one open in the main window, one chosen through the search window "Velja
// sjúkling ...", or "Frí" for a blocked time), the number of slots, the text and the two SMS
// marks; "Geyma", "Eyða" (a booking) and "Hætta við". The day window stores what it gives
// through setslot. The full booking dialog (move list, waiting list) replaces it through
// DagbokHooks::openBooking.
#include "diary/diarybook.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace glimra {

class TBokunForm : public QDialog {
    Q_OBJECT
public:
    enum Outcome { Cancelled = 0, Store = 1, Delete = 2, ChoosePatient = 3, Move = 4 };
    // What the window holds; kept across the patient search.
    struct State {
        int uniq = diary::kFree; // -1 none, -2 blocked
        QString name;
        int len = 1;
        int flags = 0;
        QString text;
        bool canMove = false; // "Færa tíma": a booking to push, or a pushed one to place here
    };

    explicit TBokunForm(QWidget *parent = nullptr);

    // Sets the window up for the opening (new or edit) with the state; not shown.
    void prepare(const diary::SlotOpening &opening, const diary::SchedulerConfig &config, const State &state);
    // prepare and show modally; the outcome.
    int opna(const diary::SlotOpening &opening, const diary::SchedulerConfig &config, const State &state);
    State state() const;
    int outcome() const { return m_outcome; }

    // The buttons' work.
    void veljaClick();
    void friClick();
    void geymaClick();
    void eydaClick();
    void faeraClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateButtons();

    int m_outcome = Cancelled;
    int m_uniq = diary::kFree;
    int m_max = 1;
    QLabel *m_date, *m_time, *m_given;
    QLineEdit *m_name, *m_text;
    QSpinBox *m_fjoldi;
    QCheckBox *m_sendSms, *m_smsSent;
    QPushButton *m_velja, *m_fri, *m_geyma, *m_eyda, *m_faera, *m_haetta;
    QWidget *m_focus = nullptr; // where the user types first
};

} // namespace glimra
