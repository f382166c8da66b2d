#pragma once
// TAdgForm "Viðhalda aðgerðaskrá": the maintenance window of the procedure register.
#include "card/procedurestore.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace glimra {

class TAdgForm : public QDialog {
    Q_OBJECT
public:
    explicit TAdgForm(const GagnaTenging &tenging = sjalfgefinTenging(), QWidget *parent = nullptr);

    // The number's look-up (Enter in num or trnum): fills the window when found. An empty
    // number clears the window. True when found.
    bool fletta();
    // "Sækja": the look-up; "Aðgerð er ekki til á skrá!" when not found.
    void saekja();
    // "Geyma": stores the window's procedure.
    bool geyma();
    // "Eyða": asks, then deletes the procedure.
    void eyda();
    // "Prenta...": prints the register through the print hook.
    bool prenta();
    // Empties every field.
    void hreinsa();

    int effectKodi() const { return m_effect; }
    void setEffectKodi(int code);
    QMenu *effectMenu() const { return m_menu; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Adgerd lesaGlugga(bool *ok);
    void syna(const Adgerd &a);
    void buildMenu();

    Adgerdaskra m_skra;
    int m_effect = 0;
    QLineEdit *m_num, *m_trnum, *m_effectField, *m_texti;
    QCheckBox *m_innkollun, *m_skodun;
    QButtonGroup *m_atype;
    QTabWidget *m_pages;
    QLineEdit *m_fee[3];
    QLineEdit *m_feeR;
    QCheckBox *m_serfr[6];
    QPushButton *m_eyda, *m_saekja, *m_geyma, *m_prenta;
    QMenu *m_menu;
};

} // namespace glimra
