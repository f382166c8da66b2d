/*
 * Main window of the program. The constructor builds the menus, tool bar, pages and status bar;
 * FormCreate then runs the start-up steps and, only if they succeed, applies settings, shortcuts
 * and the chart pictures, while FormShow sets the caption, the clinic choice and the fonts on the
 * first show only. Patient_opened and Close_patient show or hide the patient pages and turn the
 * kPatientItems on or off, and Close_patient may first save a changed master record. Closing goes
 * through closeEvent: FormCloseQuery may refuse, then Prequit writes the chart, runs the prequit
 * hooks and saves the settings, and saveComponentState writes the check marks and lists once,
 * guarded so the destructor does not write them again. Optional callables such as
 * saveMasterRecord, writeChart and chooseClinic are tested before each use.
 */
#include "shell/ui/tmainform.h"
#include "datastore/dataform.h"
#include "foundation/displaytexts.h"
#include "foundation/eventlog.h"
#include "foundation/seams.h"
#include "foundation/ui/windowplacement.h"
#include "settings/localfolder.h"
#include "settings/ui/windowplacement.h"
#include "shell/startupsequence.h"
#include "shell/ui/menuitem.h"
#include "shell/ui/tbackform.h"
#include "shell/ui/tlogview.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace glimra {

namespace {
// Items shown only while a patient is open.
constexpr const char *kPatientItems[]
    = { "M_copy_patinfo", "M_patfiles", "M_patientclose", "M_slysavottord", "M_thatttaka", "M_sjukrathj",
          "M_creditcheck", "Fylgiskjmenu", "M_rvg1", "M_rvg2", "SB_rvg1", "SB_rvg2", "FylgSpeedButton" };
} // namespace

// The session state is set from the program folder before anything is built; the menus, tool bar
// and pages must exist before FormCreate looks items up by name.
TMainform::TMainform(const QString &programDir, ComponentStore &store, QWidget *parent)
    : QMainWindow(parent), m_store(store)
{
    setObjectName(QStringLiteral("TMainform"));
    setWindowTitle(QStringLiteral("Glimra"));
    initProgramState(m_session, programDir);
    resize(1024, 700);
    // Below this the pages' boxes are cut; the minimised frame (SB_minmax) lifts the height.
    setMinimumSize(kMinimumSize);
    buildMenus();
    buildToolBar();
    buildPages();
    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar"));
    setStatusBar(bar);
    // The text windows' font starts as the window's font; restoreComponentState may replace it
    // with a stored one.
    m_textFont = font();
}

TMainform::~TMainform()
{
    // The component state is written again at destruction when closing did not write it (the
    // session ended, or the program was ended without closing the window).
    if (m_componentsRestored)
        saveComponentState();
    // Both callbacks capture this window, so they are cleared before it is destroyed.
    setDisplayTextSource({});
    setWindowRestorer({});
    // The background window is made without a parent, so the main window deletes it itself.
    delete m_back;
}

TbackForm *TMainform::createBackForm()
{
    // Made once; later calls return the same window, which keeps the owner's name and screen size
    // from the first call.
    if (!m_back) {
        m_back = new TbackForm;
        // Falls back to the primary screen, and to 1024 by 768 when no screen is known, so the
        // label grid always has a size.
        QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        m_back->setOwner(m_settings.ownerName(), screen ? screen->geometry().size() : QSize(1024, 768));
        m_back->setWindowState(Qt::WindowMaximized);
        // The window is always created, but it is shown and put under the other windows only when
        // the background option is on; Save_settings shows or hides it later.
        if (m_settings.flag(SettingKey::Options_Bakgrunnur)) {
            m_back->show();
            m_back->lower();
        }
    }
    return m_back;
}

// ---- Creation handler ----------------------------------------------------------------------

void TMainform::FormCreate()
{
    ProgramState &s = m_session;
    // Basic logging is on during the start so its early lines are written whatever the stored
    // check mark says; it follows M_debug again once the start succeeds.
    logLevels().basic = true;
    // The event log file is set first so that the opening line reaches it.
    setEventLogFile(s.logFile);
    Log_event(QStringLiteral("FormCreate"), QStringLiteral("Fyrir lestur stillinga úr Common.ini og Vorp.ini"));
    m_nameLabel->clear();
    // From here on, display texts and window placement are read through this window's settings.
    setDisplayTextSource([this](const QString &key) { return m_settings.displayTexts().value(key); });
    setWindowRestorer([this](QWidget *window, const QString &name) { Restore_window(m_settings, window, name); });

    // 4. The search page; the no-patient state.
    showPage(QStringLiteral("Sækja"));
    // Starts with no patient, so the patient pages and items are hidden and disabled before any
    // notice is shown.
    Close_patient();

    // 2, 3, 5-10, 13 and 14: the steps that need no window.
    const StartupOutcome out = runStartupSteps(m_settings, s);
    // Notices are shown whether or not the start failed; a read-only store gives a warning and the
    // start goes on.
    showStartupNotices(out.notices);
    if (out.failed) {
        // Marks the failure so that closeEvent accepts at once, with no save questions and no
        // saving of settings.
        s.StartupFailed = true;
        return;
    }

    // 10. The log flag takes the designed check mark; the column widths of the result list.
    logLevels().basic = menuItem(QStringLiteral("M_debug"))->isChecked();
    menuItem(QStringLiteral("M_logview"))->setVisible(logLevels().basic);
    {
        // Stored widths are read by column index with the current width as default; a stored zero
        // or negative width keeps the designed one.
        QHeaderView *header = m_patientsList->header();
        for (int i = 0; i < header->count(); ++i) {
            const int w
                = m_store.value(QStringLiteral("PatientsList"), QStringLiteral("Col_%1").arg(i), header->sectionSize(i))
                      .toInt();
            if (w > 0)
                header->resizeSection(i, w);
        }
    }

    // 11. Title and the first shortcuts.
    QGuiApplication::setApplicationDisplayName(out.applicationTitle);
    registerFirstShortcuts();

    // 12. Placement; registry button; imaging buttons; lock clearing.
    Restore_window(m_settings, this, QStringLiteral("Aðal"));
    applySettings();

    // 14. The chart pictures.
    m_upperJaw = out.upperJaw;
    m_lowerJaw = out.lowerJaw;

    // 15. The card's shortcuts; the receipt item.
    registerCardShortcuts();
    // With receipts turned off, the receipt item is disabled here and registerCardShortcuts gives
    // it no shortcut.
    if (m_settings.flag(SettingKey::Options_EkkiKvittun))
        menuItem(QStringLiteral("M_kvittun"))->setEnabled(false);

    // 16.
    if (logLevels().basic)
        Log_event(QStringLiteral("FormCreate"), QStringLiteral("Endir"));
}

void TMainform::registerFirstShortcuts()
{
    Settings &st = m_settings;
    st.Register_shortcut(menuItem(QStringLiteral("HaettaM")), nullptr, QStringLiteral("Hætta"), QStringLiteral("F12"));
    st.Register_shortcut(menuItem(QStringLiteral("M_saekja")), nullptr, QStringLiteral("Sækja"), QStringLiteral("F1"));
    st.Register_shortcut(menuItem(QStringLiteral("M_kort")), nullptr, QStringLiteral("Kort"), QStringLiteral("F2"));
    st.Register_shortcut(menuItem(QStringLiteral("M_stofn")), nullptr, QStringLiteral("Stofn"), QStringLiteral("F3"));
    st.Register_shortcut(menuItem(QStringLiteral("M_status")), nullptr, QStringLiteral("Status"), QStringLiteral("F4"));
    st.Register_shortcut(menuItem(QStringLiteral("M_nyr")), nullptr, QStringLiteral("Nýr"), QStringLiteral("F7"));
    st.Register_shortcut(
        menuItem(QStringLiteral("M_gluggahopp")), nullptr, QStringLiteral("GluggaHopp"), QStringLiteral("F8"));
    // M_rvg1 gets F6 under the name Trophy; applySettings shows the item only when the first
    // imaging slot exists.
    st.Register_shortcut(menuItem(QStringLiteral("M_rvg1")), nullptr, QStringLiteral("Trophy"), QStringLiteral("F6"));
}

void TMainform::registerCardShortcuts()
{
    Settings &st = m_settings;
    st.Register_shortcut(
        menuItem(QStringLiteral("M_nylina")), nullptr, QStringLiteral("Ný-Lína"), QStringLiteral("F5"));
    st.Register_shortcut(menuItem(QStringLiteral("M_greidslulina")), nullptr, QStringLiteral("Greiðslu-Lína"),
        QStringLiteral("Shift+F5"));
    st.Register_shortcut(
        menuItem(QStringLiteral("M_reikningur")), nullptr, QStringLiteral("Reikningur"), QStringLiteral("F9"));
    // The receipt shortcut is registered only when receipts are allowed, which matches the
    // disabled item in FormCreate.
    if (!st.flag(SettingKey::Options_EkkiKvittun))
        st.Register_shortcut(
            menuItem(QStringLiteral("M_kvittun")), nullptr, QStringLiteral("Kvittun"), QStringLiteral("Ctrl+F9"));
    st.Register_shortcut(
        menuItem(QStringLiteral("M_sireikningur")), nullptr, QStringLiteral("SÍ-Reikningur"), QStringLiteral("F10"));
    st.Register_shortcut(menuItem(QStringLiteral("M_tannsmidi")), nullptr, QStringLiteral("Tannsmíðareikningur"),
        QStringLiteral("Ctrl+F10"));
    st.Register_shortcut(
        menuItem(QStringLiteral("M_sundurlidun")), nullptr, QStringLiteral("Sundurliðun"), QStringLiteral("Shift+F9"));
}

void TMainform::applySettings()
{
    Settings &st = m_settings;
    // Tool buttons and actions are looked up by name and skipped when absent.
    if (auto *b = findChild<QToolButton *>(QStringLiteral("ThjSkrButton")))
        b->setEnabled(true);
    menuItem(QStringLiteral("M_thjodskra"))->setEnabled(true);
    menuItem(QStringLiteral("delock"))->setVisible(st.flag(SettingKey::Options_FileSharing));
    // Runs for the two imaging slots: the first character picks RVG_Exists1 or RVG_Exists2, and
    // the same digit builds the names, for example SB_rvg2_action, SB_rvg2 and M_rvg2.
    for (const char *n : { "1", "2" }) {
        const bool on = st.flag(*n == '1' ? SettingKey::RVG_Exists1 : SettingKey::RVG_Exists2);
        if (QAction *a = findChild<QAction *>(QStringLiteral("SB_rvg%1_action").arg(QLatin1String(n))))
            a->setVisible(on);
        if (auto *b = findChild<QToolButton *>(QStringLiteral("SB_rvg%1").arg(QLatin1String(n))))
            b->setVisible(on);
        menuItem(QStringLiteral("M_rvg%1").arg(QLatin1String(n)))->setVisible(on);
    }
    const bool onTop = st.flag(SettingKey::Options_AdalEfst);
    // In Qt, changing window flags hides a visible window, so it is shown again; the flags are
    // touched only when the stay-on-top state actually differs.
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) != onTop) {
        const bool wasVisible = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        if (wasVisible)
            show();
    }
    menuItem(QStringLiteral("Debug1"))->setVisible(st.flag(SettingKey::Special_Debug));
}

void TMainform::restoreComponentState()
{
    // Set first, so the destructor knows there is state to write back.
    m_componentsRestored = true;
    m_store.restore(this, QStringLiteral("Stillingar"), storedProperties());
    const QStringList items
        = m_store.value(QStringLiteral("Stillingar"), QStringLiteral("LastPatients.Items")).toStringList();
    // An empty stored list leaves the list as it was built.
    if (!items.isEmpty()) {
        m_lastPatients->clear();
        m_lastPatients->addItems(items);
    }
    const QString font = m_store.value(QStringLiteral("Stillingar"), QStringLiteral("FontDialog.Font")).toString();
    // fromString fills the font from its stored description; an empty value keeps the current
    // font.
    if (!font.isEmpty())
        m_textFont.fromString(font);
    // The log levels follow the restored check marks.
    updateLogLevels();
}

// Saving and restoring both use this one list, so an entry added here is both written and read
// back under Stillingar.
QStringList TMainform::storedProperties() const
{
    return { QStringLiteral("M_warndebt.checked"), QStringLiteral("M_showwarning.checked"),
        QStringLiteral("M_showtelnums.checked"), QStringLiteral("M_showssid.checked"),
        QStringLiteral("M_warnexit.checked"), QStringLiteral("M_debug.checked"),
        QStringLiteral("M_debug_details.checked"), QStringLiteral("M_phonedash.checked"),
        QStringLiteral("B_patfiles.text"), QStringLiteral("Listdate.text"),
        QStringLiteral("M_debug_very_detailed.checked"), QStringLiteral("M_sidetails.checked"),
        QStringLiteral("M_siwarn.checked"), QStringLiteral("M_autosave.checked"),
        QStringLiteral("M_debug_status.checked"), QStringLiteral("M_phone_data_ws.checked") };
}

void TMainform::saveComponentState()
{
    // Writes only once per window: closeEvent and the destructor both call this, and the second
    // call returns at once.
    if (m_componentsSaved)
        return;
    m_componentsSaved = true;
    m_store.save(this, QStringLiteral("Stillingar"), storedProperties());
    QStringList items;
    for (int i = 0; i < m_lastPatients->count(); ++i)
        items << m_lastPatients->item(i)->text();
    m_store.setValue(QStringLiteral("Stillingar"), QStringLiteral("LastPatients.Items"), items);
    m_store.setValue(QStringLiteral("Stillingar"), QStringLiteral("FontDialog.Font"), m_textFont.toString());
    // Flushes the store after the three writes.
    m_store.sync();
}

void TMainform::updateLogLevels()
{
    LogLevels &l = logLevels();
    // Each level mirrors one check mark; the log viewer item is visible only while basic logging
    // is on.
    l.basic = menuItem(QStringLiteral("M_debug"))->isChecked();
    l.details = menuItem(QStringLiteral("M_debug_details"))->isChecked();
    l.veryDetailed = menuItem(QStringLiteral("M_debug_very_detailed"))->isChecked();
    l.status = menuItem(QStringLiteral("M_debug_status"))->isChecked();
    menuItem(QStringLiteral("M_logview"))->setVisible(l.basic);
}

// ---- Showing -------------------------------------------------------------------------------

void TMainform::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // FormShow runs only on the first show; later shows, such as the re-show in applySettings,
    // skip it.
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TMainform::updateCaption()
{
    // An empty program name falls back to a default caption, and the owner's name follows after "
    // - " when one is set; for example, a program name X with owner Y gives "X - Y".
    QString caption = m_settings.programName().isEmpty() ? QStringLiteral("Glimra") : m_settings.programName();
    if (!m_settings.ownerName().isEmpty())
        caption += QStringLiteral(" - ") + m_settings.ownerName();
    m_caption = caption;
    setWindowTitle(caption);
}

void TMainform::FormShow()
{
    const QString today = QLocale().toString(appClock().today(), QLocale::ShortFormat);
    // The last-patients list holds a single day: when the shown date differs from today, the list
    // is cleared and today's date is shown, and that date is later saved with the component state.
    if (m_listdate->text() != today) {
        m_lastPatients->clear();
        m_listdate->setText(today);
    }
    updateCaption();
    if (!m_settings.text(SettingKey::Stofa_Heimili1B).isEmpty()) {
        // A second address line means two places of practice: chooseClinic picks one, or 0 when it
        // is unset; only a choice of 1 selects the second place, and the chosen address is
        // appended to the caption.
        const int choice = chooseClinic ? chooseClinic() : 0;
        m_settings.setSecondPlaceChosen(choice == 1);
        const QString line = m_settings.text(choice == 1 ? SettingKey::Stofa_Heimili1B : SettingKey::Stofa_Heimili1);
        m_caption += QStringLiteral(" - ") + line;
        setWindowTitle(m_caption);
    }
    if (currentPageName() == QStringLiteral("Sækja"))
        m_strengur->setFocus();
    // 4. The text windows' font; the phone look-up button's caption.
    applyTextFont();
    updatePhoneButton();
    emit firstShown();
}

namespace {
// The windows whose text takes the font of the font dialog: notes, warning, diagnosis, line text.
constexpr const char *kTextWindows[] = { "TTextiForm", "TVidvForm", "TDiagForm", "TLTextiForm" };

// Collects widgets with this name among the main window's children and in every other top-level
// window, including a top-level window that itself has the name, because text windows may be
// separate windows.
template <typename T>
QList<T *> namedEverywhere(const QWidget *main, const QString &name)
{
    QList<T *> out = main->findChildren<T *>(name);
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // The main window's own children are already in the list.
        if (top == main)
            continue;
        if (top->objectName() == name)
            if (auto *t = qobject_cast<T *>(top))
                out << t;
        out << top->findChildren<T *>(name);
    }
    return out;
}
} // namespace

void TMainform::applyTextFont()
{
    // Every plain and rich text edit inside each named window takes the chosen font.
    for (const char *name : kTextWindows)
        for (QWidget *window : namedEverywhere<QWidget>(this, QString::fromLatin1(name))) {
            for (auto *edit : window->findChildren<QPlainTextEdit *>())
                edit->setFont(m_textFont);
            for (auto *edit : window->findChildren<QTextEdit *>())
                edit->setFont(m_textFont);
        }
}

void TMainform::updatePhoneButton()
{
    // The caption depends on the web-service check mark and the look-up URL; every button with
    // this name, in any window, gets it.
    const QString caption = phoneButtonCaption(
        menuItem(QStringLiteral("M_phone_data_ws"))->isChecked(), m_settings.text(SettingKey::Get_phone_Get_phone_URL));
    for (QAbstractButton *b : namedEverywhere<QAbstractButton>(this, QStringLiteral("B_getphones")))
        b->setText(caption);
}

// ---- Patient state -------------------------------------------------------------------------

void TMainform::Patient_opened(int punique, const QString &header)
{
    // The pages are shown and the patient items enabled; each item is looked for first as an
    // action, then as a tool button.
    m_session.OpenPatient = punique;
    m_nameLabel->setText(header);
    for (const char *name : { "Kort", "Stofn", "Status", "Perio" })
        setPageVisible(QString::fromUtf8(name), true);
    for (const char *name : kPatientItems) {
        if (QAction *a = findChild<QAction *>(QString::fromLatin1(name)))
            a->setEnabled(true);
        else if (auto *b = findChild<QToolButton *>(QString::fromLatin1(name)))
            b->setEnabled(true);
    }
    // Uses the caption built by FormShow when there is one; otherwise the current title stays.
    setWindowTitle(m_caption.isEmpty() ? windowTitle() : m_caption);
    emit patientOpened(punique);
}

bool TMainform::Close_patient()
{
    ProgramState &s = m_session;
    // A changed master record is saved without asking when autosave is on, and otherwise only if
    // the user agrees; a failed save returns false and leaves the patient open, while declining
    // drops the changes.
    if (s.StofnModified) {
        if (menuItem(QStringLiteral("M_autosave"))->isChecked() || Ask_warning(startup_text::patientChanged)) {
            if (saveMasterRecord && !saveMasterRecord())
                return false;
        }
    }
    s.StofnModified = false;
    emit cardChangesCleared();
    // -1 means no patient is open; closePatientMenu and Prequit test for it.
    s.OpenPatient = -1;
    m_patientName = startup_text::noPatient;
    m_nameLabel->clear();
    for (const char *name : { "Perio", "Kort", "Stofn", "Status" })
        setPageVisible(QString::fromUtf8(name), false);
    for (const char *name : kPatientItems) {
        if (QAction *a = findChild<QAction *>(QString::fromLatin1(name)))
            a->setEnabled(false);
        else if (auto *b = findChild<QToolButton *>(QString::fromLatin1(name)))
            b->setEnabled(false);
    }
    emit patientClosed();
    return true;
}

void TMainform::closePatientMenu()
{
    Status_text(QString());
    // The chart is written before the patient is closed; if closing is refused, the search page is
    // not shown.
    if (m_session.OpenPatient != -1) {
        if (writeChart)
            writeChart();
        if (!Close_patient())
            return;
    }
    showPage(QStringLiteral("Sækja"));
}

// ---- Status bar and waiting ----------------------------------------------------------------

void TMainform::Status_text(const QString &text)
{
    if (text.isEmpty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(QStringLiteral("  ") + text);
    // Processes events so the message is drawn even during long work that does not return to the
    // event loop.
    QCoreApplication::processEvents();
}

QString TMainform::statusText() const { return statusBar()->currentMessage(); }

void TMainform::Busy(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    QCoreApplication::processEvents();
}

void TMainform::Wait(int ms)
{
    const qint64 start = appClock().ticks();
    for (;;) {
        QCoreApplication::processEvents();
        const qint64 now = appClock().ticks();
        // Stops after ms milliseconds, or at once if the clock went backwards; it sleeps in steps
        // of at most 10 ms so events keep being handled, for example 10, 10 and then 5 ms for
        // Wait(25).
        if (now < start || now - start >= ms)
            break;
        appClock().sleep(int(qMin<qint64>(10, ms - (now - start))));
    }
}

// ---- Frame ---------------------------------------------------------------------------------

void TMainform::toggleMinMax(bool down)
{
    if (down) {
        // The height before shrinking is kept so the window can return to it, and the minimum
        // height is dropped so that 130 pixels fits.
        m_heightBeforeMin = height();
        m_pages->hide();
        statusBar()->hide();
        setMinimumHeight(0);
        resize(width(), 130);
        m_minmax->setText(QStringLiteral("Stækka"));
    } else {
        setMinimumHeight(kMinimumSize.height());
        // Falls back to 700 when no height was kept.
        resize(width(), m_heightBeforeMin > 0 ? m_heightBeforeMin : 700);
        m_pages->show();
        statusBar()->show();
        m_minmax->setText(QStringLiteral("Minnka"));
    }
}

void TMainform::GluggaHopp()
{
    QList<QWidget *> windows;
    // The background window and popup menus are left out.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isWindow() && w != m_back && !qobject_cast<QMenu *>(w))
            windows << w;
    // Searches from the last window down to the second for one that is visible and not active; if
    // none is found, the first window is raised.
    for (int i = int(windows.size()) - 1; i >= 1; --i) {
        if (windows[i]->isVisible() && windows[i] != QApplication::activeWindow()) {
            windows[i]->raise();
            windows[i]->activateWindow();
            return;
        }
    }
    if (!windows.isEmpty()) {
        windows.first()->raise();
        windows.first()->activateWindow();
    }
}

namespace {
// Where the document folder of the settings lies on this system, when that differs.
QString documentFolderHere(const QString &configured)
{
    // An error means the configured folder cannot be reached from this system; a mapped folder
    // adds its local path, and otherwise nothing is added.
    const LocalFolder here = localFolderFor(configured);
    if (!here.error.isEmpty())
        return QStringLiteral("\r\n(ekki aðgengilegt á þessari tölvu)");
    return here.mapped
        ? QStringLiteral("\r\n(á þessari tölvu: ") + QDir::toNativeSeparators(here.path) + QLatin1Char(')')
        : QString();
}
} // namespace

void TMainform::folders()
{
    Show_info(QStringLiteral("Forrit ræst frá: \r\n") + QDir::toNativeSeparators(QApplication::applicationFilePath())
        + QStringLiteral("\r\n\r\nGagnasafn: \r\n") + displayLocation(m_session.DataDir)
        + QStringLiteral("\r\n\r\nSkjalasafn: \r\n") + m_settings.text(SettingKey::Path_Skjalasafn)
        + documentFolderHere(m_settings.text(SettingKey::Path_Skjalasafn))
        + QStringLiteral("\r\n\r\nSÍ-reikningar: \r\n") + m_settings.text(SettingKey::Insurer_SIpath));
}

void TMainform::showEventLog()
{
    // Opened in the program the system gives the file to; without one, shown here.
    if (launcher().open(QUrl::fromLocalFile(m_session.logFile)))
        return;
    // Deleted on close, so each call makes a new view of the current file.
    auto *view = new TLogView(m_session.logFile, this);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->show();
}

void TMainform::connectUnbuiltItems()
{
    // To run once the start's windows exist: each MenuItem with no check mark, no submenu and no
    // connection beyond its menu's own gets a handler that shows the not-yet message. That handler
    // then counts as a connection, so a second call connects nothing more.
    for (MenuItem *item : findChildren<MenuItem *>())
        if (!item->hasHandler())
            connect(item, &QAction::triggered, this, [] { Show_info(kNotYetAvailable); });
    // An empty submenu holds one item that says so.
    for (QMenu *m : findChildren<QMenu *>())
        if (m->actions().isEmpty()) {
            // Added with an empty name; the message item keeps the empty submenu from doing
            // nothing.
            QAction *a = addItem(m, "", kNotYetAvailable);
            connect(a, &QAction::triggered, this, [] { Show_info(kNotYetAvailable); });
        }
}

void TMainform::selectFont()
{
    bool ok = false;
    // Cancelling the dialog leaves the font unchanged.
    const QFont f = QFontDialog::getFont(&ok, m_textFont, this, QStringLiteral("Letur textaglugga"));
    if (ok) {
        m_textFont = f;
        applyTextFont();
    }
}

void TMainform::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter move focus to the next field, like Tab.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool TMainform::eventFilter(QObject *watched, QEvent *event)
{
    // Return and Enter in the search field are consumed here and move focus on.
    if (watched == m_strengur && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Settings and closing ------------------------------------------------------------------

bool TMainform::Save_settings()
{
    QString error;
    const bool ok = m_settings.Save_settings(&error);
    // A failed write is reported, but the column widths and settings are still applied; the result
    // tells the caller.
    if (!ok)
        Show_error(QStringLiteral("Villa kom upp við skrift í skrána: ")
            + QDir::toNativeSeparators(m_settings.vorpIniPath()) + QStringLiteral(": \r\nOrsök: ") + error);
    // Column widths of the search result list.
    QHeaderView *header = m_patientsList->header();
    for (int i = 0; i < header->count(); ++i)
        m_store.setValue(QStringLiteral("PatientsList"), QStringLiteral("Col_%1").arg(i), header->sectionSize(i));
    m_store.sync();
    // Apply to the running program.
    applySettings();
    // The background window follows the option; when it is shown it is kept behind, and the main
    // window is raised over it.
    if (m_back) {
        const bool show = m_settings.flag(SettingKey::Options_Bakgrunnur);
        m_back->setVisible(show);
        if (show) {
            m_back->lower();
            raise();
        }
    }
    // Hooks from other subsystems run after the window's own settings are applied.
    for (const auto &hook : m_applySettings)
        hook();
    return ok;
}

bool TMainform::FormCloseQuery()
{
    ProgramState &s = m_session;
    // The same save rule as Close_patient; a failed save refuses the close.
    if (s.StofnModified) {
        Log_very_detailed(QStringLiteral("Endar"), QStringLiteral("Vista upplýsingar um sjúkling ..."));
        if (menuItem(QStringLiteral("M_autosave"))->isChecked() || Ask_warning(startup_text::patientChanged)) {
            if (saveMasterRecord && !saveMasterRecord())
                return false; // the program stays, the page as typed
        }
        Log_very_detailed(QStringLiteral("Endar"), QStringLiteral("Vistun lokið"));
    }
    s.StofnModified = false;
    emit cardChangesCleared();
    // Closing for an update skips the exit question.
    if (s.closingForUpdate)
        return true;
    if (menuItem(QStringLiteral("M_warnexit"))->isChecked())
        return Ask_yes_no(startup_text::closeGlimra, MsgKind::Choice);
    return true;
}

void TMainform::Prequit()
{
    const QString cap = QStringLiteral("Prequit");
    if (m_session.OpenPatient != -1) {
        Log_very_detailed(cap, QStringLiteral("Uppfæri tanngarð ..."));
        if (writeChart)
            writeChart();
        Log_very_detailed(cap, QStringLiteral("Uppfærslu lokið"));
    }
    // The prequit hooks run after the chart is written and before the settings are saved.
    for (const auto &hook : m_prequit)
        hook();
    Log_very_detailed(cap, QStringLiteral("Save_settings"));
    Save_settings();
    Log_very_detailed(cap, QStringLiteral("Save_settings lokið"));
}

void TMainform::closeEvent(QCloseEvent *event)
{
    // A window already closed, or one whose start failed, closes with no questions and no saving.
    if (m_closed || m_session.StartupFailed) {
        event->accept();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    Prequit();
    saveComponentState();
    // Shortcuts are cleared only after the settings and component state are saved.
    m_settings.clearShortcuts();
    // Set so that any later close event is accepted at once.
    m_closed = true;
    if (m_back)
        m_back->close();
    event->accept();
}

} // namespace glimra
