/*
 * Parses both texts into small Element trees with QXmlStreamReader and walks them side by side. It
 * returns a description of the first place where they differ, or an empty string when they match.
 * Elements and attribute keys are written as {namespace}name, so prefixes play no part. The path
 * in a message is built from the same names, as in /{}order/{}line. A parse error in either text
 * is reported before any comparison is made.
 */
#include "testsupport/xmlcompare.h"

#include <QList>
#include <QMap>
#include <QXmlStreamReader>

namespace glimra::test {

namespace {
struct Element {
    QString ns, name, text;
    QMap<QString, QString> attributes; // "{ns}name" -> value
    QList<Element> children;
};

bool read(const QByteArray &xml, Element *root, QString *why)
{
    QXmlStreamReader r(xml);
    QList<Element> stack;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            Element e;
            e.ns = r.namespaceUri().toString();
            e.name = r.name().toString();
            // While the reader processes namespaces, namespace declarations are not part of
            // attributes(), so xmlns attributes never reach the map.
            for (const QXmlStreamAttribute &a : r.attributes())
                e.attributes.insert(
                    QLatin1Char('{') + a.namespaceUri().toString() + QLatin1Char('}') + a.name().toString(),
                    a.value().toString());
            stack.push_back(e);
            break;
        }
        case QXmlStreamReader::EndElement: {
            // The element closed last is the root once the stack is empty; children are appended
            // in document order.
            Element e = stack.takeLast();
            if (stack.isEmpty())
                *root = e;
            else
                stack.back().children.push_back(e);
            break;
        }
        case QXmlStreamReader::Characters:
            // All character data is gathered, white space included; compare() looks at it only for
            // elements without children, which keeps indentation between elements out of the
            // comparison.
            if (!stack.isEmpty())
                stack.back().text += r.text();
            break;
        // Comments, processing instructions and the document prolog fall here and are ignored.
        default:
            break;
        }
    }
    if (r.hasError()) {
        *why = r.errorString() + QStringLiteral(" at line ") + QString::number(r.lineNumber());
        return false;
    }
    return true;
}

QString name(const Element &e) { return QLatin1Char('{') + e.ns + QLatin1Char('}') + e.name; }

QString compare(const Element &a, const Element &b, const QString &path)
{
    const QString here = path + QLatin1Char('/') + name(a);
    // A name mismatch is reported at the parent's path, because this element's own path would name
    // only one side.
    if (a.ns != b.ns || a.name != b.name)
        return QStringLiteral("%1: expected element %2, found %3").arg(path, name(a), name(b));
    if (a.attributes != b.attributes) {
        QStringList ea, eb;
        for (auto it = a.attributes.cbegin(); it != a.attributes.cend(); ++it)
            ea << it.key() + QLatin1Char('=') + it.value();
        for (auto it = b.attributes.cbegin(); it != b.attributes.cend(); ++it)
            eb << it.key() + QLatin1Char('=') + it.value();
        return QStringLiteral("%1: attributes [%2], found [%3]")
            .arg(here, ea.join(QLatin1Char(' ')), eb.join(QLatin1Char(' ')));
    }
    // Text counts only when neither side has children; when just one side has children, the
    // child-count check below reports it.
    if (a.children.isEmpty() && b.children.isEmpty()) {
        if (a.text != b.text)
            return QStringLiteral("%1: text \"%2\", found \"%3\"").arg(here, a.text, b.text);
        return {};
    }
    // For example, expected children {}a {}b against actual {}a gives "/{}r: children [{}a {}b],
    // found [{}a]".
    if (a.children.size() != b.children.size()) {
        QStringList ea, eb;
        for (const Element &c : a.children)
            ea << name(c);
        for (const Element &c : b.children)
            eb << name(c);
        return QStringLiteral("%1: children [%2], found [%3]")
            .arg(here, ea.join(QLatin1Char(' ')), eb.join(QLatin1Char(' ')));
    }
    // Children are compared in order, and the first difference found anywhere below ends the walk.
    for (qsizetype i = 0; i < a.children.size(); ++i)
        if (QString d = compare(a.children[i], b.children[i], here); !d.isEmpty())
            return d;
    return {};
}
} // namespace

QString xmlDifference(const QByteArray &expected, const QByteArray &actual)
{
    Element a, b;
    QString why;
    if (!read(expected, &a, &why))
        return QStringLiteral("expected XML does not parse: ") + why;
    if (!read(actual, &b, &why))
        return QStringLiteral("actual XML does not parse: ") + why;
    return compare(a, b, QString());
}

} // namespace glimra::test
