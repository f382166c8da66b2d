/*
 * Builds the compile-time table of every single-valued Vorp.ini key and the lookups over it. Small
 * constexpr builders make each row with its kind. The SettingDef modifiers then add local-only
 * reading, a save step and rank, a range or a rule. The rows must stand in exactly the order of
 * SettingKey, which a static_assert proves at compile time, so settingDef can index the table by
 * the key's value. The remaining functions turn a row's UTF-8 texts into QStrings, and
 * findSettingKey goes the other way, from section and name texts to a key.
 */
#include "settings/settingkeys.h"

#include <array>

namespace glimra {

namespace {
using K = SettingKey;
using P = SettingPhase;
using R = SettingRule;
using S = SaveStep;
using F = SaveForm;

// The builders fill only the six leading fields. The rest keep SettingDef's member defaults until
// a modifier replaces them: no rule, min 1 above max 0, no save step, rank 0, AsKept, no save name
// and not local.
constexpr SettingDef text(K id, const char *section, const char *name, const char *def, P phase)
{
    return { id, section, name, SettingKind::Text, def, phase };
}
constexpr SettingDef number(K id, const char *section, const char *name, const char *def, P phase)
{
    // A number's default is given as decimal text, so one const char pointer field carries the
    // default for every kind.
    return { id, section, name, SettingKind::Number, def, phase };
}
constexpr SettingDef flag(K id, const char *section, const char *name, bool def, P phase)
{
    // A flag's default becomes "1" or "0", the same form a flag is written in; for example,
    // Hluti-Sjúklings with true stores "1".
    return { id, section, name, SettingKind::Flag, def ? "1" : "0", phase };
}
constexpr SettingDef secret(K id, const char *section, const char *name, P phase)
{
    // A secret's default is always the empty string. A secret row can still carry a save step: the
    // insurer password takes rank 6 of the Insurer step, and the other two take ranks 1 and 2 of
    // CredentialWhenKept.
    return { id, section, name, SettingKind::Secret, "", phase };
}

// The insurer rows name their section through this constant, so its text is declared once. Within
// a save step, the rank rather than the row order fixes the writing order: the Options step lists
// Þjóðskrá (rank 7) before FileSharing (5), UniqID and NullID, read last, take ranks 3 and 4, and
// Insurer lists Verify (4) second. In this reading order Options/DagbókTímar stands before
// Scheduler/Final_hour, whose rule takes its default from it. Range bounds matter only on rows
// given range(), such as Eintök at 0 to 99 with default 1.
constexpr const char *kIns = kInsurerSection;

// In the order of reading; within a save step, keys are written in the order of their rank.
constexpr std::array kTable = {
    text(K::Common_Settings, "Common", "Settings", "", P::Common).local(),
    text(K::DriveMap_DriveMapPath, "DriveMap", "DriveMapPath", "", P::Common).local(),
    number(K::DriveMap_DriveMapDelay, "DriveMap", "DriveMapDelay", "1000", P::Common).local(),
    number(K::Prentarar_IniFormat, "Prentarar", "IniFormat", "0", P::Format).local(),

    text(K::Stofa_Stofa, "Stofa", "Stofa", "", P::First).saved(S::Practice, 1),
    text(K::Stofa_Heimili1, "Stofa", "Heimili1", "", P::First).saved(S::Practice, 2),
    text(K::Stofa_Heimili2, "Stofa", "Heimili2", "", P::First).saved(S::Practice, 3),
    text(K::Stofa_Simi, "Stofa", "Sími", "", P::First).saved(S::Practice, 4),
    text(K::Stofa_Bankareikn, "Stofa", "Bankareikn", "", P::First).saved(S::Practice, 5),
    text(K::Stofa_StofaB, "Stofa", "StofaB", "", P::First).saved(S::Practice, 6),
    text(K::Stofa_Heimili1B, "Stofa", "Heimili1B", "", P::First).saved(S::Practice, 7),
    text(K::Stofa_Heimili2B, "Stofa", "Heimili2B", "", P::First).saved(S::Practice, 8),
    text(K::Stofa_SimiB, "Stofa", "SímiB", "", P::First).saved(S::Practice, 9),
    text(K::Stofa_SMS, "Stofa", "SMS",
        "%T tannlæknir minnir á, að %n á tíma %v. %d kl. %t.  Látið vita í síma %s, ef breyta skal bókun.", P::First)
        .saved(S::Practice, 10),
    text(K::Stofa_Eigandi, "Stofa", "Eigandi", "", P::First).saved(S::Practice, 11),
    text(K::Stofa_KennitalaEiganda, "Stofa", "KennitalaEiganda", "", P::First).saved(S::Practice, 12),
    number(K::Version_DB, "Version", "DB", "0", P::First),
    number(K::Version_LaeknBits, "Version", "LaeknBits", "3", P::First),
    text(K::Path_DBAlias, "Path", "DBAlias", "VORP", P::First),
    text(K::Path_DB, "Path", "DB", "\\DB", P::First).withRule(R::Location),
    text(K::Path_LOCALDB, "Path", "LOCALDB", "\\LocalDB", P::First).withRule(R::Location),
    text(K::Path_Skjalasafn, "Path", "Skjalasafn", "C:\\Glimra\\Skjalasafn\\%h\\%n %N", P::First),
    text(K::Path_Rammasafn, "Path", "Rammasafn", "Rammaskjöl\\", P::First).withRule(R::TrailingDelimiter),
    text(K::Path_Rammaskra, "Path", "Rammaskra", "%ddir\\%date_%fnam", P::First),
    text(K::Sjuklingur_Afrita, "Sjúklingur", "Afrita",
        "Númer: #ID#CRLFKennitala: #NATIDD#CRLFNafn: #NAME#CRLFSímar: #TELS#CRLF", P::First),
    text(K::Claim_Create_claim_path, "Claim", "Create_claim_path", "StofnaKrofu.exe", P::First),
    text(K::Claim_Create_claim_parm, "Claim", "Create_claim_parm", "/K#XKENN /T#ID /U#SKULD \"/N#XNAME\"", P::First),
    text(K::Links_Creditcheck_url, "Links", "Creditcheck_url",
        "https://www.creditinfo.is/Modules/Finance/FirmRegistry/FirmNewsOverview.aspx?kt=#ID", P::First),
    text(K::Links_Creditcheck_warning, "Links", "Creditcheck_warning",
        "Uppfletting í Vanskilaskrá CreditInfo kostar um 350 kr.  Viltu halda áfram?", P::First),
    flag(K::Options_Flex_search, "Options", "Flex_search", false, P::First),

    flag(K::RVG_Exists1, "RVG", "Exists1", false, P::Second).saved(S::Imaging, 1),
    text(K::RVG_Path1, "RVG", "Path1", "", P::Second).saved(S::Imaging, 2),
    text(K::RVG_Link1, "RVG", "Link1", "", P::Second).saved(S::Imaging, 3),
    text(K::RVG_Type1, "RVG", "Type1", "", P::Second).saved(S::Imaging, 4),
    flag(K::RVG_Exists2, "RVG", "Exists2", false, P::Second).saved(S::Imaging, 5),
    text(K::RVG_Path2, "RVG", "Path2", "", P::Second).saved(S::Imaging, 6),
    text(K::RVG_Link2, "RVG", "Link2", "", P::Second).saved(S::Imaging, 7),
    text(K::RVG_Type2, "RVG", "Type2", "", P::Second).saved(S::Imaging, 8),
    flag(K::RVG_Use_fulldate, "RVG", "Use_fulldate", false, P::Second),
    flag(K::Special_Debug, "Special", "Debug", false, P::Second),
    flag(K::Special_ReIndex, "Special", "ReIndex", false, P::Second),
    text(K::Special_Program_name, "Special", "Program_name", "Glimra", P::Second),
    number(K::Options_DagbokTimar, "Options", "DagbókTímar", "18", P::Second),
    number(K::Scheduler_Start_hour, "Scheduler", "Start_hour", "8", P::Second),
    number(K::Scheduler_Final_hour, "Scheduler", "Final_hour", "18", P::Second).withRule(R::DefaultFromDiaryHours),
    number(K::Scheduler_Slots_per_hour, "Scheduler", "Slots_per_hour", "4", P::Second),
    number(K::Scheduler_Slot_encoding, "Scheduler", "Slot_encoding", "0", P::Second),
    number(K::Scheduler_Update_refresh, "Scheduler", "Update_refresh", "0", P::Second),
    number(K::Options_AdalEfst, "Options", "AðalEfst", "0", P::Second).saved(S::Options, 1, F::NonZeroAsFlag),
    number(K::Options_Bakgrunnur, "Options", "Bakgrunnur", "0", P::Second)
        .saved(S::Options, 2, F::NonZeroAsFlag, "BakGrunnur"),
    flag(K::Options_Thjodskra, "Options", "Þjóðskrá", false, P::Second).saved(S::Options, 7, F::AsFlag),
    flag(K::Options_FileSharing, "Options", "FileSharing", false, P::Second).saved(S::Options, 5, F::AsFlag),
    flag(K::Options_AdstodarLaeknar, "Options", "AðstoðarLæknar", false, P::Second).saved(S::Options, 6, F::AsFlag),
    flag(K::Options_EkkiKvittun, "Options", "EkkiKvittun", false, P::Second).saved(S::Options, 10, F::AsFlag),
    flag(K::Options_TR_Innheimta, "Options", "TR-Innheimta", false, P::Second).saved(S::Options, 8, F::AsFlag),
    flag(K::Options_Hluti_Sjuklings, "Options", "Hluti-Sjúklings", true, P::Second).saved(S::Options, 9, F::AsFlag),
    text(K::Options_Dagbfjoldi, "Options", "Dagbfjoldi", "1", P::Second),
    text(K::Options_PrentaHaus, "Options", "PrentaHaus", "TANNLÆKNAFÉLAG ÍSLANDS", P::Second),
    text(K::Options_Reikningur, "Options", "Reikningur", "REIKNINGUR VEGNA TANNLÆKNAÞJÓNUSTU", P::Second),
    number(K::NotuPrentari_Prompt, "NótuPrentari", "Prompt", "0", P::Second),
    number(K::NotuPrentari_Inndrag, "NótuPrentari", "Inndrag", "0", P::Second).range(0, 80),
    number(K::NotuPrentari_Forprent, "NótuPrentari", "Forprent", "0", P::Second),
    number(K::NotuPrentari_Form, "NótuPrentari", "Form", "0", P::Second).range(0, 3),
    number(K::NotuPrentari_SerAlagSumma, "NótuPrentari", "SérÁlagSumma", "0", P::Second),
    number(K::NotuPrentari_YOffset2, "NótuPrentari", "YOffset2", "0", P::Second).range(0, 200),
    number(K::NotuPrentari_Eintok, "NótuPrentari", "Eintök", "1", P::Second).range(0, 99),
    text(K::Options_SI_geymsla, "Options", "SI_geymsla", "s201_reikn_geymsla", P::Second),
    number(K::Options_Default_open_page, "Options", "Default_open_page", "1", P::Second).range(1, 4),
    flag(K::Options_Card_visible, "Options", "Card_visible", true, P::Second),
    flag(K::Options_Status_visible, "Options", "Status_visible", true, P::Second),
    flag(K::Options_Perio_visible, "Options", "Perio_visible", true, P::Second),
    number(K::Special_Unique, "Special", "Unique", "0", P::Second),
    text(K::SMS_SMS_service, "SMS", "SMS_service", "", P::Second),
    text(K::SMS_SMS_service_page, "SMS", "SMS_service_page", "", P::Second),
    secret(K::SMS_SMS_service_url, "SMS", "SMS_service_url", P::Second).saved(S::CredentialWhenKept, 1),
    text(K::SMS_SMS_service_ok, "SMS", "SMS_service_ok", "0", P::Second),
    number(K::SMS_SMS_text_limit, "SMS", "SMS_text_limit", "160", P::Second),
    number(K::SMS_SMS_batch_limit, "SMS", "SMS_batch_limit", "0", P::Second),
    text(K::SMS_SMS_charxlat, "SMS", "SMS_charxlat", "þöðáéíóúýÞÖÐÁÉÍÓÚÝ todaeiouyTODAEIOUY", P::Second),
    number(K::SMS_SMS_same_delay, "SMS", "SMS_same_delay", "0", P::Second).range(0, 10000),
    number(K::SMS_SMS_send_reverse, "SMS", "SMS_send_reverse", "0", P::Second),
    number(K::SMS_Timeout, "SMS", "Timeout", "10000", P::Second).range(100, 20000),
    number(K::SMS_Update_check_timeout, "SMS", "Update_check_timeout", "4000", P::Second).range(500, 20000),
    text(K::Mail_Mailto_URL, "Mail", "Mailto_URL", "mailto:#MAIL", P::Second),
    text(K::Get_phone_Get_phone_URL, "Get_phone", "Get_phone_URL", "https://ja.is/?q2=&q=#ID", P::Second),
    text(K::Get_phone_Get_phone_ws_URL, "Get_phone", "Get_phone_ws_URL",
        "https://thjonusta.vellan.is/sms/phones.php?user=#SMS_user&pass=#SMS_pass&ssid=#ID", P::Second),
    text(K::Get_phone_Get_phone_ws_ok, "Get_phone", "Get_phone_ws_ok", "<totalResults>1</totalResults>", P::Second)
        .withRule(R::Cut255),
    flag(K::Insurer_Active, kIns, "Active", true, P::Second).saved(S::Insurer, 1, F::AsFlag),
    flag(K::Insurer_Verify, kIns, "Verify", true, P::Second).saved(S::Insurer, 4, F::AsFlag),
    flag(K::Insurer_SIverd, kIns, "SIverd", true, P::Second).saved(S::Insurer, 2, F::AsFlag),
    flag(K::Insurer_SIcopy, kIns, "SIcopy", true, P::Second).saved(S::Insurer, 3, F::AsFlag),
    text(K::Insurer_Userid, kIns, "Userid", "", P::Second).saved(S::Insurer, 5),
    secret(K::Insurer_Password, kIns, "Password", P::Second).saved(S::Insurer, 6),
    number(K::Insurer_Sendto, kIns, "Sendto", "0", P::Second).saved(S::Insurer, 7),
    text(K::Insurer_SImail, kIns, "SImail", "sjukra@sjukra.is", P::Second),
    text(K::Insurer_SIpath, kIns, "SIpath", "", P::Second).saved(S::Insurer, 8),
    text(K::Insurer_Wplace, kIns, "Wplace", "", P::Second).withRule(R::DefaultOwnerKennitala),
    text(K::Insurer_Aowner, kIns, "Aowner", "", P::Second).withRule(R::DefaultOwnerKennitala),
    number(K::Insurer_MaxDays, kIns, "MaxDays", "15", P::Second),
    number(K::Insurer_Max_qty, kIns, "Max_qty", "9", P::Second),
    flag(K::Insurer_Odontic, kIns, "Odontic", false, P::Second),
    // The service addresses of the production and the test environment, the time-out of connecting
    // and of each wait for an answer (ms), and a certificate authority trusted for a service on
    // this machine only (the local test service of the demo practice).
    text(K::Insurer_SIurl, kIns, "SIurl", "https://tlk.sjukra.is/tlk", P::Second),
    text(K::Insurer_SIurltest, kIns, "SIurltest", "https://tlk-prof.sjukra.is/tlk", P::Second),
    number(K::Insurer_Timeout, kIns, "Timeout", "30000", P::Second).range(1000, 120000),
    text(K::Insurer_SIca, kIns, "SIca", "", P::Second),

    flag(K::Options_UniqID, "Options", "UniqID", true, P::Last).saved(S::Options, 3, F::AsFlag),
    flag(K::Options_NullID, "Options", "NullID", true, P::Last).saved(S::Options, 4, F::AsFlag),
    secret(K::Thjodskra_Adgangskodi, "Þjóðskrá", "Aðgangskóði", P::Last).saved(S::CredentialWhenKept, 2),
    // The registry service's three queries; the access code goes into str_PassWord when sent.
    text(K::Thjodskra_GetNafn_Grunn, "Þjóðskrá", "GetNafn_Grunn",
        "https://thjodskra.vellan.is/tjodarsyn/service.asmx/GetNafn_Grunn?str_Ktala=#ID&str_PassWord=", P::Last),
    text(K::Thjodskra_GetFjolskyldu, "Þjóðskrá", "GetFjolskyldu",
        "https://thjodskra.vellan.is/tjodarsyn/service.asmx/GetFjolskyldu?str_Ktala=#ID&str_PassWord=", P::Last),
    text(K::Thjodskra_GetNafnaListi, "Þjóðskrá", "GetNafnaListi",
        "https://thjodskra.vellan.is/tjodarsyn/service.asmx/"
        "GetNafnaListi?str_Nafn=#NAME&str_KTala=#ID&str_Lesa=#READ&str_PassWord=&str_Eink=E",
        P::Last),
};

// Proves at compile time that the table has one row per key, SettingKey::Count in all, and that
// row i carries id i. Adding an enum key without a row at the same position, or reordering either
// list, stops the build at the static_assert below.
constexpr bool tableInKeyOrder()
{
    if (kTable.size() != size_t(K::Count))
        return false;
    for (size_t i = 0; i < kTable.size(); ++i)
        if (int(kTable[i].id) != int(i))
            return false;
    return true;
}
static_assert(tableInKeyOrder(), "the setting table holds every key once, in the order of SettingKey");
} // namespace

// The span views the static table itself, so it stays valid for the whole program.
std::span<const SettingDef> settingTable() { return kTable; }
// The key's value is its row's position, as the static_assert guarantees; key must be a real key,
// not Count.
const SettingDef &settingDef(SettingKey key) { return kTable[size_t(key)]; }
// Sections and names are UTF-8 in the table, so Icelandic letters, as in NótuPrentari or Sími,
// come through intact.
QString settingSection(SettingKey key) { return QString::fromUtf8(settingDef(key).section); }
QString settingName(SettingKey key) { return QString::fromUtf8(settingDef(key).name); }
// For example, Options_FileSharing gives "Options/FileSharing".
QString settingPath(SettingKey key) { return settingSection(key) + QLatin1Char('/') + settingName(key); }
// For rows whose rule derives the default, this is still the row's own text: "18" for
// Scheduler/Final_hour and empty for the insurer's Wplace, not the derived value.
QString settingDefault(SettingKey key) { return QString::fromUtf8(settingDef(key).def); }

// A linear search over every row that decodes each row's texts as it goes. Both texts compare
// case-insensitively with Qt's Unicode case folding, so "options" and "filesharing" find
// Options_FileSharing, and "AðalEfst" matches in any case. Only the row's name is compared, never
// its saveName; BakGrunnur still finds Options_Bakgrunnur because it differs from Bakgrunnur only
// in case.
std::optional<SettingKey> findSettingKey(const QString &section, const QString &name)
{
    for (const SettingDef &d : kTable)
        if (section.compare(QString::fromUtf8(d.section), Qt::CaseInsensitive) == 0
            && name.compare(QString::fromUtf8(d.name), Qt::CaseInsensitive) == 0)
            return d.id;
    // Any pair the table does not hold, an empty section or name included, gives none.
    return std::nullopt;
}

} // namespace glimra
