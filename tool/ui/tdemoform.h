#pragma once
// The window of the demo practice: a folder, the number of patients and the seed, a progress bar
// with a stop button, and the report of the rows written. The generator is tool/demo.h.
#include "tool/demo.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QMainWindow;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace glimra {

class TDemoForm : public QDialog {
    Q_OBJECT
public:
    explicit TDemoForm(QWidget *parent = nullptr);

    // B_bua_til: makes the practice, showing progress; true when it was made.
    bool buaTil();
    // B_stoppa: asks the running generator to stop (it removes what it made).
    void stoppa() { m_stop = true; }
    bool running() const { return m_running; }
    // The options the fields give (today by the clock).
    DemoOptions options() const;

private:
    bool progress(const QString &line, int percent);

    QLineEdit *E_mappa;
    QPushButton *B_velja;
    QSpinBox *E_fjoldi;
    QSpinBox *E_fraeld;
    QSpinBox *E_ar;
    QProgressBar *PB_framvinda;
    QLabel *L_stada;
    QPushButton *B_bua_til;
    QPushButton *B_stoppa;
    QPlainTextEdit *M_skyrsla;
    bool m_stop = false;
    bool m_running = false;
};

// Adds the menu item M_synistofa (menu "Gögn") that opens the window.
void installDemoMenu(QMainWindow &window);

} // namespace glimra
