#include "settings/inifile.h"
#include "foundation/ansi.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUrl>

#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <string>

namespace glimra {

namespace {

// Case-insensitive order of UTF-8 names: ASCII A-Z and the Latin-1 capitals (Á Ð É Í Ó Ú Ý Þ Æ Ö
// and the rest of U+00C0..U+00DE but the multiplication sign) fold to lower case.
struct IcelandicNoCase {
    static unsigned fold(const unsigned char *p, bool *twoBytes)
    {
        *twoBytes = false;
        if (p[0] >= 'A' && p[0] <= 'Z')
            return p[0] + 32;
        if (p[0] == 0xC3 && p[1] != 0) {
            *twoBytes = true;
            unsigned c = p[1];
            if (c >= 0x80 && c <= 0x9E && c != 0x97)
                c += 0x20;
            return 0xC300 + c;
        }
        return p[0];
    }
    bool operator()(const char *left, const char *right) const
    {
        auto l = reinterpret_cast<const unsigned char *>(left);
        auto r = reinterpret_cast<const unsigned char *>(right);
        while (*l && *r) {
            bool lt, rt;
            const unsigned a = fold(l, &lt), b = fold(r, &rt);
            if (a != b)
                return a < b;
            l += lt ? 2 : 1;
            r += rt ? 2 : 1;
        }
        return *r != 0 && *l == 0;
    }
};

using Ini = CSimpleIniTempl<char, IcelandicNoCase, SI_ConvertA<char>>;

bool validUtf8(const QByteArray &bytes)
{
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = dec.decode(bytes);
    Q_UNUSED(text);
    return !dec.hasError();
}

std::string utf8(const QString &s) { return s.toStdString(); }

// A line the reader does not understand (no "=", not a section, not a comment) travels through
// the parser as an entry of its own, named with this mark and a number, its text percent-encoded
// (so that no space is lost), and is written back as it was, where it was.
const QString kKeptMark = QStringLiteral("\uE000kept");
bool isKeptKey(const char *key) { return QString::fromUtf8(key).startsWith(kKeptMark); }

bool isSectionLine(const QString &trimmed)
{
    return trimmed.startsWith(QLatin1Char('[')) && trimmed.contains(QLatin1Char(']'));
}
bool isCommentLine(const QString &trimmed)
{
    return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

// UTF-16 without a byte-order mark: text in which every other byte is 0.
bool looksLikeUtf16(const QByteArray &bytes, bool *littleEndian)
{
    if (bytes.size() < 8)
        return false;
    int evenZero = 0, oddZero = 0;
    const int n = int(qMin<qsizetype>(bytes.size(), 4096)) & ~1;
    for (int i = 0; i < n; i += 2) {
        evenZero += bytes[i] == '\0';
        oddZero += bytes[i + 1] == '\0';
    }
    *littleEndian = oddZero > evenZero;
    return qMax(evenZero, oddZero) * 10 >= (n / 2) * 9 && qMin(evenZero, oddZero) * 10 < n / 2;
}

} // namespace

struct IniFile::Impl {
    Ini ini { true, false, false };
};

QString decodeSettingsText(const QByteArray &bytes, IniFile::Encoding *encoding)
{
    IniFile::Encoding enc = IniFile::Encoding::Utf8;
    QString text;
    bool little = true;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        enc = bytes.startsWith("\xFF\xFE") ? IniFile::Encoding::Utf16Le : IniFile::Encoding::Utf16Be;
        text = QStringDecoder(enc == IniFile::Encoding::Utf16Le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE)
                   .decode(bytes.mid(2));
    } else if (looksLikeUtf16(bytes, &little)) {
        enc = little ? IniFile::Encoding::Utf16Le : IniFile::Encoding::Utf16Be;
        text = QStringDecoder(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE).decode(bytes);
    } else {
        const bool bom = bytes.startsWith("\xEF\xBB\xBF");
        const QByteArray body = bom ? bytes.mid(3) : bytes;
        // Line by line: a stray byte spoils its own line only.
        int utf8Lines = 0, ansiLines = 0;
        const QList<QByteArray> lines = body.split('\n');
        QStringList decoded;
        decoded.reserve(lines.size());
        for (const QByteArray &line : lines) {
            if (validUtf8(line)) {
                decoded << QString::fromUtf8(line);
                for (const char c : line)
                    if (quint8(c) >= 0x80) {
                        ++utf8Lines;
                        break;
                    }
            } else {
                decoded << fromAnsi(line);
                ++ansiLines;
            }
        }
        text = decoded.join(QLatin1Char('\n'));
        enc = bom ? IniFile::Encoding::Utf8Bom
                  : (ansiLines > utf8Lines ? IniFile::Encoding::Ansi : IniFile::Encoding::Utf8);
    }
    if (encoding)
        *encoding = enc;
    return text;
}

IniFile::IniFile() : d(std::make_unique<Impl>()) { d->ini.SetSpaces(false); }
IniFile::~IniFile() = default;

bool IniFile::load(const QString &path, QString *error)
{
    m_path = path;
    d->ini.Reset();
    m_encoding = Encoding::Utf8;
    m_crlf = false;
    m_existed = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    m_existed = true;
    loadBytes(file.readAll());
    return true;
}

void IniFile::loadBytes(const QByteArray &bytes)
{
    d->ini.Reset();
    m_loadedBytes = bytes;
    m_shape = Shape {};
    for (const char c : bytes)
        if (quint8(c) < 0x20 && c != '\t' && c != '\r' && c != '\n')
            ++m_shape.controlBytes;
    const QString text = decodeSettingsText(bytes, &m_encoding);
    m_crlf = text.contains(QLatin1String("\r\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    int kept = 0;
    for (QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        ++m_shape.lines;
        if (isSectionLine(trimmed))
            ++m_shape.sections;
        else if (trimmed.contains(QLatin1Char('=')) && !isCommentLine(trimmed))
            ++m_shape.entries;
        else if (!isCommentLine(trimmed)) {
            ++m_shape.kept;
            const bool cr = line.endsWith(QLatin1Char('\r'));
            line = kKeptMark + QString::number(++kept) + QLatin1Char('=')
                + QString::fromLatin1(QUrl::toPercentEncoding(cr ? line.chopped(1) : line))
                + (cr ? QStringLiteral("\r") : QString());
        }
    }
    // A NUL in a damaged file would end SimpleIni's parse early; it counts as a space.
    QByteArray data = lines.join(QLatin1Char('\n')).toUtf8();
    data.replace('\0', ' ');
    d->ini.LoadData(data.constData(), size_t(data.size()));
}

QByteArray IniFile::toBytes() const
{
    std::string out;
    d->ini.Save(out, false);
    QString text = QString::fromUtf8(out.data(), qsizetype(out.size()));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // The lines kept as they were.
    if (text.contains(kKeptMark)) {
        QStringList lines = text.split(QLatin1Char('\n'));
        for (QString &line : lines)
            if (line.startsWith(kKeptMark) && line.contains(QLatin1Char('=')))
                line = QUrl::fromPercentEncoding(line.mid(line.indexOf(QLatin1Char('=')) + 1).toLatin1());
        text = lines.join(QLatin1Char('\n'));
    }
    // One empty line between sections, as people write the file.
    while (text.contains(QLatin1String("\n\n\n")))
        text.replace(QLatin1String("\n\n\n"), QLatin1String("\n\n"));
    if (m_crlf)
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    switch (m_encoding) {
    case Encoding::Ansi:
        // A text the code page cannot hold is not turned into question marks: the file then
        // becomes UTF-8 with a byte-order mark, which this reader and every editor recognise.
        if (fitsAnsi(text))
            return toAnsi(text);
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case Encoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case Encoding::Utf16Le:
        return QByteArray("\xFF\xFE") + QStringEncoder(QStringEncoder::Utf16LE).encode(text);
    case Encoding::Utf16Be:
        return QByteArray("\xFE\xFF") + QStringEncoder(QStringEncoder::Utf16BE).encode(text);
    case Encoding::Utf8:
        break;
    }
    return text.toUtf8();
}

bool IniFile::save(QString *error, const QString &path) const
{
    const QString target = path.isEmpty() ? m_path : path;
    const QByteArray bytes = toBytes();
    // Nothing changed: the file is not written again (no write and disk sync on every start).
    if (m_existed && target == m_path && bytes == m_loadedBytes)
        return true;
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.write(bytes);
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool IniFile::hasSection(const QString &section) const { return d->ini.SectionExists(utf8(section).c_str()); }

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return d->ini.GetValue(utf8(section).c_str(), utf8(key).c_str(), nullptr) != nullptr;
}

QString IniFile::value(const QString &section, const QString &key, const QString &def) const
{
    const char *v = d->ini.GetValue(utf8(section).c_str(), utf8(key).c_str(), nullptr);
    return v ? QString::fromUtf8(v) : def;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    // Values are single lines; a line break would start a new key when the file is read again.
    QString v = value;
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    d->ini.SetValue(utf8(section).c_str(), utf8(key).c_str(), utf8(v).c_str());
}

void IniFile::removeKey(const QString &section, const QString &key)
{
    d->ini.Delete(utf8(section).c_str(), utf8(key).c_str(), false);
}

void IniFile::eraseSection(const QString &section) { d->ini.Delete(utf8(section).c_str(), nullptr, false); }

QStringList IniFile::sections() const
{
    Ini::TNamesDepend names;
    d->ini.GetAllSections(names);
    names.sort(Ini::Entry::LoadOrder());
    QStringList out;
    for (const auto &n : names)
        out << QString::fromUtf8(n.pItem);
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    Ini::TNamesDepend names;
    d->ini.GetAllKeys(utf8(section).c_str(), names);
    names.sort(Ini::Entry::LoadOrder());
    QStringList out;
    for (const auto &n : names)
        if (!isKeptKey(n.pItem))
            out << QString::fromUtf8(n.pItem);
    return out;
}

bool readNameValueFile(const QString &path, QList<QPair<QString, QString>> *lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = decodeSettingsText(file.readAll());
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        lines->append({ line.left(eq), line.mid(eq + 1) });
    }
    return true;
}

} // namespace glimra
