#pragma once
// The data module TDataForm: binds the data folder and the local folder to their aliases,
// brings old stores up to the current layout, owns one table component per catalogue table,
// brackets units of work with the folder lock (laesa / aflaesa), gives out patient and
// invoice numbers, and offers the small look-ups every part of the program uses.
//
// It reads no settings itself: start-up fills a DataConfig and calls openDataModule().
#include "datastore/catalogue.h"
#include "datastore/engine.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace glimra {

struct DataConfig {
    QString dataDir; // Path/DB: the data folder (or, later, a postgresql:// address)
    QString dataAlias = QStringLiteral("VORP"); // Path/DBAlias
    QString localDir; // the local folder (LOCALDB)
    bool fileSharing = false; // Options/FileSharing
    int uniqueFloor = 0; // Special/Unique: lowest patient number to give
    bool reIndex = false; // Special/ReIndex
    // NótuPrentari/Númer of an older version's settings, when present: raises the invoice
    // counter once; onOldInvoiceNumberTaken then tells start-up to drop the key.
    std::optional<QString> oldInvoiceNumber;
    std::function<void()> onOldInvoiceNumberTaken;
    // How long a unit of work waits for another workstation before the retry question
    // (file sharing on), or before it gives up (off).
    int lockWaitMs = 250;
    int busyWaitMs = 5000;
};

// Progress of a long run (the procedure-register flag upgrade). The window of datastore/ui
// implements it; tests use a recording one.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void begin(const QString &caption, const QString &title, const QString &subject) = 0;
    virtual void step(const QString &line, int percent) = 0; // also lets window messages run
    virtual bool stopRequested() const = 0;
    virtual void end() = 0;
};

class TDataForm : public QObject {
    Q_OBJECT
public:
    explicit TDataForm(QObject *parent = nullptr);
    ~TDataForm() override;

    // Module creation: aliasVORP, opna, data store ready. False (with the message shown where
    // the program must end) when the store cannot be used.
    bool create(const DataConfig &config, QString *error = nullptr);

    // ---- Session ----------------------------------------------------------------------
    bool aliasVORP(const QString &dir, const QString &ldir, QString *error = nullptr);
    bool opna(QString *error = nullptr);
    void loka();
    bool uppfaera(QString *error = nullptr);
    // The "Skrár uppfærðar:" report text of the last uppfaera (empty when nothing was done).
    QString lastUpgradeReport() const { return m_upgradeReport; }
    // Index rebuild of ReIndex; gives the text it showed.
    QString ReIndex();

    // ---- Folder lock / unit of work ---------------------------------------------------------
    bool laesa();
    // Ends the unit: what it wrote is stored. False (message shown) when the store refused.
    bool aflaesa();
    // Ends the unit throwing away what it wrote (a caller that gives up).
    void afturkalla();
    // Closes every open table, gives up the folder lock (a half-finished unit is rolled back,
    // never stored) and the records held under edit, and shows what was open.
    void Hreinsalaes();
    bool folderLocked() const { return m_lockDepth > 0; }

    // ---- Numbers ------------------------------------------------------------------------------
    int Next_patient_number();
    // The next invoice number, -1 when notunr is 0 or less (invoices not numbered here). A
    // number that could not be taken, or whose unit of work could not be stored, is never
    // given: -1 with *error set (the message was shown), and the caller must not use a number.
    int Next_invoice_number(bool take, QString *error = nullptr);
    void Set_invoice_number(int n, bool force);

    // ---- Small operations ---------------------------------------------------------------------
    void eydauniq(Table &tab, int uniq);
    QString lookupsveit(const QString &pno);
    QString lookuppnum(QString &sveit);
    bool Endurgreidsla_barna(int aldur, double idag);

    // The procedure-register flag upgrade; true when it ran to the end (start-up then records
    // Version/DB = 1), false when stopped.
    bool upgradeProcedureFlags(ProgressSink &progress);
    // The new flags of one procedure row.
    static int upgradedProcedureFlags(int oldFlags, const QString &num);

    // ---- Tables ---------------------------------------------------------------------------------
    // The module's component of a catalogue table (by file, SQL or component name); nullptr
    // for an unknown name.
    Table *table(const QString &name);
    Table *PatientTable() { return table(QStringLiteral("Patient.DB")); }
    Session &session() { return m_session; }
    Store *dataStore() const;
    Store *localStore() const;
    QString dataDir() const { return m_dataDir; }
    const DataConfig &config() const { return m_config; }
    bool databaseOpen() const { return m_databaseOpen; }
    bool dataStoreReady() const { return m_ready; }

signals:
    void tableOpened(const QString &componentName);
    void tableClosed(const QString &componentName);

private:
    void wireEvents(Table &t);
    bool upgradeSteps(QString *report, QString *error, bool *needed = nullptr);
    void migrateOldInvoiceNumber();

    DataConfig m_config;
    Session m_session;
    QString m_dataDir;
    QString m_localDir;
    std::vector<std::unique_ptr<Table>> m_tables;
    int m_lockDepth = 0;
    bool m_databaseOpen = false;
    bool m_ready = false;
    QString m_upgradeReport;
};

// Creates a new, empty store in the data folder and the local folder of the config (every
// table; puniq with its one record; the local post-code table filled). An existing store
// file is never touched: false with a message.
bool createNewStore(const DataConfig &config, QString *error);

// For start-up: creates the module, binds the folders, upgrades and opens. On failure *error
// holds the message (already shown when the program must end) and nullptr is returned.
std::unique_ptr<TDataForm> openDataModule(const DataConfig &config, QString *error);

// The module start-up opened, for the parts of the program that reach the tables (nullptr
// before start-up or in tests that did not set one).
TDataForm *dataModule();
void setDataModule(TDataForm *module);

// The menu item delock ("Hreinsa læsingar"): Hreinsalaes on the module start-up opened, or a
// message when there is none. The main window connects the item to this.
void runHreinsalaes();

// The progress window of long runs. The program's windows install a factory (datastore/ui's
// installProgressWindow); without one a run shows nothing and is never stopped.
void setProgressSinkFactory(std::function<std::unique_ptr<ProgressSink>()> factory);
std::unique_ptr<ProgressSink> makeProgressSink();

// The one-time procedure-register flag upgrade of a start, run right after the data module
// opened: when dataVersion (Version/DB) is 0, upgradeProcedureFlags with the progress window;
// a run that was not stopped calls recordVersion, which writes Version/DB = 1 (and the rest of
// the Version section). True when the data version is 1 afterwards.
bool upgradeDataVersion(TDataForm &data, qint64 dataVersion, const std::function<bool()> &recordVersion);

// The post-code list the new local store is filled from ("Num;Sveit" lines).
QString postcodesFile();

} // namespace glimra
