#pragma once
// The patient register in Vorp's main window TMainform: the window's pages, status bar, busy
// cursor, header, menu check marks and settings as the register's host, and the installation
// that fills the pages "Sækja" and "Stofn", takes over the menu items of the open patient and
// registers the saving of the master record with the window's Close_patient and closing.
#include "patients/ui/patientshost.h"

#include <QObject>

namespace glimra {

class PatientsController;
class TDataForm;
class TMainform;

class MainformPatientsHost : public QObject, public PatientsHost {
    Q_OBJECT
public:
    explicit MainformPatientsHost(TMainform &main);

    QWidget *page(const QString &name) const override;
    void showPage(const QString &name) override;
    QString currentPage() const override;
    void setPageVisible(const QString &name, bool visible) override;
    void setStatusText(const QString &text) override;
    QString statusText() const override;
    void busy(bool on) override;
    void patientOpened(int punique, const QString &header) override;
    void patientClosed() override;
    void setStofnModified(bool on) override;
    bool option(const QString &menuItem) const override;
    QString setting(SettingKey key) const override;
    bool flag(SettingKey key) const override;
    QString defaultValue(const QString &key) const override;
    void setDefaultValue(const QString &key, const QString &value) override;
    QString tempDir() const override;
    QWidget *window() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TMainform &m_main;
    QString m_status;
};

// Fills the main window's pages and wires the register to its menus and hooks; the controller
// and the host live as long as the window.
PatientsController *installPatientRegister(TMainform &main, TDataForm &data);
// Registers the installation as a window of the start (after the data module), for Vorp.
void registerPatientRegister();

} // namespace glimra
