#pragma once
// The national-registry and phone look-ups in the running program: the registry search window
// (from ThjSkrButton, "Leita í þjóðskrá" and "Sjá fjölskyldu") with its name list, the local
// copy's list, the master-record page's "Sækja úr Þjóðskrá", local-copy and phone buttons, the
// count of registry queries and the practice's phone book. It registers the last registry look-up
// with the open patient's hooks, so that a new patient made from a kennitala search is filled.
#include "patients/registrylookup.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace glimra {

class ComponentStore;
class PatientsController;
class PatientsHost;
class TDataForm;
class TSimaSkra;
class TThjSkrLeit;
class TThjodskraList;
class TThjodstat_options;
enum class LocalRegistryMode;
struct PatientRecord;

class LookupController : public QObject {
    Q_OBJECT
public:
    // What the look-ups need of the program around them.
    struct Environment {
        std::function<LookupConfig()> config; // the settings of the moment
        std::function<bool()> localRegistry; // Options/Þjóðskrá: the local copy is there
        ComponentStore *store = nullptr; // the dates of the query count
        std::function<QString()> logFile; // the event log
        std::function<QString()> practitioner; // the first practitioner (the phone book's heading)
        std::function<int()> pageLength; // lines of a printed page
        // The print window and the pages (the phone book); false when not printed.
        std::function<bool(QWidget *parent, const QList<QStringList> &pages, const QString &title)> printPages;
    };

    LookupController(
        TDataForm &data, PatientsController &patients, PatientsHost &host, Environment env, QObject *parent = nullptr);
    ~LookupController() override;

    TThjSkrLeit *searchWindow() const { return m_search; }
    TThjodskraList *localList() const { return m_localList; }
    TThjodstat_options *statistics() const { return m_stats; }
    TSimaSkra *phoneBook() const { return m_phoneBook; }
    RegistryLookups lookups() const;

    // ThjSkrButton and "Leita í þjóðskrá".
    void openSearchWindow();
    // "Sjá fjölskyldu".
    void showFamily(const QString &kennitala);
    // The master-record page's buttons.
    void registryButton();
    void phoneButton();
    void localRegistryPage();
    void localRegistryGuardian();
    // "Skoða fjölda Þjóðskrárflettinga ...".
    void showStatistics();
    // "Símaskrá".
    void showPhoneBook();
    // The settings changed (the local copy's buttons).
    void applySettings();

private:
    void searchLocal(LocalRegistryMode mode, int field, const QString &text);
    void fetchPatient(const LastRegistryLookup &last);
    void applyToPage(const PatientRecord &page, bool nameChanged, const QString &focus);

    TDataForm &m_data;
    PatientsController &m_patients;
    // The register may be taken down before this (both are children of the main window): the
    // hooks are only cleared while it is there.
    QPointer<PatientsController> m_patientsAlive;
    PatientsHost &m_host;
    Environment m_env;
    // Windows of the host's window (owned by it).
    TThjSkrLeit *m_search = nullptr;
    TThjodskraList *m_localList = nullptr;
    TThjodstat_options *m_stats = nullptr;
    TSimaSkra *m_phoneBook = nullptr;
};

} // namespace glimra
