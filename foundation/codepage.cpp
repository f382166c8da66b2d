/*
 * Fills and applies a Char_Xlat byte table. read_from_file first clears the table with Init and
 * checks the XLC header line. It then reads tokens across all following lines, pairing each code
 * with the next one and storing each good pair through add. set_win_861 adds a built-in list of
 * pairs instead. The xlate functions return their input while nel is zero; otherwise each byte is
 * mapped through xlc, and xlate_str does this one character at a time through the ANSI code page.
 */
#include "foundation/codepage.h"
#include "foundation/ansi.h"

#include <QFile>
#include <QList>

namespace glimra {

namespace {

// One token of a table file as a code; -1 when it is not a code at all.
int tokenCode(const QByteArray &token)
{
    // A '#' or '$' followed by at least one character is a decimal or hexadecimal code. Every
    // digit is checked first, so "#12x" gives -1 rather than 12.
    if (token.size() > 1 && (token[0] == '#' || token[0] == '$')) {
        const QByteArray digits = token.mid(1);
        const int base = token[0] == '#' ? 10 : 16;
        for (char c : digits) {
            const bool ok = base == 10 ? (c >= '0' && c <= '9')
                                       : ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
            if (!ok)
                return -1;
        }
        bool ok = false;
        // More than 12 digits are refused without parsing, and values above 0x7FFFFFFF give -1.
        // The caller rejects anything outside 0-255 anyway.
        const qlonglong v = digits.size() > 12 ? -1 : digits.toLongLong(&ok, base);
        return ok && v >= 0 && v <= 0x7FFFFFFF ? int(v) : -1;
    }
    // Any other token, a lone '#' or '$' included, stands for the code of its first byte.
    return static_cast<unsigned char>(token[0]);
}

// One line without its line end; of an over-long line only the first 64 KiB is kept.
QByteArray readWholeLine(QFile &file)
{
    constexpr qint64 kMax = 65536;
    QByteArray line = file.readLine(kMax);
    // The rest of a line longer than kMax is read and dropped up to its line end, so the next call
    // starts at a real line instead of parsing the tail as tokens.
    if (!line.endsWith('\n')) {
        while (!file.atEnd()) {
            const QByteArray more = file.readLine(kMax);
            if (more.isEmpty() || more.endsWith('\n'))
                break;
        }
    }
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

void Char_Xlat::Init()
{
    xlcname.clear();
    fname.clear();
    err = NoError;
    nel = 0;
    for (int i = 0; i < 256; ++i)
        xlc[size_t(i)] = static_cast<unsigned char>(i);
}

void Char_Xlat::add(int oldCode, int newCode)
{
    if (oldCode < 0 || oldCode > 255 || newCode < 0 || newCode > 255)
        return;
    xlc[size_t(oldCode)] = static_cast<unsigned char>(newCode);
    // nel counts changes as they are added, not distinct entries: mapping the same code twice
    // counts twice, and a later self-mapping does not lower the count.
    if (oldCode != newCode && nel < 255)
        ++nel;
}

void Char_Xlat::read_from_file(const QString &fileName)
{
    Init();
    QFile file(fileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        err = FileMissing;
        return;
    }
    const QByteArray header = readWholeLine(file);
    if (!header.startsWith("XLC")) {
        err = BadHeader;
        return;
    }
    if (header.size() > 4)
        xlcname = fromAnsi(header.mid(4, 64));
    fname = fileName;

    int pending = -2; // the first code of a pair waiting for its partner; -2 none
    while (!file.atEnd()) {
        // The appended space closes the last token; everything from '*' onward is dropped.
        QByteArray line = readWholeLine(file) + ' ';
        const qsizetype star = line.indexOf('*');
        if (star >= 0)
            line = line.left(star) + ' ';
        line.replace('\t', ' ');
        const QList<QByteArray> tokens = line.split(' ');
        for (const QByteArray &token : tokens) {
            if (token.isEmpty())
                continue;
            const int code = tokenCode(token);
            // Pairs run across lines: a code left over at a line end waits for the first token of
            // the next line.
            if (pending == -2) {
                pending = code;
                continue;
            }
            // A bad code on either side drops the whole pair, and reading goes on.
            if (pending < 0 || pending > 255 || code < 0 || code > 255)
                err = BadCode; // skipped; the other pairs stay in force
            else
                add(pending, code);
            pending = -2;
        }
    }
    // An odd number of codes leaves the last one without a partner.
    if (err == NoError && pending != -2)
        err = BadCode;
    // A file with no pairs, or only self-mappings, loads but reports ChangesNothing.
    if (err == NoError && nel == 0)
        err = ChangesNothing;
}

void Char_Xlat::set_win_861()
{
    Init();
    xlcname = QStringLiteral("Windows --> CP861");
    static constexpr int kPairs[25][2] = {
        { 225, 160 },
        { 193, 164 },
        { 228, 132 },
        { 196, 142 },
        { 229, 134 },
        { 197, 143 },
        { 230, 145 },
        { 198, 146 },
        { 233, 130 },
        { 201, 144 },
        { 235, 137 },
        { 237, 161 },
        { 205, 165 },
        { 240, 140 },
        { 208, 139 },
        { 243, 162 },
        { 211, 166 },
        { 246, 148 },
        { 214, 153 },
        { 250, 163 },
        { 218, 167 },
        { 253, 152 },
        { 221, 151 },
        { 254, 149 },
        { 222, 141 },
    };
    for (const auto &p : kPairs)
        add(p[0], p[1]);
}

QByteArray Char_Xlat::xlate_bytes(const QByteArray &bytes) const
{
    if (!xl_needed())
        return bytes;
    QByteArray out = bytes;
    for (char &b : out)
        b = static_cast<char>(xlc[static_cast<unsigned char>(b)]);
    return out;
}

QString Char_Xlat::xlate_str(const QString &text) const
{
    if (!xl_needed())
        return text;
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const QString one(c);
        // Each character goes through the ANSI code page on its own. A character that toAnsi would
        // turn into '?' is copied unchanged instead.
        if (!fitsAnsi(one)) {
            out += c; // no single-byte code: nothing to translate
            continue;
        }
        out += fromAnsi(xlate_bytes(toAnsi(one)));
    }
    return out;
}

} // namespace glimra
