#pragma once
// "Finna nótu": finds an invoice again by its period, number and patient; a double click opens the
// invoice's patient and marks the invoice's lines on the card, ready for a reprint or a credit note.
#include "card/invoicerun.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace glimra {

class CardController;
class TDateInput;

class TFinnaNotuForm : public QDialog {
    Q_OBJECT
public:
    explicit TFinnaNotuForm(CardController &card, QWidget *parent = nullptr);

    // Opens the window: with a patient open, "aðeins nótur á:" is ticked and shows the patient.
    void Opna();
    // "Leita": the invoices of the period.
    void leita();
    // Double click on entry row: the patient opened and the invoice's lines marked.
    bool opna(int row);

    QLineEdit *field(const char *objectName) const;
    QCheckBox *onlyPatient() const { return m_adeins; }
    QListWidget *list() const { return m_list; }
    const QList<NotuFaersla> &entries() const { return m_entries; }

protected:
    // "Tímabil frá" and "til" open the date picker on a click, or on F4 or Alt+Down from the
    // keyboard (a date can be typed as well).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CardController &m_card;
    QLineEdit *m_sjuklingur, *m_fra, *m_til, *m_numer;
    QCheckBox *m_adeins;
    QListWidget *m_list;
    QPushButton *m_leita, *m_loka;
    QList<NotuFaersla> m_entries;
    TDateInput *m_picker = nullptr;
};

} // namespace glimra
