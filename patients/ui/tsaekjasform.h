#pragma once
// The search window TSaekjaSForm ("Sækja sjúkling", placement "Sækja") that other windows (the
// appointment book) use: a text, the field ("nafn", "heimili", "póstnúmer", "kennitala",
// "hópur", "númer"), the period of the last visit, "Hreinsa" and "Sækja". Its matches go to the
// browse list with the routine the caller gives.
#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace glimra {

class TBrowseForm;
class TDataForm;
class TDateInput;

class TSaekjaSForm : public QDialog {
    Q_OBJECT
public:
    TSaekjaSForm(TDataForm &data, TBrowseForm &browse, QWidget *parent = nullptr);

    // The routine that takes the chosen patient (the booking window's, or opening the patient).
    std::function<void(int punique)> openRoutine;
    // Closes the open patient before a search (as "Loka stofnupplýsingum sjúklings").
    std::function<void()> closeOpenPatient;
    // Stores the field as "Leitarsvið".
    std::function<void(int field)> storeSearchField;

    void Saekja();
    void Hreinsa();

    QLineEdit *textBox() const { return m_text; }
    QListWidget *fields() const { return m_fields; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDataForm &m_data;
    TBrowseForm &m_browse;
    QLineEdit *m_text;
    QListWidget *m_fields;
    QCheckBox *m_period;
    QLineEdit *m_fra, *m_til;
    QPushButton *m_saekja, *m_hreinsa;
    TDateInput *m_dateInput = nullptr;
};

} // namespace glimra
