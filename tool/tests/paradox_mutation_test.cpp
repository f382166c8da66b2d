// The reader under thousands of damaged files: a table with a memo file holding every field type,
// mutated deterministically (bits and bytes changed in the header, the block headers, the records
// and the memo blocks; files cut short). Every variant must open with a message or read to its
// end with messages: no crash, no hang, no read outside the file (the sanitizer build runs this
// too).
#include "tool/paradox.h"
#include "tool/tests/pxwriter.h"

#include <QBuffer>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::test;
using paradox::FieldKind;

namespace {

struct Files {
    QByteArray db, mb;
};

Files writeBase()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Base.DB"));
    const QList<PxFieldSpec> fields = { { QStringLiteral("Nafn"), FieldKind::Alpha, 20 },
        { QStringLiteral("Nr"), FieldKind::Long, 4 }, { QStringLiteral("Stutt"), FieldKind::Short, 2 },
        { QStringLiteral("Tala"), FieldKind::Number, 8 }, { QStringLiteral("Dags"), FieldKind::Date, 4 },
        { QStringLiteral("Já"), FieldKind::Logical, 1 }, { QStringLiteral("Tönn"), FieldKind::Bytes, 11 },
        { QStringLiteral("Texti"), FieldKind::Memo, 20 }, { QStringLiteral("Skjal"), FieldKind::Blob, 10 },
        { QStringLiteral("Ser"), FieldKind::AutoInc, 4 }, { QStringLiteral("Tími"), FieldKind::Timestamp, 8 } };
    PxWriter px(path, fields, 861, QStringLiteral("iceland"));
    for (int r = 0; r < 60; ++r) {
        QByteArray tooth(11, '\0');
        tooth[3] = char(r);
        const QString memo = r % 3 == 0 ? QStringLiteral("Þ") : QStringLiteral("Æ").repeated(r % 2 ? 30 : 2500);
        QByteArray blob(r % 4 == 0 ? 0 : 50 + r * 40, char(r));
        EXPECT_TRUE(
            px.add({ QStringLiteral("Ýr %1").arg(r), r * 1000 - 7, r - 30, r / 7.0, QDate(2000, 1, 1).addDays(r),
                r % 2 == 0, tooth, memo, blob, r + 1, QDateTime(QDate(2020, 1, 1), QTime(r % 24, 0)) }));
    }
    EXPECT_TRUE(px.close()) << px.error().toStdString();
    Files f;
    QFile db(path), mb(dir.filePath(QStringLiteral("Base.MB")));
    EXPECT_TRUE(db.open(QIODevice::ReadOnly) && mb.open(QIODevice::ReadOnly));
    f.db = db.readAll();
    f.mb = mb.readAll();
    return f;
}

// Where damage matters most: the header, the block headers, the blob pointers in the records,
// the memo block headers and pointer arrays.
void mutate(QByteArray &b, QRandomGenerator &rng, bool memo)
{
    if (b.isEmpty())
        return;
    const int kind = int(rng.bounded(7));
    auto at = [&](int from, int to) { return int(rng.bounded(qMax(1, qMin(to, int(b.size())) - from))) + from; };
    switch (kind) {
    case 0: // cut short
        b.truncate(int(rng.bounded(int(b.size()))));
        break;
    case 1: { // a bit in the header part
        const int i = at(0, memo ? 0x1200 : 0x200);
        if (i < b.size())
            b[i] = char(b[i] ^ (1 << rng.bounded(8)));
        break;
    }
    case 2: { // a byte anywhere set to 0, 0xFF or anything
        const int i = at(0, int(b.size()));
        const quint32 v[] = { 0, 0xFF, quint32(rng.bounded(256)) };
        b[i] = char(v[rng.bounded(3)]);
        break;
    }
    case 3: { // a block header (table) or block start (memo)
        const int block = memo ? 4096 : 2048;
        const int n = qMax(1, int(b.size()) / block);
        const int i = (memo ? 0 : 0x800) + int(rng.bounded(n)) * block + int(rng.bounded(memo ? 16 : 6));
        if (i < b.size())
            b[i] = char(rng.bounded(256));
        break;
    }
    case 4: { // four random bytes (a pointer or a length) at a random place
        const int i = at(0, int(b.size()) - 4);
        for (int k = 0; k < 4 && i + k < b.size(); ++k)
            b[i + k] = char(rng.bounded(256));
        break;
    }
    case 5: { // several bits anywhere
        for (int k = 0; k < 8; ++k) {
            const int i = at(0, int(b.size()));
            b[i] = char(b[i] ^ (1 << rng.bounded(8)));
        }
        break;
    }
    default: // a run of bytes wiped
    {
        const int i = at(0, int(b.size()));
        const int len = qMin(int(rng.bounded(600)), int(b.size()) - i);
        std::memset(b.data() + i, rng.bounded(2) ? 0 : 0xFF, size_t(len));
        break;
    }
    }
}

} // namespace

TEST(ParadoxReaderMutations, ThousandsOfDamagedFilesGiveMessagesNotCrashes)
{
    const Files base = writeBase();
    ASSERT_GT(base.db.size(), 0x800);
    ASSERT_GT(base.mb.size(), 4096);
    QRandomGenerator rng(20240611);
    QElapsedTimer timer;
    timer.start();
    int opened = 0, refused = 0, recordErrors = 0, problems = 0;
    const int variants = 4000;
    for (int v = 0; v < variants; ++v) {
        Files f = base;
        const int target = int(rng.bounded(3)); // table, memo or both
        const int rounds = 1 + int(rng.bounded(3));
        for (int k = 0; k < rounds; ++k) {
            if (target != 1)
                mutate(f.db, rng, false);
            if (target != 0)
                mutate(f.mb, rng, true);
        }
        auto db = std::make_unique<QBuffer>();
        db->setData(f.db);
        db->open(QIODevice::ReadOnly);
        std::unique_ptr<QBuffer> mb;
        if (rng.bounded(20) != 0) { // now and then no memo file at all
            mb = std::make_unique<QBuffer>();
            mb->setData(f.mb);
            mb->open(QIODevice::ReadOnly);
        }
        QString err;
        auto t = paradox::Table::open(std::move(db), std::move(mb), QStringLiteral("Base.DB"), &err);
        if (!t) {
            ++refused;
            ASSERT_FALSE(err.isEmpty()) << "variant " << v;
            continue;
        }
        ++opened;
        // No table of this size can give more records than its blocks hold.
        const qint64 limit = (f.db.size() / 1024 + 1) * 1024;
        paradox::Record r;
        qint64 n = 0;
        while (t->next(&r)) {
            ASSERT_LT(++n, limit) << "variant " << v << " does not end";
            ASSERT_EQ(r.values.size(), t->info().fields.size());
            for (const QString &e : std::as_const(r.errors))
                ASSERT_FALSE(e.isEmpty());
            recordErrors += r.errors.isEmpty() ? 0 : 1;
            for (const QVariant &value : std::as_const(r.values))
                (void)value.toString();
        }
        for (const paradox::Problem &p : t->problems())
            ASSERT_FALSE(p.text.isEmpty());
        problems += int(t->problems().size());
    }
    // The mutations reach every part of the reader: refusals, record errors and lost blocks.
    EXPECT_GT(refused, 100);
    EXPECT_GT(opened, 1000);
    EXPECT_GT(recordErrors, 100);
    EXPECT_GT(problems, 100);
    std::printf("%d variants in %lld ms: %d refused, %d opened, %d records with errors, %d block problems\n", variants,
        timer.elapsed(), refused, opened, recordErrors, problems);
}
