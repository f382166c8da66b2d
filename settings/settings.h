#pragma once
// The settings of Vorp: Vorp.ini in the program folder layered over the optional shared settings
// file, read once at start-up into memory, and written back by Save_settings. Holds the in-memory
// lists that every subsystem reads: the practitioner register, the practice data, the shortcut
// table, the quick-entry buttons, the status marks, the Defaults list, the window-placement list
// and the printer sections.
#include "settings/credentials.h"
#include "settings/inifile.h"
#include "settings/settingkeys.h"
#include "settings/valuelist.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <array>
#include <functional>
#include <memory>

class QAction;

namespace glimra {

// One entry of the practitioner register (Tannlaeknarrec).
struct Practitioner {
    QString Nafn;
    QString TannLaeknisNr;
    QString Titill;
    qint32 Serfraedigreinar = 0;
    QString Kennitala;
    quint32 Litur = 0xFFFFFF; // 0x00BBGGRR
    qint32 Flags = 0; // bit 0: works on special terms
};
constexpr int kPractitioners = 24;

struct PracticeAddress {
    QString line1, line2, phone, kennitala;
};

// One entry of the shortcut table (sjortcutrec).
struct ShortcutEntry {
    QPointer<QAction> item;
    QPointer<QAction> item2;
    QString shortcut; // key-name form ("F12", "Shift+F5"); one space means none
    QString name;
};

// The 14 document sections and the four printer definitions, kept for the print engine.
struct PrinterSettings {
    static const std::array<const char *, 14> &documentSectionNames();
    std::array<ValueList, 14> documents;
    std::array<ValueList, 4> printers; // Prentari_1 .. Prentari_4
    int iniFormat = 0;
};

// A whole number as the settings file writes it: decimal, or hexadecimal after "$" (or "0x").
bool parseSettingNumber(const QString &text, qint64 *value);
QString colourText(quint32 colour); // "$" and 6 upper-case hexadecimal digits

class Settings {
public:
    Settings();
    ~Settings();

    // ---- Files -------------------------------------------------------------------------
    // Opens Vorp.ini (false when it cannot be read) and the shared file when it is given and
    // exists. Read_setting works between openFiles() and closeFiles().
    bool openLocal(const QString &vorpIni, QString *error = nullptr);
    bool openShared(const QString &sharedIni);
    bool sharedOpen() const { return m_shared != nullptr; }
    // Writes Vorp.ini back (values taken from the shared file included) and closes both.
    bool closeFiles(QString *error = nullptr);
    QString vorpIniPath() const { return m_vorpIni; }
    IniFile *localFile() { return m_local.get(); }

    // ---- Layered reading ----------------------------------------------------------------
    QString Read_setting(const QString &section, const QString &key, const QString &def);
    qint64 Read_setting_int(const QString &section, const QString &key, qint64 def);
    bool Read_setting_bool(const QString &section, const QString &key, bool def);
    // From Vorp.ini alone.
    QString Read_local(const QString &section, const QString &key, const QString &def) const;

    // ---- Reading at start-up, in the order of the settings list --------------------------
    // Common and DriveMap (Vorp.ini alone).
    QString sharedSettingsPath() const { return text(SettingKey::Common_Settings); }
    QString driveMapPath() const { return text(SettingKey::DriveMap_DriveMapPath); }
    int driveMapDelay() const { return int(number(SettingKey::DriveMap_DriveMapDelay)); }
    void readCommon();
    // Prentarar/IniFormat; the caller stops the start when it is 1 or less.
    int readIniFormat();
    // Everything from ShortCuts up to Options/Flex_search. programFolder is the program
    // folder without its trailing delimiter; takkarFile the quick-button defaults.
    void readFirstPart(const QString &programFolder, const QString &takkarFile);
    // The rest: imaging, special, scheduler, options, Defaults, Gluggar, Sidexis, SMS, links,
    // insurer, status marks.
    void readSecondPart();

    // ---- Values -------------------------------------------------------------------------
    // A key of the table as read at start-up (the corrected value), or as set since.
    QString text(SettingKey key) const { return m_values[size_t(key)]; }
    qint64 number(SettingKey key) const;
    bool flag(SettingKey key) const { return number(key) != 0; }
    void setText(SettingKey key, const QString &value) { m_values[size_t(key)] = value; }
    void setNumber(SettingKey key, qint64 value) { setText(key, QString::number(value)); }
    void setFlag(SettingKey key, bool value) { setText(key, value ? QStringLiteral("1") : QStringLiteral("0")); }

    // The data folder as a location: a folder (absolute, "\" taken relative to the program
    // folder), or a server address ("postgresql://user@host:port/db") kept as it stands.
    QString dataDir() const { return m_dataDir; }
    // The local folder: always a folder of this workstation.
    QString localDir() const { return m_localDir; }
    QString ownerName() const { return text(SettingKey::Stofa_Eigandi); }
    QString programName() const { return text(SettingKey::Special_Program_name); }
    static QString insurerSection() { return QString::fromUtf8(kInsurerSection); }

    std::array<Practitioner, kPractitioners> &practitioners() { return m_practitioners; }
    Practitioner &practitioner(int n) { return m_practitioners[size_t(n - 1)]; } // 1 .. 24
    std::array<QString, 20> &quickButtons() { return m_quickButtons; }
    PrinterSettings &printers() { return m_printers; }
    ValueList &defaults() { return m_defaults; }
    ValueList &sidexis() { return m_sidexis; }

    // The insurer password and the other protected credentials (keys of kind Secret), in the
    // clear (memory only). A credential whose sealed form could not be opened reads as empty and
    // its stored text is kept as it is in the file until a new value is set.
    QString credential(SettingKey key) const { return m_secrets[size_t(key)].plain; }
    void setCredential(SettingKey key, const QString &plain);
    // The credentials that could not be opened at start-up, one line each ("[section] key:
    // reason"); the start tells the user once.
    QStringList credentialProblems() const;
    CredentialVault &vault() { return m_vault; }

    // ---- Display texts (resources/Text.txt) and status marks ------------------------------
    QMap<QString, QString> &displayTexts() { return m_displayTexts; }
    bool loadDisplayTexts(const QString &path);
    quint32 markColour(int i) const { return m_markColours[size_t(i - 1)]; } // 1 .. 12
    bool marksHaveColours() const { return m_marksHaveColours; }
    static QString markTextKey(int i); // "tact_321" ...

    // ---- Defaults list ------------------------------------------------------------------
    QString Default_text(const QString &key) const { return m_defaults.value(key); }
    qint64 Default_int(const QString &key) const;
    void Set_default_text(const QString &key, const QString &value) { m_defaults.setValue(key, value); }
    void Set_default_int(const QString &key, qint64 value) { m_defaults.setValue(key, QString::number(value)); }

    // ---- Shortcut table -----------------------------------------------------------------
    void Register_shortcut(QAction *item, QAction *item2, const QString &name, const QString &defaultText);
    QString Shortcut_text(const QString &name) const;
    void Set_shortcut_text(const QString &name, const QString &text);
    void Suspend_shortcuts();
    void Apply_shortcuts();
    const QList<ShortcutEntry> &shortcuts() const { return m_shortcuts; }
    void clearShortcuts() { m_shortcuts.clear(); }

    // ---- Window-placement list ----------------------------------------------------------
    QString placement(const QString &name) const;
    void setPlacement(const QString &name, const QString &value);
    // Attaches a window or grid: at Save_settings current() gives the text written.
    void attachPlacement(const QString &name, std::function<QString()> current);
    void detachPlacement(const QString &name);
    QStringList placementNames() const;

    // ---- Practice address ---------------------------------------------------------------
    void setSecondPlaceChosen(bool on) { m_secondPlace = on; }
    bool secondPlaceChosen() const { return m_secondPlace; }
    PracticeAddress Practice_address();

    // ---- Writing ------------------------------------------------------------------------
    // Save_settings steps 1-11, 13 and 14: opens Vorp.ini, writes the in-memory settings, writes
    // the file. The component-state and program-side steps are the main window's.
    bool Save_settings(QString *error = nullptr);

    // The print engine converts the printer sections of format 2 to 3 (and the other upgrades
    // of older sections) here; called while reading, with the file image to rewrite.
    using PrinterUpgrade = std::function<void(PrinterSettings &, IniFile &)>;
    static void setPrinterUpgrade(PrinterUpgrade hook);

private:
    QString layered(const QString &section, const QString &key, bool *found);
    void readKeys(SettingPhase phase);
    void readKey(const SettingDef &def);
    void readProtected(SettingKey key);
    void readPrinterSections();
    void readStatusMarks();
    void writeKeys(IniFile &ini, SaveStep step);
    void writeProtected(IniFile &ini, SettingKey key);

    QString m_vorpIni;
    std::unique_ptr<IniFile> m_local;
    std::unique_ptr<IniFile> m_shared;
    struct SharedValue {
        QString section, key, value;
    };
    QList<SharedValue> m_fromShared; // copied from the shared file into Vorp.ini

    QString m_dataDir, m_localDir;

    std::array<QString, size_t(SettingKey::Count)> m_values;
    struct Secret {
        QString plain; // in the clear
        QString stored; // as the file held it
        bool unreadable = false; // stored sealed, but could not be opened: never written over
        bool changed = false; // set in this run
        QString why;
    };
    std::array<Secret, size_t(SettingKey::Count)> m_secrets; // keys of kind Secret
    CredentialVault m_vault;

    std::array<Practitioner, kPractitioners> m_practitioners;
    std::array<QString, 20> m_quickButtons;
    PrinterSettings m_printers;
    ValueList m_defaults, m_sidexis;
    QMap<QString, QString> m_shortcutSection; // ShortCuts as read, by lower-case name
    QList<ShortcutEntry> m_shortcuts;

    struct Placement {
        QString name;
        QString value;
        std::function<QString()> current;
    };
    QMap<QString, Placement> m_placements; // by lower-case name

    QMap<QString, QString> m_displayTexts;
    std::array<quint32, 12> m_markColours {};
    bool m_marksHaveColours = false;
    bool m_secondPlace = false;
};

} // namespace glimra
