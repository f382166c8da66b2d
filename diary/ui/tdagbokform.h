#pragma once
// The appointment book's day window TDagbokForm ("Dagbók", placement "Dagbók", grid columns
// "DagbókDálkar"): one day of one practitioner in a grid of slots, the date box with the date
// dialog, the month calendar, the practitioner box with its colour, the day and month steps,
// "Dagurinn í dag", "Vika", "Frídagur", "Prenta", "Senda SMS", "Biðlisti" and "Loka dagbókinni",
// the grid's pop-up menu ("Opna tímabókun", "Hreinsa SMS-merki ...") and the status bar.
//
// Keyboard: arrows move in the grid, Enter opens the slot (a new booking in a free one, the
// booking itself in a taken one), Delete deletes the booking under the cursor (after asking),
// Alt+Left / Alt+Right the day before / after, Alt+PgUp / Alt+PgDown a month, Alt+Home today.
//
// The book is kept current: whenever it is shown and whenever the book's change stamp moved (the
// server's notice of another workstation's store, or the Update_refresh timer), the day is read
// again; the cursor stays on its slot.
#include "diary/diarybook.h"
#include "diary/diarywatch.h"

#include <QWidget>
#include <functional>

class QCalendarWidget;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTableView;
class QTimer;

namespace glimra {

class DayGridDelegate;
class DayGridModel;
class Settings;
class TDagbInnForm;
class TDataForm;
class TDateInput;

class TDagbokForm : public QWidget {
    Q_OBJECT
public:
    TDagbokForm(TDataForm &data, Settings &settings, QWidget *parent = nullptr);
    ~TDagbokForm() override;

    diary::DiaryBook &book() { return *m_book; }
    const diary::SchedulerConfig &config() const { return m_book->config(); }

    // What the window needs of the patient register and the main window: the search for a name
    // typed in the booking dialog ("Velja sjúkling"; an empty text opens the search window) with
    // the routine that takes the chosen patient (-1: none chosen; the routine may run later, when
    // the user has chosen in a list); the number of the patient open in the main window; the
    // recently opened patients' names; and opening a patient in the main window ("Sækja").
    std::function<void(const QString &typed, std::function<void(int punique)> routine)> searchPatient;
    std::function<int()> openPatientNumber;
    std::function<QStringList()> recentNames;
    std::function<void(int punique)> fetchPatient;

    // ---- The operations ---------------------------------------------------------------------
    // Practitioner laekn (0-based; -1 keeps the selected one), day d (today when d <= 0); the week
    // view when vik, else this window, shown and brought forward.
    void gefatima(int d, bool vik, int laekn);
    // The long date text ("Fös, 5 Jan 2024" or "5 Jan 2024"); a text that is no date is refused.
    void lesa(const QString &dagss);
    void lesadag(int dag);
    void dagatal(int dag);
    // Opens the slot under the cursor (double click, Enter, "&Opna tímabókun").
    void opnaSlot();
    void opnaSlot(int row);
    // Delete: the booking under the cursor, after the question.
    void eydaBokun();
    void nyrsjuk();
    void readconfig();
    // The Scheduler settings again (the configuration changed them): the grid gets its rows anew.
    void applySettings();
    // "Prenta": the print dialog, then DagbokPrenta.
    void prentaClick();
    bool DagbokPrenta(int fra, int til, int laeknir);
    void Status_msg(const QString &msg);
    QString statusText() const;
    // The refresh: the timer's and the server notice's work.
    void UpdateTimer();
    // Listens for the other workstations' changes on a server store.
    bool listenForChanges();
    bool listening() const { return m_watch.listening(); }

    QTableView *grid() const { return m_grid; }
    DayGridModel *model() const { return m_model; }
    QTimer *updateTimer() const { return m_timer; }
    QLineEdit *dateBox() const { return m_dateBox; }
    QComboBox *practitionerBox() const { return m_laeknBox; }
    QMenu *popup() const { return m_popup; }
    // The booking dialog (made at its first opening).
    TDagbInnForm *bookingWindow() const { return m_bokun; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void build();
    void dayShown();
    void showPractitionerColour();
    void practitionerChosen(int index);
    void openBooking(const diary::SlotOpening &opening);
    void bookingDialog(diary::SlotOpening opening, int uniq, const QString &name, const QString &text, int len,
        int flags, bool canMove);
    bool bookingDialogOpen() const;
    int currentRow() const;

    TDataForm &m_data;
    Settings &m_settings;
    diary::DiaryBook *m_book;
    diary::DiaryWatch m_watch;
    DayGridModel *m_model = nullptr;
    DayGridDelegate *m_delegate = nullptr;
    QTableView *m_grid = nullptr;
    QLineEdit *m_dateBox = nullptr;
    QCalendarWidget *m_calendar = nullptr;
    QComboBox *m_laeknBox = nullptr;
    QFrame *m_colour = nullptr;
    QStatusBar *m_status = nullptr;
    QMenu *m_popup = nullptr;
    QTimer *m_timer = nullptr;
    TDateInput *m_dateInput = nullptr;
    TDagbInnForm *m_bokun = nullptr;
    bool m_refreshPending = false;
    bool m_refreshQueued = false;
};

} // namespace glimra
