#pragma once
// The window of the store copy: from a data folder or server to another (SQLite <-> PostgreSQL),
// with the report of every table. The copying itself is tool/storecopy.h.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QMainWindow;
class QPlainTextEdit;
class QPushButton;

namespace glimra {

class TStoreCopyForm : public QDialog {
    Q_OBJECT
public:
    explicit TStoreCopyForm(QWidget *parent = nullptr);

    // B_afrita: asks before replacing data, copies, shows the report. True when copied.
    bool afrita();

private:
    QLineEdit *E_fra;
    QLineEdit *E_til;
    QCheckBox *CB_yfirskrifa;
    QPushButton *B_afrita;
    QPlainTextEdit *M_skyrsla;
};

// Adds the menu item M_afrita_gagnagrunn (menu "Gögn") that opens the window.
void installStoreCopyMenu(QMainWindow &window);

} // namespace glimra
