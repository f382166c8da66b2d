/*
 * Runs the master-record page's two look-up buttons on plain values. Each checks the page's boxes,
 * asks through the prompt seam, runs one query on RegistryLookups inside a BusyScope, and returns
 * an outcome that the caller applies. registryButtonClick refuses with a box to focus, sends a
 * lone name to the search window, or returns the page as fillFromNameInfo fills it.
 * phoneButtonClick opens the directory's search page through launcher(), or merges the phone reply
 * into a copy of the page and reports whether any field differs. Neither function writes to the
 * record it is given.
 */
#include "patients/registrypage.h"

#include "foundation/eventlog.h"
#include "foundation/kennitala.h"
#include "foundation/seams.h"
#include "foundation/texthelpers.h"

namespace glimra {

namespace {
// Logs only when the basic log level is on, so callers need not test the level themselves.
void logBasic(const QString &caption, const QString &text)
{
    if (logLevels().basic)
        Log_event(caption, text);
}

// Calls busy(true) when constructed and busy(false) when destroyed, so the busy state is cleared
// on every way out of the enclosing block. An empty function is skipped both times. It holds a
// reference, so the function must outlive the scope.
struct BusyScope {
    const std::function<void(bool)> &busy;
    explicit BusyScope(const std::function<void(bool)> &b) : busy(b)
    {
        if (busy)
            busy(true);
    }
    ~BusyScope()
    {
        if (busy)
            busy(false);
    }
};

QString hostOf(const QString &address) { return QUrl(address.section(QLatin1Char('?'), 0, 0).trimmed()).host(); }
} // namespace

// The page is taken by value, so the caller's record is untouched and the filled copy is returned.
PatientRecord fillFromNameInfo(PatientRecord page, const Name_info_record &reply, bool *feeSetToSi)
{
    page.name = reply.Name;
    page.address = reply.Address;
    page.postcode = reply.Zipcode;
    page.place = reply.Zipname;
    // The guardian changes only when the reply names a guardian id. An empty id leaves the page's
    // guardian and guardian id as they were.
    if (!reply.Guardianid.isEmpty()) {
        const QString guardianId = Kt_hyphenate(Kt_strip(reply.Guardianid));
        // A guardian already on the page is about to be overwritten, so the old and new names are
        // logged first.
        if (!page.guardian.trimmed().isEmpty())
            logBasic(QStringLiteral("Forráðamaður"),
                QStringLiteral("Var=") + page.guardian + QStringLiteral("  Verður=") + reply.Guardian);
        page.guardian = reply.Guardian;
        page.guardianId = guardianId;
    }
    // Codes 1 and 3, and 2 and 4, map to the page's two genders. Any other code, the default 0
    // included, falls back to a guess from the name.
    if (reply.Sex == 1 || reply.Sex == 3)
        page.gender = 1; // "Maður"
    else if (reply.Sex == 2 || reply.Sex == 4)
        page.gender = 2; // "Kona"
    else
        page.gender = Gender_code_from_name(reply.Name);
    // An age below 18 or above 66 moves the fee class. toSi stays false when the class already was
    // FeeSiAlmennt, so the caller hears only of a real change. The default Age of 111 counts as
    // above 66.
    const bool toSi = (reply.Age < 18 || reply.Age > 66) && page.feeClass != FeeSiAlmennt;
    if (toSi)
        page.feeClass = FeeSiAlmennt;
    if (feeSetToSi)
        *feeSetToSi = toSi;
    return page;
}

// Takes three steps in order: something to look up, a name alone going to the search window, then
// the registry query. Each refusal returns Stopped with a focus box.
RegistryButtonOutcome registryButtonClick(
    RegistryLookups &lookups, const PatientRecord &page, const std::function<void(bool)> &busy)
{
    RegistryButtonOutcome out;
    const QString kt = page.kennitala.trimmed();
    const QString name = page.name.trimmed();
    // 1. Something to look up.
    if (kt.isEmpty() && name.isEmpty()) {
        Show_error(QStringLiteral("Skráðu fyrst kennitölu eða nafn sjúklings!"));
        out.focus = QStringLiteral("idic");
        return out;
    }
    // A name with no kennitala passes this check. A kennitala that is given must be valid.
    if (!kt.isEmpty() && !Kt_valid(kt)) {
        Show_error(QStringLiteral("Kennitalan er röng!"));
        out.focus = QStringLiteral("idic");
        return out;
    }
    // 2. A name alone: the search window finds the kennitala.
    if (kt.isEmpty() && page.address.trimmed().isEmpty()) {
        out.kind = RegistryButtonOutcome::OpenSearchWindow;
        out.name = name;
        return out;
    }
    // 3. The registry's values for the kennitala.
    if (!name.isEmpty() && !Ask_warning(QStringLiteral("Viltu uppfæra skráninguna með upplýsingum úr Þjóðskrá?")))
        return out;
    Name_info_record reply;
    bool ok = false;
    {
        // The busy scope covers only the query, so the error or notice prompts below appear after
        // busy(false).
        BusyScope scope(busy);
        ok = lookups.Get_name_info(kt, &reply);
    }
    if (!ok) {
        logBasic(QStringLiteral("Villa"), reply.Error);
        Show_error(reply.Error);
        out.focus = QStringLiteral("idic");
        return out;
    }
    bool feeSet = false;
    out.kind = RegistryButtonOutcome::Filled;
    out.page = fillFromNameInfo(page, reply, &feeSet);
    // Compares the filled name with the original, so the caller learns whether the name box
    // changed.
    out.nameChanged = out.page.name != page.name;
    if (feeSet)
        out.notice = QStringLiteral("Gjald sett á SÍ");
    out.focus = QStringLiteral("hphoneic");
    return out;
}

// "#ID" becomes the text percent-encoded as UTF-8, so a space becomes "%20". The result is parsed
// strictly, so a malformed template gives an invalid QUrl, which openDirectory refuses.
QUrl phoneDirectoryPage(const QString &directoryUrl, const QString &text)
{
    QString address = directoryUrl.trimmed();
    address.replace(QStringLiteral("#ID"), QString::fromLatin1(QUrl::toPercentEncoding(text)));
    return QUrl(address, QUrl::StrictMode);
}

PhoneButtonOutcome phoneButtonClick(RegistryLookups &lookups, const PatientRecord &page, bool webService,
    bool phoneDash, const std::function<void(bool)> &busy)
{
    PhoneButtonOutcome out;
    const LookupConfig &config = lookups.config();
    // Opens only valid http or https addresses. Anything else shows the template as an error, cut
    // to 120 characters.
    auto openDirectory = [&] {
        const QUrl url = phoneDirectoryPage(
            config.phoneDirectoryUrl, page.name.trimmed() + QLatin1Char(' ') + page.address.trimmed());
        if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
            launcher().open(url);
        else
            Show_error(QStringLiteral("Slóð símaskrárinnar í stillingunum er ógild: „%1“.")
                           .arg(config.phoneDirectoryUrl.left(120)));
    };

    // Without the web service: the directory's page for the name and address.
    if (!webService) {
        // Both name and address are needed. The focus goes to the name box when it is empty, else
        // to the address box.
        if (page.name.trimmed().isEmpty() || page.address.trimmed().isEmpty()) {
            Show_error(QStringLiteral("Bæði nafn og heimilisfang þarf til að finna símanúmer!"));
            out.focus = page.name.trimmed().isEmpty() ? QStringLiteral("nameic") : QStringLiteral("heimaic");
            return out;
        }
        openDirectory();
        return out;
    }

    const QString kt = page.kennitala.trimmed();
    if (kt.isEmpty()) {
        Show_error(QStringLiteral("Kennitölu vantar!"));
        out.focus = QStringLiteral("idic");
        return out;
    }
    if (!Kt_valid(kt)) {
        Show_error(QStringLiteral("Kennitalan er röng!"));
        out.focus = QStringLiteral("idic");
        return out;
    }
    // Asks only when a home phone, mobile or e-mail is already on the page. Declining returns with
    // changed false.
    if ((!page.hphone.trimmed().isEmpty() || !page.gsm.trimmed().isEmpty() || !page.email.trimmed().isEmpty())
        && !Ask_warning(QStringLiteral("Viltu uppfæra þau símanúmer sem þegar hafa verið skráð?")))
        return out;

    Phone_info_record reply;
    bool ok = false;
    {
        BusyScope scope(busy);
        // The kennitala is sent in its stripped form.
        ok = lookups.Get_phone_info(Kt_strip(kt), &reply);
    }
    if (!ok) {
        // A failure with no text is shown as "no phone number found".
        const QString error = reply.Error.isEmpty() ? QStringLiteral("Ekkert símanúmer fannst!") : reply.Error;
        const QString directoryHost = hostOf(config.phoneDirectoryUrl);
        // When the directory's host is empty, or equals the web service's host ignoring case, only
        // the error is shown. Otherwise the user may choose the directory's search page, which
        // still needs both name and address.
        if (directoryHost.compare(hostOf(config.phoneWsUrl), Qt::CaseInsensitive) == 0 || directoryHost.isEmpty()) {
            Show_error(error);
        } else if (Ask_warning(error + QStringLiteral("\r\n\r\n")
                       + QStringLiteral("Viltu leita að símanúmerinu á %1 í staðinn?").arg(directoryHost))) {
            if (page.name.trimmed().isEmpty() || page.address.trimmed().isEmpty()) {
                Show_error(QStringLiteral("Bæði nafn og heimilisfang þarf til að finna símanúmer!"));
                out.focus = page.name.trimmed().isEmpty() ? QStringLiteral("nameic") : QStringLiteral("heimaic");
            } else {
                openDirectory();
            }
        }
        return out;
    }

    out.page = page;
    // Phone_display formats each number with or without a dash. An empty result means the reply
    // had no usable number.
    const QString home = Phone_display(reply.Hometel, phoneDash);
    const QString mobile = Phone_display(reply.Mobile, phoneDash);
    if (!home.isEmpty() || !mobile.isEmpty())
        logBasic(QStringLiteral("Símanúmer"),
            kt + QStringLiteral("  ") + page.name + QStringLiteral("  Hs: ") + page.hphone + QStringLiteral(" -> ")
                + home + QStringLiteral("  GSM: ") + page.gsm + QStringLiteral(" -> ") + mobile);
    else
        Show_info(QStringLiteral("Ekkert símanúmer fannst!"));
    // A field is replaced only when the reply has a value, so an empty reply field never clears
    // the page. The job is filled only into an empty job box.
    if (!home.isEmpty())
        out.page.hphone = home;
    if (!mobile.isEmpty())
        out.page.gsm = mobile;
    if (!reply.Email.isEmpty())
        out.page.email = reply.Email;
    if (page.job.trimmed().isEmpty() && !reply.Jobname.isEmpty())
        out.page.job = reply.Jobname;
    // A new address only when the directory gives one and it differs.
    const QString address = reply.Address.trimmed();
    if (!address.isEmpty() && address != page.address.trimmed()
        && Ask_yes_no(QStringLiteral("Heimilisfangið hefur breyst.  Viltu uppfæra það núna?"), MsgKind::Choice)) {
        Log_details(QStringLiteral("Uppfæri"),
            kt + QStringLiteral("  ") + page.name + QStringLiteral("  Heimili: ") + page.address
                + QStringLiteral(" -> ") + address + QStringLiteral(" + ") + reply.Postal);
        out.page.address = address;
        // Postal is the post code, a space and the place, so "101 Staður" gives post code "101"
        // and place "Staður".
        out.page.postcode = reply.Postal.left(3);
        out.page.place = reply.Postal.mid(4);
    }
    // Compares every field this function can set. When the reply's values equal the page's own,
    // changed is false and the page need not apply anything.
    out.changed = out.page.hphone != page.hphone || out.page.gsm != page.gsm || out.page.email != page.email
        || out.page.job != page.job || out.page.address != page.address || out.page.postcode != page.postcode
        || out.page.place != page.place;
    out.focus = QStringLiteral("hphoneic");
    return out;
}

} // namespace glimra
