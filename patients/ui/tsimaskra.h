#pragma once
// The practice's phone book TSimaSkra ("Símaskrá", placement "SímaSkrá") on SIMAR.DB: the boxes
// "Nafn", "Sími", "Texti", the position (position "/" count) and the buttons "Sækja", "Næsta",
// "Fyrra", "Nýtt", "Geyma", "Prenta", "Eyða", "Loka". Enter moves to the next box. The commands
// are PhoneBook's.
#include "patients/phonebook.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace glimra {

class TSimaSkra : public QDialog {
    Q_OBJECT
public:
    TSimaSkra(TDataForm &data, QWidget *parent = nullptr);

    // "Prenta": the pages to the print window ("Útprentun Símaskrár"); false when not printed.
    std::function<bool(const QList<PhoneBookEntry> &entries)> print;

    void Saekja();
    void Naesta();
    void Fyrra();
    void Nytt();
    void Geyma();
    void Prenta();
    void Eyda();

    PhoneBook &book() { return m_book; }
    QString positionText() const;
    QPushButton *button(const QString &objectName) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void display(const PhoneBookEntry &e);
    void updateButtons();

    PhoneBook m_book;
    QLineEdit *m_name, *m_tel, *m_text;
    QLabel *m_position;
    QPushButton *m_saekja, *m_naesta, *m_fyrra, *m_nytt, *m_geyma, *m_prenta, *m_eyda, *m_loka;
};

} // namespace glimra
