#pragma once
// The insurer page ("sjukra.is"): switching the exchange on, the sender id and password, the
// environment the requests go to, the folder of invoice copies, which price is sent, the owner of
// the invoices, copies of rejected invoices, and "Prófa samskipti", the connection test. Shown as
// its own window from the options menu ("Samskipti við SÍ ..."); "Geyma" stores the page and
// writes the settings, "Loka" closes without storing. The configuration window takes the page.
#include "insurer/siconnect.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace glimra {

class TSIConnectForm : public QDialog {
    Q_OBJECT
public:
    explicit TSIConnectForm(QWidget *parent = nullptr);

    // Fills the page from a record; record() gives what it holds now.
    void load(const SI_settings_record &record);
    SI_settings_record record() const;
    // Called by "Geyma" with the page's record; false keeps the window open.
    std::function<bool(const SI_settings_record &)> onStore;

    // "Prófa samskipti".
    void testConnection();

private:
    void updateEnabled();
    void store();

    SI_settings_record m_loaded;
    QCheckBox *m_active;
    QLineEdit *m_user, *m_password, *m_path, *m_owner;
    QGroupBox *m_sendto;
    QRadioButton *m_production, *m_test;
    QCheckBox *m_siverd, *m_sicopy;
    QPushButton *m_testButton, *m_choosePath;
};

} // namespace glimra
