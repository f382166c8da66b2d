/*
 * Connects the data store to program startup by filling the startup hooks with lambdas. These
 * lambdas probe for tables, create an empty store for a new installation and open the data module.
 * The opened module lives in a function-local static: startedDataModule hands out a raw pointer to
 * it, and closeDataModule calls loka, clears it with setDataModule and destroys it. Opening also
 * runs the one-time procedure-register upgrade, whose completion is recorded both in the settings
 * and in Vorp.ini.
 */
#include "settings/datastorelink.h"
#include "datastore/dataform.h"
#include "datastore/engine.h"

#include "foundation/eventlog.h"
#include "settings/inifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace glimra {

namespace {
std::unique_ptr<TDataForm> &module()
{
    static std::unique_ptr<TDataForm> m;
    return m;
}

bool storeHasTable(const QString &dataDir, const QString &table)
{
    const StoreLocation where = StoreLocation::sqliteFolder(dataDir, Folder::Data);
    // A missing store file gives false without creating one, and a store that fails to open also
    // gives false.
    if (!QFileInfo::exists(where.path))
        return false;
    QString error;
    auto store = Store::open(where, Folder::Data, Store::OpenMode::ReadOnly, &error);
    return store && store->hasTable(table);
}

// A new installation: the data folder inside the program folder, still without a store.
// Only then is an empty store made; a folder elsewhere (a server share that is not reachable)
// never gets one.
bool isNewInstallation(const QString &dataDir, const QString &programFolder)
{
    const QString data = QDir::cleanPath(QDir(dataDir).absolutePath());
    const QString program = QDir::cleanPath(QDir(programFolder).absolutePath());
    // The added slash keeps "C:/Vorp2/Data" from counting as inside "C:/Vorp". A data folder equal
    // to the program folder also does not count.
    return data.startsWith(program + QLatin1Char('/'))
        && !QFileInfo::exists(StoreLocation::sqliteFolder(dataDir, Folder::Data).path);
}
// The Version section as a finished procedure-register upgrade leaves it, written to Vorp.ini
// at once: DB = 1, the program's file version, LaeknBits and SetVersion = "Test".
bool recordDataVersion(Settings &settings)
{
    const QString version = QStringLiteral("Version");
    // DB is set in the settings first, so it reads 1 even when writing Vorp.ini fails afterwards.
    settings.setNumber(version, QStringLiteral("DB"), 1);
    IniFile ini;
    QString error;
    // A load failure stops the recording only when ini.exists() is true. Otherwise the Version
    // values go into the empty IniFile and are saved as a new file.
    if (!ini.load(settings.vorpIniPath(), &error) && ini.exists()) {
        Log_event(QStringLiteral("Starting"), error);
        return false;
    }
    ini.setValue(version, QStringLiteral("DB"), QStringLiteral("1"));
    ini.setValue(version, QStringLiteral("FileVersion"), QCoreApplication::applicationVersion());
    ini.setValue(
        version, QStringLiteral("LaeknBits"), QString::number(settings.number(version, QStringLiteral("LaeknBits"))));
    ini.setValue(version, QStringLiteral("SetVersion"), QStringLiteral("Test"));
    if (!ini.save(&error)) {
        Log_event(QStringLiteral("Starting"), error);
        return false;
    }
    return true;
}
} // namespace

void installDataStoreHooks()
{
    StartupHooks &hooks = startupHooks();
    hooks.hasPatientTable = [](const QString &dataDir) { return storeHasTable(dataDir, QStringLiteral("patient")); };
    hooks.hasNameIndex = [](const QString &dataDir) { return storeHasTable(dataDir, QStringLiteral("Leit")); };
    hooks.prepareDataFolder = [](const QString &dataDir, const QString &localDir, const QString &programFolder) {
        if (!isNewInstallation(dataDir, programFolder))
            return;
        DataConfig config;
        config.dataDir = dataDir;
        config.localDir = localDir;
        QDir().mkpath(dataDir);
        if (!localDir.isEmpty())
            QDir().mkpath(localDir);
        QString error;
        // The hook returns nothing, so the error from createNewStore goes nowhere.
        createNewStore(config, &error);
    };
    hooks.createDataModule = [](Settings &settings, ProgramState &state, QString *error) {
        DataConfig config;
        config.dataDir = state.DataDir;
        config.localDir = state.LocalDir;
        config.dataAlias = settings.text(QStringLiteral("Path"), QStringLiteral("DBAlias"));
        config.fileSharing = settings.flag(QStringLiteral("Options"), QStringLiteral("FileSharing"));
        config.uniqueFloor = int(settings.number(QStringLiteral("Special"), QStringLiteral("Unique")));
        config.reIndex = settings.flag(QStringLiteral("Special"), QStringLiteral("ReIndex"));
        // The invoice number kept in the first printer document is handed to the module. Once the
        // module takes it, the callback deletes it from that document so it is not offered again.
        ValueList &notu = settings.printers().documents[0];
        if (notu.contains(QStringLiteral("Númer"))) {
            config.oldInvoiceNumber = notu.value(QStringLiteral("Númer"));
            config.onOldInvoiceNumberTaken
                = [&settings] { settings.printers().documents[0].remove(QStringLiteral("Númer")); };
        }
        module() = openDataModule(config, error);
        // On failure the holder stays empty and error keeps whatever openDataModule wrote.
        if (!module())
            return false;
        // The one-time procedure-register upgrade of a data version 0; a stopped run comes again
        // at the next start.
        upgradeDataVersion(*module(), settings.number(QStringLiteral("Version"), QStringLiteral("DB")),
            [&settings] { return recordDataVersion(settings); });
        return true;
    };
}

TDataForm *startedDataModule() { return module().get(); }

void closeDataModule()
{
    if (module()) {
        // loka runs on the live module before it is unregistered and destroyed; with no module
        // open, nothing happens.
        module()->loka();
        setDataModule(nullptr);
        module().reset();
    }
}

} // namespace glimra
