/*
 * Implements the insurer client around two file-level values: a settings record and the current
 * service address. SI_settings_from fills the record from Settings, and SI_set_environment copies
 * one of its two URLs into the address. Each operation checks its inputs, then builds a proxy for
 * that address through SI_service and attaches the sender security header. It calls one service
 * method and turns the Result into a result code plus error text in an out struct. The address
 * stays empty until SI_set_environment runs.
 */
#include "insurer/siconnect.h"

#include "foundation/ansi.h"
#include "foundation/eventlog.h"
#include "foundation/kennitala.h"
#include "foundation/seams.h"
#include "foundation/texthelpers.h"
#include "insurer/soaptransport.h"
#include "settings/settings.h"

#include <array>

namespace glimra {

namespace {
// The Icelandic literals are UTF-8 source text, so they are read with fromUtf8 rather than as
// Latin-1.
QString u8(const char *s) { return QString::fromUtf8(s); }

// The single record every function here reads; SI_settings() hands out a reference to it, so a
// change made through that reference reaches the next proxy built.
SI_settings_record g_settings;
// Set only by SI_set_environment; every operation builds its proxy for this address.
QString g_address;

// "12" -> 12; anything that is not a whole number in 32 bits gives the fallback.
qint32 numberOr(const QString &text, qint32 fallback)
{
    bool ok = false;
    // The text is trimmed first, so " 3 " gives 3, while "3.5", "" or "99999999999" fail toInt and
    // give the fallback.
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

// The insurer's line separator LF as the program's CR LF.
QString crlfLines(const QString &text)
{
    QString t = text;
    // Folding CR LF to LF first keeps the second replace from turning an existing "\r\n" into
    // "\r\r\n": "a\r\nb\nc" ends as "a\r\nb\r\nc".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

// A request carries each kennitala as its ten digits, whether the caller gave "-" or spaces.
QString requestKt(const QString &kt) { return Kt_strip(kt); }

// Not handled without an error: what the answer said, or that nobody knows why.
QString unhandledText(const QString &answerText)
{
    // A whitespace-only answer counts as empty and gets the unknown-cause text.
    return answerText.trimmed().isEmpty() ? u8("(orsök ókunn)") : answerText;
}

// Looked up by linear search; the order matters only for the span that SI_status_codes hands out.
constexpr std::array<SI_status_code, 13> kStatusCodes = { {
    { "EALM", "Almennir sjúklingar", 0 },
    { "BAUM", "Börn með umönnunarbætur", 75 },
    { "BASA", "Barnasamningur fyrir 17 ára og yngri", 100 },
    { "SUMS", "Endurgreitt skv. umsókn", 100 },
    { "BASU", "Endurgreitt skv. umsókn en uppreiknað v/barnasamnings", 100 },
    { "ESTO", "Ellilífeyrisþegar á sjúkrastofnunum eða þjónusturými aldraðra", 75 },
    { "OSTO", "Örorkulífeyrisþegar á sjúkrastofnunum eða þjónusturými aldraðra", 75 },
    { "ELLI", "Ellilífeyrisþegar", 50 },
    { "ORLI", "Örorkulífeyrisþegar", 50 },
    { "ELTE", "Ellilífeyrisþegar með tekjutryggingu", 75 },
    { "ORTE", "Örorkulífeyrisþegar með tekjutryggingu", 75 },
    { "BARN", "Börn og unglingar, 17 ára og yngri", 75 },
    { "SAMB", "Einstaklingar í sambýli, 18 ára og eldri", 75 },
} };

const SI_status_code *findStatus(const QString &code)
{
    // An exact, case-sensitive match, so "elli" or " ELLI" finds nothing.
    for (const SI_status_code &c : kStatusCodes)
        if (code == QLatin1String(c.code))
            return &c;
    return nullptr;
}
} // namespace

SI_settings_record &SI_settings() { return g_settings; }

// Reads every field except Work_folder, Details and Warnings, which keep their defaults; the two
// URLs and the local authority are trimmed.
SI_settings_record SI_settings_from(const Settings &s)
{
    SI_settings_record r;
    r.Active = s.flag(SettingKey::Insurer_Active);
    r.SIverd = s.flag(SettingKey::Insurer_SIverd);
    r.SIcopy = s.flag(SettingKey::Insurer_SIcopy);
    r.Userid = s.text(SettingKey::Insurer_Userid);
    r.Passw = s.credential(SettingKey::Insurer_Password);
    r.Sendto = int(s.number(SettingKey::Insurer_Sendto));
    r.SImail = s.text(SettingKey::Insurer_SImail);
    r.SIpath = s.text(SettingKey::Insurer_SIpath);
    r.Wplace = s.text(SettingKey::Insurer_Wplace);
    r.Aowner = s.text(SettingKey::Insurer_Aowner);
    r.Max_qty = int(s.number(SettingKey::Insurer_Max_qty));
    r.Odontic = s.flag(SettingKey::Insurer_Odontic);
    r.Production_url = s.text(SettingKey::Insurer_SIurl).trimmed();
    r.Test_url = s.text(SettingKey::Insurer_SIurltest).trimmed();
    r.Timeout = int(s.number(SettingKey::Insurer_Timeout));
    r.Local_authority = s.text(SettingKey::Insurer_SIca).trimmed();
    r.Geymsla = s.text(SettingKey::Options_SI_geymsla);
    return r;
}

// Writes back only the three flags, the user, the password, Sendto, SIpath and Aowner; every other
// setting is left as stored.
void SI_store_settings(const SI_settings_record &r, Settings &s)
{
    s.setFlag(SettingKey::Insurer_Active, r.Active);
    s.setFlag(SettingKey::Insurer_SIverd, r.SIverd);
    s.setFlag(SettingKey::Insurer_SIcopy, r.SIcopy);
    s.setText(SettingKey::Insurer_Userid, r.Userid);
    // The credential is written only when it differs, so an unchanged password is not stored
    // again.
    if (r.Passw != s.credential(SettingKey::Insurer_Password))
        s.setCredential(SettingKey::Insurer_Password, r.Passw);
    s.setNumber(SettingKey::Insurer_Sendto, r.Sendto);
    s.setText(SettingKey::Insurer_SIpath, r.SIpath);
    s.setText(SettingKey::Insurer_Aowner, r.Aowner);
}

// Reads the URLs at call time, so a later change to the record takes effect only at the next call.
void SI_set_environment(bool production) { g_address = production ? g_settings.Production_url : g_settings.Test_url; }

QString SI_current_address() { return g_address; }

std::unique_ptr<tlk::TlkProxy> SI_service(const QString &address)
{
    // Trimmed again here because a caller may pass any text, not only g_address.
    auto proxy = std::make_unique<tlk::TlkProxy>(QUrl(address.trimmed()));
    proxy->setTimeout(g_settings.Timeout);
    // Authorities are loaded only when one is configured and the proxy's address is a loopback
    // one, so they apply only to a service on this machine.
    if (!g_settings.Local_authority.isEmpty() && soap::isLoopback(proxy->address())) {
        QString error;
        const QList<QSslCertificate> authorities = soap::readAuthorities(g_settings.Local_authority, &error);
        // When no certificate was read, the reader's error becomes the proxy's setup error, and
        // the empty list is still set.
        if (authorities.isEmpty())
            proxy->setSetupError(error);
        proxy->setLocalAuthorities(authorities);
    }
    return proxy;
}

bool SI_test_connection(const QString &user, const QString &password, QString *error)
{
    // Cleared first, so an empty text afterwards means no check failed.
    error->clear();
    if (user.isEmpty())
        *error = u8("Einkenni sendanda vantar!");
    // When both are missing, the password text, set last, is the one reported.
    if (password.isEmpty())
        *error = u8("Leyniorð sendanda vantar!");
    if (!error->isEmpty())
        return false;

    auto proxy = SI_service(g_address);
    proxy->setSecurity(wsse::senderHeader(user, password));
    const Result<tlk::svarType> answer = proxy->profun(user);
    bool ok = false;
    if (!answer)
        *error = answer.error();
    else
        ok = answer->radnumer_si > 0;
    if (!ok && error->isEmpty())
        *error = unhandledText(QString());
    return ok;
}

int SI_patient_status(const QString &user, const QString &password, const QString &patientKt, const QString &dentistKt,
    SI_patient_status_answer *out)
{
    *out = SI_patient_status_answer {};
    // The not-handled code; it changes only when a positive serial number comes back.
    int result = -9;
    if (user.isEmpty())
        out->error = u8("Einkenni sendanda vantar!");
    if (password.isEmpty())
        out->error = u8("Leyniorð sendanda vantar!");
    if (!Kt_valid(patientKt))
        out->error = u8("Kennitala sjúklings er ógild!");
    // Each failing check overwrites the text, so the last one wins: a bad dentist kennitala is
    // reported ahead of a missing user.
    if (!Kt_valid(dentistKt))
        out->error = u8("Kennitala tannlæknis er ógild!");
    if (!out->error.isEmpty())
        return result;

    auto proxy = SI_service(g_address);
    proxy->setSecurity(wsse::senderHeader(user, password));
    // A status query: type "STADA", the current time from the clock seam, and no fee code, price,
    // tooth, surfaces or quantity.
    const Result<tlk::greidsluThatttakaType> answer = proxy->greidsluthatttaka(user, requestKt(patientKt),
        requestKt(dentistKt), appClock().now(), QStringLiteral("STADA"), QString(), 0, QString(), QString(), 0);
    if (!answer) {
        out->error = answer.error();
        return result;
    }
    if (answer->radnumer_si > 0) {
        result = answer->radnumer_si;
        // sjukratryggdur is an integer; only 1 means insured.
        out->insured = answer->sjukratryggdur == 1;
        out->status = answer->stada;
        out->percent = answer->endurgrhlutfall_si;
        out->explanation = crlfLines(answer->skyring_utreikninga);
    } else {
        out->error = unhandledText(answer->stadalysing);
    }
    return result;
}

int SI_line_participation(const QString &user, const QString &password, const QString &patientKt, const QDate &date,
    const QString &quantityText, const QString &surfaces, const QString &tooth, const QString &priceText,
    const QString &feeCode, const QString &dentistKt, SI_line_answer *out)
{
    *out = SI_line_answer {};
    int result = -9;
    // These checks run in the opposite order from SI_patient_status, so a missing user is the text
    // reported when several checks fail.
    if (!Kt_valid(patientKt))
        out->error = u8("Kennitala sjúklings er ógild!");
    if (!Kt_valid(dentistKt))
        out->error = u8("Kennitala tannlæknis er ógild!");
    if (password.isEmpty())
        out->error = u8("Leyniorð sendanda vantar!");
    if (user.isEmpty())
        out->error = u8("Einkenni sendanda vantar!");
    if (!out->error.isEmpty())
        return result;

    auto proxy = SI_service(g_address);
    proxy->setSecurity(wsse::senderHeader(user, password));
    // The treatment date at midnight, with price and quantity parsed from text: an unreadable
    // price becomes 0 and an unreadable quantity becomes 1.
    const Result<tlk::greidsluThatttakaType> answer
        = proxy->greidsluthatttaka(user, requestKt(patientKt), requestKt(dentistKt), QDateTime(date, QTime(0, 0)),
            QString(), feeCode, numberOr(priceText, 0), tooth, surfaces, numberOr(quantityText, 1));
    if (!answer) {
        out->error = answer.error();
        return result;
    }
    if (answer->radnumer_si > 0) {
        result = answer->radnumer_si;
        out->insured = answer->sjukratryggdur == 1;
        out->status = answer->stada;
        out->percent = answer->endurgrhlutfall_si;
        out->referencePrice = answer->greidsluthatttokuverd;
        out->payment = answer->greidsluthatttaka;
        out->extra = answer->alag;
        out->explanation = crlfLines(answer->skyring_utreikninga);
    } else {
        out->error = unhandledText(answer->stadalysing);
    }
    return result;
}

int SI_send_document(const QString &user, const QString &password, const QString &documentTypeText,
    const QString &documentText, SI_document_answer *out)
{
    *out = SI_document_answer {};
    // Stays -1 when the call fails or is not handled; otherwise it becomes the answer's tokst.
    int result = -1;
    // Unlike the other operations, no input is checked before the call.
    auto proxy = SI_service(g_address);
    proxy->setSecurity(wsse::senderHeader(user, password));
    // Timing starts just before the call, and responseMs is recorded even when the call fails.
    const qint64 start = appClock().ticks();
    const Result<tlk::vistaSkjalType> answer
        = proxy->vistaskjal(user, numberOr(documentTypeText, 0), QStringLiteral("S"), documentText);
    out->responseMs = SI_elapsed_ms(start);
    if (!answer) {
        if (!out->error.isEmpty())
            out->error += QStringLiteral("\r\n");
        out->error += answer.error();
        return result;
    }
    if (answer->radnumer_si > 0) {
        out->serialNumber = QString::number(answer->radnumer_si);
        out->documentNumber = QString::number(answer->skjalanumer_si);
        result = answer->tokst;
        // The answer's main description, made printable, comes first; each villulisti item is then
        // appended as "type = description" after a CR LF.
        out->error = SI_printable(answer->villulysing);
        for (const tlk::listaSvarType &e : answer->villulisti) {
            if (!out->error.isEmpty())
                out->error += QStringLiteral("\r\n");
            out->error += e.tegundVillu + QStringLiteral(" = ") + e.villulysing + QStringLiteral("\\n");
        }
    } else {
        out->error = unhandledText(SI_printable(answer->villulysing));
    }
    return result;
}

bool SI_checks(QString *message)
{
    message->clear();
    const SI_settings_record &s = g_settings;
    // The chain stops at the first failure, so the message names one problem, and Active is
    // checked before any credential.
    if (!s.Active)
        *message = u8("Rafræn samskipti við SÍ eru ekki virk!");
    else if (s.Userid.isEmpty())
        *message = u8("Einkenni fyrir SÍ-samskipti vantar!");
    else if (s.Passw.isEmpty())
        *message = u8("Leyniorð fyrir SÍ-samskipti vantar!");
    else if (s.Aowner.isEmpty())
        *message = u8("Kennitala eiganda reiknings hefur ekki verið tilgreind!");
    else if (!Kt_valid(s.Aowner))
        *message = u8("Kennitala eiganda reiknings er röng!");
    return message->isEmpty();
}

SI_connection_result SI_run_connection_test(bool production, const QString &user, const QString &password)
{
    SI_connection_result r;
    const qint64 start = appClock().ticks();
    // This replaces g_address for every later operation, not only for this test.
    SI_set_environment(production);
    QString error;
    r.ok = SI_test_connection(user, password, &error);
    r.ms = SI_elapsed_ms(start);
    if (!r.ok) {
        // Only the printable form of the error goes to the log.
        Log_event(QStringLiteral("SI-connect"), QStringLiteral("Error: ") + SI_printable(error));
        r.message = u8("Villa kom í ljós í samskiptum við") + SI_service_name() + QStringLiteral(":\r\n\r\n") + error;
        return r;
    }
    Log_event(QStringLiteral("SI-connect"),
        QStringLiteral("SendTo=%1 link=%2 response=%3 ms.")
            .arg(production ? QStringLiteral("Raun") : QStringLiteral("Test"), soap::displayAddress(QUrl(g_address)))
            .arg(r.ms));
    // SI_service_name begins with a space, so it follows the environment word directly.
    r.message = u8("Samskipti við ") + (production ? u8(" raun-umhverfi") : u8("prófunar-umhverfi")) + SI_service_name()
        + u8(" virka!") + QStringLiteral("\r\n\r\n") + u8("Svartími: ") + Thousands_text(r.ms) + u8(" ms.");
    return r;
}

// The round trip through the Windows code page comes before Show_control_chars marks each
// character below 32.
QString SI_printable(const QString &text) { return Show_control_chars(fromAnsi(toAnsi(text))); }

// The leading space lets callers append the name straight after a word, as the connection-test
// messages do.
QString SI_service_name() { return u8(" SÍ"); }

QString SI_status_text(const QString &code)
{
    const SI_status_code *c = findStatus(code);
    return c ? QString::fromUtf8(c->text) : QString();
}

int SI_status_percent(const QString &code)
{
    const SI_status_code *c = findStatus(code);
    // An unknown code gives 0, the same as a code with no refund.
    return c ? c->percent : 0;
}

std::span<const SI_status_code> SI_status_codes() { return kStatusCodes; }

// A plain difference of two ticks() readings, so the unit is whatever ticks() counts.
qint64 SI_elapsed_ms(qint64 startTicks) { return appClock().ticks() - startTicks; }

} // namespace glimra
