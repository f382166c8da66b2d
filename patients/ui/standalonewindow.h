#pragma once
// A window with the six pages, a status bar and the patient header, giving the patient
// register everything it needs of the main window: for the window tests and for looking at the
// pages on their own. Options, settings and the Defaults list are plain maps.
#include "patients/ui/patientshost.h"

#include <QHash>
#include <QMainWindow>

class QLabel;
class QTabWidget;

namespace glimra {

class StandalonePatientsWindow : public QMainWindow, public PatientsHost {
    Q_OBJECT
public:
    explicit StandalonePatientsWindow(QWidget *parent = nullptr);

    QWidget *page(const QString &name) const override;
    void showPage(const QString &name) override;
    QString currentPage() const override;
    void setPageVisible(const QString &name, bool visible) override;
    bool isPageVisible(const QString &name) const;
    void setStatusText(const QString &text) override;
    QString statusText() const override;
    void busy(bool on) override;
    void patientOpened(int punique, const QString &header) override;
    void patientClosed() override;
    void setStofnModified(bool on) override { stofnModified = on; }
    bool option(const QString &menuItem) const override { return options.value(menuItem, false); }
    QString setting(SettingKey key) const override;
    bool flag(SettingKey key) const override;
    QString defaultValue(const QString &key) const override { return defaults.value(key); }
    void setDefaultValue(const QString &key, const QString &value) override { defaults[key] = value; }
    QString tempDir() const override { return temp; }
    QWidget *window() const override { return const_cast<StandalonePatientsWindow *>(this); }

    QLabel *header() const { return m_header; }
    QTabWidget *pages() const { return m_pages; }
    // Told whenever a page is shown (the controller's pageShown).
    std::function<void(const QString &)> onPageShown;

    QHash<QString, bool> options; // menu check marks
    QHash<QString, QString> settings; // "Section/Key" -> value
    QHash<QString, QString> defaults; // the Defaults list
    QString temp;
    bool stofnModified = false;
    int busyDepth = 0;

private:
    QTabWidget *m_pages;
    QLabel *m_header;
    QString m_status;
};

} // namespace glimra
