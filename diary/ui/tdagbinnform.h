#pragma once
// The booking dialog TDagbInnForm ("Innsláttur í dagbók") of the day window and the week view:
// the day and time, the patient (the name box with the recently opened patients: Enter searches
// the register for the name typed, "Velja sjúkling ..." does the same, "Frí" blocks the time),
// "Sækja" (opens the patient in the main window), the waiting-list box "Á biðlista" and "Sjá
// biðlista", the number of slots, the text, the two SMS marks, "Geyma", "Eyða", "Færa tíma" and
// "Hætta við". The day window stores what it gives through setslot (nytt, breyta).
//
// Keyboard: the focus starts in the name box when no patient is chosen, else in "Fjöldi tíma";
// Enter in the name box searches (or moves on when the name is the one chosen), Enter elsewhere
// is "Geyma".
#include "diary/diarybook.h"
#include "diary/waitinglist.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace glimra {

class TDataForm;

class TDagbInnForm : public QDialog {
    Q_OBJECT
public:
    enum Outcome { Cancelled = 0, Store = 1, Delete = 2, ChoosePatient = 3, Move = 4, Fetch = 5 };
    // What the window holds; kept across the patient search.
    struct State {
        int uniq = diary::kFree; // sjuk: -1 none, -2 blocked
        QString name;
        int len = 1;
        int flags = 0;
        QString text;
        bool canMove = false; // "Færa tíma": a booking to push, or a pushed one to place here
        QStringList recentNames; // the name box's list
    };

    // With data the waiting-list box and "Sjá biðlista" work on BidListi.db.
    explicit TDagbInnForm(TDataForm *data, QWidget *parent = nullptr);

    // Sets the window up for the opening (new or edit) with the state; not shown.
    void prepare(const diary::SlotOpening &opening, const diary::SchedulerConfig &config, const State &state);
    // prepare and show modally; the outcome.
    int opna(const diary::SlotOpening &opening, const diary::SchedulerConfig &config, const State &state);
    State state() const;
    int outcome() const { return m_outcome; }
    // The name on the waiting list's printout.
    QString firstPractitioner;
    // The name typed when the outcome is ChoosePatient.
    QString typedName() const;

    // The buttons' work.
    void veljaClick();
    void nameEntered();
    void friClick();
    void saekjaClick();
    void bidlistiToggled(bool on);
    void sjaBidlistaClick();
    void geymaClick();
    void eydaClick();
    void faeraClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateButtons();
    void showWaitingState();

    TDataForm *m_data;
    std::optional<diary::WaitingList> m_list;
    int m_outcome = Cancelled;
    int m_uniq = diary::kFree;
    int m_max = 1;
    QString m_cnafn; // the name last accepted
    QLabel *m_date, *m_time, *m_given;
    QComboBox *m_name;
    QLineEdit *m_text;
    QSpinBox *m_fjoldi;
    QCheckBox *m_sendSms, *m_smsSent, *m_bidlisti;
    QPushButton *m_velja, *m_fri, *m_saekja, *m_sjaBidlista, *m_geyma, *m_eyda, *m_faera, *m_haetta;
    QWidget *m_focus = nullptr; // where the user types first
};

} // namespace glimra
