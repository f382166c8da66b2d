#pragma once
// "Skrá greiðslu": a payment of the card, new (nyr) or an existing payment line (lesa). When the
// patient is of fee class 1 and the practice collects the insurer's share ([Options]
// TR-Innheimta), the share ("Hlutur TR") and its percent are shown; storing then writes the
// patient's payment and the line charged to the insurer ("TR", "Skuldfært á TR") in one unit.
#include "card/cardmodel.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace glimra {

class CardController;
class TDateInput;

// "Upphæð er 0.   Er það í lagi?"
extern const char *const kUpphaedNull;

class TGreidslForm : public QDialog {
    Q_OBJECT
public:
    explicit TGreidslForm(CardController &card, QWidget *parent = nullptr);

    // A new payment: text "Innborgun", kind empty, date today, the remembered practitioner, the
    // amount (and the insurer's share) of the marked lines; focus on the amount.
    void nyr();
    // Payment line num: its text, date, practitioner, and its amount (a patient's payment) or
    // share (the insurer's share line).
    void lesa(int num);
    // Clears every field.
    void hreinsa();
    // Enter in the percent field: the share and amount for the percent typed.
    void reiknaHlut();
    // "&Geyma"; true when stored.
    bool geyma();

    bool shareShown() const { return m_shareShown; }
    QLineEdit *field(const char *objectName) const;
    QComboBox *kind() const { return m_tegund; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showShare(bool shown);
    void fill(int percent);
    void showWindow(QWidget *focus);

    // The date box opens the date picker on a click or any key but Enter, Tab and Esc.
    bool datePicker(QEvent *event);

    CardController &m_card;
    TDateInput *m_picker = nullptr;
    QLineEdit *m_dags, *m_texti, *m_upph, *m_tr, *m_trpr;
    QLabel *m_trLabel, *m_trprLabel;
    QComboBox *m_tegund, *m_laeknir;
    QPushButton *m_geyma, *m_haetta;
    bool m_shareShown = false;
    std::optional<RecLine> m_loaded;
};

// The insurer's share is shown: fee class 1 ("SÍ-almennt") with [Options] TR-Innheimta on.
bool paymentShowsShare(int feeClass, bool trInnheimta);

} // namespace glimra
