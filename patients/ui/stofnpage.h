#pragma once
// The contents of the page "Stofn": every control of the master record under its name
// (uniqueic, nameic, heimaic, postcodeic, sveitic, idic, hphoneic, wphoneic, gsmEdit, emailEdit,
// jobic, pgroupic, refic, guardic, guardidic, lastic, initic, examic, complic, trprosic,
// SIstatus, gjald, CB_gender, CB_status, smsbox, gsmop, NotesEdit), the picture box Myndbox
// with Image1, and the buttons "Geyma", "Taka af skrá", "Texti", "Viðvörun", "Sjúkrasaga",
// "Myndasafn", "Mynd ...", "Greining" and SB_family. The typing checks call the logic of the
// master record; the patients controller does the rest.
#include "patients/masterrecord.h"

#include <QImage>
#include <QWidget>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace glimra {

class StofnPage : public QWidget {
    Q_OBJECT
public:
    explicit StofnPage(QWidget *parent = nullptr);

    // Loads the page from a record (the change flags are not touched).
    void setRecord(const PatientRecord &record);
    PatientRecord record() const;
    // stofn_nyr: every box empty, "Vill fá SMS" checked, gender "Óskilgr.", status "Virkur".
    void stofn_nyr();
    void setNumber(int punique);
    void setFeeClass(int feeClass);
    int feeClass() const;

    // The buttons that need an open patient ("Texti", "Viðvörun", "Taka af skrá",
    // "Sjúkrasaga", "Myndasafn").
    void setPatientButtonsEnabled(bool on);
    // Bold "Texti" / "Viðvörun" / "Myndasafn" when they hold something.
    void setBold(const QString &button, bool bold);
    bool isBold(const QString &button) const;
    // The diagnosis button pressed down when there is a diagnosis.
    void setDiagnosisDown(bool down);

    // The picture (a null image hides Image1).
    void setPicture(const QImage &image);
    bool hasPicture() const { return !m_image.isNull(); }
    const QImage &picture() const { return m_image; }
    QRect pictureGeometry() const;

    // The local registry copy's buttons show when the practice has it (Options/Þjóðskrá).
    void setLocalRegistryVisible(bool on);

    // The phones are formatted with a hyphen when on (M_phonedash).
    void setPhoneDash(bool on) { m_phoneDash = on; }
    // The place of a post code (lookupsveit), asked on Enter in the post-code box.
    std::function<QString(const QString &postcode)> placeLookup;

    // "Uppfæra SÍ-stöðu" (B_sistatus): the insurer's status fetch, registered by the insurer;
    // until then the button says "Ekki tiltækt enn".
    std::function<void()> siStatusAction;

    QWidget *control(const QString &objectName) const;
    void focusControl(const QString &objectName);

signals:
    // Any change on the page (StofnModified), and a change of the name.
    void modified();
    void nameEdited();
    // "Gjald sett á SÍ" is to be said.
    void feeClassSetToSi();
    void saveRequested();
    void deleteRequested();
    void textiRequested();
    void vidvorunRequested();
    void sjukrasagaRequested();
    void myndasafnRequested();
    void diagnosisRequested();
    void familyRequested();
    // "Sækja úr Þjóðskrá", the local copy for the page and for the guardian, and B_getphones.
    void registryRequested();
    void localRegistryRequested();
    void localGuardianRequested();
    void phonesRequested();
    // "Senda SMS" with the GSM box's text, "Senda tölvupóst" with the e-mail box's text.
    void smsRequested(const QString &gsm);
    void emailRequested(const QString &email);
    void chooseNewPicture();
    void viewPicture();
    void savePictureAs();
    void deletePictureRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLineEdit *edit(const char *name, int maxLength = 0);
    void placePicture();
    void kennitalaEnter();
    void postcodeEnter();
    void emitModified();

    bool m_loading = false;
    bool m_phoneDash = true;
    QLineEdit *m_unique, *m_name, *m_address, *m_postcode, *m_place, *m_id;
    QLineEdit *m_hphone, *m_wphone, *m_gsm, *m_email, *m_job, *m_group, *m_ref;
    QLineEdit *m_guardian, *m_guardianId;
    QLineEdit *m_last, *m_init, *m_exam, *m_compl;
    QLineEdit *m_trpros, *m_siStatus;
    QPushButton *m_siStatusButton;
    QComboBox *m_gjald, *m_gender, *m_status, *m_gsmop;
    QCheckBox *m_sms;
    QPlainTextEdit *m_notes;
    QFrame *m_myndbox;
    QLabel *m_image1;
    QImage m_image;
    QPushButton *m_geyma, *m_eyda, *m_texti, *m_vidvorun, *m_saga, *m_safn, *m_greining;
    QToolButton *m_mynd, *m_family;
    QPushButton *m_registry, *m_registryDisk, *m_guardianDisk, *m_phones;
    QMenu *m_pictureMenu;
    QAction *m_viewAct, *m_saveAct, *m_deleteAct;
    int m_flags = 0;
};

} // namespace glimra
