#pragma once
// "Innsláttur í kort": the line entry of the card. A new line (nyr), an existing one (lesa), a
// quick-entry item (Insert) and the pick list's number (GotAdg). The keyboard leads: Enter moves
// from field to field, a procedure number is looked up when it is left, the surfaces field takes
// surface letters, Ctrl+Enter (or Alt+G) stores from anywhere and Esc closes without storing.
#include "card/cardmodel.h"
#include "card/cardstore.h"

#include <QDialog>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace glimra {

class CardController;
class TannStaekkun;

class TKortInn : public QDialog {
    Q_OBJECT
public:
    explicit TKortInn(CardController &card, QWidget *parent = nullptr);

    // A new line: the fields cleared, today's date, the patient's fee class, the practitioner rule;
    // focus on the number.
    void nyr();
    // Line num of the open card.
    void lesa(int num);
    // One quick-entry item ("0101", "0111x2"). Nothing when the number is not in the register. A
    // complete line comes back at once, unseen; an incomplete one is shown modally for the user to
    // finish and comes back when stored ("&Geyma"), nothing when closed. The caller stores the
    // lines of a button together.
    std::optional<LineWrite> Insert(const QString &adgnum);
    // The pick list's number: as if typed into the number field and Enter pressed.
    void GotAdg(const QString &number);
    // Validation; shows its message and puts the focus on the tooth field when it fails.
    bool checkinput();
    // "&Geyma": validation, then the line is stored and the card read again.
    bool geyma();

    bool isNewLine() const { return m_isNew; }
    // The line as it would be stored now (no checks).
    std::optional<LineWrite> lineToStore(QString *error);

    // The fields, for tests and the host.
    QLineEdit *field(const char *objectName) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void prepare(bool practitionerRule);
    void numberLeave(bool moveOn);
    void toothLeave(bool moveOn);
    bool surfaceKey(QChar letter);
    void recompute();
    void chooseFeeClass(int feeClass);
    void choosePractitioner(int index);
    void moveOn(QWidget *from);
    void updateSurfaces();
    int feeClass() const;
    int practitioner() const;
    bool dateOk(int *day);
    void openPickList();
    void participation();

    CardController &m_card;
    QLineEdit *m_dags, *m_numer, *m_texti, *m_tonn, *m_fletir, *m_fj, *m_verd, *m_pros, *m_alag, *m_alls;
    QLabel *m_skyring;
    QWidget *m_alagPanel;
    QComboBox *m_laeknir;
    QButtonGroup *m_gjald;
    TannStaekkun *m_picture;
    QPushButton *m_geyma, *m_haetta, *m_sipart, *m_adgerdir;

    bool m_isNew = true;
    RecLine m_loaded;
    quint32 m_working = 0; // working flags: kind, fee class, tooth
    int m_effect = 0;
    bool m_examination = false;
    bool m_lookupDone = false;
    bool m_alagLeyft = false;
    bool m_keepSurcharge = false; // a reopened line's surcharge stays shown
    QString m_lookedUp; // the number last looked up
    int m_lookedUpClass = -1;
    QString m_toothLeft; // the tooth text when last accepted
    bool m_batch = false; // Insert: hand the line back instead of storing it
    std::optional<LineWrite> m_batchLine;
    bool m_busy = false;
};

} // namespace glimra
