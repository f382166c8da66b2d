#pragma once
// "Viðbótartexti línu": the extra text of a card line, free lines in a memo and endodontic rows in
// a grid ("Gangur", "Þjöl nr.", "Vinnul. (mm)", "Viðmiðun", "Athugasemdir"). "&Geyma" stores it
// (the line's extra-text mark follows), "&Afrita" copies it as rich and plain text, "Endo" shows
// the grid. Closing with unsaved changes asks.
#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace glimra {

class CardController;

class TLTextiForm : public QDialog {
    Q_OBJECT
public:
    explicit TLTextiForm(CardController &card, QWidget *parent = nullptr);

    // Reads the extra text of the patient's line and shows it, the caret at the end of the text.
    bool lesa(int patient, int line);
    // Empties the memo and the grid.
    void hreinsa();
    // "&Geyma": true when stored (or nothing to store).
    bool geyma();
    // "&Afrita"
    void afrita();
    // "Endo": shows the grid.
    void synaEndo();

    // The text as it would be stored.
    QString text() const;
    bool changed() const;
    QPlainTextEdit *memo() const { return m_memo; }
    QTableWidget *grid() const { return m_grid; }
    int line() const { return m_line; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void fitGrid();
    void setRows(int n);
    bool askToSave(); // false: stay open

    CardController &m_card;
    QPlainTextEdit *m_memo;
    QTableWidget *m_grid;
    QPushButton *m_geyma, *m_afrita, *m_endo;
    int m_patient = -1;
    int m_line = -1;
    QString m_loaded; // the text as read
};

} // namespace glimra
