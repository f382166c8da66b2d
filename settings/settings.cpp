/*
 * Loads the program's settings from the workstation's Vorp.ini, layered over an optional shared
 * file, keeps them in memory and writes them back. Keys described by the settings table pass
 * through readKey in phases and go back out through writeKeys in save steps. Shortcuts, quick
 * buttons, practitioners, printer sections, placements and status marks have their own readers and
 * writers. openLocal must come first, because readFirstPart and readSecondPart dereference the
 * local file. Values found only in the shared file are copied into the local image and recorded,
 * so Save_settings, which reloads Vorp.ini from disk, can keep them.
 */
#include "settings/settings.h"
#include "datastore/pgserver.h"
#include "foundation/eventlog.h"

#include <QAction>
#include <QDir>
#include <QKeySequence>

namespace glimra {

namespace {
Settings::PrinterUpgrade &printerUpgradeHook()
{
    // A function-local static, so there is one hook for the whole program, shared by every
    // Settings object and built on first use.
    static Settings::PrinterUpgrade hook;
    return hook;
}

const QString kLaeknir = QStringLiteral("Læknir");
const QString kStatus = QStringLiteral("Status");
const QString kFlyti = QStringLiteral("FlýtiTakkar");

// Gives "" for n=1 and "2" for n=2, so the first practitioner's keys carry no number ("Nafn") and
// the second's read "Nafn2".
QString suffix(int n) { return n == 1 ? QString() : QString::number(n); }

// The text a flag takes in the file: any true value is written as "1".
QString boolText(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

QString withTrailingDelimiter(QString path)
{
    // An empty path stays empty, and a path already ending in either delimiter is left alone.
    // Otherwise the platform separator is appended, so "gogn" becomes "gogn" followed by the
    // separator.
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
    // Two leading backslashes make a network path, which is kept as it is. With programFolder
    // "C:/Vorp", the value "\Gogn" becomes "C:/Vorp\Gogn" and then "C:/Vorp/Gogn".
    if (v.startsWith(QLatin1Char('\\')) && !v.startsWith(QLatin1String("\\\\")))
        v = programFolder + v;
    v.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return v.isEmpty() ? v : QDir::cleanPath(v);
}

// The data-folder setting: a server address as it stands (trimmed), anything else a folder.
QString locationSetting(const QString &value, const QString &programFolder)
{
    return isServerAddress(value) ? value.trimmed() : folderSetting(value, programFolder);
}

QString stripKennitala(QString kt)
{
    // Hyphens and spaces are removed, so the written forms with and without them give the same
    // default.
    kt.remove(QLatin1Char('-'));
    kt.remove(QLatin1Char(' '));
    return kt;
}
} // namespace

// ---- Helpers -------------------------------------------------------------------------------

bool parseSettingNumber(const QString &text, qint64 *value)
{
    // Whitespace around the number is allowed.
    const QString t = text.trimmed();
    bool ok = false;
    qint64 v = 0;
    // "$1F" and "0x1f" both give 31. Any other text is read as decimal, and a trailing non-digit
    // makes the parse fail.
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    // The accepted range is -2147483648 through 4294967295, so both signed 32-bit values and
    // unsigned colours fit: "$FFFFFFFF" passes and "$100000000" fails.
    if (ok && (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<quint32>::max()))
        ok = false;
    // On failure *value is left as it was, so callers preset their default before the call.
    if (ok)
        *value = v;
    return ok;
}

QString colourText(quint32 colour)
{
    // The top byte is dropped and the value padded to six digits, so 255 gives "$0000FF".
    return QLatin1Char('$') + QStringLiteral("%1").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

const std::array<const char *, 14> &PrinterSettings::documentSectionNames()
{
    // The position in this list is the index into PrinterSettings::documents. Save_settings relies
    // on 0 being NótuPrentari and 2 being ListaPrentari.
    static const std::array<const char *, 14> names
        = { "NótuPrentari", "TRPrentari", "ListaPrentari", "SkráPrentun", "SkjáPrentun", "GíróPrentun", "TRFITilvísun",
              "Tilvísun", "TRUmsókn", "Lyfseðill", "ÁverkaVottorð", "Vottorð", "Dagbók", "Límmiðar" };
    return names;
}

// Secret keys get no text here. Their values live only in m_secrets.
Settings::Settings()
{
    // Every key holds its default until the files are read.
    for (const SettingDef &d : settingTable())
        if (d.kind != SettingKind::Secret)
            m_values[size_t(d.id)] = QString::fromUtf8(d.def);
}
Settings::~Settings() = default;

// Replaces the hook for every Settings object. readPrinterSections calls it only when one is set.
void Settings::setPrinterUpgrade(PrinterUpgrade hook) { printerUpgradeHook() = std::move(hook); }

// ---- Files ---------------------------------------------------------------------------------

bool Settings::openLocal(const QString &vorpIni, QString *error)
{
    m_vorpIni = vorpIni;
    // The IniFile object stays in place even when load fails, so later readers find m_local
    // non-null.
    m_local = std::make_unique<IniFile>();
    // Values copied from the shared file in an earlier session are forgotten.
    m_fromShared.clear();
    return m_local->load(vorpIni, error);
}

bool Settings::openShared(const QString &sharedIni)
{
    // The old shared file is dropped first, so an empty path or a failed load leaves none open.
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
        // (and one of the older sealed form is sealed anew, bound to its key).
        for (const SettingDef &d : settingTable())
            if (d.kind == SettingKind::Secret && m_local->hasKey(settingSection(d.id), settingName(d.id))
                && !CredentialVault::isSealedWithSlot(m_local->value(settingSection(d.id), settingName(d.id))))
                writeProtected(*m_local, d.id);
        // The result of the save is what is returned; both files are released whether or not it
        // succeeded.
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
    // Vorp.ini wins over the shared file.
    if (m_local && m_local->hasKey(section, key)) {
        *found = true;
        return m_local->value(section, key);
    }
    if (m_shared && m_shared->hasKey(section, key)) {
        *found = true;
        const QString v = m_shared->value(section, key);
        // From now on the workstation's own file holds it (and wins).
        if (m_local) {
            // Copied into the local image so a second read finds it there, and recorded so
            // Save_settings, which reloads the file from disk, can add it again.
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
    // A key that is present but not a number falls back to def as well.
    if (found && !parseSettingNumber(v, &n))
        n = def;
    return n;
}

bool Settings::Read_setting_bool(const QString &section, const QString &key, bool def)
{
    // Any non-zero number reads as true. A missing or unparsable value gives def.
    return Read_setting_int(section, key, def ? 1 : 0) != 0;
}

QString Settings::Read_local(const QString &section, const QString &key, const QString &def) const
{
    // Never looks at the shared file and copies nothing, so m_fromShared is unchanged.
    return m_local ? m_local->value(section, key, def) : def;
}

// ---- Values --------------------------------------------------------------------------------

qint64 Settings::number(SettingKey key) const
{
    qint64 n = 0;
    // Unparsable text gives 0.
    parseSettingNumber(text(key), &n);
    return n;
}

void Settings::readKey(const SettingDef &d)
{
    const QString section = settingSection(d.id), name = settingName(d.id);
    QString def = QString::fromUtf8(d.def);
    // These rules take whatever m_values holds for the other key at this moment: its constructor
    // default, or the value read if that key came earlier in the table.
    if (d.rule == SettingRule::DefaultFromDiaryHours)
        def = text(SettingKey::Options_DagbokTimar);
    else if (d.rule == SettingRule::DefaultOwnerKennitala)
        def = stripKennitala(text(SettingKey::Stofa_KennitalaEiganda));
    bool found = false;
    QString v;
    // Local-only keys skip layered, so nothing from the shared file is copied or recorded for
    // them.
    if (d.localOnly) {
        found = m_local && m_local->hasKey(section, name);
        v = found ? m_local->value(section, name) : QString();
    } else {
        v = layered(section, name, &found);
    }
    switch (d.kind) {
    // readProtected does its own layered read. The value was already copied into the local image
    // above, so it finds it there.
    case SettingKind::Secret:
        readProtected(d.id);
        return;
    case SettingKind::Flag:
    case SettingKind::Number: {
        qint64 n = 0;
        // A missing or unparsable value falls back to the default. With a Range rule of 1..10, for
        // example, "25" is replaced by the default too.
        if (!found || !parseSettingNumber(v, &n))
            parseSettingNumber(def, &n);
        if (d.rule == SettingRule::Range && (n < d.min || n > d.max))
            parseSettingNumber(def, &n);
        if (d.kind == SettingKind::Flag)
            setFlag(d.id, n != 0);
        else
            setNumber(d.id, n);
        return;
    }
    case SettingKind::Text:
        break;
    }
    // A missing text key takes def; a key present but empty stays empty.
    if (!found)
        v = def;
    if (d.localOnly)
        v = v.trimmed();
    // Cut255 keeps the first 255 characters.
    if (d.rule == SettingRule::TrailingDelimiter)
        v = withTrailingDelimiter(v);
    else if (d.rule == SettingRule::Cut255)
        v = v.left(255);
    setText(d.id, v);
}

void Settings::readKeys(SettingPhase phase)
{
    // Keys are read in table order within a phase, which is the order the default rules above
    // depend on.
    for (const SettingDef &d : settingTable())
        if (d.phase == phase)
            readKey(d);
}

namespace {
// What a sealed value is bound to: its section and key.
QString slotOf(SettingKey key) { return settingPath(key).toLower(); }
} // namespace

void Settings::readProtected(SettingKey key)
{
    bool found = false;
    Secret &s = m_secrets[size_t(key)];
    // The entry is reset, so flags left from an earlier read or from setCredential do not survive
    // a reread.
    s = Secret {};
    s.stored = layered(settingSection(key), settingName(key), &found);
    QString error;
    // On failure the reason is kept for credentialProblems and logged once here; stored keeps the
    // file text.
    if (!m_vault.reveal(slotOf(key), s.stored, &s.plain, &error)) {
        s.unreadable = true;
        s.why = error;
        Log_event(QStringLiteral("Stillingar"), QStringLiteral("[%1]: %2").arg(settingPath(key), error));
    }
}

void Settings::setCredential(SettingKey key, const QString &plain)
{
    Secret &s = m_secrets[size_t(key)];
    s.plain = plain;
    // A new value clears unreadable, so writeProtected will now write it.
    s.unreadable = false;
    s.changed = true;
    s.why.clear();
}

QStringList Settings::credentialProblems() const
{
    QStringList out;
    // One line for each Secret key whose sealed form could not be opened; the list is empty when
    // all opened.
    for (const SettingDef &d : settingTable())
        if (d.kind == SettingKind::Secret && m_secrets[size_t(d.id)].unreadable)
            out << QStringLiteral("[%1] %2: %3")
                       .arg(settingSection(d.id), settingName(d.id), m_secrets[size_t(d.id)].why);
    return out;
}

void Settings::writeProtected(IniFile &ini, SettingKey key)
{
    // What could not be opened is never written back: the file keeps its text untouched.
    if (m_secrets[size_t(key)].unreadable)
        return;
    const QString section = settingSection(key), name = settingName(key);
    const QString plain = credential(key);
    QString stored, error;
    // An empty credential is written as an empty value.
    if (plain.isEmpty()) {
        ini.setValue(section, name, QString());
    } else if (m_vault.seal(slotOf(key), plain, &stored, &error)) {
        ini.setValue(section, name, stored);
    } else {
        // Never in the clear: without a key a new value is not written this time (an older
        // sealed form that the file holds stays as it is); a value read from the file and not
        // changed stays as the file has it.
        if (m_secrets[size_t(key)].changed && !CredentialVault::isSealed(ini.value(section, name)))
            ini.removeKey(section, name);
        Log_event(QStringLiteral("Stillingar"), QStringLiteral("[%1]: %2").arg(settingPath(key), error));
    }
}

// ---- Reading at start-up -------------------------------------------------------------------

void Settings::readCommon() { readKeys(SettingPhase::Common); }

int Settings::readIniFormat()
{
    readKeys(SettingPhase::Format);
    // Format-phase keys are read first, so the number comes from the file and not only from the
    // default.
    m_printers.iniFormat = int(number(SettingKey::Prentarar_IniFormat));
    return m_printers.iniFormat;
}

void Settings::readPrinterSections()
{
    const auto &names = PrinterSettings::documentSectionNames();
    // Each of the 14 document sections is copied key by key from Vorp.ini alone into documents[i].
    for (size_t i = 0; i < names.size(); ++i) {
        ValueList &list = m_printers.documents[i];
        list.clear();
        const QString section = QString::fromUtf8(names[i]);
        for (const QString &key : m_local->keys(section))
            list.setValue(key, m_local->value(section, key));
    }
    // Section names run from Prentari_1 through Prentari_4, following the array size.
    for (size_t i = 0; i < m_printers.printers.size(); ++i) {
        ValueList &list = m_printers.printers[i];
        list.clear();
        const QString section = QStringLiteral("Prentari_%1").arg(i + 1);
        for (const QString &key : m_local->keys(section))
            list.setValue(key, m_local->value(section, key));
    }
    // The hook may rewrite both the in-memory sections and the local file image, which closeFiles
    // then saves.
    if (printerUpgradeHook())
        printerUpgradeHook()(m_printers, *m_local);
}

void Settings::readFirstPart(const QString &programFolder, const QString &takkarFile)
{
    // ShortCuts: Vorp.ini alone.
    m_shortcutSection.clear();
    // Names are lower-cased so Register_shortcut finds them whatever case the file or the caller
    // uses.
    for (const QString &key : m_local->keys(QStringLiteral("ShortCuts")))
        m_shortcutSection.insert(key.toLower(), m_local->value(QStringLiteral("ShortCuts"), key));

    readPrinterSections();

    // Quick-entry buttons; without the section in Vorp.ini the defaults come from takkar.txt.
    QMap<QString, QString> takkar;
    // takkar.txt is read only when Vorp.ini has no FlýtiTakkar section at all. With the section
    // present, a missing button falls back to the shared file and then to empty.
    if (!m_local->hasSection(kFlyti)) {
        QList<QPair<QString, QString>> lines;
        if (readNameValueFile(takkarFile, &lines))
            for (const auto &[k, v] : lines)
                takkar.insert(k.trimmed().toUpper(), v);
    }
    // Buttons T0 through T19.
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
        // The default "$ffffff" gives 16777215; an unparsable value gives 0.
        if (!parseSettingNumber(
                Read_setting(kLaeknir, QStringLiteral("Litur") + s, QStringLiteral("$ffffff")), &colour))
            colour = 0;
        p.Litur = quint32(colour);
        p.Flags = qint32(Read_setting_int(kLaeknir, QStringLiteral("Flags") + s, 0));
    }

    // Practice data and the keys after it.
    readKeys(SettingPhase::First);
    // The data folder may be a server; the local folder is always a folder of this workstation.
    m_dataDir = locationSetting(text(SettingKey::Path_DB), programFolder);
    // The local folder may not be a server. Such a value is logged and ignored.
    const QString local = text(SettingKey::Path_LOCALDB);
    if (isServerAddress(local))
        Log_event(QStringLiteral("Stillingar"),
            QStringLiteral("Path/LOCALDB nefnir gagnagrunnsþjón; staðbundna mappan er alltaf mappa á vinnustöðinni"));
    // With programFolder "C:/Vorp", "\Local" becomes "C:/Vorp/Local".
    m_localDir = isServerAddress(local) ? QString() : folderSetting(local, programFolder);
    // An empty local folder follows the data folder. When the data folder is a server, it takes
    // the program's default LOCALDB value as a folder instead.
    if (m_localDir.isEmpty())
        m_localDir = isServerAddress(m_dataDir) ? folderSetting(settingDefault(SettingKey::Path_LOCALDB), programFolder)
                                                : m_dataDir;
}

void Settings::readSecondPart()
{
    readKeys(SettingPhase::Second);

    // The lists of Vorp.ini alone.
    m_defaults.clear();
    for (const QString &key : m_local->keys(QStringLiteral("Defaults")))
        m_defaults.setValue(key, m_local->value(QStringLiteral("Defaults"), key));
    m_placements.clear();
    for (const QString &key : m_local->keys(QStringLiteral("Gluggar")))
        m_placements.insert(key.toLower(), { key, m_local->value(QStringLiteral("Gluggar"), key), {} });
    m_sidexis.clear();
    for (const QString &key : m_local->keys(QStringLiteral("Sidexis")))
        m_sidexis.setValue(key, m_local->value(QStringLiteral("Sidexis"), key));

    // Status marks are read before the Last phase.
    readStatusMarks();
    readKeys(SettingPhase::Last);
}

QString Settings::markTextKey(int i)
{
    // i=1 gives 0x321, written as "321", so "tact_321"; i=12 gives "tact_32C".
    return QStringLiteral("tact_") + QStringLiteral("%1").arg(0x320 + i, 3, 16, QLatin1Char('0')).toUpper();
}

void Settings::readStatusMarks()
{
    m_marksHaveColours = false;
    for (int i = 1; i <= 12; ++i) {
        const QString v = Read_setting(kStatus, QStringLiteral("Merki_%1").arg(i), QString());
        QString name = v;
        quint32 colour = 0;
        // "$00FF00:Done" gives colour 0x00FF00 and name "Done". "Note: x" keeps its whole text as
        // the name because "Note" is no number. "5:" keeps "5:" as the name because nothing
        // follows the colon.
        const int colon = v.indexOf(QLatin1Char(':'));
        qint64 n = 0;
        // A value whose part before the first ":" is not a number is a name that holds a colon.
        if (colon >= 0 && colon + 1 < v.size() && parseSettingNumber(v.left(colon), &n)) {
            colour = quint32(n);
            name = v.mid(colon + 1);
            m_marksHaveColours = true;
        }
        m_markColours[size_t(i - 1)] = colour;
        // An empty setting does not overwrite a text already in the map, such as one from
        // loadDisplayTexts run earlier. Otherwise the key gets "Merki: " followed by the name.
        if (!v.isEmpty() || !m_displayTexts.contains(markTextKey(i)))
            m_displayTexts.insert(markTextKey(i), QStringLiteral("Merki: ") + name);
    }
}

bool Settings::loadDisplayTexts(const QString &path)
{
    QList<QPair<QString, QString>> lines;
    if (!readNameValueFile(path, &lines))
        return false;
    // Entries from the file overwrite existing ones with the same key. When the file cannot be
    // read, the map is left untouched.
    for (const auto &[k, v] : lines)
        m_displayTexts.insert(k, v);
    return true;
}

// ---- Defaults, shortcuts, placements, address --------------------------------------------------

qint64 Settings::Default_int(const QString &key) const
{
    qint64 n = 0;
    // A missing or non-numeric entry reads as 0.
    if (!parseSettingNumber(m_defaults.value(key), &n))
        n = 0;
    return n;
}

namespace {
void applyShortcut(const ShortcutEntry &e)
{
    // Blank text clears the action's shortcut; otherwise the text is parsed in Qt's portable form,
    // such as "Shift+F5".
    const QKeySequence seq = e.shortcut.trimmed().isEmpty()
        ? QKeySequence()
        : QKeySequence::fromString(e.shortcut, QKeySequence::PortableText);
    // QPointer becomes null once the action is destroyed, so gone actions are skipped.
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
    // The file's text, looked up by lower-case name, wins over the caller's default.
    e.shortcut = m_shortcutSection.value(name.toLower(), defaultText);
    // Registering a name again adds a second entry, and the lookups below search from the end, so
    // the latest one is the one read and changed.
    m_shortcuts.append(e);
    applyShortcut(e);
}

QString Settings::Shortcut_text(const QString &name) const
{
    for (auto it = m_shortcuts.crbegin(); it != m_shortcuts.crend(); ++it)
        if (it->name.compare(name, Qt::CaseInsensitive) == 0)
            return it->shortcut;
    // Returns one space when no entry has the name.
    return QStringLiteral(" ");
}

void Settings::Set_shortcut_text(const QString &name, const QString &text)
{
    // Only the newest entry with the name changes, and the action keeps its old key sequence until
    // Apply_shortcuts.
    for (auto it = m_shortcuts.rbegin(); it != m_shortcuts.rend(); ++it)
        if (it->name.compare(name, Qt::CaseInsensitive) == 0) {
            it->shortcut = text;
            return;
        }
}

void Settings::Suspend_shortcuts()
{
    // The texts are kept, so Apply_shortcuts restores the same sequences.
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

// An unknown name gives an empty string.
QString Settings::placement(const QString &name) const { return m_placements.value(name.toLower()).value; }

void Settings::setPlacement(const QString &name, const QString &value)
{
    // Creates the entry when missing; the name's case is the last one given.
    Placement &p = m_placements[name.toLower()];
    p.name = name;
    p.value = value;
}

void Settings::attachPlacement(const QString &name, std::function<QString()> current)
{
    Placement &p = m_placements[name.toLower()];
    // Keeps the case of a name already read from the file.
    if (p.name.isEmpty())
        p.name = name;
    p.current = std::move(current);
}

void Settings::detachPlacement(const QString &name)
{
    auto it = m_placements.find(name.toLower());
    if (it != m_placements.end() && it->current) {
        // After detaching, current returns this fixed text, so Save_settings still writes the
        // window's last placement.
        it->value = it->current(); // the last placement is kept for the save
        it->current = [v = it->value] { return v; };
    }
}

QStringList Settings::placementNames() const
{
    QStringList out;
    // Names come in the order of their lower-cased keys.
    for (const Placement &p : m_placements)
        out << p.name;
    return out;
}

PracticeAddress Settings::Practice_address()
{
    using K = SettingKey;
    if (m_secondPlace) {
        // An empty second-place practice name is filled from the first and stored in m_values.
        if (text(K::Stofa_StofaB).isEmpty())
            setText(K::Stofa_StofaB, text(K::Stofa_Stofa));
        return { text(K::Stofa_Heimili1B), text(K::Stofa_Heimili2B), text(K::Stofa_SimiB), text(K::Stofa_StofaB) };
    }
    return { text(K::Stofa_Heimili1), text(K::Stofa_Heimili2), text(K::Stofa_Simi), text(K::Stofa_Stofa) };
}

// ---- Writing -------------------------------------------------------------------------------

bool Settings::Save_settings(QString *error)
{
    // 1. The file as it is now: keys that others wrote meanwhile are kept.
    IniFile ini;
    QString loadError;
    // A file that cannot be read stops the save only when it exists; a missing file starts empty.
    if (!ini.load(m_vorpIni, &loadError) && ini.exists()) {
        if (error)
            *error = loadError;
        return false;
    }
    // Shared values are added only where the file does not already hold the key.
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
        // Slots without a name are skipped, but the others keep their own numbers, so slot 3 is
        // still written as "Nafn3".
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
    writeKeys(ini, SaveStep::Practice);

    // 6. Window placements that a window or grid registered in this run.
    ini.eraseSection(QStringLiteral("Gluggar"));
    // Only entries with a current callback are written. Others disappear from the file because the
    // section was erased.
    for (const Placement &p : std::as_const(m_placements))
        if (p.current)
            ini.setValue(QStringLiteral("Gluggar"), p.name, p.current());

    // 7. Options; 8. imaging programs.
    writeKeys(ini, SaveStep::Options);
    writeKeys(ini, SaveStep::Imaging);

    // 9. Defaults list.
    for (const auto &[key, value] : m_defaults.items())
        ini.setValue(QStringLiteral("Defaults"), key, value);

    // 10. Printer definitions and document sections.
    for (size_t i = 0; i < m_printers.printers.size(); ++i)
        for (const auto &[key, value] : m_printers.printers[i].items())
            ini.setValue(QStringLiteral("Prentari_%1").arg(i + 1), key, value);
    // Index 2 is ListaPrentari. A missing Skrop-Aldur is added as "12" both in memory and in the
    // file, even when the block below is skipped.
    ValueList &lista = m_printers.documents[2];
    if (!lista.contains(QStringLiteral("Skrop-Aldur"))) {
        lista.setValue(QStringLiteral("Skrop-Aldur"), QStringLiteral("12"));
        ini.setValue(QStringLiteral("ListaPrentari"), QStringLiteral("Skrop-Aldur"), QStringLiteral("12"));
    }
    qint64 notuPrentari = 0;
    parseSettingNumber(m_printers.documents[0].value(QStringLiteral("Prentari")), &notuPrentari);
    // The document sections are rewritten only when NótuPrentari names a printer above 0.
    // Otherwise the file keeps them as loaded.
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
        // Removes the 7-character "Merki: " prefix that readStatusMarks added.
        if (name.startsWith(QLatin1String("Merki: ")))
            name = name.mid(7);
        // Mark 3 with colour 0 and no name is written as "$000000:#3".
        if (name.isEmpty())
            name = QStringLiteral("#%1").arg(i);
        ini.setValue(kStatus, QStringLiteral("Merki_%1").arg(i),
            colourText(m_markColours[size_t(i - 1)]) + QLatin1Char(':') + name);
    }

    // 13. Insurer section with the password sealed; the other credentials, sealed, where the
    // file holds them or they have a value.
    writeKeys(ini, SaveStep::Insurer);
    writeKeys(ini, SaveStep::CredentialWhenKept);

    // 14. Write the file.
    return ini.save(error);
}

void Settings::writeKeys(IniFile &ini, SaveStep step)
{
    QList<const SettingDef *> keys;
    for (const SettingDef &d : settingTable())
        if (d.save == step)
            keys << &d;
    // stable_sort keeps table order among keys of equal rank.
    std::stable_sort(keys.begin(), keys.end(), [](auto *a, auto *b) { return a->saveRank < b->saveRank; });
    for (const SettingDef *d : std::as_const(keys)) {
        const QString section = settingSection(d->id);
        // saveName is used only when the file lacks the key under its table name, so a key the
        // file already holds keeps its name.
        const QString name = d->saveName && !ini.hasKey(section, settingName(d->id)) ? QString::fromUtf8(d->saveName)
                                                                                     : settingName(d->id);
        if (d->kind == SettingKind::Secret) {
            // In the CredentialWhenKept step a credential is written only when the file holds it
            // or it has a value; in other steps it always is.
            if (step != SaveStep::CredentialWhenKept || ini.hasKey(section, name) || !credential(d->id).isEmpty())
                writeProtected(ini, d->id);
            continue;
        }
        switch (d->form) {
        case SaveForm::AsKept:
            ini.setValue(section, name, text(d->id));
            break;
        case SaveForm::AsFlag:
        case SaveForm::NonZeroAsFlag:
            // Any non-zero value is written as "1", so a stored "5" becomes "1".
            ini.setValue(section, name, boolText(number(d->id) != 0));
            break;
        }
    }
}

} // namespace glimra
