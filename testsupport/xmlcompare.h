#pragma once
// Compares two XML texts by structure: the same elements (namespace URI and local name) in the same
// order, the same attributes (namespace declarations and prefixes aside), and the same text in
// each element without children; white space between elements does not count. Prefixes are free,
// namespaces exact.
#include <QByteArray>
#include <QString>

namespace glimra::test {

// An empty text when they are the same; otherwise where and how they first differ.
QString xmlDifference(const QByteArray &expected, const QByteArray &actual);

} // namespace glimra::test
