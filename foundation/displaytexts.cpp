/*
 * Answers display-text lookups from three places in order: an optional lookup function, then a
 * process-wide key-to-text table, then the caller's fallback. The table is filled by loading
 * "key=text" files or by single inserts. The function is swapped in and out through
 * setDisplayTextSource, and both pieces of state live in function-local statics.
 */
#include "foundation/displaytexts.h"
#include "foundation/ansi.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

namespace glimra {

namespace {
QHash<QString, QString> &texts()
{
    static QHash<QString, QString> list;
    return list;
}
DisplayTextSource &source()
{
    static DisplayTextSource slot;
    return slot;
}
} // namespace

DisplayTextSource setDisplayTextSource(DisplayTextSource next)
{
    // Hands back the old source so a caller can put it back after a temporary replacement.
    DisplayTextSource previous = std::move(source());
    source() = std::move(next);
    return previous;
}

QString Display_text(const QString &key, const QString &fallback)
{
    if (source()) {
        QString text = source()(key);
        if (!text.isEmpty())
            return text;
    }
    // A table entry whose text is empty is returned as empty, not replaced by the fallback; only
    // the source's empty answer falls through.
    const auto it = texts().constFind(key);
    return it == texts().constEnd() ? fallback : it.value();
}

void Set_display_text(const QString &key, const QString &text) { texts().insert(key, text); }

void Clear_display_texts() { texts().clear(); }

bool Load_display_texts(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Get ekki lesið %1: %2").arg(fileName, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString content = utf8.decode(bytes);
    // One decoding error makes the whole file be read again in the ANSI code page, not just the
    // bad lines.
    if (utf8.hasError())
        content = fromAnsi(bytes);
    if (content.startsWith(QChar(0xFEFF)))
        content.remove(0, 1);
    for (QStringView line : QStringView(content).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // eq of 0 skips a line starting with "=", whose key would be empty; -1 skips lines with no
        // "=".
        if (eq <= 0)
            continue;
        // Only the key is trimmed, so the text keeps its spaces. A repeated key replaces the
        // earlier text, and entries already in the table are kept.
        texts().insert(line.left(eq).trimmed().toString(), line.mid(eq + 1).toString());
    }
    return true;
}

} // namespace glimra
