/*
 * Builds the SOAP 1.1 request for an insurer operation and reads the insurer's answer back into an
 * Answer. writeRequest puts the WS-Security header in the Header and one element per operation
 * parameter in the Body, with text cut down to legal XML characters. readTree turns the answer
 * bytes into an XmlNode tree and rejects documents with declarations, entity references,
 * processing instructions, or too many bytes, levels or elements. readAnswer builds on readTree:
 * it checks the envelope's shape, then reads either the Fault fields or the operation's Response
 * wrapper and its result element. Every failure is an Icelandic message in a Result failure.
 */
#include "insurer/soapenvelope.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace glimra::soap {

namespace {
QString u8(const char *s) { return QString::fromUtf8(s); }

// Clark notation used only in error messages, e.g. ns "urn:a" and name "B" give "{urn:a}B"; an
// empty ns gives the bare name.
QString qualified(const QString &ns, const QString &name)
{
    return ns.isEmpty() ? name : QLatin1Char('{') + ns + QLatin1Char('}') + name;
}

// The XML 1.0 Char range: controls below 0x20 other than tab, LF and CR are excluded, as are the
// surrogate block 0xD800–0xDFFF and 0xFFFE/0xFFFF.
bool xmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

QString invalidXml(const QString &why) { return u8("Svar SÍ er ekki gilt XML: %1").arg(why); }
} // namespace

// Name and namespace must both match exactly, so an empty childNs finds only unqualified children;
// the pointers point into children and last only as long as this node stays alive and unchanged.
QList<const XmlNode *> XmlNode::childrenNamed(const QString &childNs, const QString &childName) const
{
    QList<const XmlNode *> out;
    for (const XmlNode &c : children)
        if (c.name == childName && c.ns == childNs)
            out << &c;
    return out;
}

// Illegal characters are dropped, not replaced, e.g. "a\x01b" becomes "ab"; toUcs4 joins surrogate
// pairs, so characters above 0xFFFF are tested and kept whole.
QString xmlSafeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (char32_t c : text.toUcs4())
        if (xmlChar(c))
            out += QString::fromUcs4(&c, 1);
    return out;
}

// A raw CR would be turned into LF by the receiver's parser, so each CR is written as the
// reference &#13;, e.g. "a\r\nb" gives "a&#13;\nb"; empty pieces are skipped, so a lone "\r"
// writes only the reference.
void writeText(QXmlStreamWriter &writer, const QString &text)
{
    const QStringList parts = xmlSafeText(text).split(QLatin1Char('\r'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            writer.writeEntityReference(QStringLiteral("#13"));
        if (!parts[i].isEmpty())
            writer.writeCharacters(parts[i]);
    }
}

QString integerText(qint32 value) { return QString::number(value); }

// An invalid value gives an empty string; the text carries no zone offset.
QString dateTimeText(const QDateTime &value)
{
    if (!value.isValid())
        return {};
    // In the practice's own time, whatever zone the value was made in: a treatment date given as
    // local midnight must never be sent as the evening before.
    return value.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}

// Values pair with op.params by position: a missing value gives an empty element because
// values.value returns an empty string, and extra values are ignored; parameter elements are
// written without a namespace.
QByteArray writeRequest(const tlk::OperationDef &op, const QStringList &values, const wsse::Security &security)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"));
    const QString env = QString::fromLatin1(kEnvelopeNs);
    const QString tns = QString::fromLatin1(tlk::kTargetNamespace);
    w.writeNamespace(env, QStringLiteral("soap"));
    w.writeStartElement(env, QStringLiteral("Envelope"));
    w.writeStartElement(env, QStringLiteral("Header"));
    wsse::writeSecurity(w, security);
    w.writeEndElement();
    w.writeStartElement(env, QStringLiteral("Body"));
    w.writeNamespace(tns, QStringLiteral("tlk"));
    w.writeStartElement(tns, QString::fromLatin1(op.name));
    for (size_t i = 0; i < op.params.size(); ++i) {
        w.writeStartElement(QString::fromLatin1(op.params[i].name));
        writeText(w, values.value(qsizetype(i)));
        w.writeEndElement();
    }
    w.writeEndElement(); // operation
    w.writeEndElement(); // Body
    w.writeEndElement(); // Envelope
    w.writeEndDocument();
    return out;
}

// The size limit is checked before any parsing; stack holds the open elements, and each end
// element moves the finished node into its parent, or into root when none is left open.
Result<XmlNode> readTree(const QByteArray &xml)
{
    if (xml.size() > kMaxAnswerBytes)
        return Result<XmlNode>::failure(
            u8("Svar SÍ er of stórt (meira en %1 MB) og var ekki lesið.").arg(kMaxAnswerBytes / (1024 * 1024)));
    QXmlStreamReader r(xml);
    QList<XmlNode> stack;
    std::optional<XmlNode> root;
    int nodes = 0;
    const QString xsi = QString::fromLatin1(kXsiNs);
    while (!r.atEnd()) {
        switch (r.readNext()) {
        // A DOCTYPE is refused outright, so the answer can declare no entities; any entity
        // reference the reader reports is refused as well.
        case QXmlStreamReader::DTD:
            return Result<XmlNode>::failure(u8("Svar SÍ inniheldur skjalgerðarskilgreiningu (DOCTYPE), sem er ekki "
                                               "leyfð; svarinu var hafnað."));
        case QXmlStreamReader::EntityReference:
            return Result<XmlNode>::failure(u8("Svar SÍ vísar í einingu (&%1;), sem er ekki leyfð; svarinu var "
                                               "hafnað.")
                                                .arg(r.name().toString()));
        case QXmlStreamReader::ProcessingInstruction:
            return Result<XmlNode>::failure(u8("Svar SÍ inniheldur vinnslufyrirmæli (<?%1 ...?>), sem eru ekki "
                                               "leyfð í SOAP-skeyti; svarinu var hafnað.")
                                                .arg(r.processingInstructionTarget().toString()));
        case QXmlStreamReader::StartElement: {
            // Tested before the push, so at most kMaxDepth elements are ever open; nodes counts
            // every start element in the document.
            if (stack.size() >= kMaxDepth)
                return Result<XmlNode>::failure(
                    u8("Svar SÍ er of djúpt hreiðrað (meira en %1 stig); svarinu var hafnað.").arg(kMaxDepth));
            if (++nodes > kMaxNodes)
                return Result<XmlNode>::failure(
                    u8("Svar SÍ hefur of mörg einindi (meira en %1); svarinu var hafnað.").arg(kMaxNodes));
            XmlNode n;
            n.ns = r.namespaceUri().toString();
            n.name = r.name().toString();
            n.line = r.lineNumber();
            // Only "true" or "1" in the xsi namespace mark a node as nil; an xsi:nil without the
            // namespace, or any other value, is ignored.
            const QStringView nil = r.attributes().value(xsi, QStringLiteral("nil"));
            n.nil = nil == u"true" || nil == u"1";
            stack.push_back(std::move(n));
            break;
        }
        case QXmlStreamReader::EndElement: {
            XmlNode n = std::move(stack.back());
            stack.pop_back();
            if (stack.isEmpty())
                root = std::move(n);
            else
                stack.back().children.push_back(std::move(n));
            break;
        }
        case QXmlStreamReader::Characters:
            // Text between child elements, whitespace included, is added to the innermost open
            // element; text outside the root is dropped.
            if (!stack.isEmpty())
                stack.back().text += r.text();
            break;
        default:
            break;
        }
    }
    // atEnd also becomes true on a parse error, so malformed or cut-off XML is caught here after
    // the loop, with its position.
    if (r.hasError())
        return Result<XmlNode>::failure(
            invalidXml(u8("%1 (lína %2, dálkur %3).").arg(r.errorString()).arg(r.lineNumber()).arg(r.columnNumber())));
    if (!root)
        return Result<XmlNode>::failure(invalidXml(u8("svarið er tómt.")));
    return *root;
}

// An envelope that is not SOAP 1.1, a missing or repeated Body, or a Body that does not hold
// exactly one element each end in a failure.
Result<Answer> readAnswer(const QByteArray &body, const tlk::OperationDef &op)
{
    Result<XmlNode> tree = readTree(body);
    if (!tree)
        return Result<Answer>::failure(tree.error());
    const XmlNode &envelope = *tree;
    const QString env = QString::fromLatin1(kEnvelopeNs);
    if (envelope.ns != env || envelope.name != u"Envelope")
        return Result<Answer>::failure(
            u8("Svar SÍ er ekki SOAP 1.1-umslag (rótin er %1).").arg(qualified(envelope.ns, envelope.name)));
    const QList<const XmlNode *> bodies = envelope.childrenNamed(env, QStringLiteral("Body"));
    if (bodies.size() != 1)
        return Result<Answer>::failure(
            bodies.isEmpty() ? u8("Svar SÍ hefur engan Body-hluta.") : u8("Svar SÍ hefur fleiri en einn Body-hluta."));
    const XmlNode &b = *bodies.front();
    if (b.children.size() != 1)
        return Result<Answer>::failure(b.children.isEmpty()
                ? u8("Svar SÍ er tómt (ekkert í Body-hluta).")
                : u8("Svar SÍ hefur %1 einindi í Body-hluta en á að hafa eitt.").arg(b.children.size()));
    const XmlNode &entry = b.children.front();

    Answer answer;
    // A Fault comes back as a successful Result with fault set, so callers must test answer.fault;
    // only unqualified children are read, and faultcode is trimmed while faultstring is kept as
    // sent.
    if (entry.ns == env && entry.name == u"Fault") {
        answer.fault = true;
        for (const XmlNode &c : entry.children) {
            if (!c.ns.isEmpty())
                continue;
            if (c.name == u"faultcode")
                answer.faultcode = c.text.trimmed();
            else if (c.name == u"faultstring")
                answer.faultstring = c.text;
            else if (c.name == u"detail") {
                // errorNumber is read from detail/ServiceException in any namespace; if several
                // parse as numbers, the last one wins.
                for (const XmlNode &d : c.children) {
                    if (d.name != u"ServiceException")
                        continue;
                    for (const XmlNode &f : d.children) {
                        bool ok = false;
                        const int n = f.text.trimmed().toInt(&ok);
                        if (f.name == u"errorNumber" && ok)
                            answer.errorNumber = n;
                    }
                }
            }
        }
        return answer;
    }

    const QString tns = QString::fromLatin1(tlk::kTargetNamespace);
    // E.g. an operation named "X" must answer with {tns}XResponse.
    const QString wrapper = QString::fromLatin1(op.name) + QStringLiteral("Response");
    if (entry.ns != tns || entry.name != wrapper)
        return Result<Answer>::failure(u8("Óvænt svar frá SÍ: vænst var %1 en svarið er %2.")
                                           .arg(qualified(tns, wrapper), qualified(entry.ns, entry.name)));
    // The result element is unqualified; when it is absent or nil, answer.result stays at its
    // default, and two or more are a failure.
    const QList<const XmlNode *> results = entry.childrenNamed(QString(), QString::fromLatin1(op.resultElement));
    if (results.size() > 1)
        return Result<Answer>::failure(u8("Óvænt svar frá SÍ: %1 kemur %2 sinnum fyrir.")
                                           .arg(QString::fromLatin1(op.resultElement))
                                           .arg(results.size()));
    if (!results.isEmpty() && !results.front()->nil)
        answer.result = *results.front();
    return answer;
}

} // namespace glimra::soap
