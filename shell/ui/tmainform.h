#pragma once
// The main window of Vorp: the six pages, the menus, the tool bar with the open patient's name,
// the status bar; the start-up sequence of its creation handler, the no-patient state and the
// closing with its questions. Later subsystems fill the pages (page()), take over the menu items
// (menuItem()) and register their hooks.
#include "settings/componentstore.h"
#include "settings/settings.h"
#include "shell/startup.h"

#include <QImage>
#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QTabWidget;
class QToolButton;
class QTreeWidget;

namespace glimra {

class TbackForm;

class TMainform : public QMainWindow {
    Q_OBJECT
public:
    // programDir: the folder of the program (Vorp.ini, resources/); store: the component-state
    // store (not owned).
    TMainform(const QString &programDir, ComponentStore &store, QWidget *parent = nullptr);
    ~TMainform() override;
    static constexpr QSize kMinimumSize { 900, 600 };

    // The creation handler; afterwards session().StartupFailed tells whether the start goes on.
    void FormCreate();
    // The component-state store's section "Stillingar", right after the creation handler.
    void restoreComponentState();

    Settings &settings() { return m_settings; }
    ProgramState &state() { return m_session; }
    ComponentStore &componentStore() { return m_store; }

    // ---- Pages and menus for the later subsystems ----------------------------------------
    // The pages "Sækja", "Kort", "Stofn", "Status", "Perio", "Nýr": each a container widget
    // with the objectName "Page_" and the name without diacritics (Page_Saekja, Page_Nyr ...).
    static QStringList pageNames();
    QWidget *page(const QString &name) const;
    void showPage(const QString &name);
    QString currentPageName() const;
    void setPageVisible(const QString &name, bool visible);
    bool isPageVisible(const QString &name) const;
    // A menu item or tool-bar action by objectName (M_..., HaettaM, delock, ...).
    QAction *menuItem(const QString &objectName) const;
    QMenu *menu(const QString &objectName) const;
    TbackForm *backForm() const { return m_back; }
    // Creates the background window (shown when the option Bakgrunnur is on).
    TbackForm *createBackForm();
    // The jaw pictures of the charts (loaded at start-up).
    const QImage &upperJaw() const { return m_upperJaw; }
    const QImage &lowerJaw() const { return m_lowerJaw; }

    // ---- Hooks -------------------------------------------------------------------------
    // Saves the master record (the patient's page); registered by the patient register. False
    // when the save was refused and the user keeps the page as typed (nothing is closed then).
    std::function<bool()> saveMasterRecord;
    // Writes the open patient's chart back; registered by the chart.
    std::function<void()> writeChart;
    // The clinic-choice window: 0 first address, 1 second; registered by the documents part.
    std::function<int()> chooseClinic;
    // Run by Prequit after the chart and before Save_settings.
    void addPrequitHook(std::function<void()> hook) { m_prequit.push_back(std::move(hook)); }
    // Run by Save_settings when the settings are applied to the running program.
    void addApplySettingsHook(std::function<void()> hook) { m_applySettings.push_back(std::move(hook)); }

    // ---- Patient state -----------------------------------------------------------------
    // Called by the patient register once a patient has been opened.
    void Patient_opened(int punique, const QString &header);
    // The no-patient state (saving unsaved master-record changes first); false, with the patient
    // left open, when those changes could not be saved and the user keeps them.
    bool Close_patient();
    // "Loka stofnupplýsingum sjúklings".
    void closePatientMenu();
    void setStofnModified(bool on) { m_session.StofnModified = on; }

    // ---- Status bar and waiting --------------------------------------------------------
    void Status_text(const QString &text);
    QString statusText() const;
    void Busy(bool on);
    void Wait(int ms);

    // ---- Settings ----------------------------------------------------------------------
    // Save_settings with the main window's own steps (column widths, applying the settings).
    bool Save_settings();
    void applySettings();
    // Closing: the questions; true when closing is allowed.
    bool FormCloseQuery();
    void Prequit();
    QString patientName() const { return m_patientName; }
    // The font of the text windows (notes, warning, diagnosis, line text), kept in the
    // component-state store; given to them at the first showing (firstShown).
    QFont textFont() const { return m_textFont; }
    // Gives the text windows the text font; sets the phone look-up button's caption by the option
    // M_phone_data_ws. Both run at the first showing (and when the font or the option changes).
    void applyTextFont();
    void updatePhoneButton();
    // After every window of the start is made: each menu item that no subsystem took over says
    // "Ekki tiltækt enn" when chosen.
    void connectUnbuiltItems();
    // "Skoða atburðaskráningu": Vorp.log in the program the system opens it with, else here.
    void showEventLog();
    QLabel *patientLabel() const { return m_nameLabel; }

signals:
    void patientOpened(int punique);
    void patientClosed();
    // The card's line-change flag is to be cleared.
    void cardChangesCleared();
    void firstShown();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildPages();
    QAction *addItem(QMenu *menu, const char *objectName, const QString &caption, bool enabled = true);
    QAction *addCheck(QMenu *menu, const char *objectName, const QString &caption, bool checked, bool visible = true);
    void FormShow();
    void GluggaHopp();
    void toggleMinMax(bool down);
    void folders();
    void selectFont();
    void registerFirstShortcuts();
    void registerCardShortcuts();
    void updateLogLevels();
    void saveComponentState();
    void updateCaption();
    QStringList storedProperties() const;

    ProgramState m_session;
    Settings m_settings;
    ComponentStore &m_store;
    QTabWidget *m_pages = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLineEdit *m_strengur = nullptr;
    QLineEdit *m_listdate = nullptr;
    QListWidget *m_lastPatients = nullptr;
    QTreeWidget *m_patientsList = nullptr;
    QToolButton *m_minmax = nullptr;
    TbackForm *m_back = nullptr;
    QImage m_upperJaw, m_lowerJaw;
    QFont m_textFont;
    QString m_patientName;
    QString m_caption;
    int m_heightBeforeMin = 0;
    bool m_shownOnce = false;
    bool m_componentsSaved = false;
    bool m_componentsRestored = false;
    bool m_closed = false;
    std::vector<std::function<void()>> m_prequit, m_applySettings;
};

} // namespace glimra
