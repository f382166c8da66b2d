#include "shell/datastorelink.h"
#include "datastore/dataform.h"
#include "datastore/engine.h"
#include "datastore/pgserver.h"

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

// A new installation: the data folder inside the program folder, still without a store.
// Only then is an empty store made; a folder elsewhere (a server share that is not reachable)
// never gets one.
bool isNewInstallation(const QString &dataDir, const QString &programFolder)
{
    if (isServerAddress(dataDir))
        return false; // a server's store is made by VorpTool /copy, never by a start
    const QString data = QDir::cleanPath(QDir(dataDir).absolutePath());
    const QString program = QDir::cleanPath(QDir(programFolder).absolutePath());
    return data.startsWith(program + QLatin1Char('/'))
        && !QFileInfo::exists(StoreLocation::sqliteFolder(dataDir, Folder::Data).path);
}
// The Version section as a finished procedure-register upgrade leaves it, written to Vorp.ini
// at once: DB = 1, the program's file version, LaeknBits and SetVersion = "Test".
bool recordDataVersion(Settings &settings)
{
    const QString version = QStringLiteral("Version");
    settings.setNumber(SettingKey::Version_DB, 1);
    IniFile ini;
    QString error;
    if (!ini.load(settings.vorpIniPath(), &error) && ini.exists()) {
        Log_event(QStringLiteral("Starting"), error);
        return false;
    }
    ini.setValue(version, QStringLiteral("DB"), QStringLiteral("1"));
    ini.setValue(version, QStringLiteral("FileVersion"), QCoreApplication::applicationVersion());
    ini.setValue(version, QStringLiteral("LaeknBits"), QString::number(settings.number(SettingKey::Version_LaeknBits)));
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
    hooks.checkDataStore = [](const QString &dataDir) { return checkDataLocation(dataDir); };
    hooks.hasNameIndex = [](const QString &dataDir) { return dataLocationHasTable(dataDir, QStringLiteral("Leit")); };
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
        createNewStore(config, &error);
    };
    hooks.createDataModule = [](Settings &settings, ProgramState &state, QString *error) {
        DataConfig config;
        config.dataDir = state.DataDir;
        config.localDir = state.LocalDir;
        config.dataAlias = settings.text(SettingKey::Path_DBAlias);
        config.fileSharing = settings.flag(SettingKey::Options_FileSharing);
        config.uniqueFloor = int(settings.number(SettingKey::Special_Unique));
        config.reIndex = settings.flag(SettingKey::Special_ReIndex);
        ValueList &notu = settings.printers().documents[0];
        if (notu.contains(QStringLiteral("Númer"))) {
            config.oldInvoiceNumber = notu.value(QStringLiteral("Númer"));
            config.onOldInvoiceNumberTaken
                = [&settings] { settings.printers().documents[0].remove(QStringLiteral("Númer")); };
        }
        // The local folder is this workstation's own (the post-code table, the registry copy); a
        // workstation new to a server practice gets it here, once the data folder was found.
        if (!config.localDir.isEmpty())
            QDir().mkpath(config.localDir);
        module() = openDataModule(config, error);
        if (!module())
            return false;
        // The one-time procedure-register upgrade of a data version 0; a stopped run comes again
        // at the next start.
        upgradeDataVersion(*module(), int(settings.number(SettingKey::Version_DB)),
            [&settings] { return recordDataVersion(settings); });
        return true;
    };
}

TDataForm *startedDataModule() { return module().get(); }

void closeDataModule()
{
    if (module()) {
        module()->loka();
        setDataModule(nullptr);
        module().reset();
    }
}

} // namespace glimra
