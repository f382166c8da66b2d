/*
 * The diary's day window: a grid of one day's slots for one practitioner, beside a panel with the
 * practitioner box, the date box, day and month steps, a calendar and the commands. DiaryBook
 * holds the day; its dayShown signal refreshes the grid, date box, colour, calendar and status
 * bar, so the steps here only ask the book to read. Opening a slot runs opnaSlot, then
 * openBooking, then simpleBooking, whose outcome is written back through setslot or setslots or
 * goes onto the move list. Refreshes come from the timer and the change watch; they are put off
 * while the window is hidden, minimized or under a modal or booking dialog, and run when it is
 * active again.
 */
#include "diary/ui/tdagbokform.h"

#include "datastore/dataform.h"
#include "diary/dagbokprint.h"
#include "diary/movelist.h"
#include "diary/ui/dagbokhooks.h"
#include "diary/ui/daygrid.h"
#include "diary/ui/tbokunform.h"
#include "foundation/dates.h"
#include "foundation/eventlog.h"
#include "foundation/kennitala.h"
#include "foundation/seams.h"
#include "foundation/texthelpers.h"
#include "foundation/ui/tdateinput.h"
#include "printing/printsettings.h"
#include "printing/ritvel.h"
#include "printing/ui/tprentform.h"
#include "settings/settings.h"
#include "settings/ui/windowplacement.h"
#include "shell/ui/menuitem.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <map>
#include <memory>

namespace glimra {

namespace {
// Turns a UTF-8 literal into a QString, for the Icelandic texts.
QString tr8(const char *s) { return QString::fromUtf8(s); }

// The low byte is red, the next green, the third blue; the top byte is dropped. Example: 0x0000FF
// gives (255, 0, 0).
QColor colourOf(quint32 litur)
{
    return QColor(int(litur & 0xFF), int((litur >> 8) & 0xFF), int((litur >> 16) & 0xFF));
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, const QString &tip = QString())
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}
} // namespace

// m_book is made in the initializer list because build() hands it to the grid model, and the
// connections follow build() because their lambdas use m_grid.
TDagbokForm::TDagbokForm(TDataForm &data, Settings &settings, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_data(data),
      m_settings(settings),
      m_book(new diary::DiaryBook(data, settings, this))
{
    setObjectName(QStringLiteral("TDagbokForm"));
    setWindowTitle(QStringLiteral("Dagbók"));
    build();
    connect(m_book, &diary::DiaryBook::dayShown, this, &TDagbokForm::dayShown);
    connect(m_book, &diary::DiaryBook::repaint, this, [this] { m_grid->viewport()->update(); });
    connect(m_book, &diary::DiaryBook::status, this, &TDagbokForm::Status_msg);
    connect(m_book, &diary::DiaryBook::weekLoaded, this, [this] {
        if (dagbokHooks().syna)
            dagbokHooks().syna(*this);
    });
    // m_refreshQueued stays true until the zero-delay timer fires, so notices arriving in between
    // return here and UpdateTimer runs once for all of them.
    connect(&m_watch, &diary::DiaryWatch::changedElsewhere, this, [this] {
        // Coalesced: several notices in a row read the day once.
        if (m_refreshQueued)
            return;
        m_refreshQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_refreshQueued = false;
            UpdateTimer();
        });
    });

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("UpdateTimer"));
    connect(m_timer, &QTimer::timeout, this, &TDagbokForm::UpdateTimer);
    // updateRefresh is in seconds (30 gives 30000 ms); zero or less leaves the timer stopped.
    if (config().updateRefresh > 0) {
        m_timer->setInterval(config().updateRefresh * 1000);
        m_timer->start();
    }
    // The default size comes first so a saved placement restores over it.
    resize(900, 640);
    Restore_window(m_settings, this, tr8("Dagbók"));
    Restore_grid_columns(m_settings, m_grid->horizontalHeader(), tr8("DagbókDálkar"));
    // The book is cleared before readconfig fills the practitioner box and tells the book which
    // practitioner is chosen.
    m_book->hreinsa();
    readconfig();
}

// The watch is stopped first so it sends no notice to a window being destroyed.
TDagbokForm::~TDagbokForm() { m_watch.stop(); }

void TDagbokForm::build()
{
    m_model = new DayGridModel(*m_book, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DagbokGrid"));
    m_grid->setModel(m_model);
    // The delegate asks for the open patient's number on each use; it gets -1 when
    // openPatientNumber is not set.
    m_delegate = new DayGridDelegate(
        *m_model, [this] { return openPatientNumber ? openPatientNumber() : -1; }, this);
    m_grid->setItemDelegate(m_delegate);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setTabKeyNavigation(false);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font height plus 6 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setStretchLastSection(true); // "Texti" takes the width left over
    m_grid->horizontalHeader()->setHighlightSections(false);
    // Column 0 is as wide as "00:00" plus 24 pixels.
    m_grid->setColumnWidth(0, m_grid->fontMetrics().horizontalAdvance(QStringLiteral("00:00")) + 24);
    m_grid->setColumnWidth(1, 230);
    m_grid->setColumnWidth(2, 190);
    m_grid->setWordWrap(false);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter turns Enter into opening the current row and Delete into deleting its booking.
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { opnaSlot(i.row()); });

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu"));
    QAction *opna = m_popup->addAction(QStringLiteral("&Opna tímabókun"));
    opna->setObjectName(QStringLiteral("M_opnabokun"));
    connect(opna, &QAction::triggered, this, [this] { opnaSlot(); });
    QAction *eyda = m_popup->addAction(QStringLiteral("&Eyða bókun ..."));
    eyda->setObjectName(QStringLiteral("M_eydabokun"));
    connect(eyda, &QAction::triggered, this, &TDagbokForm::eydaBokun);
    m_popup->addSeparator();
    QAction *clearSms = m_popup->addAction(QStringLiteral("&Hreinsa SMS-merki ..."));
    clearSms->setObjectName(QStringLiteral("M_hreinsasms"));
    connect(clearSms, &QAction::triggered, this, [this] {
        m_book->hreinsaSmsMerki();
        m_grid->setFocus();
    });
    // A right-click on a row first makes it the current row, so the menu's actions, which read
    // currentRow(), act on the row clicked; a click below the rows keeps the current row.
    connect(m_grid, &QTableView::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex i = m_grid->indexAt(at);
        if (i.isValid())
            m_grid->setCurrentIndex(m_model->index(i.row(), 1));
        m_popup->popup(m_grid->viewport()->mapToGlobal(at));
    });

    // The right-hand panel.
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Stjornbord"));
    auto *side = new QVBoxLayout(panel);
    side->setContentsMargins(0, 0, 0, 0);
    auto *laeknLabel = new QLabel(QStringLiteral("&Tannlæknir:"), panel);
    m_laeknBox = new QComboBox(panel);
    m_laeknBox->setObjectName(QStringLiteral("LaeknBox"));
    laeknLabel->setBuddy(m_laeknBox);
    m_colour = new QFrame(panel);
    m_colour->setObjectName(QStringLiteral("LiturPanel"));
    m_colour->setFixedSize(22, 22);
    m_colour->setFrameShape(QFrame::Box);
    m_colour->setAutoFillBackground(true);
    auto *laeknRow = new QHBoxLayout;
    laeknRow->addWidget(m_laeknBox, 1);
    laeknRow->addWidget(m_colour);
    side->addWidget(laeknLabel);
    side->addLayout(laeknRow);
    connect(m_laeknBox, &QComboBox::activated, this, &TDagbokForm::practitionerChosen);

    m_dateBox = new QLineEdit(panel);
    m_dateBox->setObjectName(QStringLiteral("Dagsetning"));
    m_dateBox->setToolTip(QStringLiteral("Smelltu til að velja dag; eða skrifaðu dag (5 Jan 2024) og Enter"));
    m_dateBox->installEventFilter(this);
    connect(m_dateBox, &QLineEdit::returnPressed, this, [this] { lesa(m_dateBox->text()); });
    auto *dateLabel = new QLabel(QStringLiteral("Da&gur:"), panel);
    dateLabel->setBuddy(m_dateBox);
    side->addWidget(dateLabel);
    side->addWidget(m_dateBox);

    auto *steps = new QGridLayout;
    // Each step button takes no focus and gives the focus back to the grid after its work, so the
    // keyboard stays in the grid.
    auto step = [&](const char *name, const QString &text, const QString &tip, int row, int col, auto work) {
        QPushButton *b = button(panel, name, text, tip);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, work] {
            work();
            m_grid->setFocus();
        });
        steps->addWidget(b, row, col);
    };
    step("B_fyrri", QStringLiteral("<"), QStringLiteral("Dagurinn á undan (Alt+Vinstri)"), 0, 0,
        [this] { m_book->dayStep(-1); });
    step("B_naesti", QStringLiteral(">"), QStringLiteral("Næsti dagur (Alt+Hægri)"), 0, 1,
        [this] { m_book->dayStep(1); });
    step("B_m1m", QStringLiteral("-1m"), QStringLiteral("Mánuði fyrr (Alt+PgUp)"), 1, 0,
        [this] { m_book->monthStep(-1); });
    step("B_p1m", QStringLiteral("+1m"), QStringLiteral("Mánuði síðar (Alt+PgDown)"), 1, 1,
        [this] { m_book->monthStep(1); });
    step(
        "B_m3m", QStringLiteral("-3m"), QStringLiteral("Þremur mánuðum fyrr"), 2, 0, [this] { m_book->monthStep(-3); });
    step(
        "B_p3m", QStringLiteral("+3m"), QStringLiteral("Þremur mánuðum síðar"), 2, 1, [this] { m_book->monthStep(3); });
    step("B_m6m", QStringLiteral("-6m"), QStringLiteral("Sex mánuðum fyrr"), 3, 0, [this] { m_book->monthStep(-6); });
    step("B_p6m", QStringLiteral("+6m"), QStringLiteral("Sex mánuðum síðar"), 3, 1, [this] { m_book->monthStep(6); });
    side->addLayout(steps);
    QPushButton *idag = button(panel, "B_idag", QStringLiteral("Dagurinn í &dag"), QStringLiteral("Alt+Home"));
    connect(idag, &QPushButton::clicked, this, [this] {
        // gefatima with 0 also switches to the first practitioner in the box, as Alt+Home does.
        gefatima(Day_today(), false, 0);
        m_grid->setFocus();
    });
    side->addWidget(idag);

    m_calendar = new QCalendarWidget(panel);
    m_calendar->setObjectName(QStringLiteral("Dagatal"));
    m_calendar->setLocale(QLocale(QLocale::Icelandic, QLocale::Iceland));
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(false);
    m_calendar->setFocusPolicy(Qt::NoFocus);
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](const QDate &d) {
        lesadag(Day_from_qdate(d));
        m_grid->setFocus();
    });
    side->addWidget(m_calendar);

    auto *commands = new QGridLayout;
    QPushButton *vika = button(panel, "B_vika", QStringLiteral("&Vika"), QStringLiteral("Vikuyfirlit"));
    connect(vika, &QPushButton::clicked, this, [this] {
        // Without the hook the button only tells that the feature is not available; "Senda SMS"
        // and "Biðlisti" work the same way.
        if (dagbokHooks().showWeek)
            dagbokHooks().showWeek(*this);
        else
            Show_info(kNotYetAvailable);
    });
    QPushButton *fri = button(panel, "B_fridagur", QStringLiteral("&Frídagur"),
        QStringLiteral("Loka lausum tímum dagsins; aftur: opna þá á ný"));
    connect(fri, &QPushButton::clicked, this, [this] {
        m_book->Fridagur();
        m_grid->setFocus();
    });
    QPushButton *prenta = button(panel, "B_prenta", QStringLiteral("&Prenta ..."));
    connect(prenta, &QPushButton::clicked, this, &TDagbokForm::prentaClick);
    QPushButton *sms = button(panel, "B_sms", QStringLiteral("Senda &SMS"), QStringLiteral("SMS-áminningar dagsins"));
    connect(sms, &QPushButton::clicked, this, [this] {
        if (dagbokHooks().sendReminders)
            dagbokHooks().sendReminders(*this);
        else
            Show_info(kNotYetAvailable);
    });
    QPushButton *bid = button(panel, "B_bidlisti", QStringLiteral("&Biðlisti"));
    connect(bid, &QPushButton::clicked, this, [this] {
        if (dagbokHooks().waitingList)
            dagbokHooks().waitingList(*this);
        else
            Show_info(kNotYetAvailable);
    });
    QPushButton *loka = button(panel, "B_loka", QStringLiteral("&Loka dagbókinni"));
    // Closing only hides the window; it and its book stay alive.
    connect(loka, &QPushButton::clicked, this, &QWidget::hide);
    commands->addWidget(vika, 0, 0);
    commands->addWidget(fri, 0, 1);
    commands->addWidget(prenta, 1, 0);
    commands->addWidget(sms, 1, 1);
    commands->addWidget(bid, 2, 0);
    commands->addWidget(loka, 2, 1);
    side->addLayout(commands);
    side->addStretch(1);
    // The panel is at least 250 pixels wide, or as wide as the calendar needs.
    panel->setFixedWidth(qMax(250, m_calendar->sizeHint().width()));

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar"));
    m_status->setSizeGripEnabled(true);

    auto *body = new QHBoxLayout;
    body->addWidget(m_grid, 1);
    body->addWidget(panel);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 0);
    outer->addLayout(body, 1);
    outer->addWidget(m_status);

    auto key = [this](const QKeySequence &seq, auto work) {
        auto *s = new QShortcut(seq, this);
        connect(s, &QShortcut::activated, this, work);
    };
    key(QKeySequence(Qt::ALT | Qt::Key_Left), [this] { m_book->dayStep(-1); });
    key(QKeySequence(Qt::ALT | Qt::Key_Right), [this] { m_book->dayStep(1); });
    key(QKeySequence(Qt::ALT | Qt::Key_PageUp), [this] { m_book->monthStep(-1); });
    key(QKeySequence(Qt::ALT | Qt::Key_PageDown), [this] { m_book->monthStep(1); });
    key(QKeySequence(Qt::ALT | Qt::Key_Home), [this] { gefatima(Day_today(), false, 0); });
    key(QKeySequence(Qt::Key_Escape), [this] { hide(); });
    setTabOrder(m_grid, m_laeknBox);
    setTabOrder(m_laeknBox, m_dateBox);
}

// ---- The operations -------------------------------------------------------------------------------

void TDagbokForm::readconfig()
{
    // The practitioner index is kept when it is still in the new list, else the first is chosen;
    // with no items the box's index is -1.
    const QStringList items = m_book->practitionerItems();
    const int keep = m_book->laekn();
    // Signals are blocked so clearing and filling the box calls nothing.
    m_laeknBox->blockSignals(true);
    m_laeknBox->clear();
    m_laeknBox->addItems(items);
    m_laeknBox->setCurrentIndex(keep < items.size() ? keep : 0);
    m_laeknBox->blockSignals(false);
    // The book is set from the box so both hold the same index.
    m_book->setLaekn(m_laeknBox->currentIndex());
    showPractitionerColour();
}

void TDagbokForm::applySettings()
{
    // After new settings the grid model is rebuilt, the timer restarted with the new interval (or
    // left stopped at zero) and the day shown read again.
    m_book->readSchedulerSettings();
    m_model->reload();
    m_timer->stop();
    if (config().updateRefresh > 0) {
        m_timer->setInterval(config().updateRefresh * 1000);
        m_timer->start();
    }
    readconfig();
    if (m_book->currentDay() > 0)
        m_book->lesadag(m_book->currentDay());
}

void TDagbokForm::showPractitionerColour()
{
    // The practitioner's colour is painted on the small frame and on the box itself.
    const QColor c = colourOf(m_book->practitionerColour(m_book->laekn()));
    QPalette p = m_colour->palette();
    p.setColor(QPalette::Window, c);
    m_colour->setPalette(p);
    QPalette b = m_laeknBox->palette();
    b.setColor(QPalette::Button, c);
    b.setColor(QPalette::Base, c);
    m_laeknBox->setPalette(b);
}

void TDagbokForm::practitionerChosen(int index)
{
    m_book->setLaekn(index);
    // When no day has been read yet (currentDay zero or less) today is read.
    lesadag(m_book->currentDay() > 0 ? m_book->currentDay() : Day_today());
    m_grid->setFocus();
}

void TDagbokForm::gefatima(int d, bool vik, int laekn)
{
    // An index in the box sets both box and book; one beyond the box sets only the book; a
    // negative one keeps the practitioner as it is.
    if (laekn >= 0 && laekn < m_laeknBox->count()) {
        m_laeknBox->setCurrentIndex(laekn);
        m_book->setLaekn(laekn);
    } else if (laekn >= 0) {
        m_book->setLaekn(laekn);
    }
    m_book->gefatima(d, -1);
    // With the week hook the week view is shown and the day window is not raised; without it an
    // info message is given and the day window is shown instead.
    if (vik && dagbokHooks().showWeek) {
        dagbokHooks().showWeek(*this);
        return;
    }
    if (vik)
        Show_info(kNotYetAvailable);
    // A minimized window is restored before it is shown, raised and activated.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    m_grid->setFocus();
}

void TDagbokForm::lesa(const QString &dagss)
{
    // The text is trimmed and parsed; on failure the error message gets the parser's reason on a
    // second line when it gives one, and the box goes back to the day shown.
    const Result<int> d = Day_from_day_text(dagss.trimmed());
    if (!d) {
        Show_error(tr8("Ógild dagsetning: ") + dagss.trimmed() + (d.error().isEmpty() ? QString() : u'\n' + d.error()));
        m_dateBox->setText(m_book->dateText());
        return;
    }
    lesadag(*d);
    m_grid->setFocus();
}

void TDagbokForm::lesadag(int dag) { m_book->lesadag(dag); }

void TDagbokForm::dagatal(int dag)
{
    // Days of zero or less are not put on the calendar.
    if (dag <= 0)
        return;
    // Signals are blocked so selecting the day emits nothing back into the window.
    m_calendar->blockSignals(true);
    m_calendar->setSelectedDate(Day_to_qdate(dag));
    m_calendar->blockSignals(false);
}

void TDagbokForm::dayShown()
{
    // The row number is taken before the reload so the cursor stays on the same row, clamped to
    // the new row count: row 30 with 20 rows gives row 19.
    const int row = currentRow();
    m_dateBox->setText(m_book->dateText());
    m_model->reload();
    showPractitionerColour();
    dagatal(m_book->currentDay());
    const int outside = int(m_book->day().outside.size());
    // Bookings outside the diary's time range are not in the grid, so the status bar tells their
    // count in place of the booked count.
    if (outside > 0)
        Status_msg(tr8("Ath.: %1 %2 þessa dags %3 utan tímabils dagbókarinnar og sést ekki hér.")
                       .arg(outside)
                       .arg(Number_word(outside, tr8("bókun"), tr8("bókanir")))
                       .arg(Number_word(outside, tr8("er"), tr8("eru"))));
    else
        Status_msg(tr8("%1 tímar bókaðir").arg(m_book->bookedSlots()));
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(qBound(0, row, m_model->rowCount() - 1), 1));
    m_grid->viewport()->update();
}

int TDagbokForm::currentRow() const
{
    const QModelIndex i = m_grid->currentIndex();
    // With no current cell row 0 is used.
    return i.isValid() ? i.row() : 0;
}

void TDagbokForm::nyrsjuk()
{
    // The repaint lets the delegate mark the patient now open in the main window.
    m_grid->viewport()->update();
    if (dagbokHooks().syna)
        dagbokHooks().syna(*this);
}

// The message is shown with one leading space.
void TDagbokForm::Status_msg(const QString &msg) { m_status->showMessage(QLatin1Char(' ') + msg); }
QString TDagbokForm::statusText() const { return m_status->currentMessage(); }

// ---- Slots ----------------------------------------------------------------------------------------

void TDagbokForm::opnaSlot() { opnaSlot(currentRow()); }

void TDagbokForm::opnaSlot(int row)
{
    // Only the grid cursor is clamped to the rows there are; the book gets the row as given.
    m_grid->setCurrentIndex(m_model->index(qBound(0, row, qMax(0, m_model->rowCount() - 1)), 1));
    const diary::SlotOpening o = m_book->opnaSlot(row);
    // Only New and Edit openings open the dialog; any other kind does nothing here.
    if (o.kind == diary::SlotOpening::New || o.kind == diary::SlotOpening::Edit)
        openBooking(o);
    m_grid->setFocus();
}

void TDagbokForm::openBooking(const diary::SlotOpening &o)
{
    // A set hook takes the booking over entirely.
    if (dagbokHooks().openBooking) {
        dagbokHooks().openBooking(*this, o);
        return;
    }
    if (o.kind == diary::SlotOpening::Edit) {
        simpleBooking(o, o.uniq, o.name, o.text, o.len, o.flags);
        return;
    }
    // A booking waiting on the move list is placed here by "Færa tíma".
    if (const diary::faerslurec *moving = diary::moveList().top()) {
        simpleBooking(
            o, moving->sjuk, moving->nafn, moving->texti, moving->fjoldi, moving->sendSMS ? diary::FlagSendSms : 0);
        return;
    }
    // A new booking is for the patient open in the main window, as the booking dialog does.
    int uniq = diary::kFree;
    QString name, text;
    int flags = diary::FlagSendSms;
    // Without a found patient the booking starts empty, with the send-SMS mark set.
    const int open = openPatientNumber ? openPatientNumber() : -1;
    if (open >= 0) {
        int warn = 0;
        const Result<diary::PatientInfo> p = m_book->store().patient(open, &warn);
        if (p && p->found) {
            uniq = open;
            name = p->name;
            // A patient under 18 with a guardian gets the guardian's name in the text.
            const int age = Kt_age(p->kennitala);
            if (age >= 0 && age < 18 && !p->guardian.trimmed().isEmpty())
                text = QStringLiteral("forr.: ") + p->guardian;
            // The send-SMS mark is set only when the 0x400 bit of warn is set.
            flags = (warn & 0x400) ? diary::FlagSendSms : 0;
        }
    }
    // The default number of slots comes from the settings; an empty or non-numeric value reads as
    // 0 and becomes 1.
    const int len = qMax(1, m_settings.text(SettingKey::Options_Dagbfjoldi).toInt());
    simpleBooking(o, uniq, name, text, len, flags);
}

void TDagbokForm::simpleBooking(
    diary::SlotOpening o, int uniq, const QString &name, const QString &text, int len, int flags)
{
    // One dialog is made on first use and reused for every booking.
    if (!m_bokun)
        m_bokun = new TBokunForm(this);
    TBokunForm::State s;
    s.uniq = uniq;
    s.name = name;
    s.text = text;
    s.len = len;
    s.flags = flags;
    // For an edit, moving needs a booking with a patient (uniq 0 or more, so free and blocked
    // slots cannot be pushed); for a new booking it needs something waiting on the move list.
    s.canMove = o.kind == diary::SlotOpening::Edit ? uniq >= 0 : !diary::moveList().isEmpty();
    const int outcome = m_bokun->opna(o, config(), s);
    const TBokunForm::State now = m_bokun->state();
    switch (outcome) {
    case TBokunForm::Store:
        // The dialog's patient, length, flags and text are written to the slot opened; o.seen goes
        // with the write.
        m_book->setslot(o.dag, o.laekn, o.slot, now.uniq, now.len, now.flags, now.text, true, o.seen);
        break;
    case TBokunForm::Delete: {
        // The log records the booking as it was opened, before it is freed.
        if (logLevels().basic)
            Log_event(tr8("Eyða bókun"),
                tr8("Dags=%1  Tími=%2  Sjúklingur=%3  %4  Texti=%5")
                    .arg(o.dateText, diary::slottimi(config(), o.slot), Number_4(o.uniq), o.name, o.text));
        // A freed slot has length 1, no flags and no text.
        m_book->setslot(o.dag, o.laekn, o.slot, diary::kFree, 1, 0, QString(), true, o.seen);
        break;
    }
    case TBokunForm::Move:
        if (o.kind == diary::SlotOpening::Edit) {
            // On the move list; the booking stays where it is until it is placed.
            const diary::faerslurec r { o.dag, o.slot, o.laekn, o.uniq, o.name, o.text, o.len,
                bool(o.flags & diary::FlagSendSms), o.seen.booking };
            // A full move list refuses the push and the user is warned; the booking itself is not
            // changed.
            if (!diary::moveList().push(r))
                Show_warning(diary::MoveList::fullText());
            else
                Show_info(diary::MoveList::pushedText());
        } else if (const auto r = diary::moveList().pop()) {
            // Only the two SMS marks are taken from the dialog; the rest of the moved booking
            // comes from the record.
            const int moveFlags = (now.flags & diary::FlagSendSms) | (now.flags & diary::FlagSmsSent);
            const diary::WriteOutcome done
                = m_book->setslots(diary::MoveList::moveWrites(*r, o.dag, o.laekn, o.slot, o.max, moveFlags), true);
            // A refused write puts the record back on the list.
            if (!done.ok())
                diary::moveList().push(*r); // refused: still waiting to be placed
        }
        break;
    case TBokunForm::Cancelled:
        // Cancelling also drops every booking waiting on the move list.
        diary::moveList().clear();
        break;
    case TBokunForm::ChoosePatient:
        if (!searchPatient) {
            Show_info(kNotYetAvailable);
            break;
        }
        // When a patient is chosen the dialog opens again for the same opening with that patient,
        // keeping the text, length and flags typed so far.
        searchPatient([this, o, now](int punique) {
            const Result<diary::PatientInfo> p = m_book->store().patient(punique);
            if (!p || !p->found) {
                Show_error(tr8("Sjúklingur fannst ekki!"));
                return;
            }
            QString text = now.text;
            const int age = Kt_age(p->kennitala);
            // The guardian's name is added only when no text was typed.
            if (text.isEmpty() && age >= 0 && age < 18 && !p->guardian.trimmed().isEmpty())
                text = QStringLiteral("Forr.: ") + p->guardian;
            simpleBooking(o, punique, p->name, text, now.len, now.flags);
        });
        break;
    default:
        break;
    }
    m_grid->setFocus();
}

void TDagbokForm::eydaBokun()
{
    const int row = currentRow();
    const diary::SlotRec *r = m_model->slotAt(row);
    // Free rows and rows with no slot are ignored without a message.
    if (!r || r->isFree())
        return;
    const diary::SlotOpening o = m_book->opnaSlot(row);
    if (o.kind != diary::SlotOpening::Edit)
        return;
    // The booking is freed only after the user confirms.
    if (!Ask_confirm(QStringLiteral("Viltu örugglega eyða þessari bókun?")))
        return;
    m_book->setslot(o.dag, o.laekn, o.slot, diary::kFree, 1, 0, QString(), true, o.seen);
}

// ---- Printing -------------------------------------------------------------------------------------

void TDagbokForm::prentaClick()
{
    // A day is read first so the print dialog opens on a real day.
    if (m_book->currentDay() <= 0)
        m_book->lesadag(Day_today());
    TPrentForm dialog(this);
    // The dialog takes the practitioner counted from 1, so index 0 is passed as 1.
    if (!dialog.opnadef(TPrentForm::Dates | TPrentForm::Practitioner, tr8("Útprentun á Dagbókardegi"),
            m_book->laekn() + 1, m_book->currentDay()))
        return;
    const Result<int> fra = Day_from_day_text(dialog.fra());
    const Result<int> til = Day_from_day_text(dialog.til());
    // A date that does not parse is passed as 0.
    DagbokPrenta(fra.valueOr(0), til.valueOr(0), dialog.laeknir());
    m_grid->setFocus();
}

bool TDagbokForm::DagbokPrenta(int fra, int til, int laeknir)
{
    diary::DagbokPrintJob job;
    job.options = diary::DagbokPrintOptions::fromSection(m_settings.printers().documents[size_t(Dagbok)]);
    job.config = config();
    job.currentDay = m_book->currentDay() > 0 ? m_book->currentDay() : Day_today();
    job.practitionerName = [this](int laekn) { return m_book->practitionerName(laekn); };
    // The weeks read for the print, each once.
    auto weeks = std::make_shared<std::map<std::pair<int, int>, diary::WeekBuffer>>();
    // Days are looked up by (practitioner, week start); a week not yet cached is read once, and a
    // failed read is not cached, so it is tried again for the next day asked.
    job.dayOf = [this, weeks](int laekn, int dag) -> Result<diary::DayBuffer> {
        const int ws = diary::weekStartOf(dag);
        auto it = weeks->find({ laekn, ws });
        if (it == weeks->end()) {
            Result<diary::WeekBuffer> w = m_book->store().readWeek(config(), ws, laekn);
            if (!w)
                return Result<diary::DayBuffer>::failure(w.error());
            it = weeks->emplace(std::make_pair(laekn, ws), std::move(w.value())).first;
        }
        // The day's place in the week is its distance from the week start, e.g. the third day
        // after the start is days[3].
        return it->second.days[size_t(dag - ws)];
    };
    const bool ok = diary::DagbokPrenta(ritvel(), job, fra, til, laeknir);
    // The day that was shown, as it is now.
    if (m_book->currentDay() > 0)
        m_book->lesadag(m_book->currentDay());
    return ok;
}

// ---- Refresh --------------------------------------------------------------------------------------

bool TDagbokForm::bookingDialogOpen() const
{
    // A booking dialog open through the hook counts as open.
    if (dagbokHooks().bookingDialogActive && dagbokHooks().bookingDialogActive())
        return true;
    if (m_bokun && m_bokun->isVisible())
        return true;
    // Any modal window (a question, the print dialog): the day is not read under it.
    return QApplication::activeModalWidget() != nullptr;
}

void TDagbokForm::UpdateTimer()
{
    // A refresh that cannot run now sets m_refreshPending; changeEvent runs it when the window is
    // activated again.
    if (!isVisible() || isMinimized() || bookingDialogOpen()) {
        m_refreshPending = true;
        Log_very_detailed(QStringLiteral("UpdateTimer"), tr8("Uppfærir ekki"));
        return;
    }
    m_refreshPending = false;
    // The book reads the day again only when the store tells it the day has changed.
    m_book->refreshIfChanged();
}

// The watch listens on the data form's store; its result tells whether listening started.
bool TDagbokForm::listenForChanges() { return m_watch.listen(m_data.dataStore()); }

void TDagbokForm::showEvent(QShowEvent *event)
{
    // The refresh waits for a zero-delay timer so it runs after the show has finished.
    QWidget::showEvent(event);
    // Shown again after a while: the book as it is now (a cheap look at the stamp).
    if (m_book->currentDay() > 0)
        QTimer::singleShot(0, this, [this] { UpdateTimer(); });
}

void TDagbokForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Only an activation of this window with a refresh put off starts one.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_refreshPending)
        QTimer::singleShot(0, this, [this] { UpdateTimer(); });
}

bool TDagbokForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // Return and Enter open the current row and are consumed so the grid does not also act on
        // them.
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            opnaSlot();
            return true;
        }
        if (ke->key() == Qt::Key_Delete) {
            eydaBokun();
            return true;
        }
    }
    // A click in the date box opens the date picker, made once on first use, and the click is
    // consumed; typing a date and Enter still works through returnPressed.
    if (watched == m_dateBox && event->type() == QEvent::MouseButtonPress) {
        if (!m_dateInput) {
            m_dateInput = new TDateInput(this);
            connect(m_dateInput, &TDateInput::dateChosen, this, [this](int day) {
                lesadag(day);
                m_grid->setFocus();
            });
        }
        m_dateInput->opna(m_dateBox, tr8("Dagsetning dagbókar"));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace glimra
