/*
 * Turns an HTTP reply body into text, and the text into a flat list of elements. decodeUtf8Reply
 * accepts only UTF-8. It refuses a non-UTF-8 charset, a UTF-16 byte-order mark, a non-UTF-8 XML
 * declaration or invalid bytes, each with a message that begins with subject. ReplyXml::read
 * parses the text with QXmlStreamReader under size, depth and element-count limits, and refuses
 * DOCTYPE and entity references. It records the elements in document order, each with its own text
 * and the index just past its last descendant. find, value, valueIn and values search that list.
 * Tag_value is a separate text search that does no parsing.
 */
#include "patients/replyreader.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace glimra {

namespace {
// Tag_value looks for the closing tag only within this many characters after the opening tag, so a
// longer value reads as absent.
constexpr int kTagWindow = 10000;

// Ignores case and removes surrounding quotes, so "\"UTF-8\"" and "utf8" both match. Every other
// spelling fails.
bool isUtf8Name(QByteArray name)
{
    name = name.trimmed().toLower();
    if (name.size() >= 2 && (name.startsWith('"') || name.startsWith('\'')))
        name = name.mid(1, name.size() - 2).trimmed();
    return name == "utf-8" || name == "utf8";
}

// The charset parameter of a content type ("text/xml; charset=ISO-8859-1"), empty without one.
QByteArray charsetOf(const QByteArray &contentType)
{
    for (const QByteArray &part : contentType.split(';')) {
        const QByteArray p = part.trimmed();
        if (p.toLower().startsWith("charset="))
            return p.mid(8).trimmed();
    }
    return {};
}

// The encoding an XML declaration names ("<?xml version="1.0" encoding="windows-1252"?>").
QByteArray declaredEncoding(const QByteArray &body)
{
    if (!body.startsWith("<?xml"))
        return {};
    // Reads a declaration only when it closes within the first 200 bytes. Otherwise no encoding is
    // reported.
    const int end = body.indexOf("?>");
    if (end < 0 || end > 200)
        return {};
    static const QRegularExpression re(QStringLiteral(R"(encoding\s*=\s*["']([^"']*)["'])"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(body.left(end)));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}
} // namespace

QString Tag_value(const QString &text, const QString &tag)
{
    if (tag.isEmpty())
        return {};
    const QString open = QLatin1Char('<') + tag;
    qsizetype at = 0;
    for (;;) {
        at = text.indexOf(open, at);
        if (at < 0)
            return {};
        const qsizetype after = at + open.size();
        // The name must be followed by '>', white space or '/', so a search for "ab" skips "<abc>"
        // and goes on after it.
        if (after < text.size() && (text[after] == u'>' || text[after].isSpace() || text[after] == u'/'))
            break;
        at = after; // "<tagname" of a longer name
    }
    const qsizetype close = text.indexOf(QLatin1Char('>'), at);
    // A self-closing "<tag/>" gives an empty value, as does an opening tag that is never closed by
    // '>'.
    if (close < 0 || text[close - 1] == u'/')
        return {};
    const QString window = text.mid(close + 1, kTagWindow);
    const qsizetype end = window.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'));
    return end < 0 ? QString() : window.left(end);
}

Result<QString> decodeUtf8Reply(const QByteArray &body, const QByteArray &contentType, const QString &subject)
{
    const QByteArray charset = charsetOf(contentType);
    // A charset in the content type must name UTF-8. With no charset, the checks go on to the
    // body.
    if (!charset.isEmpty() && !isUtf8Name(charset))
        return Result<QString>::failure(subject
            + QStringLiteral(" er á kóðuninni „%1“ en ætti að vera á UTF-8.")
                  .arg(QString::fromLatin1(charset.left(40))));
    if (body.startsWith("\xFF\xFE") || body.startsWith("\xFE\xFF"))
        return Result<QString>::failure(subject + QStringLiteral(" er á kóðuninni UTF-16 en ætti að vera á UTF-8."));
    QByteArray bytes = body;
    // The UTF-8 byte-order mark is removed first, because declaredEncoding reads a declaration
    // only at the very start of the body.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QByteArray declared = declaredEncoding(bytes);
    if (!declared.isEmpty() && !isUtf8Name(declared))
        return Result<QString>::failure(subject
            + QStringLiteral(" segist vera á kóðuninni „%1“ en ætti að vera á UTF-8.")
                  .arg(QString::fromLatin1(declared.left(40))));
    // A fresh decoder per call, so hasError reflects this body alone.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return Result<QString>::failure(
            subject + QStringLiteral(" er ekki á gildu UTF-8 (það er líklega á annarri kóðun) og var ekki lesið."));
    return text;
}

Result<ReplyXml> ReplyXml::read(const QString &text, const QString &subject, const ReplyLimits &limits)
{
    auto fail = [&](const QString &why) { return Result<ReplyXml>::failure(subject + QLatin1Char(' ') + why); };
    // The limit is compared with the text's length in UTF-16 code units, not with the body's
    // bytes.
    if (text.size() > limits.maxBytes)
        return fail(QStringLiteral("er of stórt (%1 stafir; mest %2) og var ekki lesið.")
                        .arg(text.size())
                        .arg(limits.maxBytes));
    ReplyXml out;
    // Stack of indices of open elements; the last entry is the innermost.
    QList<int> open; // the elements not yet ended
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            return fail(QStringLiteral("inniheldur skilgreiningu skjalagerðar (DOCTYPE), sem er ekki tekin gild."));
        case QXmlStreamReader::EntityReference:
            return fail(QStringLiteral("vísar í eininguna „%1“, sem er ekki skilgreind.").arg(xml.name().toString()));
        case QXmlStreamReader::StartElement: {
            if (open.size() >= limits.maxDepth)
                return fail(QStringLiteral("er of djúpt (fleiri en %1 liðir hver innan í öðrum) og var ekki lesið.")
                                .arg(limits.maxDepth));
            if (out.m_elements.size() >= limits.maxElements)
                return fail(
                    QStringLiteral("hefur of marga liði (fleiri en %1) og var ekki lesið.").arg(limits.maxElements));
            // end starts at 0. At the element's end tag it becomes the element count at that
            // moment, one past its last descendant. For example, <a><b/></a> gives a at 0 with end
            // 2, and b at 1 with end 2.
            out.m_elements.append({ xml.name().toString(), QString(), 0 });
            open.append(int(out.m_elements.size()) - 1);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.isEmpty())
                out.m_elements[open.takeLast()].end = int(out.m_elements.size());
            break;
        case QXmlStreamReader::Characters:
            // Text goes only to the innermost open element, so a parent's own text leaves out its
            // children's.
            if (!open.isEmpty())
                out.m_elements[open.last()].text += xml.text();
            break;
        default:
            break;
        }
    }
    if (xml.hasError()) {
        // A cut-off reply gets its own message with the number of characters received. Other
        // errors report the line, and the column too when the error does not name an entity.
        if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            return fail(QStringLiteral("er slitið: það endar í miðju skjali (%1 stafir bárust).").arg(text.size()));
        if (xml.errorString().contains(QLatin1String("ntity")))
            return fail(
                QStringLiteral("vísar í einingu (entity) sem er ekki skilgreind (lína %1).").arg(xml.lineNumber()));
        return fail(QStringLiteral("er ekki gilt XML-skjal (villa í línu %1, dálki %2).")
                        .arg(xml.lineNumber())
                        .arg(xml.columnNumber()));
    }
    // A reply with no element at all counts as empty.
    if (out.m_elements.isEmpty())
        return fail(QStringLiteral("er tómt."));
    return out;
}

// Returns the first index in [from, to) whose name matches. An upper bound past the list is
// clipped to its size.
int ReplyXml::find(const QString &tag, int from, int to) const
{
    for (int i = from; i < to && i < m_elements.size(); ++i)
        if (m_elements[i].name == tag)
            return i;
    return -1;
}

// Joins the element's text with every element up to its end, that is its descendants in document
// order, then trims. For example, <a>x<b>y</b>z</a> gives "xzy", since a itself holds "xz".
QString ReplyXml::textOf(int element) const
{
    QString text;
    for (int i = element; i < m_elements[element].end; ++i)
        text += m_elements[i].text;
    return text.trimmed();
}

QString ReplyXml::value(const QString &tag) const
{
    const int i = find(tag, 0, int(m_elements.size()));
    return i < 0 ? QString() : textOf(i);
}

// Indices of every element whose name begins with prefix, in document order.
QList<int> ReplyXml::elementsStartingWith(const QString &prefix) const
{
    QList<int> out;
    for (int i = 0; i < m_elements.size(); ++i)
        if (m_elements[i].name.startsWith(prefix))
            out.append(i);
    return out;
}

// Searches only the element's descendants, the range element + 1 up to its end. An index out of
// range gives an empty text.
QString ReplyXml::valueIn(int element, const QString &tag) const
{
    if (element < 0 || element >= m_elements.size())
        return {};
    const int i = find(tag, element + 1, m_elements[element].end);
    return i < 0 ? QString() : textOf(i);
}

// Every element with this name, nested ones included, each joined by textOf.
QStringList ReplyXml::values(const QString &tag) const
{
    QStringList out;
    for (int i = 0; i < m_elements.size(); ++i)
        if (m_elements[i].name == tag)
            out.append(textOf(i));
    return out;
}

} // namespace glimra
