#pragma once
// The waiting list window "Sjúklingar á biðlista" (TBidListForm): the patients waiting for an
// earlier appointment, oldest first; "Velja" (when choosing is allowed) gives the chosen row.
#include "diary/waitinglist.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace glimra {

class TDataForm;

class TBidListForm : public QDialog {
    Q_OBJECT
public:
    explicit TBidListForm(TDataForm &data, QWidget *parent = nullptr);

    diary::WaitingList &list() { return m_list; }
    // LesaLista and the grid filled again; a failed read is shown.
    void LesaLista();
    // opna: shown modally; the chosen patient's number (vuniq) or -1.
    int opna(bool mavelja);
    int vuniq = -1;
    QString vnafn, vtexti;

private:
    void fill();
    void velja();
    void eyda();

    diary::WaitingList m_list;
    QTableWidget *m_grid = nullptr;
    QPushButton *m_velja = nullptr;
};

} // namespace glimra
