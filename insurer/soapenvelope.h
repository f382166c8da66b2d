#pragma once
// The SOAP 1.1 envelope of the insurer's service, written with QXmlStreamWriter and read with
// QXmlStreamReader. Writing: the XML declaration (UTF-8), the envelope with the security header
// and the operation's body element (tlk.h gives the form). Reading is strict and bounded:
//   - the answer must be well-formed XML with the SOAP 1.1 envelope, a Body and one entry in it:
//     the operation's response wrapper (its name and namespace exact) or a Fault;
//   - a document type declaration, an entity reference or a processing instruction is refused
//     before anything in it is read, so no external entity is fetched and no entity is expanded;
//   - nesting deeper than kMaxDepth, more than kMaxNodes elements or a body larger than
//     kMaxAnswerBytes (the transport stops reading there) are refused;
//   - namespace prefixes are free, namespaces are compared exactly.
#include "foundation/result.h"
#include "insurer/tlk.h"
#include "insurer/wsse.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QXmlStreamWriter;

namespace glimra::soap {

inline constexpr char kEnvelopeNs[] = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr char kXsiNs[] = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr int kMaxDepth = 32;
inline constexpr int kMaxNodes = 100000;
inline constexpr qint64 kMaxAnswerBytes = 4 * 1024 * 1024;

// One element of a read answer.
struct XmlNode {
    QString ns; // namespace URI, empty when unqualified
    QString name; // local name
    QString text; // the character data directly inside
    QList<XmlNode> children;
    bool nil = false; // xsi:nil="true"
    qint64 line = 0;

    // The children of that namespace and local name.
    QList<const XmlNode *> childrenNamed(const QString &childNs, const QString &childName) const;
    bool hasElementChildren() const { return !children.isEmpty(); }
};

// Text content as the service must receive it: characters XML cannot carry are dropped, and a
// carriage return is written as a character reference so that the CR LF line ends of a document
// reach the service as they are (a parser would otherwise turn CR LF into LF).
void writeText(QXmlStreamWriter &writer, const QString &text);
QString xmlSafeText(const QString &text);

// A parameter in its lexical form: integers in decimal, date-times as the local date and time
// without a zone ("2024-02-15T00:00:00").
QString integerText(qint32 value);
QString dateTimeText(const QDateTime &value);

// The request envelope of an operation; values are the parameters' lexical forms in the order of
// the operation's table.
QByteArray writeRequest(const tlk::OperationDef &op, const QStringList &values, const wsse::Security &security);

// An answer: a fault, or the result element (none when the wrapper holds no result element or it
// is nil: every field then keeps its default).
struct Answer {
    bool fault = false;
    QString faultcode;
    QString faultstring;
    std::optional<qint32> errorNumber; // detail ServiceException/errorNumber
    std::optional<XmlNode> result;
};

// Reads the answer to the operation; a failure is a message for the user.
Result<Answer> readAnswer(const QByteArray &body, const tlk::OperationDef &op);

// Reads a whole XML text into a tree with the same rules (no DTD, entities, processing
// instructions; the depth and node limits). Used for the answer and by the tests.
Result<XmlNode> readTree(const QByteArray &xml);

} // namespace glimra::soap
