#include "settings/settings.h"
#include "foundation/eventlog.h"

#include <QAction>
#include <QDir>
#include <QKeySequence>

namespace glimra {

namespace {
Settings::PrinterUpgrade &printerUpgradeHook()
{
    static Settings::PrinterUpgrade hook;
    return hook;
}

const QString kLaeknir = QStringLiteral("Læknir");
const QString kStofa = QStringLiteral("Stofa");
const QString kOptions = QStringLiteral("Options");
const QString kStatus = QStringLiteral("Status");
const QString kFlyti = QStringLiteral("FlýtiTakkar");

QString suffix(int n) { return n == 1 ? QString() : QString::number(n); }

QString boolText(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

QString withTrailingDelimiter(QString path)
{
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('\\')) && !path.endsWith(QLatin1Char('/')))
        path += QDir::separator();
    return path;
}

// A folder setting: a value beginning with a backslash is taken relative to the program folder
// (a value beginning with "/" is an absolute path on the systems that write it so); delimiters
// of either kind are accepted and doubled ones collapse.
QString folderSetting(const QString &value, const QString &programFolder)
{
    QString v = value;
    if (v.startsWith(QLatin1Char('\\')) && !v.startsWith(QLatin1String("\\\\")))
        v = programFolder + v;
    v.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return v.isEmpty() ? v : QDir::cleanPath(v);
}

QString stripKennitala(QString kt)
{
    kt.remove(QLatin1Char('-'));
    kt.remove(QLatin1Char(' '));
    return kt;
}
} // namespace

// ---- Helpers -------------------------------------------------------------------------------

bool parseSettingNumber(const QString &text, qint64 *value)
{
    const QString t = text.trimmed();
    bool ok = false;
    qint64 v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    if (ok && (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<quint32>::max()))
        ok = false;
    if (ok)
        *value = v;
    return ok;
}

QString colourText(quint32 colour)
{
    return QLatin1Char('$') + QStringLiteral("%1").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

const std::array<const char *, 14> &PrinterSettings::documentSectionNames()
{
    static const std::array<const char *, 14> names
        = { "NótuPrentari", "TRPrentari", "ListaPrentari", "SkráPrentun", "SkjáPrentun", "GíróPrentun", "TRFITilvísun",
              "Tilvísun", "TRUmsókn", "Lyfseðill", "ÁverkaVottorð", "Vottorð", "Dagbók", "Límmiðar" };
    return names;
}

Settings::Settings()
{
    m_protectedKeys = { { insurerSection(), QStringLiteral("Password") },
        { QStringLiteral("SMS"), QStringLiteral("SMS_service_url") },
        { QStringLiteral("Þjóðskrá"), QStringLiteral("Aðgangskóði") } };
}

Settings::~Settings() = default;

void Settings::setPrinterUpgrade(PrinterUpgrade hook) { printerUpgradeHook() = std::move(hook); }

QString Settings::keyOf(const QString &section, const QString &key)
{
    return section.toLower() + QLatin1Char('\n') + key.toLower();
}

// ---- Files ---------------------------------------------------------------------------------

bool Settings::openLocal(const QString &vorpIni, QString *error)
{
    m_vorpIni = vorpIni;
    m_local = std::make_unique<IniFile>();
    m_fromShared.clear();
    return m_local->load(vorpIni, error);
}

bool Settings::openShared(const QString &sharedIni)
{
    m_shared.reset();
    if (sharedIni.isEmpty())
        return false;
    auto file = std::make_unique<IniFile>();
    if (!file->load(sharedIni))
        return false;
    m_shared = std::move(file);
    return true;
}

bool Settings::closeFiles(QString *error)
{
    bool ok = true;
    if (m_local) {
        // A credential that the file holds in the clear is sealed now.
        for (const auto &[section, key] : std::as_const(m_protectedKeys))
            if (m_local->hasKey(section, key) && !CredentialVault::isSealed(m_local->value(section, key)))
                writeProtected(*m_local, section, key);
        ok = m_local->save(error);
    }
    m_local.reset();
    m_shared.reset();
    return ok;
}

// ---- Layered reading -----------------------------------------------------------------------

QString Settings::layered(const QString &section, const QString &key, bool *found)
{
    *found = false;
    if (m_local && m_local->hasKey(section, key)) {
        *found = true;
        return m_local->value(section, key);
    }
    if (m_shared && m_shared->hasKey(section, key)) {
        *found = true;
        const QString v = m_shared->value(section, key);
        // From now on the workstation's own file holds it (and wins).
        if (m_local) {
            m_local->setValue(section, key, v);
            m_fromShared.append({ section, key, v });
        }
        return v;
    }
    return QString();
}

QString Settings::Read_setting(const QString &section, const QString &key, const QString &def)
{
    bool found;
    const QString v = layered(section, key, &found);
    return found ? v : def;
}

qint64 Settings::Read_setting_int(const QString &section, const QString &key, qint64 def)
{
    bool found;
    const QString v = layered(section, key, &found);
    qint64 n = def;
    if (found && !parseSettingNumber(v, &n))
        n = def;
    return n;
}

bool Settings::Read_setting_bool(const QString &section, const QString &key, bool def)
{
    return Read_setting_int(section, key, def ? 1 : 0) != 0;
}

QString Settings::Read_local(const QString &section, const QString &key, const QString &def) const
{
    return m_local ? m_local->value(section, key, def) : def;
}

// ---- Values --------------------------------------------------------------------------------

void Settings::store(const QString &section, const QString &key, const QString &value)
{
    m_values.insert(keyOf(section, key), value);
}

QString Settings::text(const QString &section, const QString &key) const { return m_values.value(keyOf(section, key)); }

qint64 Settings::number(const QString &section, const QString &key) const
{
    qint64 n = 0;
    parseSettingNumber(text(section, key), &n);
    return n;
}

bool Settings::flag(const QString &section, const QString &key) const { return number(section, key) != 0; }
void Settings::setText(const QString &section, const QString &key, const QString &value) { store(section, key, value); }
void Settings::setNumber(const QString &section, const QString &key, qint64 value)
{
    store(section, key, QString::number(value));
}
void Settings::setFlag(const QString &section, const QString &key, bool value) { store(section, key, boolText(value)); }

void Settings::readText(const char *section, const char *key, const QString &def)
{
    const QString s = QString::fromUtf8(section), k = QString::fromUtf8(key);
    store(s, k, Read_setting(s, k, def));
}

void Settings::readNumber(const char *section, const char *key, qint64 def, qint64 min, qint64 max)
{
    const QString s = QString::fromUtf8(section), k = QString::fromUtf8(key);
    qint64 n = Read_setting_int(s, k, def);
    if (min <= max && (n < min || n > max))
        n = def;
    store(s, k, QString::number(n));
}

void Settings::readFlag(const char *section, const char *key, bool def)
{
    const QString s = QString::fromUtf8(section), k = QString::fromUtf8(key);
    store(s, k, boolText(Read_setting_bool(s, k, def)));
}

void Settings::readProtected(const QString &section, const QString &key)
{
    const QString stored = Read_setting(section, key, QString());
    QString plain, error;
    if (!m_vault.reveal(stored, &plain, &error))
        Log_event(QStringLiteral("Stillingar"), QStringLiteral("[%1] %2: %3").arg(section, key, error));
    m_credentials.insert(keyOf(section, key), plain);
}

QString Settings::credential(const QString &section, const QString &key) const
{
    return m_credentials.value(keyOf(section, key));
}

void Settings::setCredential(const QString &section, const QString &key, const QString &plain)
{
    m_credentials.insert(keyOf(section, key), plain);
}

void Settings::writeProtected(IniFile &ini, const QString &section, const QString &key)
{
    const QString plain = credential(section, key);
    QString stored, error;
    if (plain.isEmpty()) {
        ini.setValue(section, key, QString());
    } else if (m_vault.seal(plain, &stored, &error)) {
        ini.setValue(section, key, stored);
    } else {
        // Never in the clear: without a key the value is not written this time, and an older
        // sealed form that the file holds stays as it is.
        if (!CredentialVault::isSealed(ini.value(section, key)))
            ini.removeKey(section, key);
        Log_event(QStringLiteral("Stillingar"), QStringLiteral("[%1] %2: %3").arg(section, key, error));
    }
}

// ---- Reading at start-up -------------------------------------------------------------------

void Settings::readCommon()
{
    m_sharedPath = Read_local(QStringLiteral("Common"), QStringLiteral("Settings"), QString()).trimmed();
    m_driveMapPath = Read_local(QStringLiteral("DriveMap"), QStringLiteral("DriveMapPath"), QString()).trimmed();
    qint64 delay = 1000;
    if (!parseSettingNumber(
            Read_local(QStringLiteral("DriveMap"), QStringLiteral("DriveMapDelay"), QStringLiteral("1000")), &delay))
        delay = 1000;
    m_driveMapDelay = int(delay);
}

int Settings::readIniFormat()
{
    qint64 n = 0;
    if (!parseSettingNumber(
            Read_local(QStringLiteral("Prentarar"), QStringLiteral("IniFormat"), QStringLiteral("0")), &n))
        n = 0;
    m_printers.iniFormat = int(n);
    return int(n);
}

void Settings::readPrinterSections()
{
    const auto &names = PrinterSettings::documentSectionNames();
    for (size_t i = 0; i < names.size(); ++i) {
        ValueList &list = m_printers.documents[i];
        list.clear();
        const QString section = QString::fromUtf8(names[i]);
        for (const QString &key : m_local->keys(section))
            list.setValue(key, m_local->value(section, key));
    }
    for (size_t i = 0; i < m_printers.printers.size(); ++i) {
        ValueList &list = m_printers.printers[i];
        list.clear();
        const QString section = QStringLiteral("Prentari_%1").arg(i + 1);
        for (const QString &key : m_local->keys(section))
            list.setValue(key, m_local->value(section, key));
    }
    if (printerUpgradeHook())
        printerUpgradeHook()(m_printers, *m_local);
}

void Settings::readFirstPart(const QString &programFolder, const QString &takkarFile)
{
    // ShortCuts: Vorp.ini alone.
    m_shortcutSection.clear();
    for (const QString &key : m_local->keys(QStringLiteral("ShortCuts")))
        m_shortcutSection.insert(key.toLower(), m_local->value(QStringLiteral("ShortCuts"), key));

    readPrinterSections();

    // Quick-entry buttons; without the section in Vorp.ini the defaults come from takkar.txt.
    QMap<QString, QString> takkar;
    if (!m_local->hasSection(kFlyti)) {
        QList<QPair<QString, QString>> lines;
        if (readNameValueFile(takkarFile, &lines))
            for (const auto &[k, v] : lines)
                takkar.insert(k.trimmed().toUpper(), v);
    }
    for (int i = 0; i < 20; ++i) {
        const QString key = QStringLiteral("T%1").arg(i);
        m_quickButtons[size_t(i)] = Read_setting(kFlyti, key, takkar.value(key));
    }

    // Practitioner register.
    for (int n = 1; n <= kPractitioners; ++n) {
        Practitioner &p = m_practitioners[size_t(n - 1)];
        const QString s = suffix(n);
        p.Nafn = Read_setting(kLaeknir, QStringLiteral("Nafn") + s, QString());
        p.TannLaeknisNr = Read_setting(kLaeknir, QStringLiteral("Læknisnúmer") + s, QString());
        p.Titill = Read_setting(kLaeknir, QStringLiteral("Titill") + s, QString());
        p.Serfraedigreinar = qint32(Read_setting_int(kLaeknir, QStringLiteral("Sérfræðigreinar") + s, 0));
        p.Kennitala = Read_setting(kLaeknir, QStringLiteral("Kennitala") + s, QString());
        qint64 colour = 0;
        if (!parseSettingNumber(
                Read_setting(kLaeknir, QStringLiteral("Litur") + s, QStringLiteral("$ffffff")), &colour))
            colour = 0;
        p.Litur = quint32(colour);
        p.Flags = qint32(Read_setting_int(kLaeknir, QStringLiteral("Flags") + s, 0));
    }

    // Practice data.
    PracticeData &d = m_practice;
    d.Stofa = Read_setting(kStofa, QStringLiteral("Stofa"), QString());
    d.Heimili1 = Read_setting(kStofa, QStringLiteral("Heimili1"), QString());
    d.Heimili2 = Read_setting(kStofa, QStringLiteral("Heimili2"), QString());
    d.Simi = Read_setting(kStofa, QStringLiteral("Sími"), QString());
    d.Bankareikn = Read_setting(kStofa, QStringLiteral("Bankareikn"), QString());
    d.StofaB = Read_setting(kStofa, QStringLiteral("StofaB"), QString());
    d.Heimili1B = Read_setting(kStofa, QStringLiteral("Heimili1B"), QString());
    d.Heimili2B = Read_setting(kStofa, QStringLiteral("Heimili2B"), QString());
    d.SimiB = Read_setting(kStofa, QStringLiteral("SímiB"), QString());
    d.SMS = Read_setting(kStofa, QStringLiteral("SMS"),
        QStringLiteral("%T tannlæknir minnir á, að %n á tíma %v. %d kl. %t.  Látið vita í síma %s, "
                       "ef breyta skal bókun."));
    d.ownerName = Read_setting(kStofa, QStringLiteral("Eigandi"), QString());
    d.ownerKennitala = Read_setting(kStofa, QStringLiteral("KennitalaEiganda"), QString());

    readNumber("Version", "DB", 0);
    readNumber("Version", "LaeknBits", 3);

    readText("Path", "DBAlias", QStringLiteral("VORP"));
    readText("Path", "DB", QStringLiteral("\\DB"));
    readText("Path", "LOCALDB", QStringLiteral("\\LocalDB"));
    readText("Path", "Skjalasafn", QStringLiteral("C:\\Glimra\\Skjalasafn\\%h\\%n %N"));
    readText("Path", "Rammasafn", QStringLiteral("Rammaskjöl\\"));
    store(QStringLiteral("Path"), QStringLiteral("Rammasafn"),
        withTrailingDelimiter(text(QStringLiteral("Path"), QStringLiteral("Rammasafn"))));
    readText("Path", "Rammaskra", QStringLiteral("%ddir\\%date_%fnam"));
    m_dataDir = folderSetting(text(QStringLiteral("Path"), QStringLiteral("DB")), programFolder);
    m_localDir = folderSetting(text(QStringLiteral("Path"), QStringLiteral("LOCALDB")), programFolder);
    if (m_localDir.isEmpty())
        m_localDir = m_dataDir;

    readText("Sjúklingur", "Afrita",
        QStringLiteral("Númer: #ID#CRLFKennitala: #NATIDD#CRLFNafn: #NAME#CRLFSímar: #TELS#CRLF"));
    readText("Claim", "Create_claim_path", QStringLiteral("StofnaKrofu.exe"));
    readText("Claim", "Create_claim_parm", QStringLiteral("/K#XKENN /T#ID /U#SKULD \"/N#XNAME\""));
    readText("Links", "Creditcheck_url",
        QStringLiteral("https://www.creditinfo.is/Modules/Finance/FirmRegistry/FirmNewsOverview.aspx?kt=#ID"));
    readText("Links", "Creditcheck_warning",
        QStringLiteral("Uppfletting í Vanskilaskrá CreditInfo kostar um 350 kr.  Viltu halda áfram?"));
    readFlag("Options", "Flex_search", false);
}

void Settings::readSecondPart()
{
    for (const char *n : { "1", "2" }) {
        readFlag("RVG", QByteArray("Exists").append(n).constData(), false);
        readText("RVG", QByteArray("Path").append(n).constData(), QString());
        readText("RVG", QByteArray("Link").append(n).constData(), QString());
        readText("RVG", QByteArray("Type").append(n).constData(), QString());
    }
    readFlag("RVG", "Use_fulldate", false);

    readFlag("Special", "Debug", false);
    readFlag("Special", "ReIndex", false);
    readText("Special", "Program_name", QStringLiteral("Glimra"));

    readNumber("Options", "DagbókTímar", 18);
    readNumber("Scheduler", "Start_hour", 8);
    readNumber("Scheduler", "Final_hour", number(kOptions, QStringLiteral("DagbókTímar")));
    readNumber("Scheduler", "Slots_per_hour", 4);
    readNumber("Scheduler", "Slot_encoding", 0);
    readNumber("Scheduler", "Update_refresh", 0);

    readNumber("Options", "AðalEfst", 0);
    readNumber("Options", "Bakgrunnur", 0);
    readFlag("Options", "Þjóðskrá", false);
    readFlag("Options", "FileSharing", false);
    readFlag("Options", "AðstoðarLæknar", false);
    readFlag("Options", "EkkiKvittun", false);
    readFlag("Options", "TR-Innheimta", false);
    readFlag("Options", "Hluti-Sjúklings", true);
    readText("Options", "Dagbfjoldi", QStringLiteral("1"));
    readText("Options", "PrentaHaus", QStringLiteral("TANNLÆKNAFÉLAG ÍSLANDS"));
    readText("Options", "Reikningur", QStringLiteral("REIKNINGUR VEGNA TANNLÆKNAÞJÓNUSTU"));
    readText("Options", "SI_geymsla", QStringLiteral("s201_reikn_geymsla"));
    readNumber("Options", "Default_open_page", 1, 1, 4);
    readFlag("Options", "Card_visible", true);
    readFlag("Options", "Status_visible", true);
    readFlag("Options", "Perio_visible", true);

    m_defaults.clear();
    for (const QString &key : m_local->keys(QStringLiteral("Defaults")))
        m_defaults.setValue(key, m_local->value(QStringLiteral("Defaults"), key));

    readNumber("Special", "Unique", 0);

    m_placements.clear();
    for (const QString &key : m_local->keys(QStringLiteral("Gluggar")))
        m_placements.insert(key.toLower(), { key, m_local->value(QStringLiteral("Gluggar"), key), {} });

    m_sidexis.clear();
    for (const QString &key : m_local->keys(QStringLiteral("Sidexis")))
        m_sidexis.setValue(key, m_local->value(QStringLiteral("Sidexis"), key));

    readText("SMS", "SMS_service", QString());
    readText("SMS", "SMS_service_page", QString());
    readProtected(QStringLiteral("SMS"), QStringLiteral("SMS_service_url"));
    readText("SMS", "SMS_service_ok", QStringLiteral("0"));
    readNumber("SMS", "SMS_text_limit", 160);
    readNumber("SMS", "SMS_batch_limit", 0);
    readText("SMS", "SMS_charxlat", QStringLiteral("þöðáéíóúýÞÖÐÁÉÍÓÚÝ todaeiouyTODAEIOUY"));
    readNumber("SMS", "SMS_same_delay", 0, 0, 10000);
    readNumber("SMS", "SMS_send_reverse", 0);
    readNumber("SMS", "Timeout", 10000, 100, 20000);
    readNumber("SMS", "Update_check_timeout", 4000, 500, 20000);

    readText("Mail", "Mailto_URL", QStringLiteral("mailto:#MAIL"));
    readText("Get_phone", "Get_phone_URL", QStringLiteral("https://ja.is/?q2=&q=#ID"));
    readText("Get_phone", "Get_phone_ws_URL",
        QStringLiteral("https://thjonusta.vellan.is/sms/phones.php?user=#SMS_user&pass=#SMS_pass&ssid=#ID"));
    readText("Get_phone", "Get_phone_ws_ok", QStringLiteral("<totalResults>1</totalResults>"));
    store(QStringLiteral("Get_phone"), QStringLiteral("Get_phone_ws_ok"),
        text(QStringLiteral("Get_phone"), QStringLiteral("Get_phone_ws_ok")).left(255));

    const QByteArray insBytes = insurerSection().toUtf8();
    const char *ins = insBytes.constData();
    readFlag(ins, "Active", true);
    readFlag(ins, "Verify", true);
    readFlag(ins, "SIverd", true);
    readFlag(ins, "SIcopy", true);
    readText(ins, "Userid", QString());
    readProtected(insurerSection(), QStringLiteral("Password"));
    readNumber(ins, "Sendto", 0);
    readText(ins, "SImail", QStringLiteral("sjukra@sjukra.is"));
    readText(ins, "SIpath", QString());
    const QString ownerKt = stripKennitala(m_practice.ownerKennitala);
    readText(ins, "Wplace", ownerKt);
    readText(ins, "Aowner", ownerKt);
    readNumber(ins, "MaxDays", 15);
    readNumber(ins, "Max_qty", 9);
    readFlag(ins, "Odontic", false);

    readStatusMarks();

    readFlag("Options", "UniqID", true);
    readFlag("Options", "NullID", true);

    readProtected(QStringLiteral("Þjóðskrá"), QStringLiteral("Aðgangskóði"));
}

QString Settings::markTextKey(int i)
{
    return QStringLiteral("tact_") + QStringLiteral("%1").arg(0x320 + i, 3, 16, QLatin1Char('0')).toUpper();
}

void Settings::readStatusMarks()
{
    m_marksHaveColours = false;
    for (int i = 1; i <= 12; ++i) {
        const QString v = Read_setting(kStatus, QStringLiteral("Merki_%1").arg(i), QString());
        QString name = v;
        quint32 colour = 0;
        const int colon = v.indexOf(QLatin1Char(':'));
        qint64 n = 0;
        // A value whose part before the first ":" is not a number is a name that holds a colon.
        if (colon >= 0 && colon + 1 < v.size() && parseSettingNumber(v.left(colon), &n)) {
            colour = quint32(n);
            name = v.mid(colon + 1);
            m_marksHaveColours = true;
        }
        m_markColours[size_t(i - 1)] = colour;
        if (!v.isEmpty() || !m_displayTexts.contains(markTextKey(i)))
            m_displayTexts.insert(markTextKey(i), QStringLiteral("Merki: ") + name);
    }
}

bool Settings::loadDisplayTexts(const QString &path)
{
    QList<QPair<QString, QString>> lines;
    if (!readNameValueFile(path, &lines))
        return false;
    for (const auto &[k, v] : lines)
        m_displayTexts.insert(k, v);
    return true;
}

// ---- Defaults, shortcuts, placements, address --------------------------------------------------

qint64 Settings::Default_int(const QString &key) const
{
    qint64 n = 0;
    if (!parseSettingNumber(m_defaults.value(key), &n))
        n = 0;
    return n;
}

namespace {
void applyShortcut(const ShortcutEntry &e)
{
    const QKeySequence seq = e.shortcut.trimmed().isEmpty()
        ? QKeySequence()
        : QKeySequence::fromString(e.shortcut, QKeySequence::PortableText);
    if (e.item)
        e.item->setShortcut(seq);
    if (e.item2)
        e.item2->setShortcut(seq);
}
} // namespace

void Settings::Register_shortcut(QAction *item, QAction *item2, const QString &name, const QString &defaultText)
{
    ShortcutEntry e;
    e.item = item;
    e.item2 = item2;
    e.name = name;
    e.shortcut = m_shortcutSection.value(name.toLower(), defaultText);
    m_shortcuts.append(e);
    applyShortcut(e);
}

QString Settings::Shortcut_text(const QString &name) const
{
    for (auto it = m_shortcuts.crbegin(); it != m_shortcuts.crend(); ++it)
        if (it->name.compare(name, Qt::CaseInsensitive) == 0)
            return it->shortcut;
    return QStringLiteral(" ");
}

void Settings::Set_shortcut_text(const QString &name, const QString &text)
{
    for (auto it = m_shortcuts.rbegin(); it != m_shortcuts.rend(); ++it)
        if (it->name.compare(name, Qt::CaseInsensitive) == 0) {
            it->shortcut = text;
            return;
        }
}

void Settings::Suspend_shortcuts()
{
    for (const ShortcutEntry &e : std::as_const(m_shortcuts)) {
        if (e.item)
            e.item->setShortcut(QKeySequence());
        if (e.item2)
            e.item2->setShortcut(QKeySequence());
    }
}

void Settings::Apply_shortcuts()
{
    for (const ShortcutEntry &e : std::as_const(m_shortcuts))
        applyShortcut(e);
}

QString Settings::placement(const QString &name) const { return m_placements.value(name.toLower()).value; }

void Settings::setPlacement(const QString &name, const QString &value)
{
    Placement &p = m_placements[name.toLower()];
    p.name = name;
    p.value = value;
}

void Settings::attachPlacement(const QString &name, std::function<QString()> current)
{
    Placement &p = m_placements[name.toLower()];
    if (p.name.isEmpty())
        p.name = name;
    p.current = std::move(current);
}

void Settings::detachPlacement(const QString &name)
{
    auto it = m_placements.find(name.toLower());
    if (it != m_placements.end() && it->current) {
        it->value = it->current(); // the last placement is kept for the save
        it->current = [v = it->value] { return v; };
    }
}

QStringList Settings::placementNames() const
{
    QStringList out;
    for (const Placement &p : m_placements)
        out << p.name;
    return out;
}

PracticeAddress Settings::Practice_address()
{
    PracticeData &d = m_practice;
    if (m_secondPlace) {
        if (d.StofaB.isEmpty())
            d.StofaB = d.Stofa;
        return { d.Heimili1B, d.Heimili2B, d.SimiB, d.StofaB };
    }
    return { d.Heimili1, d.Heimili2, d.Simi, d.Stofa };
}

// ---- Writing -------------------------------------------------------------------------------

bool Settings::Save_settings(QString *error)
{
    // 1. The file as it is now: keys that others wrote meanwhile are kept.
    IniFile ini;
    QString loadError;
    if (!ini.load(m_vorpIni, &loadError) && ini.exists()) {
        if (error)
            *error = loadError;
        return false;
    }
    for (const SharedValue &v : std::as_const(m_fromShared))
        if (!ini.hasKey(v.section, v.key))
            ini.setValue(v.section, v.key, v.value);

    // 2. Shortcuts.
    ini.eraseSection(QStringLiteral("ShortCuts"));
    for (const ShortcutEntry &e : std::as_const(m_shortcuts))
        ini.setValue(QStringLiteral("ShortCuts"), e.name, e.shortcut);

    // 3. Quick-entry buttons.
    for (int i = 0; i < 20; ++i)
        ini.setValue(kFlyti, QStringLiteral("T%1").arg(i), m_quickButtons[size_t(i)]);

    // 4. Practitioners with a name.
    ini.eraseSection(kLaeknir);
    for (int n = 1; n <= kPractitioners; ++n) {
        const Practitioner &p = m_practitioners[size_t(n - 1)];
        if (p.Nafn.isEmpty())
            continue;
        const QString s = suffix(n);
        ini.setValue(kLaeknir, QStringLiteral("Nafn") + s, p.Nafn);
        ini.setValue(kLaeknir, QStringLiteral("Titill") + s, p.Titill);
        ini.setValue(kLaeknir, QStringLiteral("Kennitala") + s, p.Kennitala);
        ini.setValue(kLaeknir, QStringLiteral("Læknisnúmer") + s, p.TannLaeknisNr);
        ini.setValue(kLaeknir, QStringLiteral("Sérfræðigreinar") + s, QString::number(p.Serfraedigreinar));
        ini.setValue(kLaeknir, QStringLiteral("Litur") + s, colourText(p.Litur));
        ini.setValue(kLaeknir, QStringLiteral("Flags") + s, QString::number(p.Flags));
    }

    // 5. Practice data.
    const PracticeData &d = m_practice;
    const QList<QPair<const char *, QString>> stofa = { { "Stofa", d.Stofa }, { "Heimili1", d.Heimili1 },
        { "Heimili2", d.Heimili2 }, { "Sími", d.Simi }, { "Bankareikn", d.Bankareikn }, { "StofaB", d.StofaB },
        { "Heimili1B", d.Heimili1B }, { "Heimili2B", d.Heimili2B }, { "SímiB", d.SimiB }, { "SMS", d.SMS },
        { "Eigandi", d.ownerName }, { "KennitalaEiganda", d.ownerKennitala } };
    for (const auto &[key, value] : stofa)
        ini.setValue(kStofa, QString::fromUtf8(key), value);

    // 6. Window placements that a window or grid registered in this run.
    ini.eraseSection(QStringLiteral("Gluggar"));
    for (const Placement &p : std::as_const(m_placements))
        if (p.current)
            ini.setValue(QStringLiteral("Gluggar"), p.name, p.current());

    // 7. Options.
    ini.setValue(kOptions, QStringLiteral("AðalEfst"), boolText(number(kOptions, QStringLiteral("AðalEfst")) != 0));
    ini.setValue(kOptions, QStringLiteral("BakGrunnur"), boolText(number(kOptions, QStringLiteral("Bakgrunnur")) != 0));
    for (const char *key : { "UniqID", "NullID", "FileSharing", "AðstoðarLæknar", "Þjóðskrá", "TR-Innheimta",
             "Hluti-Sjúklings", "EkkiKvittun" })
        ini.setValue(kOptions, QString::fromUtf8(key), boolText(flag(kOptions, QString::fromUtf8(key))));

    // 8. Imaging programs.
    for (const char *key : { "Exists1", "Path1", "Link1", "Type1", "Exists2", "Path2", "Link2", "Type2" }) {
        const QString k = QString::fromUtf8(key);
        ini.setValue(QStringLiteral("RVG"), k, text(QStringLiteral("RVG"), k));
    }

    // 9. Defaults list.
    for (const auto &[key, value] : m_defaults.items())
        ini.setValue(QStringLiteral("Defaults"), key, value);

    // 10. Printer definitions and document sections.
    for (size_t i = 0; i < m_printers.printers.size(); ++i)
        for (const auto &[key, value] : m_printers.printers[i].items())
            ini.setValue(QStringLiteral("Prentari_%1").arg(i + 1), key, value);
    ValueList &lista = m_printers.documents[2];
    if (!lista.contains(QStringLiteral("Skrop-Aldur"))) {
        lista.setValue(QStringLiteral("Skrop-Aldur"), QStringLiteral("12"));
        ini.setValue(QStringLiteral("ListaPrentari"), QStringLiteral("Skrop-Aldur"), QStringLiteral("12"));
    }
    qint64 notuPrentari = 0;
    parseSettingNumber(m_printers.documents[0].value(QStringLiteral("Prentari")), &notuPrentari);
    if (notuPrentari > 0) {
        const auto &names = PrinterSettings::documentSectionNames();
        for (size_t i = 0; i < names.size(); ++i) {
            const QString section = QString::fromUtf8(names[i]);
            ini.eraseSection(section);
            for (const auto &[key, value] : m_printers.documents[i].items())
                ini.setValue(section, key, value);
        }
    }

    // 11. Status marks.
    for (int i = 1; i <= 12; ++i) {
        QString name = m_displayTexts.value(markTextKey(i));
        if (name.startsWith(QLatin1String("Merki: ")))
            name = name.mid(7);
        if (name.isEmpty())
            name = QStringLiteral("#%1").arg(i);
        ini.setValue(kStatus, QStringLiteral("Merki_%1").arg(i),
            colourText(m_markColours[size_t(i - 1)]) + QLatin1Char(':') + name);
    }

    // 13. Insurer section; the password sealed.
    const QString ins = insurerSection();
    for (const char *key : { "Active", "SIverd", "SIcopy", "Verify" })
        ini.setValue(ins, QString::fromUtf8(key), boolText(flag(ins, QString::fromUtf8(key))));
    ini.setValue(ins, QStringLiteral("Userid"), text(ins, QStringLiteral("Userid")));
    writeProtected(ini, ins, QStringLiteral("Password"));
    ini.setValue(ins, QStringLiteral("Sendto"), text(ins, QStringLiteral("Sendto")));
    ini.setValue(ins, QStringLiteral("SIpath"), text(ins, QStringLiteral("SIpath")));
    // The other credentials: sealed where the file holds them, or when they have a value.
    for (const auto &[section, key] : std::as_const(m_protectedKeys))
        if (section != ins && (ini.hasKey(section, key) || !credential(section, key).isEmpty()))
            writeProtected(ini, section, key);

    // 14. Write the file.
    return ini.save(error);
}

} // namespace glimra
