#pragma once
// The insurer's tables (Barnataxti.db, Aldradir.db, AldurBarna.db) edited as a simple grid
// inside the program, in place of the outside table editor of older installations. The menu
// items "Breyta Barnataxta SÍ ..." and "Breyta SÍ-taxta fyrir aldraða og öryrkja ..." call
// breytaSiToflu, which first asks the warning question.
#include "card/procedurestore.h"

#include <QDialog>

class QTableWidget;

namespace glimra {

class TSiTafla : public QDialog {
    Q_OBJECT
public:
    TSiTafla(const QString &tafla, const GagnaTenging &tenging = sjalfgefinTenging(), QWidget *parent = nullptr);

    bool lesa();
    // "Geyma": writes the grid's rows as the table's rows (nothing when a row is wrong). A price
    // typed into the grid is read the Icelandic way ("16.900" is 16 900 kr) and stored plain.
    bool geyma();
    void nyLina();
    void eydaLinu();
    QTableWidget *grid() const { return m_grid; }
    QString tafla() const { return m_tafla; }

private:
    static constexpr int kTyped = Qt::UserRole + 1; // a cell the user changed
    Adgerdaskra m_skra;
    QString m_tafla;
    QTableWidget *m_grid;
    bool m_loading = false;
};

// The warning question of the table (children's or elderly table); empty for others.
QString siToflusporning(const QString &tafla);
// Asks the question (for the two insurer price tables), logs "Breyta", and opens the grid
// modally. False when the user said no.
bool breytaSiToflu(const QString &tafla, QWidget *parent = nullptr, const GagnaTenging &tenging = sjalfgefinTenging());

} // namespace glimra
