#include "tool/tests/pxwriter.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>
#include <cstring>
extern "C" {
#include <paradox.h>
}

namespace glimra::test {

using paradox::FieldKind;

namespace {

pxdoc_t *doc(void *p) { return static_cast<pxdoc_t *>(p); }

// Day 1 of the table format is 1 January of the year 1 (Julian day 1721426).
constexpr qint64 kJulianDayBeforeDay1 = 1721425;

void quietErrors(pxdoc_t *, int, const char *, void *) {}

} // namespace

QList<PxFieldSpec> paradoxLayout(const TableDef &def)
{
    QList<PxFieldSpec> out;
    for (const FieldDef &f : def.fields) {
        PxFieldSpec s;
        s.name = f.name;
        switch (f.type) {
        case FieldType::Text:
            s.kind = FieldKind::Alpha;
            s.size = f.width;
            break;
        case FieldType::Integer:
            s.kind = FieldKind::Long;
            s.size = 4;
            break;
        case FieldType::Short:
            s.kind = FieldKind::Short;
            s.size = 2;
            break;
        case FieldType::Float:
            s.kind = FieldKind::Number;
            s.size = 8;
            break;
        case FieldType::Logical:
            s.kind = FieldKind::Logical;
            s.size = 1;
            break;
        case FieldType::Bytes:
            s.kind = FieldKind::Bytes;
            s.size = f.width;
            break;
        case FieldType::Memo:
            s.kind = FieldKind::Memo;
            s.size = qMin(f.width, 240) + 10;
            break;
        case FieldType::Blob:
            s.kind = FieldKind::Blob;
            s.size = 10;
            break;
        case FieldType::AutoInc:
            s.kind = FieldKind::AutoInc;
            s.size = 4;
            break;
        }
        out.append(s);
    }
    return out;
}

QByteArray PxWriter::encode(const QString &text, int codePage)
{
    // The inverse of the reader's table for the code page.
    char all[256];
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    QString table;
    if (!paradox::decodeCodePage(codePage, all, 256, &table))
        return text.toLatin1();
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const qsizetype at = c.unicode() < 0x80 ? c.unicode() : table.indexOf(c, 0x80);
        out.append(at >= 0 ? char(at) : '?');
    }
    return out;
}

PxWriter::PxWriter(
    const QString &dbPath, const QList<PxFieldSpec> &fields, int codePage, const QString &language, int keyFields)
    : m_path(dbPath), m_fields(fields), m_codePage(codePage), m_language(language)
{
    QFile::remove(dbPath);
    pxdoc_t *px = PX_new2(quietErrors, nullptr, nullptr, nullptr);
    m_doc = px;
    // pxlib owns the field list and frees it with the document.
    auto *list = static_cast<pxfield_t *>(px->malloc(px, sizeof(pxfield_t) * size_t(fields.size()), "fields"));
    int recordSize = 0;
    for (int i = 0; i < fields.size(); ++i) {
        const QByteArray name = encode(fields[i].name, codePage);
        list[i].px_fname = PX_strdup(px, name.constData());
        list[i].px_ftype = char(fields[i].kind);
        list[i].px_flen = fields[i].size;
        list[i].px_fdc = 0;
        recordSize += fields[i].size;
        m_hasBlobs = m_hasBlobs || fields[i].kind == FieldKind::Memo || fields[i].kind == FieldKind::Blob
            || fields[i].kind == FieldKind::FormattedMemo || fields[i].kind == FieldKind::Graphic
            || fields[i].kind == FieldKind::Ole;
    }
    const QByteArray path = QFile::encodeName(dbPath);
    if (PX_create_file(
            px, list, int(fields.size()), path.constData(), keyFields > 0 ? pxfFileTypIndexDB : pxfFileTypNonIndexDB)
        < 0) {
        m_error = QStringLiteral("pxlib could not create ") + dbPath;
        return;
    }
    PX_set_value(px, "codepage", float(codePage));
    if (keyFields > 0)
        PX_set_value(px, "numprimkeys", float(keyFields));
    if (m_hasBlobs) {
        QString mb = dbPath;
        mb.replace(mb.size() - 2, 2, QStringLiteral("MB"));
        QFile::remove(mb);
        if (PX_set_blob_file(px, QFile::encodeName(mb).constData()) < 0) {
            m_error = QStringLiteral("pxlib could not create ") + mb;
            return;
        }
    }
    m_record = QByteArray(recordSize, '\0');
}

PxWriter::~PxWriter()
{
    if (m_doc)
        close();
}

bool PxWriter::add(const QVariantList &values)
{
    if (!ok())
        return false;
    pxdoc_t *px = doc(m_doc);
    m_record.fill('\0');
    char *rec = m_record.data();
    int offset = 0;
    for (int i = 0; i < m_fields.size(); ++i) {
        const PxFieldSpec &f = m_fields[i];
        char *at = rec + offset;
        offset += f.size;
        const QVariant v = values.value(i);
        const bool noDate = (f.kind == FieldKind::Date && !v.toDate().isValid())
            || (f.kind == FieldKind::Timestamp && !v.toDateTime().isValid());
        if (v.isNull() || noDate)
            continue;
        switch (f.kind) {
        case FieldKind::Alpha: {
            QByteArray b = encode(v.toString(), m_codePage);
            b.truncate(f.size);
            std::memcpy(at, b.constData(), size_t(b.size()));
            break;
        }
        case FieldKind::Short:
            PX_put_data_short(px, at, 2, short(v.toInt()));
            break;
        case FieldKind::Long:
        case FieldKind::AutoInc:
            PX_put_data_long(px, at, 4, v.toInt());
            break;
        case FieldKind::Date:
            PX_put_data_long(px, at, 4, int(v.toDate().toJulianDay() - kJulianDayBeforeDay1));
            break;
        case FieldKind::Time:
            PX_put_data_long(px, at, 4, v.toTime().msecsSinceStartOfDay());
            break;
        case FieldKind::Currency:
        case FieldKind::Number:
            PX_put_data_double(px, at, 8, v.toDouble());
            break;
        case FieldKind::Timestamp: {
            const QDateTime t = v.toDateTime();
            const double ms = double(t.date().toJulianDay() - kJulianDayBeforeDay1) * 86400000.0
                + double(t.time().msecsSinceStartOfDay());
            PX_put_data_double(px, at, 8, ms);
            break;
        }
        case FieldKind::Logical:
            PX_put_data_byte(px, at, 1, v.toBool() ? 1 : 0);
            break;
        case FieldKind::Bytes: {
            QByteArray b = v.toByteArray();
            b.resize(f.size, '\0');
            PX_put_data_bytes(px, at, f.size, b.data());
            break;
        }
        case FieldKind::Memo:
        case FieldKind::Blob:
        case FieldKind::FormattedMemo:
        case FieldKind::Ole:
        case FieldKind::Graphic: {
            QByteArray b = f.kind == FieldKind::Memo ? encode(v.toString(), m_codePage) : v.toByteArray();
            if (b.isEmpty())
                break;
            if (PX_put_data_blob(px, at, f.size, b.data(), int(b.size())) < 0) {
                m_error = QStringLiteral("pxlib could not write the value of ") + f.name;
                return false;
            }
            break;
        }
        case FieldKind::Bcd:
            break;
        }
    }
    if (PX_put_record(px, rec) < 0) {
        m_error = QStringLiteral("pxlib could not write a record to ") + m_path;
        return false;
    }
    return true;
}

bool PxWriter::close()
{
    if (!m_doc)
        return ok();
    pxdoc_t *px = doc(m_doc);
    m_doc = nullptr;
    PX_close(px);
    PX_delete(px);
    if (!ok())
        return false;
    // pxlib writes the sort order "ANSIINTL"; the old engine's tables name their language.
    QFile f(m_path);
    if (!f.open(QIODevice::ReadWrite)) {
        m_error = QStringLiteral("cannot reopen ") + m_path;
        return false;
    }
    const QByteArray start = f.read(4);
    QByteArray header = start.size() == 4 ? start + f.read(quint8(start[2]) | (quint8(start[3]) << 8)) : QByteArray();
    const qsizetype at = header.indexOf(QByteArray("ANSIINTL\0", 9));
    if (at < 0) {
        m_error = QStringLiteral("no sort order in ") + m_path;
        return false;
    }
    QByteArray name = m_language.toLatin1();
    name.append('\0');
    f.seek(at);
    f.write(name);
    return true;
}

} // namespace glimra::test
