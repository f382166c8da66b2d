#pragma once
// The contents of the page "Sækja": the search box `strengur` with its drop-down of recent
// patients, the field list `svid`, the period filter (`FStimabil`, `Fsfra`, `Fstil`), the button
// "Sækja", and the result list `PatientsList` in the panel `leitPanel`. The page holds no rules:
// the patients controller runs the search and fills it.
#include "patients/search.h"

#include <QComboBox>
#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace glimra {

class TDateInput;

// The search box: an editable combo box that asks for its items just before it drops down.
class SearchCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override
    {
        emit aboutToDropDown();
        QComboBox::showPopup();
    }

signals:
    void aboutToDropDown();
};

class SaekjaPage : public QWidget {
    Q_OBJECT
public:
    explicit SaekjaPage(QWidget *parent = nullptr);

    QComboBox *strengur() const { return m_strengur; }
    QListWidget *svid() const { return m_svid; }
    QCheckBox *FStimabil() const { return m_period; }
    QLineEdit *Fsfra() const { return m_from; }
    QLineEdit *Fstil() const { return m_to; }
    QPushButton *saekjaButton() const { return m_saekja; }
    QTreeWidget *PatientsList() const { return m_list; }
    QFrame *leitPanel() const { return m_panel; }
    QListWidget *LastPatients() const { return m_last; }
    QLineEdit *Listdate() const { return m_listdate; }

    // The search field chosen (-1 when none).
    int field() const;
    void setField(int field);
    SaekjaInput input() const;
    // The keyboard focus into the search box, its text selected (typing replaces it).
    void focusSearchBox();

    // The result rows (at most 96) and the list's state.
    void showRows(const QList<PatientRow> &rows);
    void clearRows();
    // The number of the selected row (0 when none).
    int selectedNumber() const;

    // Fills the drop-down of the search box from the recent patients.
    void setDropDownItems(const QStringList &items);

    // Takes over controls the main window made for this page and keeps (its search box's
    // text editor, the result list, the recent patients and their date), in place of its own.
    void adopt(QLineEdit *strengurEdit, QTreeWidget *list, QListWidget *lastPatients, QLineEdit *listdate);

    // The date-input window used for the period boxes (one per run; created when missing).
    void setDateInput(TDateInput *input) { m_dateInput = input; }

signals:
    void searchRequested();
    // A row chosen by a double click or Enter.
    void rowChosen(int punique);
    // The drop-down of the search box is about to open.
    void dropDownRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void periodToggled(bool on);
    void strengurExitGuess();
    void openDateInput(QLineEdit *target);

    QComboBox *m_strengur;
    QListWidget *m_svid;
    QCheckBox *m_period;
    QLineEdit *m_from;
    QLineEdit *m_to;
    QPushButton *m_saekja;
    QFrame *m_panel;
    QTreeWidget *m_list;
    QListWidget *m_last;
    QLineEdit *m_listdate;
    TDateInput *m_dateInput = nullptr;
    bool m_guessPending = false; // the text changed since the field was guessed or chosen
    bool m_settingField = false;
};

} // namespace glimra
