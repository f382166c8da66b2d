#pragma once
// "Afsláttur": a discount line of the card, new (nyr) or existing (lesa). "%" makes the discount a
// percent of the marked lines' net; "Geyma" stores it and reads the card again.
#include "card/cardmodel.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace glimra {

class CardController;

class TAfslForm : public QDialog {
    Q_OBJECT
public:
    explicit TAfslForm(CardController &card, QWidget *parent = nullptr);

    // Amount empty, text "Afsláttur", date today, the remembered practitioner; focus on the amount.
    void nyr();
    // The discount line num: text, − rsum, date and practitioner.
    void lesa(int num);
    // "%"
    void prosenta();
    // "Geyma"
    bool geyma();

    QLineEdit *field(const char *objectName) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    CardController &m_card;
    QLineEdit *m_dags, *m_texti, *m_upph;
    QComboBox *m_laeknir;
    QPushButton *m_geyma, *m_haetta, *m_pros;
    std::optional<RecLine> m_loaded;
};

} // namespace glimra
