#include "foundation/ansi.h"

namespace glimra {

namespace {
// Windows-1252 0x80..0x9F; 0 marks the five unassigned bytes.
constexpr char16_t k80[32] = {
    0x20AC,
    0,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0,
    0x017D,
    0,
    0,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0,
    0x017E,
    0x0178,
};

int ansiByte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (k80[i] != 0 && k80[i] == c)
            return 0x80 + i;
    // The five unassigned bytes come back from fromAnsi as U+0081 etc.; map them back so
    // that any byte survives the round trip (code-page translation relies on it).
    if (c >= 0x80 && c < 0xA0 && k80[c - 0x80] == 0)
        return c;
    return -1;
}
} // namespace

QByteArray toAnsi(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const int b = ansiByte(ch.unicode());
        out.append(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

QString fromAnsi(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        if (u >= 0x80 && u < 0xA0)
            out.append(QChar(k80[u - 0x80] ? k80[u - 0x80] : u));
        else
            out.append(QChar(u));
    }
    return out;
}

bool fitsAnsi(const QString &text)
{
    for (QChar ch : text)
        if (ansiByte(ch.unicode()) < 0)
            return false;
    return true;
}

} // namespace glimra
