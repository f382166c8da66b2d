#pragma once
// Internal: the lenient whole-number reading shared by the foundation helpers. Not for use
// outside foundation/.
#include <QStringView>
#include <limits>

namespace glimra::detail {

// Reads a whole number the way the old programs' "number or default" did: leading blanks are
// skipped, then an optional sign, then decimal digits (or hexadecimal digits after "$", which
// may fill all 32 bits); nothing may follow. Anything else, or a value that does not fit in
// 32 bits, gives the fallback.
inline int readInt(QStringView text, int fallback, bool *ok = nullptr)
{
    if (ok)
        *ok = false;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < n && text[i] == u'$') {
        hex = true;
        ++i;
    }
    if (i >= n)
        return fallback;
    qint64 value = 0;
    int digits = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return fallback;
        if (hex) {
            if (digits == 0 && d == 0)
                continue; // leading zeros do not count against the 8 digits
            if (++digits > 8)
                return fallback;
            value = value * 16 + d;
        } else {
            value = value * 10 + d;
            if (value > qint64(std::numeric_limits<int>::max()) + 1)
                return fallback;
        }
    }
    if (hex) {
        // "$FFFFFFFF" is -1, as a 32-bit register would hold it.
        value = static_cast<qint32>(static_cast<quint32>(value));
        if (negative)
            value = -value;
        if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
            return fallback;
    } else {
        if (negative)
            value = -value;
        if (value > std::numeric_limits<int>::max())
            return fallback;
    }
    if (ok)
        *ok = true;
    return static_cast<int>(value);
}

inline bool isAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

inline bool allAsciiDigits(QStringView text)
{
    for (QChar c : text)
        if (!isAsciiDigit(c))
            return false;
    return true;
}

} // namespace glimra::detail
