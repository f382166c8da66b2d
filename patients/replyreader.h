#pragma once
// Reading the replies of the outside look-up services (the national registry, the phone
// directory). A reply is taken only in the encoding the service speaks (UTF-8) and, when it is
// XML, read whole by an XML reader that refuses document type definitions (and so every entity
// of its own, external or nested) and stops at a size, a depth and a number of elements. Every
// refusal is an Icelandic message naming the cause; nothing in a reply can make the reader run
// long or take much memory.
//
// Tag_value is the plain text rule the services' error pages and the phone directory's reply
// marker rely on; it is used only where a reply need not be XML.
#include "foundation/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace glimra {

struct ReplyLimits {
    qint64 maxBytes = 1024 * 1024; // the largest reply read
    int maxDepth = 32; // elements inside each other
    int maxElements = 20000;
};

// The text between the first "<tag>" (or "<tag " with attributes) and the next "</tag>" after
// it, searched for within the 10000 characters that follow the opening tag; empty when either is
// missing.
QString Tag_value(const QString &text, const QString &tag);

// The reply's bytes as text. The service speaks UTF-8: a reply that says it is in another encoding
// (its content type or XML declaration), starts with the mark of another, or is not valid UTF-8
// is refused with a message beginning with `subject` ("Svarið frá Þjóðskrá"). A UTF-8 byte-order
// mark is dropped.
Result<QString> decodeUtf8Reply(const QByteArray &body, const QByteArray &contentType, const QString &subject);

// A reply read whole by the XML reader: the elements in document order with their text.
class ReplyXml {
public:
    // The message when it cannot be read begins with `subject`.
    static Result<ReplyXml> read(const QString &text, const QString &subject, const ReplyLimits &limits = {});

    // The trimmed text of the first element of that name (without namespace prefix) anywhere in
    // the reply; empty when there is none.
    QString value(const QString &tag) const;
    bool has(const QString &tag) const { return find(tag, 0, m_elements.size()) >= 0; }
    // The elements whose name begins with the prefix ("XMLFJOLSK1"), in document order.
    QList<int> elementsStartingWith(const QString &prefix) const;
    // The trimmed text of the first element of that name inside the element.
    QString valueIn(int element, const QString &tag) const;
    // The trimmed texts of every element of that name, in document order.
    QStringList values(const QString &tag) const;

private:
    struct Element {
        QString name; // local name
        QString text; // character data directly inside it
        int end = 0; // one past its last descendant
    };
    int find(const QString &tag, int from, int to) const;
    QString textOf(int element) const;
    QList<Element> m_elements;
};

} // namespace glimra
