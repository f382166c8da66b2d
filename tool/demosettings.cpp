// The demo practice's settings in Vorp.ini: the practitioners, the practice, and the options
// that a practice with a name index and an insurer agreement has on.
#include "tool/demo.h"

#include "foundation/kennitala.h"
#include "patients/demolookups.h"
#include "settings/credentials.h"
#include "settings/inifile.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace glimra {

namespace {
QString tr8(const char *s) { return QString::fromUtf8(s); }
} // namespace

bool writeDemoSettings(const DemoOptions &options, QString *iniPath, QString *error)
{
    const QString path = QDir(options.folder).filePath(QStringLiteral("Vorp.ini"));
    IniFile ini;
    if (QFileInfo::exists(path)) {
        if (!ini.load(path, error))
            return false;
    } else {
        QString templ = options.iniTemplate;
        if (templ.isEmpty())
            templ = programFile(QStringLiteral("Vorp.ini"));
        if (QFileInfo::exists(templ))
            ini.load(templ, nullptr);
        if (!ini.hasKey(QStringLiteral("Prentarar"), QStringLiteral("IniFormat")))
            ini.setValue(QStringLiteral("Prentarar"), QStringLiteral("IniFormat"), QStringLiteral("3"));
    }

    // The data folder and the local folder beside the settings file (relative to the program
    // folder, which is where Vorp.ini lives).
    ini.setValue(QStringLiteral("Path"), QStringLiteral("DB"), QStringLiteral("\\DB"));
    ini.setValue(QStringLiteral("Path"), QStringLiteral("LOCALDB"), QStringLiteral("\\LocalDB"));

    const QList<DemoPractitioner> practitioners = demoPractitioners(options);
    ini.eraseSection(tr8("Læknir"));
    for (int i = 0; i < practitioners.size(); ++i) {
        const DemoPractitioner &p = practitioners[i];
        const QString suffix = i == 0 ? QString() : QString::number(i + 1);
        const QString section = tr8("Læknir");
        ini.setValue(section, QStringLiteral("Nafn") + suffix, p.name);
        ini.setValue(section, QStringLiteral("Titill") + suffix, p.title);
        ini.setValue(section, QStringLiteral("Kennitala") + suffix, p.kennitala);
        ini.setValue(section, tr8("Læknisnúmer") + suffix, p.number);
        ini.setValue(section, tr8("Sérfræðigreinar") + suffix, QString::number(p.specialties));
        ini.setValue(section, QStringLiteral("Litur") + suffix, colourText(p.colour));
        ini.setValue(section, QStringLiteral("Flags") + suffix, QString::number(p.flags));
    }

    // The practice.
    const DemoPractice practice = demoPractice(options);
    const QString stofa = tr8("Stofa");
    ini.setValue(stofa, QStringLiteral("Eigandi"), practice.owner);
    ini.setValue(stofa, QStringLiteral("KennitalaEiganda"), practice.ownerKennitala);
    ini.setValue(stofa, QStringLiteral("Stofa"), practice.kennitala);
    ini.setValue(stofa, QStringLiteral("Heimili1"), practice.address);
    ini.setValue(stofa, QStringLiteral("Heimili2"), practice.postLine);
    ini.setValue(stofa, tr8("Sími"), practice.phone);
    ini.setValue(stofa, QStringLiteral("Bankareikn"), practice.bank);

    ini.setValue(QStringLiteral("Options"), QStringLiteral("Flex_search"), QStringLiteral("1"));
    ini.setValue(QStringLiteral("Options"), QStringLiteral("TR-Innheimta"), QStringLiteral("1"));
    // The procedure register was written in the present layout: no flag upgrade to run.
    ini.setValue(QStringLiteral("Version"), QStringLiteral("DB"), QStringLiteral("1"));

    // The look-ups go to the local stand-ins of glimra-fakes; the practice has the local registry
    // copy. Their made-up account is sealed as every credential is (the key in the data folder).
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(demo::kLookupPort);
    const QString service = base + QStringLiteral("/tjodarsyn/service.asmx/");
    auto set
        = [&](SettingKey key, const QString &value) { ini.setValue(settingSection(key), settingName(key), value); };
    set(SettingKey::Options_Thjodskra, QStringLiteral("1"));
    set(SettingKey::Thjodskra_GetNafn_Grunn, service + QStringLiteral("GetNafn_Grunn?str_Ktala=#ID&str_PassWord="));
    set(SettingKey::Thjodskra_GetFjolskyldu, service + QStringLiteral("GetFjolskyldu?str_Ktala=#ID&str_PassWord="));
    set(SettingKey::Thjodskra_GetNafnaListi,
        service + QStringLiteral("GetNafnaListi?str_Nafn=#NAME&str_KTala=#ID&str_Lesa=#READ&str_PassWord=&str_Eink=E"));
    set(SettingKey::Get_phone_Get_phone_ws_URL,
        base + QStringLiteral("/sms/phones.php?user=#SMS_user&pass=#SMS_pass&ssid=#ID"));
    // The SMS gateway of glimra-fakes takes a message when its answer begins with "0".
    set(SettingKey::SMS_SMS_service, QStringLiteral("Staðgengill SMS-gáttar"));
    set(SettingKey::SMS_SMS_service_ok, QStringLiteral("0"));
    set(SettingKey::Get_phone_Get_phone_URL, QStringLiteral("http://localhost:%1/?q2=&q=#ID").arg(demo::kLookupPort));
    CredentialVault vault;
    vault.setKeyFolders({ demoDataDir(options), options.folder });
    const std::pair<SettingKey, QString> credentials[] = {
        { SettingKey::Thjodskra_Adgangskodi, QString::fromLatin1(demo::kRegistryAccessCode) },
        { SettingKey::SMS_SMS_service_url,
            base
                + QStringLiteral("/sms/send.php?user=%1&pass=%2&to=#PHONE&text=#TEXT")
                      .arg(QLatin1String(demo::kSmsUser), QLatin1String(demo::kSmsPass)) },
    };
    for (const auto &[key, plain] : credentials) {
        QString stored, sealError;
        // Without a usable key the credential is left out rather than written in the clear.
        if (vault.seal(settingPath(key).toLower(), plain, &stored, &sealError))
            set(key, stored);
    }

    if (!ini.save(error, path))
        return false;
    if (iniPath)
        *iniPath = path;
    return true;
}

} // namespace glimra
