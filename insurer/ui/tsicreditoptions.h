#pragma once
// "Bakfæra SÍ-reikning": the number of the invoice credited (Finnr), the credit note's number
// (Fcrnr) and the stored copy of the invoice (Fname, chosen with SB_select). OK checks them and
// makes the credit note (SI_credit_ok); the fields keep their texts between openings.
#include "insurer/siworkflows.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace glimra {

class TSI_credit_options : public QDialog {
    Q_OBJECT
public:
    explicit TSI_credit_options(QWidget *parent = nullptr);

    SI_credit_fields fields() const;
    // After OK: the credit note and its reference.
    const SI_credit_check &made() const { return m_made; }

    void okPressed();
    void selectFile();
    void fillName();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_finnr, *m_fcrnr, *m_fname;
    QToolButton *m_select;
    QPushButton *m_ok, *m_cancel;
    SI_credit_check m_made;
};

// The whole command "Bakfæra SÍ-reikning ...": the questions, the dialog, the sending.
void SI_credit_command(QWidget *parent);

} // namespace glimra
