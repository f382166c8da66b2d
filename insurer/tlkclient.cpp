/*
 * Implements the proxy's calls. Each typed method turns its arguments into texts in the order of
 * the operation's parameters and hands them to call<T>, which writes the envelope, posts it, sorts
 * out transport errors, HTTP statuses and SOAP faults, and reads the result element with the
 * type's reader. The readers are built on FieldReader, which keeps the first error and turns later
 * field reads into no-ops, so each reader can read all its fields in sequence and check once at
 * the end. Reader<T> picks a type's reader at compile time, and every failure message passes
 * through maskSecret with the call's password.
 */
#include "insurer/tlkclient.h"

#include "insurer/soapenvelope.h"
#include "insurer/soaptransport.h"

#include <limits>

namespace glimra::tlk {

namespace {
QString u8(const char *s) { return QString::fromUtf8(s); }

using soap::XmlNode;

// What an answer's value looks like in a message: quoted, and cut when long.
QString shown(const QString &value)
{
    QString v = value.trimmed();
    if (v.size() > 40)
        v = v.left(40) + u8("…");
    return u8("„%1“").arg(v);
}

// Reads the fields of one result element. Each call looks for the unqualified children of that
// name; others are ignored. A scalar given twice, with element content, or not of its type is an
// error; a missing or nil one keeps the default.
class FieldReader {
public:
    // Keeps a reference to the node, so the node must outlive the reader; the type name is used
    // only in error messages.
    FieldReader(const XmlNode &node, const char *typeName) : m_node(node), m_type(QString::fromLatin1(typeName)) {}

    // True until the first failure, which then sticks: scalar and array return early once an error
    // is set.
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    void integer(const char *name, qint32 *out)
    {
        const XmlNode *n = scalar(name);
        if (!n)
            return;
        // xs:int: optional sign and decimal digits, surrounding white space collapsed.
        const QString t = n->text.trimmed();
        // A sign is skipped before the digit check; an empty text or a lone sign leaves digits
        // false, so an empty element is an error, unlike a missing or nil one.
        const qsizetype start = t.startsWith(u'-') || t.startsWith(u'+') ? 1 : 0;
        bool digits = t.size() > start;
        for (qsizetype i = start; i < t.size() && digits; ++i)
            digits = t[i] >= u'0' && t[i] <= u'9';
        if (!digits) {
            fail(name, u8("er ekki heil tala: %1").arg(shown(t)));
            return;
        }
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        // The digit check passes "2147483648", but the value is above the qint32 maximum and fails
        // here; ok is false only when the text overflows 64 bits.
        if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max()) {
            fail(name, u8("er utan marka 32 bita heiltölu: %1").arg(shown(t)));
            return;
        }
        *out = qint32(v);
    }

    void text(const char *name, QString *out)
    {
        // Text is kept as sent, untrimmed, unlike integers and dates.
        if (const XmlNode *n = scalar(name))
            *out = n->text;
    }

    void dateTime(const char *name, QDateTime *out)
    {
        const XmlNode *n = scalar(name);
        if (!n)
            return;
        const QString t = n->text.trimmed();
        // An ISO 8601 text with or without milliseconds parses; anything else gives an invalid
        // value and fails the field.
        QDateTime v = QDateTime::fromString(t, Qt::ISODateWithMs);
        if (!v.isValid()) {
            fail(name, u8("er ekki dagsetning með tíma: %1").arg(shown(t)));
            return;
        }
        *out = v;
    }

    void bytes(const char *name, QByteArray *out)
    {
        const XmlNode *n = scalar(name);
        if (!n)
            return;
        // White space is dropped because base64 in XML may be wrapped over lines; a non-ASCII
        // character becomes '!', which is outside the base64 alphabet, so decoding fails instead
        // of cutting the character down to one byte.
        QByteArray compact;
        for (QChar c : n->text)
            if (!c.isSpace())
                compact += char(c.unicode() < 128 ? c.unicode() : '!');
        const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            fail(name, u8("er ekki gilt base64"));
            return;
        }
        *out = *decoded;
    }

    template <typename T>
    void array(const char *name, QList<T> *out, bool (*read)(const XmlNode &, T *, QString *))
    {
        // Nothing is read once an earlier field has failed.
        if (!ok())
            return;
        // Items are kept in document order and nil ones are skipped; the first item that fails
        // stops the loop, and its reader's own message becomes the error as it is, since that
        // message already names the item's field and type.
        for (const XmlNode *n : m_node.childrenNamed(QString(), QString::fromLatin1(name))) {
            if (n->nil)
                continue;
            T item;
            QString why;
            if (!read(*n, &item, &why)) {
                m_error = why;
                return;
            }
            out->push_back(item);
        }
    }

private:
    // A missing or nil field gives nullptr and keeps the caller's default; a repeated one fails
    // with its count, and one with child elements fails because a value must be plain text.
    const XmlNode *scalar(const char *name)
    {
        if (!ok())
            return nullptr;
        const QList<const XmlNode *> found = m_node.childrenNamed(QString(), QString::fromLatin1(name));
        if (found.isEmpty())
            return nullptr;
        if (found.size() > 1) {
            fail(name, u8("kemur %1 sinnum fyrir").arg(found.size()));
            return nullptr;
        }
        const XmlNode *n = found.front();
        if (n->nil)
            return nullptr;
        if (n->hasElementChildren()) {
            fail(name, u8("hefur undireinindi þar sem gildi á að standa"));
            return nullptr;
        }
        return n;
    }
    void fail(const char *name, const QString &why)
    {
        // The line is that of the result element being read, not of the failing field.
        m_error = u8("Reiturinn %1 í %2 %3 (lína %4).").arg(QString::fromLatin1(name), m_type, why).arg(m_node.line);
    }

    const XmlNode &m_node;
    QString m_type;
    QString m_error;
};

// When false is returned, the output may be partly filled: fields before the failure are set, and
// later ones keep their defaults.
bool readSvar(const XmlNode &n, svarType *out, QString *error)
{
    FieldReader r(n, "svarType");
    r.integer("radnumer_si", &out->radnumer_si);
    *error = r.error();
    return r.ok();
}

bool readListaSvar(const XmlNode &n, listaSvarType *out, QString *error)
{
    FieldReader r(n, "listaSvarType");
    r.integer("linuNumer", &out->linuNumer);
    r.integer("villa", &out->villa);
    r.text("tegundVillu", &out->tegundVillu);
    r.text("villulysing", &out->villulysing);
    *error = r.error();
    return r.ok();
}

bool readVistaSkjal(const XmlNode &n, vistaSkjalType *out, QString *error)
{
    FieldReader r(n, "vistaSkjalType");
    r.integer("tokst", &out->tokst);
    r.text("villulysing", &out->villulysing);
    r.integer("radnumer_si", &out->radnumer_si);
    r.integer("skjalanumer_si", &out->skjalanumer_si);
    // The item reader is passed as a function pointer, so its signature must match the one array
    // expects.
    r.array("villulisti", &out->villulisti, readListaSvar);
    *error = r.error();
    return r.ok();
}

bool readGreidsluThatttaka(const XmlNode &n, greidsluThatttakaType *out, QString *error)
{
    FieldReader r(n, "greidsluThatttakaType");
    r.integer("radnumer_si", &out->radnumer_si);
    r.integer("sjukratryggdur", &out->sjukratryggdur);
    r.text("stada", &out->stada);
    r.text("stadalysing", &out->stadalysing);
    r.integer("endurgrhlutfall_si", &out->endurgrhlutfall_si);
    r.integer("greidsluthatttokuverd", &out->greidsluthatttokuverd);
    r.integer("greidsluthatttaka", &out->greidsluthatttaka);
    r.integer("alag", &out->alag);
    r.text("skyring_utreikninga", &out->skyring_utreikninga);
    *error = r.error();
    return r.ok();
}

bool readFaGreidsluSkjal(const XmlNode &n, faGreidsluSkjalType *out, QString *error)
{
    FieldReader r(n, "faGreidsluSkjalType");
    r.integer("radnumer_si", &out->radnumer_si);
    r.text("skraarnafn", &out->skraarnafn);
    r.bytes("greidsluskjal", &out->greidsluskjal);
    *error = r.error();
    return r.ok();
}

bool readSkjolGreidsluSvar(const XmlNode &n, skjolGreidsluSvarType *out, QString *error)
{
    FieldReader r(n, "skjolGreidsluSvarType");
    r.integer("linunumer", &out->linunumer);
    r.integer("skjalanumer_si", &out->skjalanumer_si);
    r.text("tilvisun", &out->tilvisun);
    r.text("tilvisun2", &out->tilvisun2);
    r.integer("fjarhaed", &out->fjarhaed);
    *error = r.error();
    return r.ok();
}

bool readFaSkjolGreidslu(const XmlNode &n, faSkjolGreidsluType *out, QString *error)
{
    FieldReader r(n, "faSkjolGreidsluType");
    r.integer("radnumer_si", &out->radnumer_si);
    r.array("skjol", &out->skjol, readSkjolGreidsluSvar);
    *error = r.error();
    return r.ok();
}

bool readGreidsluYfirlitSvar(const XmlNode &n, greidsluYfirlitSvarType *out, QString *error)
{
    FieldReader r(n, "greidsluYfirlitSvarType");
    r.integer("linunumer", &out->linunumer);
    r.integer("radnumer", &out->radnumer);
    r.dateTime("dagsetning", &out->dagsetning);
    r.text("kennitala", &out->kennitala);
    r.integer("vskm", &out->vskm);
    r.text("heiti", &out->heiti);
    r.integer("vskm_utgefanda", &out->vskm_utgefanda);
    r.text("skyring", &out->skyring);
    r.integer("greidsla", &out->greidsla);
    r.integer("eftirstodvar", &out->eftirstodvar);
    r.text("manudur", &out->manudur);
    r.text("bankareikningur", &out->bankareikningur);
    r.text("kennitala_banka", &out->kennitala_banka);
    r.dateTime("greidsludagur", &out->greidsludagur);
    r.text("kerfi", &out->kerfi);
    r.text("heiti_kerfis", &out->heiti_kerfis);
    r.text("sedilnumerbanka", &out->sedilnumerbanka);
    *error = r.error();
    return r.ok();
}

bool readFaGreidsluYfirlit(const XmlNode &n, faGreidsluYfirlitType *out, QString *error)
{
    FieldReader r(n, "faGreidsluYfirlitType");
    r.integer("radnumer_si", &out->radnumer_si);
    r.array("greidslur", &out->greidslur, readGreidsluYfirlitSvar);
    *error = r.error();
    return r.ok();
}

// Only the specialisations are defined, so call<T> does not compile for a result type that has no
// reader.
template <typename T>
struct Reader;
template <>
struct Reader<svarType> {
    static constexpr auto read = readSvar;
};
template <>
struct Reader<vistaSkjalType> {
    static constexpr auto read = readVistaSkjal;
};
template <>
struct Reader<greidsluThatttakaType> {
    static constexpr auto read = readGreidsluThatttaka;
};
template <>
struct Reader<faGreidsluSkjalType> {
    static constexpr auto read = readFaGreidsluSkjal;
};
template <>
struct Reader<faSkjolGreidsluType> {
    static constexpr auto read = readFaSkjolGreidslu;
};
template <>
struct Reader<faGreidsluYfirlitType> {
    static constexpr auto read = readFaGreidsluYfirlit;
};

// A nonblank fault string is shown as it came; otherwise the message names the fault code, or a
// placeholder when there is none.
QString faultText(const soap::Answer &a)
{
    if (!a.faultstring.trimmed().isEmpty())
        return a.faultstring;
    return u8("SÍ svaraði með villu án skýringar (%1).")
        .arg(a.faultcode.isEmpty() ? u8("enginn villukóði") : a.faultcode);
}

// A reason phrase from the answer's status line, as far as it can be shown.
QString httpProblem(int status, const QString &address)
{
    // A redirect status is reported as not followed and points the user to the service address in
    // the settings.
    if (status >= 300 && status < 400)
        return u8("Þjónustan á %1 vísaði beiðninni á aðra slóð (HTTP %2); því var ekki fylgt. Athugið slóð "
                  "þjónustunnar í stillingum.")
            .arg(address)
            .arg(status);
    return u8("Þjónustan á %1 svaraði með HTTP-villu %2.").arg(address).arg(status);
}
} // namespace

// For example, with secret "abcd", the text "bad abcd x" becomes "bad ***** x"; an empty or short
// secret leaves every text unchanged.
QString maskSecret(const QString &text, const QString &secret)
{
    if (secret.size() < 4 || !text.contains(secret))
        return text;
    QString out = text;
    out.replace(secret, QStringLiteral("*****"));
    return out;
}

TlkProxy::TlkProxy(const QUrl &address) : m_address(address) {}

template <typename T>
Result<T> TlkProxy::call(const char *operation, const QStringList &values)
{
    // Every caller below passes a name from the table, so the operation is found and is
    // dereferenced without a check.
    const OperationDef *op = findOperation(QString::fromLatin1(operation));
    // With no username token, the password is empty and maskSecret leaves messages as they are.
    const QString password = m_security.UsernameToken_ ? m_security.UsernameToken_->Password_.Text : QString();
    auto failure = [&](const QString &why) { return Result<T>::failure(maskSecret(why, password)); };

    // A setup error fails the call before any envelope is written or sent.
    if (!m_setupError.isEmpty())
        return failure(m_setupError);
    soap::HttpCall httpCall;
    httpCall.url = m_address;
    httpCall.envelope = soap::writeRequest(*op, values, m_security);
    httpCall.timeoutMs = m_timeoutMs;
    httpCall.localAuthorities = m_authorities;
    const soap::HttpAnswer http = soap::post(httpCall);
    httpCall.envelope.fill('\0'); // the envelope held the password
    if (!http.error.isEmpty())
        return failure(http.error);

    const QString address = soap::displayAddress(m_address);
    // SOAP 1.1 sends a fault with status 500; other answers than 200 are HTTP errors, unless they
    // carry a fault.
    Result<soap::Answer> answer = soap::readAnswer(http.body, *op);
    if (http.status != 200) {
        if (answer && answer->fault)
            return failure(faultText(*answer));
        return failure(httpProblem(http.status, address));
    }
    if (!answer)
        return failure(answer.error());
    if (answer->fault)
        return failure(faultText(*answer));
    T value;
    // An answer with no result element succeeds with every field at its default.
    if (answer->result) {
        QString why;
        // The reader's message is prefixed so that it reads as an invalid answer from the insurer.
        if (!Reader<T>::read(*answer->result, &value, &why))
            return failure(u8("Ógilt svar frá SÍ: %1").arg(why));
    }
    return value;
}

Result<faGreidsluSkjalType> TlkProxy::fagreidsluskjal(const QString &sendandi, qint32 radnumer_greidslu)
{
    // Integers are sent as text through integerText and dates through dateTimeText; each list
    // follows the order of the operation's parameter table.
    return call<faGreidsluSkjalType>("fagreidsluskjal", { sendandi, soap::integerText(radnumer_greidslu) });
}

Result<vistaSkjalType> TlkProxy::vistaskjal(
    const QString &sendandi, qint32 tegundskjals, const QString &tegundvistunar, const QString &skjal)
{
    return call<vistaSkjalType>("vistaskjal", { sendandi, soap::integerText(tegundskjals), tegundvistunar, skjal });
}

Result<greidsluThatttakaType> TlkProxy::greidsluthatttaka(const QString &sendandi, const QString &kennitala,
    const QString &kennitala_laeknis, const QDateTime &dagsetning, const QString &adgerdarnumer,
    const QString &gjaldlidur, qint32 verdlaeknis, const QString &svaedi, const QString &flotur, qint32 fjoldi)
{
    return call<greidsluThatttakaType>("greidsluthatttaka",
        { sendandi, kennitala, kennitala_laeknis, soap::dateTimeText(dagsetning), adgerdarnumer, gjaldlidur,
            soap::integerText(verdlaeknis), svaedi, flotur, soap::integerText(fjoldi) });
}

Result<faGreidsluYfirlitType> TlkProxy::fagreidsluyfirlit(
    const QString &sendandi, const QString &kerfi, const QDateTime &dagsfra, const QDateTime &dagstil)
{
    return call<faGreidsluYfirlitType>(
        "fagreidsluyfirlit", { sendandi, kerfi, soap::dateTimeText(dagsfra), soap::dateTimeText(dagstil) });
}

Result<svarType> TlkProxy::profun(const QString &sendandi) { return call<svarType>("profun", { sendandi }); }

Result<svarType> TlkProxy::stadfestaskjal(const QString &sendandi, qint32 tegundskjals, const QString &skjal)
{
    return call<svarType>("stadfestaskjal", { sendandi, soap::integerText(tegundskjals), skjal });
}

Result<faSkjolGreidsluType> TlkProxy::faskjolgreidslu(const QString &sendandi, qint32 radnumer_greidslu)
{
    return call<faSkjolGreidsluType>("faskjolgreidslu", { sendandi, soap::integerText(radnumer_greidslu) });
}

} // namespace glimra::tlk
