#pragma once
// Every single-valued key of Vorp.ini, declared once: section, key name, kind, default, and the
// range or correction that reading applies; the phase of the start-up in which it is read; and
// where Save_settings writes it back. The table drives reading, writing back and the defaults,
// and is what the configuration window lists. Callers name a key (SettingKey::Options_FileSharing),
// never its section and key texts.
//
// The lists of the file (practitioners, shortcuts, quick buttons, status marks, the Defaults list,
// window placements, the Sidexis and printer sections) have their own readers in settings.h.
#include <QString>
#include <optional>
#include <span>

namespace glimra {

enum class SettingKey : int {
    // Vorp.ini alone, read before everything else.
    Common_Settings,
    DriveMap_DriveMapPath,
    DriveMap_DriveMapDelay,
    Prentarar_IniFormat,
    // Read after the lists of the first part.
    Stofa_Stofa,
    Stofa_Heimili1,
    Stofa_Heimili2,
    Stofa_Simi,
    Stofa_Bankareikn,
    Stofa_StofaB,
    Stofa_Heimili1B,
    Stofa_Heimili2B,
    Stofa_SimiB,
    Stofa_SMS,
    Stofa_Eigandi,
    Stofa_KennitalaEiganda,
    Version_DB,
    Version_LaeknBits,
    Path_DBAlias,
    Path_DB,
    Path_LOCALDB,
    Path_Skjalasafn,
    Path_Rammasafn,
    Path_Rammaskra,
    Sjuklingur_Afrita,
    Claim_Create_claim_path,
    Claim_Create_claim_parm,
    Links_Creditcheck_url,
    Links_Creditcheck_warning,
    Options_Flex_search,
    // The second part.
    RVG_Exists1,
    RVG_Path1,
    RVG_Link1,
    RVG_Type1,
    RVG_Exists2,
    RVG_Path2,
    RVG_Link2,
    RVG_Type2,
    RVG_Use_fulldate,
    Special_Debug,
    Special_ReIndex,
    Special_Program_name,
    Options_DagbokTimar,
    Scheduler_Start_hour,
    Scheduler_Final_hour,
    Scheduler_Slots_per_hour,
    Scheduler_Slot_encoding,
    Scheduler_Update_refresh,
    Options_AdalEfst,
    Options_Bakgrunnur,
    Options_Thjodskra,
    Options_FileSharing,
    Options_AdstodarLaeknar,
    Options_EkkiKvittun,
    Options_TR_Innheimta,
    Options_Hluti_Sjuklings,
    Options_Dagbfjoldi,
    Options_PrentaHaus,
    Options_Reikningur,
    // The layout keys of the invoice printer's section (read from the section when a job runs).
    NotuPrentari_Prompt,
    NotuPrentari_Inndrag,
    NotuPrentari_Forprent,
    NotuPrentari_Form,
    NotuPrentari_SerAlagSumma,
    NotuPrentari_YOffset2,
    NotuPrentari_Eintok,
    Options_SI_geymsla,
    Options_Default_open_page,
    Options_Card_visible,
    Options_Status_visible,
    Options_Perio_visible,
    Special_Unique,
    SMS_SMS_service,
    SMS_SMS_service_page,
    SMS_SMS_service_url,
    SMS_SMS_service_ok,
    SMS_SMS_text_limit,
    SMS_SMS_batch_limit,
    SMS_SMS_charxlat,
    SMS_SMS_same_delay,
    SMS_SMS_send_reverse,
    SMS_Timeout,
    SMS_Update_check_timeout,
    Mail_Mailto_URL,
    Get_phone_Get_phone_URL,
    Get_phone_Get_phone_ws_URL,
    Get_phone_Get_phone_ws_ok,
    Insurer_Active,
    Insurer_Verify,
    Insurer_SIverd,
    Insurer_SIcopy,
    Insurer_Userid,
    Insurer_Password,
    Insurer_Sendto,
    Insurer_SImail,
    Insurer_SIpath,
    Insurer_Wplace,
    Insurer_Aowner,
    Insurer_MaxDays,
    Insurer_Max_qty,
    Insurer_Odontic,
    Insurer_SIurl,
    Insurer_SIurltest,
    Insurer_Timeout,
    Insurer_SIca,
    // After the status marks.
    Options_UniqID,
    Options_NullID,
    Thjodskra_Adgangskodi,
    Thjodskra_GetNafn_Grunn,
    Thjodskra_GetFjolskyldu,
    Thjodskra_GetNafnaListi,
    Count
};

enum class SettingKind : unsigned char {
    Text,
    Number, // decimal, or hexadecimal after "$"; an unreadable number reads as the default
    Flag, // written 1 or 0, read as true for any number but 0
    Secret, // a credential, stored sealed (credentials.h)
};

enum class SettingRule : unsigned char {
    None,
    Range, // a number outside min .. max reads as the default
    TrailingDelimiter, // a folder: a path delimiter is added when missing
    Cut255, // at most 255 characters
    DefaultFromDiaryHours, // the default is the value of Options/DagbókTímar
    DefaultOwnerKennitala, // the default is the owner's kennitala without hyphen and spaces
    Location, // a folder (relative to the program folder after "\") or a server address
};

enum class SettingPhase : unsigned char {
    Common, // Common and DriveMap: Vorp.ini alone, before the shared file is opened
    Format, // Prentarar/IniFormat: Vorp.ini alone
    First, // readFirstPart(), after the lists
    Second, // readSecondPart(), before the status marks
    Last, // readSecondPart(), after the status marks
};

// The step of Save_settings that writes the key back (None: read only).
enum class SaveStep : unsigned char {
    None,
    Practice, // 5: section Stofa
    Options, // 7: Options
    Imaging, // 8: RVG
    Insurer, // 13: the insurer section
    CredentialWhenKept, // 13: other credentials, when the file holds them or they have a value
};

enum class SaveForm : unsigned char {
    AsKept, // the value as held
    AsFlag, // 1 or 0
    NonZeroAsFlag, // a number written 1 when not 0
};

struct SettingDef {
    SettingKey id;
    const char *section; // UTF-8
    const char *name; // UTF-8
    SettingKind kind;
    const char *def; // the default as text; for a flag "1" or "0"
    SettingPhase phase;
    SettingRule rule = SettingRule::None;
    long long min = 1, max = 0;
    SaveStep save = SaveStep::None;
    int saveRank = 0; // order within its save step
    SaveForm form = SaveForm::AsKept;
    const char *saveName = nullptr; // the key's spelling when written new (default: name)
    bool localOnly = false; // read from Vorp.ini alone

    constexpr SettingDef range(long long lo, long long hi) const
    {
        SettingDef d = *this;
        d.rule = SettingRule::Range;
        d.min = lo;
        d.max = hi;
        return d;
    }
    constexpr SettingDef withRule(SettingRule r) const
    {
        SettingDef d = *this;
        d.rule = r;
        return d;
    }
    constexpr SettingDef saved(SaveStep step, int rank, SaveForm f = SaveForm::AsKept, const char *as = nullptr) const
    {
        SettingDef d = *this;
        d.save = step;
        d.saveRank = rank;
        d.form = f;
        d.saveName = as;
        return d;
    }
    constexpr SettingDef local() const
    {
        SettingDef d = *this;
        d.localOnly = true;
        return d;
    }
};

// Every key, in the order of reading.
std::span<const SettingDef> settingTable();
const SettingDef &settingDef(SettingKey key);
QString settingSection(SettingKey key);
QString settingName(SettingKey key);
// "Section/Key", for messages and the configuration window.
QString settingPath(SettingKey key);
// The built-in default (for the rules that take it from another value: the plain default).
QString settingDefault(SettingKey key);
// The key of a section and key name (any letter case); none when the table does not hold it.
std::optional<SettingKey> findSettingKey(const QString &section, const QString &name);

// The name of the insurer's section (its web domain).
inline constexpr char kInsurerSection[] = "sjukra.is";

} // namespace glimra
