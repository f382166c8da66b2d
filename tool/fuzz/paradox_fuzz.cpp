// libFuzzer target of the Paradox reader (built by tool/fuzz/run.sh with clang, AddressSanitizer
// and UndefinedBehaviorSanitizer; not part of the normal build). An input is a table file and its
// memo file: 4 bytes giving the table file's length (little-endian), the table file, the memo file.
// Started with an empty corpus folder, it first writes seeds there: tables written with pxlib.
#include "tool/paradox.h"
#include "tool/tests/pxwriter.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstring>

using namespace glimra;
using paradox::FieldKind;

namespace {

// Builds the layout that LLVMFuzzerTestOneInput splits apart: a 2048-byte table gives header bytes
// 00 08 00 00, followed by the table and then the memo file.
QByteArray pack(const QByteArray &db, const QByteArray &mb)
{
    QByteArray out(4, '\0');
    const quint32 n = quint32(db.size());
    for (int i = 0; i < 4; ++i)
        out[i] = char((n >> (8 * i)) & 0xff);
    return out + db + mb;
}

// A missing file reads as empty, so a table without a memo file gets an empty memo part.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Two layouts, each with 1 and with 12 rows, make four seeds, seed1 to seed4. Odd and even n
// alternate PxWriter's numeric and text arguments.
void writeSeeds(const QString &corpus)
{
    QTemporaryDir dir;
    const QList<QList<test::PxFieldSpec>> layouts = {
        { { QStringLiteral("Nafn"), FieldKind::Alpha, 20 }, { QStringLiteral("Nr"), FieldKind::Long, 4 },
            { QStringLiteral("Texti"), FieldKind::Memo, 20 }, { QStringLiteral("Skjal"), FieldKind::Blob, 10 } },
        { { QStringLiteral("Tönn"), FieldKind::Bytes, 11 }, { QStringLiteral("S"), FieldKind::Short, 2 },
            { QStringLiteral("N"), FieldKind::Number, 8 }, { QStringLiteral("D"), FieldKind::Date, 4 },
            { QStringLiteral("L"), FieldKind::Logical, 1 }, { QStringLiteral("T"), FieldKind::Timestamp, 8 },
            { QStringLiteral("A"), FieldKind::AutoInc, 4 } },
    };
    int n = 0;
    for (const auto &layout : layouts) {
        for (int rows : { 1, 12 }) {
            const QString path = dir.filePath(QStringLiteral("s%1.db").arg(++n));
            test::PxWriter px(
                path, layout, n % 2 ? 861 : 1252, n % 2 ? QStringLiteral("iceland") : QStringLiteral("ANSIINTL"));
            for (int r = 0; r < rows; ++r) {
                QVariantList row;
                for (const test::PxFieldSpec &f : layout) {
                    switch (f.kind) {
                    case FieldKind::Alpha:
                        row << QStringLiteral("Þórður %1").arg(r);
                        break;
                    case FieldKind::Memo:
                        // Odd rows get 5 letters and even rows 300 * r, so row 0 is empty and row
                        // 2 has 600.
                        row << QStringLiteral("Æ").repeated(r % 2 ? 5 : 300 * r);
                        break;
                    case FieldKind::Blob:
                    case FieldKind::Bytes:
                        // Rows with r % 3 == 0 get 2600 bytes and the others 11, each filled with
                        // the byte value r.
                        row << QByteArray(r % 3 ? 11 : 2600, char(r));
                        break;
                    case FieldKind::Date:
                        row << QDate(2000, 1, 1).addDays(r);
                        break;
                    case FieldKind::Logical:
                        row << bool(r % 2);
                        break;
                    case FieldKind::Timestamp:
                        row << QDateTime(QDate(2020, 2, 29), QTime(r % 24, 30));
                        break;
                    default:
                        // Every other kind gets r * 3 - 5, so the first row holds -5.
                        row << r * 3 - 5;
                        break;
                    }
                }
                px.add(row);
            }
            // The files are read back only after close.
            px.close();
            QString mb = path;
            // The table name's last two letters become "MB": s1.db gives s1.MB.
            mb.replace(mb.size() - 2, 2, QStringLiteral("MB"));
            QFile seed(QDir(corpus).filePath(QStringLiteral("seed%1").arg(n)));
            if (seed.open(QIODevice::WriteOnly))
                seed.write(pack(readAll(path), readAll(mb)));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    for (int i = 1; i < *argc; ++i) {
        const QString a = QString::fromLocal8Bit((*argv)[i]);
        // Seeds are written only into a non-option argument that names an existing empty folder,
        // so a filled corpus is left alone.
        if (!a.startsWith(QLatin1Char('-')) && QFileInfo(a).isDir() && QDir(a).isEmpty())
            writeSeeds(a);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    quint32 dbSize = 0;
    // memcpy reads in host byte order, which matches pack's little-endian header on little-endian
    // hosts.
    std::memcpy(&dbSize, data, 4);
    const size_t rest = size - 4;
    // A length past the end is cut to what remains: a 10-byte input claiming 100 gives a 6-byte
    // table and an empty memo part.
    dbSize = quint32(qMin<size_t>(dbSize, rest));
    auto db = std::make_unique<QBuffer>();
    // setData copies the bytes, so the buffers don't point into the fuzzer's input.
    db->setData(reinterpret_cast<const char *>(data + 4), int(dbSize));
    db->open(QIODevice::ReadOnly);
    auto mb = std::make_unique<QBuffer>();
    mb->setData(reinterpret_cast<const char *>(data + 4 + dbSize), int(rest - dbSize));
    mb->open(QIODevice::ReadOnly);
    QString err;
    auto t = paradox::Table::open(std::move(db), std::move(mb), QStringLiteral("Fuzz.DB"), &err);
    // A failed open must leave a message, and an empty one traps. The comma expression traps first
    // and yields 0 for the type.
    if (!t)
        return err.isEmpty() ? __builtin_trap(), 0 : 0;
    paradox::Record r;
    qint64 n = 0;
    while (t->next(&r)) {
        if (++n > qint64(size) + 1024) // more records than bytes: the reader does not end
            __builtin_trap();
        // Converting every value to text runs the value conversion code under the sanitizers as
        // well.
        for (const QVariant &v : std::as_const(r.values))
            (void)v.toString();
    }
    return 0;
}
