#pragma once
// The print options dialog ("Útprentun") that most lists open first: the list's title, the
// panels its flags ask for (1 date range, 2 patient type, 4 practitioner, 8 field check boxes,
// 32 the "Límmiðar" row), the patient-status choice and the group filter, and the buttons that
// open the job: "Prenta" (the list printer), "Á skjá" (the preview), "Í Skrá" (the file
// section) and "PDF..." (a PDF file). A job that cannot be opened leaves the dialog open with
// the message, so another target can be chosen.
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace glimra {

class TDateInput;

class TPrentForm : public QDialog {
    Q_OBJECT
public:
    enum Flag { Dates = 1, PatientType = 2, Practitioner = 4, Fields = 8, Labels = 32 };
    enum Outcome { Cancelled = 0, Printed = 1, LabelsRequested = 2 };

    explicit TPrentForm(QWidget *parent = nullptr);

    // True when a print button opened a job.
    bool opna(int flags, const QString &mess, const QString &mess2);
    // As opna, with both dates set to day dag and practitioner laeknir chosen.
    bool opnadef(int flags, const QString &mess, int laeknir, int dag);
    // Cancelled, Printed or LabelsRequested, with the "Límmiðar" row shown.
    int opnamedlimm(int flags, const QString &mess, const QString &mess2);

    // Sets the dialog up as the three above do, without showing it (the windows' tests).
    void prepare(int flags, const QString &mess, const QString &mess2, int laeknir, int dag);
    int outcome() const { return m_outcome; }

    // Up to six "; "-separated labels of the field check boxes; a leading "+" ticks the box.
    void SetFields(const QString &list);
    // True for a shown, ticked field box (1..6).
    bool getField(int i) const;

    int laeknir() const; // the chosen practitioner's number, 0 for all
    QString fra() const;
    QString til() const;
    int patientType() const; // 0 all, 1 general, 2 insurer, 3 special terms
    int patientStatus() const; // 0 all, 1 active, 2 inactive, 3 deceased
    bool groupOnly() const;
    QString group() const;

    // The buttons' work: opens the job on the target; false (dialog stays) when it could not.
    bool prentaClick();
    bool skjaClick();
    bool skraClick();
    bool pdfClick();
    void limmidarClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool start(int doc, const QString &pdfPath = QString());
    bool datesValid();
    void openDateInput(QLineEdit *box, const QString &caption);

    int m_outcome = Cancelled;
    QLabel *m_title, *m_mess2;
    QWidget *m_dates, *m_practitionerPanel, *m_fieldsPanel, *m_labelsRow;
    QLineEdit *m_fra, *m_til, *m_group;
    QGroupBox *m_patType;
    QRadioButton *m_types[4];
    QComboBox *m_practitioner, *m_patStatus;
    QCheckBox *m_fields[6];
    QCheckBox *m_groupOnly;
    QPushButton *m_prenta, *m_skja, *m_skra, *m_pdf, *m_haetta, *m_limmidar;
    TDateInput *m_dateInput = nullptr;
};

} // namespace glimra
