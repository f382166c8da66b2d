#pragma once
// The registry search window TThjSkrLeit ("Leita í Þjóðskrá", placement "ÞjóðskráLeit"): the
// boxes "Kennitala" (Fkenn), "Nafn" (Fnafn), "Heimili" and "Póstnúmer" (read-only) and
// "Fjölskyldunúmer" (Ffjsk), each with a button that copies it; "Á netinu" (the service) or
// "Á diski" (tjodskra.db, when the practice has it); "&Sækja sjúkling", "   &Leita",
// "Fjölskylda", "&Hætta við". Typing in one editable box empties the others; a double click
// pastes the clipboard into it. Enter searches; a person found puts the keyboard on
// "&Sækja sjúkling". The commands' logic is RegistrySearch's.
#include "patients/registrysearch.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace glimra {

class TNafnalisti;

class TThjSkrLeit : public QDialog {
    Q_OBJECT
public:
    explicit TThjSkrLeit(QWidget *parent = nullptr);

    // The look-ups with the settings of the moment.
    std::function<RegistryLookups()> lookups;
    // "Á diski": the local copy searched in search-window mode (the list fills this window).
    std::function<void(LocalRegistryField field, const QString &text)> searchLocal;
    // "&Sækja sjúkling": the look-up stored; the register finds (or makes) the patient.
    std::function<void(const LastRegistryLookup &last)> fetchPatient;
    // The busy cursor and the status text while a query runs.
    std::function<void(bool)> busy;
    std::function<void(const QString &)> status;

    // The radio buttons show only when the practice has the local copy.
    void setLocalAvailable(bool on);
    bool online() const;
    // Shows the window; its kennitala box takes the open patient's kennitala when empty.
    void opna(const QString &openKennitala);
    // The window with a name, or a family number, and the search run.
    void searchName(const QString &name);
    void searchFamily(const QString &kennitala);

    void Leita();
    void Fjolskylda();
    void SaekjaSjukling();

    RegistryWindowValues values() const;
    // Fills the boxes (not as typing: nothing is emptied).
    void setValues(const RegistryWindowValues &v);
    TNafnalisti *nameList() const { return m_nameList; }
    QLineEdit *box(const QString &objectName) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void typedIn(QLineEdit *box);
    void apply(const RegistrySearchOutcome &out);
    void setWorking(bool on);

    QLineEdit *m_kenn, *m_nafn, *m_heim, *m_post, *m_fjsk;
    QRadioButton *m_online, *m_disk;
    QPushButton *m_saekja, *m_leita, *m_fjolsk, *m_haetta;
    TNafnalisti *m_nameList;
    bool m_filling = false;
    bool m_shownOnce = false;
};

} // namespace glimra
