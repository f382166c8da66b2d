#pragma once
// Ttaxti "Taxtabreytingar": raises or lowers whole price columns of the procedure register,
// copies columns, and makes the minister's tariff from the insurer's base list.
#include "card/procedurestore.h"

#include <QDialog>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace glimra {

class Ttaxti : public QDialog {
    Q_OBJECT
public:
    explicit Ttaxti(const GagnaTenging &tenging = sjalfgefinTenging(), QWidget *parent = nullptr);

    // "Hækka" / "Lækka" on the page of price column c (0-2).
    bool breyta(int c, bool haekka);
    // Column copy: dest := src where src is not 0.
    bool afrita(int dest, int src);
    // "Gera Taxta" from Resources\Grunn.txt of the program folder (or the given file).
    bool geraTaxta(const QString &grunnSkra = QString());

    // Resources\Grunn.txt in the program folder.
    static QString grunnSkra();

private:
    bool progress(int percent);

    Adgerdaskra m_skra;
    QTabWidget *m_pages;
    QLineEdit *m_pros[3], *m_ein[3], *m_prosTr, *m_einTr;
    QProgressBar *m_gauge;
};

} // namespace glimra
