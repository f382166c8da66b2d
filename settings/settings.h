#pragma once
// The settings of Vorp: Vorp.ini in the program folder layered over the optional shared settings
// file, read once at start-up into memory, and written back by Save_settings. Holds the in-memory
// lists that every subsystem reads: the practitioner register, the practice data, the shortcut
// table, the quick-entry buttons, the status marks, the Defaults list, the window-placement list
// and the printer sections.
#include "settings/credentials.h"
#include "settings/inifile.h"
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

// Section Stofa, with the practice owner's name and kennitala.
struct PracticeData {
    QString Stofa, Heimili1, Heimili2, Simi, Bankareikn;
    QString StofaB, Heimili1B, Heimili2B, SimiB;
    QString SMS;
    QString ownerName; // key Eigandi
    QString ownerKennitala; // key KennitalaEiganda
};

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
    QString sharedSettingsPath() const { return m_sharedPath; }
    QString driveMapPath() const { return m_driveMapPath; }
    int driveMapDelay() const { return m_driveMapDelay; }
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
    // Any key read at start-up, by section and key (the corrected value).
    QString text(const QString &section, const QString &key) const;
    qint64 number(const QString &section, const QString &key) const;
    bool flag(const QString &section, const QString &key) const;
    void setText(const QString &section, const QString &key, const QString &value);
    void setNumber(const QString &section, const QString &key, qint64 value);
    void setFlag(const QString &section, const QString &key, bool value);

    QString dataDir() const { return m_dataDir; }
    QString localDir() const { return m_localDir; }
    QString ownerName() const { return m_practice.ownerName; }
    QString programName() const { return text(QStringLiteral("Special"), QStringLiteral("Program_name")); }
    static QString insurerSection() { return QStringLiteral("sjukra.is"); }

    std::array<Practitioner, kPractitioners> &practitioners() { return m_practitioners; }
    Practitioner &practitioner(int n) { return m_practitioners[size_t(n - 1)]; } // 1 .. 24
    PracticeData &practice() { return m_practice; }
    std::array<QString, 20> &quickButtons() { return m_quickButtons; }
    PrinterSettings &printers() { return m_printers; }
    ValueList &defaults() { return m_defaults; }
    ValueList &sidexis() { return m_sidexis; }

    // The insurer password and the other protected credentials, in the clear (memory only).
    QString credential(const QString &section, const QString &key) const;
    void setCredential(const QString &section, const QString &key, const QString &plain);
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
    void store(const QString &section, const QString &key, const QString &value);
    void readText(const char *section, const char *key, const QString &def);
    void readNumber(const char *section, const char *key, qint64 def, qint64 min = 1, qint64 max = 0);
    void readFlag(const char *section, const char *key, bool def);
    void readProtected(const QString &section, const QString &key);
    void readPrinterSections();
    void readStatusMarks();
    void writeProtected(IniFile &ini, const QString &section, const QString &key);
    static QString keyOf(const QString &section, const QString &key);

    QString m_vorpIni;
    std::unique_ptr<IniFile> m_local;
    std::unique_ptr<IniFile> m_shared;
    struct SharedValue {
        QString section, key, value;
    };
    QList<SharedValue> m_fromShared; // copied from the shared file into Vorp.ini

    QString m_sharedPath, m_driveMapPath;
    int m_driveMapDelay = 1000;
    QString m_dataDir, m_localDir;

    QHash<QString, QString> m_values; // keyOf(section, key) -> text
    QHash<QString, QString> m_credentials; // keyOf(section, key) -> plain text
    QList<QPair<QString, QString>> m_protectedKeys; // section, key
    CredentialVault m_vault;

    std::array<Practitioner, kPractitioners> m_practitioners;
    PracticeData m_practice;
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
