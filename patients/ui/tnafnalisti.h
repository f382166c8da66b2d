#pragma once
// The name list TNafnalisti ("Nafnalisti"): the persons of a registry name search or family, in
// the columns "  Kennitala", "  Nafn", "  Heimili", "  Póstnr.", "  Fjölskylda", with the count
// "Alls n aðili/aðilar". "&Velja", Enter or a double click takes the selected person (the first
// when none is selected); Esc closes it.
#include "patients/registrylookup.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace glimra {

class TNafnalisti : public QDialog {
    Q_OBJECT
public:
    explicit TNafnalisti(QWidget *parent = nullptr);

    void opna(const QString &caption, const QList<Name_info_record> &persons);
    // "&Velja".
    void Velja();
    std::function<void(const Name_info_record &person)> chosen;

    QTreeWidget *list() const { return m_list; }
    QString countText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTreeWidget *m_list;
    QLabel *m_caption, *m_count;
    QPushButton *m_velja;
    QList<Name_info_record> m_persons;
};

} // namespace glimra
