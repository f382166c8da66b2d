/*
 * Maps control-set and character-set codes to their names and parses Ctrl.txt and the four
 * character-set files into a ControlTable and one CharTranslation per set. fromFolder reads the
 * files, fromLines parses them, and each unreadable line or missing file becomes a problems entry
 * instead of stopping the load. Text reaches the printer in two steps: ansiInverse turns a Unicode
 * character into a code-page byte (or ansiFallback picks a plain substitute), and the loaded table
 * turns that byte into the printer's own byte.
 */
#include "printing/printresources.h"

#include "foundation/ansi.h"
#include "settings/inifile.h"
#include "shell/startup.h"

#include <QFile>
#include <vector>

namespace glimra {

namespace {
// The order must follow the ControlSet values, because controlSetName indexes this array by code.
const char *const kSetNames[kControlSets] = { "OKI", "STAR", "WIN", "FILE", "SCR", "LQ300", "IBM" };
const char *const kCharSetNames[kCharSets] = { "Latin1", "PC861", "Roman8", "PC850" };

// Unicode -> Windows code page, made once from the code page's own decoding so that the two
// directions cannot disagree.
const std::vector<qint16> &ansiInverse()
{
    // Built on the first call. All 65536 UTF-16 units start at -1, and only bytes that decode to
    // exactly one character are entered; if two bytes decode to the same character, the higher
    // byte wins because it is written later.
    static const std::vector<qint16> inverse = [] {
        std::vector<qint16> t(0x10000, -1);
        for (int b = 0; b < 256; ++b) {
            const QString s = fromAnsi(QByteArray(1, char(b)));
            if (s.size() == 1)
                t[s.at(0).unicode()] = qint16(b);
        }
        return t;
    }();
    return inverse;
}

// "$1B" is read as hexadecimal 27 and "27" as decimal 27. Blanks around the text are ignored,
// anything outside 0..255 is rejected, and *code is left untouched on failure.
bool parseCode(const QString &text, int *code)
{
    const QString t = text.trimmed();
    bool ok = false;
    const int v = t.startsWith(QLatin1Char('$')) ? t.mid(1).toInt(&ok, 16) : t.toInt(&ok, 10);
    if (!ok || v < 0 || v > 255)
        return false;
    *code = v;
    return true;
}
} // namespace

QString controlSetName(int code)
{
    return code >= 0 && code < kControlSets ? QString::fromLatin1(kSetNames[code]) : QString();
}

bool isTextPrinterSet(int code)
{
    // The code is cast without a range check; a code outside 0..6 matches none of the four sets
    // and yields false.
    const auto c = ControlSet(code);
    return c == ControlSet::Oki || c == ControlSet::Star || c == ControlSet::Lq300 || c == ControlSet::Ibm;
}

QString charSetName(int code)
{
    return code >= 0 && code < kCharSets ? QString::fromLatin1(kCharSetNames[code]) : QString();
}

// A char16_t is always below 0x10000, so it always indexes inside the table.
int ansiCode(char16_t c) { return ansiInverse()[c]; }

int ansiFallback(QChar c)
{
    // NFKD splits an accented letter into its base and combining marks. For 'ő' (U+0151), which
    // the code page lacks, the pieces are 'o' and U+030B, and the first piece with a printable
    // ASCII code wins, giving 0x6F.
    const QString plain = QString(c).normalized(QString::NormalizationForm_KD);
    for (const QChar p : plain) {
        const int code = ansiCode(p.unicode());
        if (code >= 0x20 && code < 0x7F)
            return code;
    }
    return '?';
}

// ---- Ctrl.txt ------------------------------------------------------------------------------

void ControlTable::load(const QStringList &lines, QStringList *problems)
{
    // Cleared first, so each call replaces the table instead of adding to it.
    m_lines.clear();
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        const int colon = line.indexOf(QLatin1Char(':'));
        // The '=' is searched only after the colon, and at least one character must lie between
        // them. "OKI:reset=27,$40" gives set "OKI", name "reset" and bytes 1B 40; ":bold=27" gives
        // an empty set, which applies to every set.
        const int equals = line.indexOf(QLatin1Char('='), colon + 1);
        Line out;
        bool ok = colon >= 0 && equals > colon + 1;
        if (ok) {
            out.set = line.left(colon).trimmed();
            out.name = line.mid(colon + 1, equals - colon - 1).trimmed();
            const QString value = line.mid(equals + 1).trimmed();
            // An empty value is accepted and yields an empty sequence.
            if (!value.isEmpty()) {
                for (const QString &part : value.split(QLatin1Char(','))) {
                    int code = 0;
                    // A single unreadable code discards the whole line, not just that code.
                    if (!parseCode(part, &code)) {
                        ok = false;
                        break;
                    }
                    out.codes.append(char(code));
                }
            }
            // A name made only of blanks trims to empty and is rejected.
            ok = ok && !out.name.isEmpty();
        }
        if (ok)
            m_lines.append(out);
        else if (problems)
            *problems
                << QStringLiteral("Ctrl.txt, lína %1: „%2“ er ekki á forminu SETT:nafn=kóðar").arg(i + 1).arg(line);
    }
}

std::optional<QByteArray> ControlTable::find(const QString &setName, const QString &name) const
{
    const Line *common = nullptr;
    // A line for the requested set returns at once, even if a common line came earlier. Among
    // common lines only the first is kept.
    for (const Line &l : m_lines) {
        if (l.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!l.set.isEmpty() && l.set.compare(setName, Qt::CaseInsensitive) == 0)
            return l.codes;
        if (l.set.isEmpty() && !common)
            common = &l;
    }
    if (common)
        return common->codes;
    return std::nullopt;
}

// ---- Character tables ----------------------------------------------------------------------

CharTranslation::CharTranslation()
{
    // Every byte maps to itself unless a line of the table overrides it.
    for (int i = 0; i < 256; ++i)
        m_table[size_t(i)] = static_cast<unsigned char>(i);
}

void CharTranslation::load(const QStringList &lines, QStringList *problems)
{
    *this = CharTranslation();
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // A trailing CR is removed here because fromLines callers may pass lines that still end in
        // one.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // The source is the line's first character converted to the code page; a character outside
        // the code page makes the line unreadable.
        const int source = ansiCode(line.at(0).unicode());
        const QString rest = line.mid(1);
        int target = -1;
        // Three forms are accepted: "é\x82" reads the hexadecimal byte 0x82, "a\," takes the
        // character after the backslash, and "ab" takes the single character. A two-character rest
        // such as "\x" is not hexadecimal; it maps to the letter x.
        if (rest.size() == 4 && rest.startsWith(QLatin1String("\\x"), Qt::CaseInsensitive)) {
            bool ok = false;
            const int v = rest.mid(2).toInt(&ok, 16);
            if (ok)
                target = v;
        } else if (rest.size() == 2 && rest.at(0) == QLatin1Char('\\')) {
            target = ansiCode(rest.at(1).unicode());
        } else if (rest.size() == 1) {
            target = ansiCode(rest.at(0).unicode());
        }
        if (source >= 0 && target >= 0)
            m_table[size_t(source)] = static_cast<unsigned char>(target);
        else if (problems)
            *problems << QStringLiteral("lína %1: „%2“ er ekki stafur og staðgengill hans").arg(i + 1).arg(line);
    }
}

void CharTranslation::appendBytes(const QString &text, QByteArray &out, int *substituted) const
{
    const auto &inverse = ansiInverse();
    const qsizetype start = out.size();
    // Space is reserved for one byte per UTF-16 unit, the most the loop can write. The write
    // pointer then runs ahead, and the array is cut back to what was written.
    out.resize(start + text.size());
    char *p = out.data() + start;
    for (const QChar c : text) {
        int code = inverse[c.unicode()];
        if (code < 0) {
            // A character beyond the BMP is a surrogate pair. Its high surrogate goes through the
            // fallback and is counted; the low one is skipped, so the pair yields one byte and one
            // count.
            if (c.isLowSurrogate())
                continue; // the pair's first half already stood for the character
            code = ansiFallback(c);
            if (substituted)
                ++*substituted;
        }
        *p++ = char(m_table[size_t(code)]);
    }
    out.resize(p - out.constData());
}

// ---- Loading -------------------------------------------------------------------------------

PrintResources PrintResources::fromLines(const QStringList &ctrlLines, const QMap<QString, QStringList> &charTables)
{
    PrintResources r;
    r.controls.load(ctrlLines, &r.problems);
    for (int i = 0; i < kCharSets; ++i) {
        const QString name = charSetName(i);
        QStringList problems;
        // A set with no entry in charTables gets an empty list and so stays the identity.
        r.charSets[size_t(i)].load(charTables.value(name), &problems);
        for (const QString &p : problems)
            r.problems << name + QStringLiteral(".txt, ") + p;
    }
    return r;
}

PrintResources PrintResources::fromFolder(const QString &folder)
{
    QStringList missing;
    // A file that cannot be found or opened is noted in missing and gives an empty list. The
    // lookup lets file names differ in letter case.
    auto lines = [&](const QString &file) {
        const QString path = findFileNoCase(folder, file);
        QFile f(path);
        if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
            missing << QStringLiteral("%1 vantar í %2").arg(file, folder);
            return QStringList();
        }
        QString text = decodeSettingsText(f.readAll());
        // CRLF is turned into LF before splitting, so lines do not end in CR.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        return text.split(QLatin1Char('\n'));
    };
    QMap<QString, QStringList> tables;
    const QStringList ctrl = lines(QStringLiteral("Ctrl.txt"));
    for (int i = 0; i < kCharSets; ++i)
        tables.insert(charSetName(i), lines(charSetName(i) + QStringLiteral(".txt")));
    PrintResources r = fromLines(ctrl, tables);
    // Missing-file messages are placed before the parse problems.
    r.problems = missing + r.problems;
    return r;
}

} // namespace glimra
