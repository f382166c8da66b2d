/*
 * Writes WS-Security header structs to XML and builds the single header this system sends.
 * senderHeader fills only the token's Id, username and password with its text type. writeSecurity
 * declares the wsse and wsu prefixes, then writes Timestamp and UsernameToken only when set.
 * Within them it skips empty Ids, invalid times and unset optionals, so the sender header comes
 * out as Username then Password.
 */
#include "insurer/wsse.h"

#include "insurer/soapenvelope.h"

#include <QXmlStreamWriter>

namespace glimra::wsse {

namespace {
// Converted to UTC before formatting, so the written time never carries the local offset.
QString dateTimeUtc(const QDateTime &t) { return t.toUTC().toString(Qt::ISODate); }

// Used for the Nonce: an element in the secext namespace whose optional Id is qualified in the
// utility namespace.
void writeAttributed(QXmlStreamWriter &w, const QString &name, const AttributedString &value)
{
    const QString secext = QString::fromLatin1(kSecextNs);
    w.writeStartElement(secext, name);
    if (!value.Id.isEmpty())
        w.writeAttribute(QString::fromLatin1(kUtilityNs), QStringLiteral("Id"), value.Id);
    soap::writeText(w, value.Text);
    w.writeEndElement();
}
} // namespace

// Timestamp, Nonce and Created stay unset, so writeSecurity emits none of them for this header.
Security senderHeader(const QString &user, const QString &password)
{
    UsernameToken token;
    token.Id = QString::fromLatin1(kTokenId);
    token.Username = user;
    token.Password_.Text = password;
    token.Password_.Type_ = QString::fromLatin1(kPasswordTextType);
    Security s;
    s.UsernameToken_ = token;
    return s;
}

void writeSecurity(QXmlStreamWriter &w, const Security &security)
{
    const QString secext = QString::fromLatin1(kSecextNs);
    const QString utility = QString::fromLatin1(kUtilityNs);
    // Declared before the start element, so the prefixes attach to Security and its children reuse
    // them.
    w.writeNamespace(secext, QStringLiteral("wsse"));
    w.writeNamespace(utility, QStringLiteral("wsu"));
    w.writeStartElement(secext, QStringLiteral("Security"));
    if (security.Timestamp_) {
        const Timestamp &t = *security.Timestamp_;
        w.writeStartElement(utility, QStringLiteral("Timestamp"));
        if (!t.Id.isEmpty())
            w.writeAttribute(utility, QStringLiteral("Id"), t.Id);
        if (t.Created.isValid())
            w.writeTextElement(utility, QStringLiteral("Created"), dateTimeUtc(t.Created));
        if (t.Expires.isValid())
            w.writeTextElement(utility, QStringLiteral("Expires"), dateTimeUtc(t.Expires));
        w.writeEndElement();
    }
    if (security.UsernameToken_) {
        const UsernameToken &token = *security.UsernameToken_;
        w.writeStartElement(secext, QStringLiteral("UsernameToken"));
        if (!token.Id.isEmpty())
            w.writeAttribute(utility, QStringLiteral("Id"), token.Id);
        w.writeStartElement(secext, QStringLiteral("Username"));
        soap::writeText(w, token.Username);
        w.writeEndElement();
        w.writeStartElement(secext, QStringLiteral("Password"));
        // Type is written unqualified, while the Ids below go in the utility namespace.
        if (!token.Password_.Type_.isEmpty())
            w.writeAttribute(QStringLiteral("Type"), token.Password_.Type_);
        if (!token.Password_.Id.isEmpty())
            w.writeAttribute(utility, QStringLiteral("Id"), token.Password_.Id);
        soap::writeText(w, token.Password_.Text);
        w.writeEndElement();
        if (token.Nonce)
            writeAttributed(w, QStringLiteral("Nonce"), *token.Nonce);
        if (token.Created)
            w.writeTextElement(utility, QStringLiteral("Created"), dateTimeUtc(*token.Created));
        w.writeEndElement();
    }
    w.writeEndElement();
}

} // namespace glimra::wsse
