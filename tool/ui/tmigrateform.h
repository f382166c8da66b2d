#pragma once
// The window of the migration from the old program: the old data folder (and local folder), the
// new store, the choice to accept skipped records, progress with a working stop, and the report
// of every table. The migration itself is tool/migration.h.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace glimra {

class TMigrateForm : public QDialog {
    Q_OBJECT
public:
    explicit TMigrateForm(QWidget *parent = nullptr);

    // B_flytja: checks the choices, migrates with progress, shows the report. True when migrated.
    bool flytja();
    // B_stodva: the running migration stops after the record it is on; nothing is written.
    void stodva() { m_stop = true; }
    bool running() const { return m_running; }

protected:
    void reject() override;

private:
    void chooseFolder(QLineEdit *edit, const QString &caption);

    QLineEdit *E_gomul;
    QLineEdit *E_gomul_stadbundin;
    QLineEdit *E_mark;
    QLineEdit *E_stadbundid_mark;
    QCheckBox *CB_sleppa;
    QPushButton *B_flytja;
    QPushButton *B_stodva;
    QProgressBar *PB_framvinda;
    QLabel *L_stada;
    QPlainTextEdit *M_skyrsla;
    bool m_stop = false;
    bool m_running = false;
};

// Adds the menu item M_flytja_gogn (menu "Gögn") that opens the window.
void installMigrateMenu(QMainWindow &window);

} // namespace glimra
