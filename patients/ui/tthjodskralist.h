#pragma once
// The list of the local registry copy TThjodskraList ("Leit í þjóðskrá", placement
// "ÞjóðskráListi"): kennitala, name, address, "Póstnr.", "FjölskylduNr". A double click or Enter
// applies the selected person (the list then closes, except when it fills the search window,
// where another may be chosen); Esc closes it.
#include "patients/localregistry.h"

#include <QDialog>
#include <functional>

class QLabel;
class QTreeWidget;

namespace glimra {

class TThjodskraList : public QDialog {
    Q_OBJECT
public:
    explicit TThjodskraList(QWidget *parent = nullptr);

    // count: every match (the rows may be fewer).
    void opna(const QList<LocalRegistryPerson> &rows, int count, bool closeOnChoice);
    void choose();
    std::function<void(const LocalRegistryPerson &person)> chosen;

    QTreeWidget *list() const { return m_list; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTreeWidget *m_list;
    QLabel *m_count;
    QList<LocalRegistryPerson> m_rows;
    bool m_closeOnChoice = true;
};

} // namespace glimra
