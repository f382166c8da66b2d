/*
 * Builds the insurer settings dialog and moves an SI_settings_record in and out of its controls.
 * load() keeps the whole record in m_loaded, and record() starts from that copy, so members the
 * page does not show survive a store. updateEnabled ties every control except the active box to
 * that box. "Geyma" runs store(): it builds the record, switches the environment, lets onStore
 * veto, then accepts. The connection test uses the values typed on the page, not the stored
 * settings.
 */
#include "insurer/ui/tsiconnectform.h"

#include "foundation/seams.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace glimra {

namespace {
QString u8(const char *s) { return QString::fromUtf8(s); }
} // namespace

TSIConnectForm::TSIConnectForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TSIConnectForm"));
    setWindowTitle(u8("Samskipti við SÍ"));
    auto *layout = new QVBoxLayout(this);

    m_active = new QCheckBox(u8("Senda rafræna reikninga til Sjúkratrygginga Íslands"), this);
    m_active->setObjectName(QStringLiteral("CB_active"));
    layout->addWidget(m_active);

    auto *form = new QFormLayout;
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("E_userid"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("E_password"));
    // The password is masked while typing; record() still returns the plain text.
    m_password->setEchoMode(QLineEdit::Password);
    form->addRow(u8("Einkenni:"), m_user);
    form->addRow(u8("Leyniorð:"), m_password);
    layout->addLayout(form);

    m_sendto = new QGroupBox(u8("Senda beiðnir til:"), this);
    m_sendto->setObjectName(QStringLiteral("RG_sendto"));
    auto *radios = new QHBoxLayout(m_sendto);
    m_production = new QRadioButton(u8("Raun-umhverfis"), m_sendto);
    m_production->setObjectName(QStringLiteral("RB_production"));
    m_test = new QRadioButton(u8("Prófunar-umhverfis"), m_sendto);
    m_test->setObjectName(QStringLiteral("RB_test"));
    radios->addWidget(m_production);
    radios->addWidget(m_test);
    m_testButton = new QPushButton(u8("&Prófa samskipti"), this);
    m_testButton->setObjectName(QStringLiteral("B_test"));
    auto *row = new QHBoxLayout;
    // Stretch factor 1 lets the environment group take the spare width and keeps the test button
    // at its natural size.
    row->addWidget(m_sendto, 1);
    row->addWidget(m_testButton);
    layout->addLayout(row);

    auto *form2 = new QFormLayout;
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("E_sipath"));
    m_choosePath = new QPushButton(u8("Velja..."), this);
    m_choosePath->setObjectName(QStringLiteral("B_sipath"));
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(m_choosePath);
    form2->addRow(u8("Skráasafn fyrir afrit af reikningum:"), pathRow);
    m_owner = new QLineEdit(this);
    m_owner->setObjectName(QStringLiteral("E_aowner"));
    form2->addRow(u8("Eigandi reiknings:"), m_owner);
    layout->addLayout(form2);

    m_siverd = new QCheckBox(u8("Senda verð tannlæknis til SÍ (annars er SÍ-verðið sent)"), this);
    m_siverd->setObjectName(QStringLiteral("CB_siverd"));
    m_sicopy = new QCheckBox(u8("Afrita reikninga með villum í vinnusafn"), this);
    m_sicopy->setObjectName(QStringLiteral("CB_sicopy"));
    layout->addWidget(m_siverd);
    layout->addWidget(m_sicopy);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *geyma = buttons->addButton(u8("Geyma"), QDialogButtonBox::AcceptRole);
    geyma->setObjectName(QStringLiteral("B_geyma"));
    QPushButton *loka = buttons->addButton(u8("Loka"), QDialogButtonBox::RejectRole);
    loka->setObjectName(QStringLiteral("B_loka"));
    layout->addWidget(buttons);

    // clicked fires only on user clicks, not on setChecked, which is why load() calls
    // updateEnabled itself.
    connect(m_active, &QCheckBox::clicked, this, &TSIConnectForm::updateEnabled);
    connect(m_siverd, &QCheckBox::clicked, this, &TSIConnectForm::updateEnabled);
    connect(m_sicopy, &QCheckBox::clicked, this, &TSIConnectForm::updateEnabled);
    connect(m_testButton, &QPushButton::clicked, this, &TSIConnectForm::testConnection);
    connect(m_choosePath, &QPushButton::clicked, this, [this] {
        // The folder dialog starts at the current text; an empty result, as on cancel, leaves the
        // field untouched.
        const QString folder = fileDialogs().chooseFolder(u8("Skráasafn fyrir afrit af reikningum"), m_path->text());
        if (!folder.isEmpty())
            m_path->setText(QDir::toNativeSeparators(folder));
    });
    connect(geyma, &QPushButton::clicked, this, &TSIConnectForm::store);
    connect(loka, &QPushButton::clicked, this, &QDialog::reject);
}

void TSIConnectForm::load(const SI_settings_record &r)
{
    // Kept whole so that record() can return the members this page has no control for.
    m_loaded = r;
    m_active->setChecked(r.Active);
    m_user->setText(r.Userid);
    m_password->setText(r.Passw);
    (r.Sendto == 0 ? m_production : m_test)->setChecked(true);
    m_path->setText(r.SIpath);
    m_owner->setText(r.Aowner);
    m_siverd->setChecked(r.SIverd);
    m_sicopy->setChecked(r.SIcopy);
    updateEnabled();
    m_user->setFocus();
}

SI_settings_record TSIConnectForm::record() const
{
    SI_settings_record r = m_loaded;
    r.Active = m_active->isChecked();
    // The id and paths are trimmed, but the password is taken exactly as typed, so leading or
    // trailing spaces count.
    r.Userid = m_user->text().trimmed();
    r.Passw = m_password->text();
    // Written back as 0 or 1 only, so a loaded value such as 2 is stored as 1.
    r.Sendto = m_production->isChecked() ? 0 : 1;
    r.SIpath = m_path->text().trimmed();
    r.Aowner = m_owner->text().trimmed();
    r.SIverd = m_siverd->isChecked();
    r.SIcopy = m_sicopy->isChecked();
    return r;
}

void TSIConnectForm::updateEnabled()
{
    const bool on = m_active->isChecked();
    // m_active is left out of the list so the exchange can always be switched back on.
    for (QWidget *w : std::initializer_list<QWidget *> {
             m_user, m_password, m_sendto, m_testButton, m_path, m_choosePath, m_owner, m_siverd, m_sicopy })
        w->setEnabled(on);
}

void TSIConnectForm::testConnection()
{
    // The call keeps the window painting; the button cannot be pressed again meanwhile.
    m_testButton->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SI_connection_result result
        = SI_run_connection_test(m_production->isChecked(), m_user->text().trimmed(), m_password->text());
    QApplication::restoreOverrideCursor();
    // Re-enabled only if the exchange is still switched on, matching updateEnabled.
    m_testButton->setEnabled(m_active->isChecked());
    if (result.ok)
        Show_info(result.message);
    else
        Show_error(result.message);
}

void TSIConnectForm::store()
{
    const SI_settings_record r = record();
    // The environment is switched before onStore runs, so it changes even when onStore returns
    // false and the window stays open.
    SI_set_environment(r.Sendto == 0);
    // Without an onStore callback the dialog accepts at once.
    if (onStore && !onStore(r))
        return;
    accept();
}

} // namespace glimra
