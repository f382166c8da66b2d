#pragma once
// The WS-Security 1.0 header types (OASIS "secext" and "utility" namespaces) and the one header
// this system sends: a Security header (not marked mustUnderstand) holding one UsernameToken
// with the attribute wsu:Id "Einkenni", its Username and its Password (Type PasswordText), in
// the schema's order (Username before Password). No Timestamp, Nonce or Created is sent.
#include <QDateTime>
#include <QString>
#include <optional>

class QXmlStreamWriter;

namespace glimra::wsse {

inline constexpr char kSecextNs[] = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
inline constexpr char kUtilityNs[]
    = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
inline constexpr char kPasswordTextType[]
    = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordText";
// The fault code of an expired message (tTimestampFault), as written.
inline constexpr char kMessageExpired[] = "wsu:MessageExpired";
// The Id of the token this system sends.
inline constexpr char kTokenId[] = "Einkenni";

struct AttributedString {
    QString Text;
    QString Id; // optional, qualified in the utility namespace
};

struct Password : AttributedString {
    QString Type_; // written as the unqualified attribute Type
};

struct Timestamp {
    QDateTime Created;
    QDateTime Expires;
    QString Id;
};

struct UsernameToken {
    QString Username;
    Password Password_;
    std::optional<AttributedString> Nonce;
    std::optional<QDateTime> Created;
    QString Id;
};

struct Security {
    std::optional<Timestamp> Timestamp_;
    std::optional<UsernameToken> UsernameToken_;
};

// The header every call carries: the sender id and the password as text.
Security senderHeader(const QString &user, const QString &password);

// Writes the Security element (with the members that are set) at the writer's position.
void writeSecurity(QXmlStreamWriter &writer, const Security &security);

} // namespace glimra::wsse
