/*
 * Reads the old tables and their memo files without changing them. Table::open checks the file
 * header, builds the field list with offsets and names, and picks the code page; next() then walks
 * the chain of data blocks from the first one and hands out one Record per slot. Each field is
 * decoded by its kind from the record bytes, and memo and blob values are fetched through a
 * pointer into the memo file, either from a block of their own or from a shared block that is
 * cached. A bad header fails open with a message, a bad block or broken chain goes into the
 * problems list with its block number, and a bad field goes into the record's errors with a null
 * of its kind in its place. rewind() restarts the walk and clears the count and the problems.
 */
#include "tool/paradox.h"
#include "tool/paradoxcodepage_p.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <cmath>
#include <cstring>
#include <vector>

namespace glimra::paradox {

namespace {

QString tr8(const char *s) { return QString::fromUtf8(s); }

// Little-endian numbers of the file and block headers, read only inside the bytes given.
quint16 le16(const uchar *p) { return quint16(p[0] | (p[1] << 8)); }
quint32 le32(const uchar *p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// The big-endian numbers of a record, with the sign bit turned over (so that all zeroes is blank).
quint64 be(const uchar *p, int n)
{
    // Bytes are taken most significant first: 0x80 0x05 gives 0x8005.
    quint64 v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}
// All-zero bytes are the blank value of each fixed-size kind tested with it below.
bool allZero(const uchar *p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i])
            return false;
    return true;
}

// Bytes a field of each kind takes in the record (0: any width from 1 to 255).
int fixedSize(FieldKind k)
{
    // Zero is returned for Alpha, Bytes and the blob kinds, whose width comes from the header;
    // open() checks each field's size against this.
    switch (k) {
    case FieldKind::Date:
    case FieldKind::Long:
    case FieldKind::Time:
    case FieldKind::AutoInc:
        return 4;
    case FieldKind::Short:
        return 2;
    case FieldKind::Currency:
    case FieldKind::Number:
    case FieldKind::Timestamp:
        return 8;
    case FieldKind::Logical:
        return 1;
    case FieldKind::Bcd:
        return 17;
    default:
        return 0;
    }
}

// Only these codes are accepted; open() casts the code straight to FieldKind, so any other code
// fails the header check rather than making a kind that no switch handles.
bool knownKind(int code)
{
    switch (code) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x09:
    case 0x0C:
    case 0x0D:
    case 0x0E:
    case 0x0F:
    case 0x10:
    case 0x14:
    case 0x15:
    case 0x16:
    case 0x17:
    case 0x18:
        return true;
    default:
        return false;
    }
}

// Day 1 of the format is 1 January of the year 1; Julian day 1721426 is that day.
constexpr qint64 kJulianDayBeforeDay1 = 1721425;
constexpr qint64 kLastDay = 3652059; // 31 December 9999

// Gives each kind a typed null, so a blank or unreadable field still has the value type of its
// kind; Bytes, BCD and the blob kinds other than Memo get a null byte array.
QVariant nullOf(FieldKind k)
{
    switch (k) {
    case FieldKind::Alpha:
    case FieldKind::Memo:
        return QVariant(QMetaType::fromType<QString>());
    case FieldKind::Short:
    case FieldKind::Long:
    case FieldKind::AutoInc:
        return QVariant(QMetaType::fromType<int>());
    case FieldKind::Currency:
    case FieldKind::Number:
        return QVariant(QMetaType::fromType<double>());
    case FieldKind::Logical:
        return QVariant(QMetaType::fromType<bool>());
    case FieldKind::Date:
        return QVariant(QMetaType::fromType<QDate>());
    case FieldKind::Time:
        return QVariant(QMetaType::fromType<QTime>());
    case FieldKind::Timestamp:
        return QVariant(QMetaType::fromType<QDateTime>());
    default:
        return QVariant(QMetaType::fromType<QByteArray>());
    }
}

// The memo file works in 4096-byte blocks; block 0 is its header, so no value pointer may point
// below 4096.
constexpr int kMemoBlock = 4096;

} // namespace

QString kindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Alpha:
        return QStringLiteral("Alpha");
    case FieldKind::Date:
        return QStringLiteral("Date");
    case FieldKind::Short:
        return QStringLiteral("Short");
    case FieldKind::Long:
        return QStringLiteral("Long");
    case FieldKind::Currency:
        return QStringLiteral("Currency");
    case FieldKind::Number:
        return QStringLiteral("Number");
    case FieldKind::Logical:
        return QStringLiteral("Logical");
    case FieldKind::Memo:
        return QStringLiteral("Memo");
    case FieldKind::Blob:
        return QStringLiteral("Blob");
    case FieldKind::FormattedMemo:
        return QStringLiteral("Formatted memo");
    case FieldKind::Ole:
        return QStringLiteral("OLE");
    case FieldKind::Graphic:
        return QStringLiteral("Graphic");
    case FieldKind::Time:
        return QStringLiteral("Time");
    case FieldKind::Timestamp:
        return QStringLiteral("Timestamp");
    case FieldKind::AutoInc:
        return QStringLiteral("AutoInc");
    case FieldKind::Bcd:
        return QStringLiteral("BCD");
    case FieldKind::Bytes:
        return QStringLiteral("Bytes");
    }
    return QString();
}

// Memo counts as a blob kind: its value is stored the same way and only decoded as text when read.
bool Field::isBlob() const
{
    return kind == FieldKind::Memo || kind == FieldKind::Blob || kind == FieldKind::FormattedMemo
        || kind == FieldKind::Ole || kind == FieldKind::Graphic;
}

// Field names match in any letter case; -1 when no field has the name.
int TableInfo::fieldIndex(const QString &name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// number counts records from 1 across the whole table, slot from 1 within its block.
QString Record::position() const { return tr8("færsla %1 (blokk %2, sæti %3)").arg(number).arg(block).arg(slot); }

// Holds the open devices and the state of the walk through the data blocks; rewind() sets the walk
// and nextBlock() and next() move it.
struct Table::Impl {
    std::unique_ptr<QIODevice> db, memo;
    qint64 dbSize = 0, memoSize = 0;
    int headerSize = 0;
    int firstBlock = 0;
    int blocksInFile = 0; // whole blocks after the header
    bool partialBlock = false; // the file ends inside a block
    QString memoName;
    QString memoError; // why nothing can be read from the memo file (empty when it is sound)
    // Iteration.
    int nextBlockNo = 0; // the block to read next (0: the chain has ended)
    // One flag per block number, to catch a chain that comes back to a block it has already
    // passed.
    std::vector<bool> visited;
    std::vector<char> block;
    int blockNo = 0, blockRecords = 0, slot = 0;
    bool ended = false;
    // The last sub-allocated memo block read.
    qint64 cachedMemoBlock = -1;
    // Holds the shared memo block named by cachedMemoBlock, so several small values from one block
    // cost one read.
    std::vector<char> memoCache;
};

Table::Table() : d(std::make_unique<Impl>()) {}
Table::~Table() = default;

// Opens the table file read-only and unbuffered, finds its memo file, and leaves the checks to the
// device overload; a memo file that cannot be opened does not fail the table, only its memo and
// blob values.
std::unique_ptr<Table> Table::open(const QString &dbPath, QString *error)
{
    const QFileInfo fi(dbPath);
    const QString name = fi.fileName();
    if (!fi.exists() || !fi.isFile()) {
        if (error)
            *error = tr8("Taflan %1 finnst ekki.").arg(QDir::toNativeSeparators(dbPath));
        return nullptr;
    }
    auto db = std::make_unique<QFile>(dbPath);
    if (!db->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = tr8("Gat ekki opnað töfluna %1 til lestrar: %2")
                         .arg(QDir::toNativeSeparators(dbPath), db->errorString());
        return nullptr;
    }
    // The memo file: the same name with the extension .MB, in any letter case.
    std::unique_ptr<QIODevice> memo;
    QString memoPath;
    const QString base = fi.completeBaseName();
    // Hidden and system files are listed too, so a memo file with such attributes is still found;
    // the first name matching in any letter case is taken.
    const QStringList files = fi.dir().entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &f : files) {
        const QFileInfo m(f);
        if (m.suffix().compare(QLatin1String("mb"), Qt::CaseInsensitive) == 0
            && m.completeBaseName().compare(base, Qt::CaseInsensitive) == 0) {
            memoPath = fi.dir().filePath(f);
            break;
        }
    }
    QString memoOpenError;
    if (!memoPath.isEmpty()) {
        auto file = std::make_unique<QFile>(memoPath);
        if (file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            memo = std::move(file);
        else
            memoOpenError = tr8("gat ekki opnað minnisskrána %1 til lestrar: %2")
                                .arg(QDir::toNativeSeparators(memoPath), file->errorString());
    }
    std::unique_ptr<Table> t = open(std::move(db), std::move(memo), name, error);
    if (t) {
        // The memo path is recorded even when opening it failed, and that open error becomes the
        // message of each memo or blob value.
        t->m_info.memoFile = memoPath;
        if (!memoOpenError.isEmpty())
            t->d->memoError = memoOpenError;
    }
    return t;
}

std::unique_ptr<Table> Table::open(
    std::unique_ptr<QIODevice> dbDevice, std::unique_ptr<QIODevice> memoDevice, const QString &name, QString *error)
{
    // Each early return sets *error when one is given and hands back no table.
    auto fail = [&](const QString &why) -> std::unique_ptr<Table> {
        if (error)
            *error = why;
        return nullptr;
    };
    auto damaged = [&](const QString &why) {
        return fail(tr8("Haus töflunnar %1 er skemmdur (%2); taflan verður ekki lesin.").arg(name, why));
    };
    // The device must already be open; the table takes ownership of both devices.
    if (!dbDevice || !dbDevice->isOpen())
        return fail(tr8("Taflan %1 er ekki opin til lestrar.").arg(name));

    std::unique_ptr<Table> t(new Table);
    Impl &d = *t->d;
    TableInfo &info = t->m_info;
    info.name = name;
    d.db = std::move(dbDevice);
    d.dbSize = d.db->size();
    // Messages name the memo file as the table's base name with .MB, whatever the real file is
    // called.
    d.memoName = QFileInfo(name).completeBaseName() + QStringLiteral(".MB");

    // The fixed part of the header.
    if (d.dbSize < 0x58)
        return fail(tr8("Skráin %1 er ekki Paradox-tafla (hún er aðeins %2 bæti).").arg(name).arg(d.dbSize));
    // Up to 0x78 bytes are read into a zeroed buffer, so a shorter file leaves zeroes past its
    // end; at least 0x58 must come back.
    QByteArray head(0x78, '\0');
    if (!d.db->seek(0) || d.db->read(head.data(), qMin<qint64>(0x78, d.dbSize)) < 0x58)
        return fail(tr8("Gat ekki lesið haus töflunnar %1: %2").arg(name, d.db->errorString()));
    const auto *h = reinterpret_cast<const uchar *>(head.constData());
    info.recordSize = le16(h + 0x00);
    d.headerSize = le16(h + 0x02);
    const int fileType = h[0x04];
    const int sizeCode = h[0x05];
    const qint32 headerRecords = qint32(le32(h + 0x06));
    d.firstBlock = le16(h + 0x0E);
    const int numFields = qint16(le16(h + 0x21));
    info.keyFields = qint16(le16(h + 0x23));
    const quint32 encryption1 = le32(h + 0x25);
    info.fileVersion = h[0x39];
    info.nextAutoInc = qint32(le32(h + 0x49));

    // Only file types 0 and 2 are read as data tables, and type 0 marks the table keyed.
    if (fileType != 0 && fileType != 2)
        return fail(
            tr8("Skráin %1 er ekki gagnatafla (skráartegund %2; ef til vill lykilskrá).").arg(name).arg(fileType));
    if (info.fileVersion < 3 || info.fileVersion > 12)
        return damaged(tr8("óþekkt útgáfa %1").arg(info.fileVersion));
    const bool v4 = info.fileVersion >= 5; // the header of Paradox 4 and later has 0x58..0x77
    const int fixedEnd = v4 ? 0x78 : 0x58;
    if (d.dbSize < fixedEnd)
        return fail(tr8("Taflan %1 er stytt: hausinn endar eftir %2 bæti.").arg(name).arg(d.dbSize));
    // Headers from version 5 on keep the encryption word at 0x5C, older ones at 0x25; any nonzero
    // value refuses the table.
    const quint32 encryption = v4 ? le32(h + 0x5C) : encryption1;
    if (encryption != 0)
        return fail(tr8("Taflan %1 er dulkóðuð (varin lykilorði) og verður ekki lesin. Taktu lykilorðið af henni í "
                        "gamla forritinu og reyndu aftur.")
                        .arg(name));
    if (headerRecords < 0)
        return damaged(tr8("færslufjöldi %1").arg(headerRecords));
    info.headerRecords = headerRecords;
    info.keyed = fileType == 0;
    if (sizeCode < 1 || sizeCode > 32)
        return damaged(tr8("blokkastærð %1").arg(sizeCode));
    // The block size is the size code times 1024, so code 4 gives 4096 bytes.
    info.blockSize = sizeCode * 1024;
    // Each block starts with 6 bytes of header, so one record must fit in the rest.
    if (info.recordSize < 1 || info.recordSize > info.blockSize - 6)
        return damaged(tr8("færslulengd %1").arg(info.recordSize));
    if (d.headerSize < fixedEnd)
        return damaged(tr8("hauslengd %1").arg(d.headerSize));
    if (d.headerSize > d.dbSize)
        return fail(tr8("Taflan %1 er stytt: hausinn á að vera %2 bæti en skráin er %3 bæti.")
                        .arg(name)
                        .arg(d.headerSize)
                        .arg(d.dbSize));
    if (numFields < 1 || numFields > 255)
        return damaged(tr8("sviðafjöldi %1").arg(numFields));
    if (info.keyFields < 0 || info.keyFields > numFields)
        return damaged(tr8("fjöldi lykilsviða %1").arg(info.keyFields));

    // The whole header, for the field list, the names and the sort order.
    QByteArray header(d.headerSize, '\0');
    if (!d.db->seek(0) || d.db->read(header.data(), d.headerSize) != d.headerSize)
        return fail(tr8("Gat ekki lesið haus töflunnar %1: %2").arg(name, d.db->errorString()));
    const auto *hp = reinterpret_cast<const uchar *>(header.constData());
    const int hs = d.headerSize;
    // Each field takes two bytes in the list after the fixed header: its kind code, then its size
    // in bytes.
    if (fixedEnd + 2 * numFields > hs)
        return damaged(tr8("sviðalýsingar ná út fyrir hausinn"));
    int offset = 0;
    for (int i = 0; i < numFields; ++i) {
        const int code = hp[fixedEnd + 2 * i];
        const int size = hp[fixedEnd + 2 * i + 1];
        if (!knownKind(code))
            return damaged(tr8("svið %1 hefur óþekkta tegund 0x%2").arg(i + 1).arg(code, 2, 16, QLatin1Char('0')));
        Field f;
        f.kind = FieldKind(code);
        f.size = size;
        f.offset = offset;
        const int fixed = fixedSize(f.kind);
        // Fixed-size kinds must have exactly their size; Memo needs at least 11 bytes, the other
        // blob kinds at least 10, and every other kind at least 1.
        const bool sizeOk = fixed       ? size == fixed
            : f.kind == FieldKind::Memo ? size >= 11
            : f.isBlob()                ? size >= 10
                                        : size >= 1;
        if (!sizeOk)
            return damaged(tr8("svið %1 (%2) er %3 bæti").arg(i + 1).arg(kindName(f.kind)).arg(size));
        offset += size;
        info.fields.append(f);
    }
    // Offsets are the running sum of sizes: Alpha(20), Long and Date sit at 0, 20 and 24, 28 bytes
    // in all, which must equal the record size.
    if (offset != info.recordSize)
        return damaged(tr8("sviðin eru samtals %1 bæti en færslan %2").arg(offset).arg(info.recordSize));

    // The field names follow the field list, a pointer, a pointer per field and the table name
    // (79 bytes, 261 from version 7 on).
    auto readNames = [&](int tableNameLength, int *end) {
        // With 3 fields and a 79-byte table name after a 0x78-byte header, the names begin at 120
        // + 6 + 4 + 12 + 79 = 221.
        int pos = fixedEnd + 2 * numFields + 4 + 4 * numFields + tableNameLength;
        QList<QByteArray> names;
        for (int i = 0; i < numFields; ++i) {
            const int start = pos;
            while (pos < hs && hp[pos] != 0)
                ++pos;
            // A name must end with a NUL inside the header, be 1 to 255 bytes long and hold no
            // control bytes; otherwise the whole attempt gives an empty list.
            if (pos >= hs || pos == start || pos - start > 255)
                return QList<QByteArray>();
            for (int c = start; c < pos; ++c)
                if (hp[c] < 0x20)
                    return QList<QByteArray>();
            names.append(QByteArray(reinterpret_cast<const char *>(hp + start), pos - start));
            ++pos;
        }
        *end = pos;
        return names;
    };
    int namesEnd = 0;
    const bool longName = info.fileVersion >= 12;
    // Version 12 and later try the 261-byte table name first and older versions 79; the other
    // length is tried when the first finds no names.
    QList<QByteArray> names = readNames(longName ? 261 : 79, &namesEnd);
    if (names.isEmpty())
        names = readNames(longName ? 79 : 261, &namesEnd);
    if (names.isEmpty())
        return damaged(tr8("sviðsnöfnin finnast ekki"));
    // Then a number per field and the name of the sort order.
    int pos = namesEnd + 2 * numFields;
    // The sort order name is printable ASCII of at most 40 bytes that must end with a NUL inside
    // the header; otherwise language stays empty.
    if (pos < hs) {
        const int start = pos;
        while (pos < hs && hp[pos] >= 0x20 && hp[pos] < 0x7F && pos - start < 40)
            ++pos;
        if (pos < hs && hp[pos] == 0)
            info.language = QString::fromLatin1(reinterpret_cast<const char *>(hp + start), pos - start);
    }
    // Both this number, 0 for headers before version 5, and the sort order name go to codePageOf;
    // a result that cannot be read refuses the table.
    const int headerCodePage = v4 ? le16(hp + 0x6A) : 0;
    info.codePage = codePageOf(info.language, headerCodePage);
    if (!knownCodePage(info.codePage))
        return fail(tr8("Taflan %1 notar stafatöflu %2, sem ekki er hægt að lesa hér (lesnar eru 437, 850, 861, 865 og "
                        "1252).")
                        .arg(name)
                        .arg(headerCodePage));
    // Field names are decoded only once the code page is known.
    for (int i = 0; i < numFields; ++i)
        decodeCodePage(info.codePage, names[i].constData(), int(names[i].size()), &info.fields[i].name);

    // The data blocks.
    d.blocksInFile = int(qMin<qint64>((d.dbSize - d.headerSize) / info.blockSize, 65535));
    // Block numbers in the chain are 16-bit, hence the cap of 65535; a part block at the end is
    // noted so a missing block can be reported as truncation.
    d.partialBlock = (d.dbSize - d.headerSize) % info.blockSize != 0;
    d.block.resize(size_t(info.blockSize));

    // The memo file: its header block must be there and be a header.
    if (memoDevice && memoDevice->isOpen()) {
        d.memo = std::move(memoDevice);
        d.memoSize = d.memo->size();
        char first = 1;
        // A memo file shorter than one block, or whose first byte is not 0, stays open, but every
        // memo value then fails with the message set here.
        if (d.memoSize < kMemoBlock || !d.memo->seek(0) || d.memo->read(&first, 1) != 1 || first != 0)
            d.memoError = tr8("minnisskráin %1 er skemmd (haus hennar er ekki heill)").arg(d.memoName);
        d.memoCache.resize(kMemoBlock);
    }
    // Sets up the walk, so next() can be called at once.
    t->rewind();
    return t;
}

void Table::rewind()
{
    // The walk starts at the header's first block; a first block of 0 means no records are read.
    d->nextBlockNo = d->firstBlock;
    // Indexed by block number, which nextBlock() checks against blocksInFile before marking it.
    d->visited.assign(size_t(d->blocksInFile) + 2, false);
    d->blockNo = 0;
    d->blockRecords = 0;
    d->slot = 0;
    d->ended = false;
    m_read = 0;
    m_problems.clear();
}

// Never negative: a table holding more records than its header counts reports 0 missing.
qint64 Table::recordsMissing() const { return qMax<qint64>(0, m_info.headerRecords - m_read); }

void Table::problem(const QString &text, int block) { m_problems.append({ text, block }); }

// Follows the chain until it reaches a block with records; it returns false when the chain ends or
// breaks, after recording why with the block number.
bool Table::nextBlock()
{
    Impl &d = *this->d;
    const int bs = m_info.blockSize;
    while (d.nextBlockNo != 0) {
        const int b = d.nextBlockNo;
        // Cleared first, so any failure below ends the chain; it is set again from the block's
        // header only after a good read.
        d.nextBlockNo = 0;
        if (b > d.blocksInFile) {
            // A block just past the end, or any block beyond it when the file ends inside a block,
            // is reported as a truncated file; otherwise as a broken chain.
            problem((d.partialBlock || b == d.blocksInFile + 1)
                    ? tr8("Taflan %1 er stytt: blokk %2 vantar í skrána (hún er %3 bæti). Færslurnar þaðan í frá "
                          "verða ekki lesnar.")
                          .arg(m_info.name)
                          .arg(b)
                          .arg(d.dbSize)
                    : tr8("Blokkakeðja töflunnar %1 er rofin: hún vísar á blokk %2, sem er utan skrárinnar. Færslurnar "
                          "þaðan í frá verða ekki lesnar.")
                          .arg(m_info.name)
                          .arg(b),
                b);
            return false;
        }
        if (d.visited[size_t(b)]) {
            problem(tr8("Blokkakeðja töflunnar %1 fer í hring (blokk %2 kemur aftur). Færslurnar þaðan í frá verða "
                        "ekki lesnar.")
                        .arg(m_info.name)
                        .arg(b),
                b);
            return false;
        }
        d.visited[size_t(b)] = true;
        // Blocks are numbered from 1, so block b starts at headerSize + (b - 1) × blockSize.
        const qint64 at = d.headerSize + qint64(b - 1) * bs;
        if (!d.db->seek(at) || d.db->read(d.block.data(), bs) != bs) {
            problem(tr8("Gat ekki lesið blokk %1 í töflunni %2: %3").arg(b).arg(m_info.name, d.db->errorString()), b);
            return false;
        }
        const auto *p = reinterpret_cast<const uchar *>(d.block.data());
        const int next = le16(p);
        // The block header has the next block number at byte 0 and, at byte 4, the offset of the
        // last record from the start of the data, negative when the block is empty.
        const int last = qint16(le16(p + 4));
        d.nextBlockNo = next;
        if (last < 0)
            continue; // an empty block
        // With a record size of 28, last 56 means 3 records (56 / 28 + 1); an offset that is not a
        // multiple of the record size or a last record past the block's end drops this block,
        // while the chain still goes on to the next one.
        if (last % m_info.recordSize != 0 || 6 + last + m_info.recordSize > bs) {
            problem(tr8("Blokk %1 í töflunni %2 er skemmd (færslurnar í henni ná ekki saman: %3); færslur hennar verða "
                        "ekki lesnar.")
                        .arg(b)
                        .arg(m_info.name)
                        .arg(last),
                b);
            continue;
        }
        d.blockNo = b;
        d.blockRecords = last / m_info.recordSize + 1;
        d.slot = 0;
        return true;
    }
    return false;
}

bool Table::next(Record *record)
{
    Impl &d = *this->d;
    if (d.ended)
        return false;
    // A new block is fetched only when every slot of the current one is used; at the end, a count
    // different from the header's is recorded as a problem under block 0.
    if (d.slot >= d.blockRecords && !nextBlock()) {
        d.ended = true;
        if (m_read != m_info.headerRecords)
            problem(tr8("Í haus töflunnar %1 eru %2 færslur taldar en %3 fundust.")
                        .arg(m_info.name)
                        .arg(m_info.headerRecords)
                        .arg(m_read),
                0);
        return false;
    }
    // Record data follows the 6-byte block header; slot and number are set after the increment, so
    // both start at 1.
    const char *data = d.block.data() + 6 + qsizetype(d.slot) * m_info.recordSize;
    ++d.slot;
    ++m_read;
    record->number = m_read;
    record->block = d.blockNo;
    record->slot = d.slot;
    readRecord(data, record);
    return true;
}

void Table::readRecord(const char *data, Record *record)
{
    // Values and errors are cleared, so one Record can be reused for every call.
    record->values.clear();
    record->errors.clear();
    record->values.reserve(m_info.fields.size());
    for (const Field &f : std::as_const(m_info.fields)) {
        QString err;
        QVariant v = readField(f, data + f.offset, &err);
        if (!err.isEmpty()) {
            record->errors.append(tr8("svið %1: %2").arg(f.name, err));
            // A field that fails keeps its place with a typed null, so values stay one per field
            // in header order.
            v = nullOf(f.kind);
        }
        record->values.append(std::move(v));
    }
}

QString Table::decode(const char *data, int length) const
{
    QString s;
    decodeCodePage(m_info.codePage, data, length, &s);
    return s;
}

QVariant Table::readField(const Field &f, const char *data, QString *error)
{
    const auto *p = reinterpret_cast<const uchar *>(data);
    switch (f.kind) {
    // Alpha text ends at the first NUL or fills the field; an empty one is null.
    case FieldKind::Alpha: {
        const void *nul = std::memchr(data, 0, size_t(f.size));
        const int n = nul ? int(static_cast<const char *>(nul) - data) : f.size;
        if (n == 0)
            return nullOf(f.kind);
        return decode(data, n);
    }
    case FieldKind::Short:
        if (allZero(p, 2))
            return nullOf(f.kind);
        // The sign bit is stored flipped: 0x80 0x05 gives 5 and 0x7F 0xFF gives -1.
        return int(qint16(quint16(be(p, 2) ^ 0x8000)));
    case FieldKind::Long:
    case FieldKind::AutoInc:
        if (allZero(p, 4))
            return nullOf(f.kind);
        return int(qint32(quint32(be(p, 4) ^ 0x80000000u)));
    case FieldKind::Date: {
        if (allZero(p, 4))
            return nullOf(f.kind);
        const qint32 v = qint32(quint32(be(p, 4) ^ 0x80000000u));
        // Day 1 is the first valid day and kLastDay the last; a value outside gives an error
        // instead of a date.
        if (v < 1 || v > kLastDay) {
            *error = tr8("dagsetning utan marka (%1)").arg(v);
            return {};
        }
        return QDate::fromJulianDay(kJulianDayBeforeDay1 + v);
    }
    case FieldKind::Time: {
        if (allZero(p, 4))
            return nullOf(f.kind);
        const qint32 v = qint32(quint32(be(p, 4) ^ 0x80000000u));
        // The value must be less than one day in milliseconds.
        if (v < 0 || v >= 86400000) {
            *error = tr8("tími utan marka (%1 ms)").arg(v);
            return {};
        }
        return QTime::fromMSecsSinceStartOfDay(v);
    }
    case FieldKind::Currency:
    case FieldKind::Number:
    case FieldKind::Timestamp: {
        if (allZero(p, 8))
            return nullOf(f.kind);
        quint64 raw = be(p, 8);
        // A positive number is stored with its sign bit set and a negative one with every bit
        // inverted, and both are undone here: stored 0xBFF0000000000000 gives 1.0, stored
        // 0x400FFFFFFFFFFFFF gives -1.0.
        raw = (raw & 0x8000000000000000ull) ? (raw ^ 0x8000000000000000ull) : ~raw;
        double v;
        std::memcpy(&v, &raw, sizeof v);
        // NaN and infinities are refused.
        if (!std::isfinite(v)) {
            *error = tr8("ekki tala");
            return {};
        }
        if (f.kind != FieldKind::Timestamp)
            return v;
        // A timestamp is milliseconds whose day part uses the same day numbers as Date fields; the
        // rest is clamped into 0 to 86399999 ms.
        const double days = std::floor(v / 86400000.0);
        if (days < 1 || days > double(kLastDay)) {
            *error = tr8("tímasetning utan marka");
            return {};
        }
        const int ms = int(qBound(0.0, v - days * 86400000.0, 86399999.0));
        return QDateTime(
            QDate::fromJulianDay(kJulianDayBeforeDay1 + qint64(days)), QTime::fromMSecsSinceStartOfDay(ms));
    }
    case FieldKind::Logical:
        // 0 is blank, 0x80 false and 0x81 true; any other byte is an error.
        if (p[0] == 0)
            return nullOf(f.kind);
        if (p[0] == 0x80 || p[0] == 0x81)
            return p[0] == 0x81;
        *error = tr8("ógilt rökgildi (0x%1)").arg(p[0], 2, 16, QLatin1Char('0'));
        return {};
    case FieldKind::Bytes:
        // Bytes fields have no blank value; every byte is kept as stored.
        return QByteArray(data, f.size);
    case FieldKind::Bcd:
        // A BCD value is accepted only when blank; any other value is an error with a null in its
        // place.
        if (allZero(p, 17))
            return nullOf(f.kind);
        *error = tr8("svið af tegundinni BCD eru ekki lesin");
        return {};
    case FieldKind::Memo:
    case FieldKind::Blob:
    case FieldKind::FormattedMemo:
    case FieldKind::Ole:
    case FieldKind::Graphic:
        return readBlobField(f, data, error);
    }
    *error = tr8("óþekkt tegund");
    return {};
}

QVariant Table::readBlobField(const Field &f, const char *data, QString *error)
{
    // The first leader bytes of the field hold the start of the value, and the memo pointer and
    // the length follow them.
    const int leader = f.leader();
    const auto *p = reinterpret_cast<const uchar *>(data + leader);
    const quint32 pointer = le32(p);
    const quint32 length = le32(p + 4);
    if (length == 0)
        return nullOf(f.kind);
    QByteArray bytes;
    // A pointer of 0 means the whole value fits in the leader, so its length may not exceed the
    // leader.
    if (pointer == 0) {
        // The whole value is in the leader.
        if (length > quint32(leader)) {
            *error = tr8("%1 bæti eiga að vera í minnisskrá en vísun þangað vantar").arg(length);
            return {};
        }
        bytes = QByteArray(data, int(length));
    } else if (!readMemoData(pointer, length, &bytes, error)) {
        return {};
    }
    // Memo text is decoded with the table's code page; the other blob kinds stay raw bytes.
    if (f.kind == FieldKind::Memo)
        return decode(bytes.constData(), int(bytes.size()));
    return bytes;
}

bool Table::readMemoData(quint32 pointer, quint32 length, QByteArray *out, QString *error)
{
    Impl &d = *this->d;
    // Without a memo device the message says the file is missing, unless opening it already
    // failed, in which case that message is kept.
    if (!d.memo) {
        *error = d.memoError.isEmpty() ? tr8("minnisskrána %1 vantar").arg(d.memoName) : d.memoError;
        return false;
    }
    if (!d.memoError.isEmpty()) {
        *error = d.memoError;
        return false;
    }
    // The pointer's low byte picks the value's place and the rest is the block's file offset:
    // 0x00003002 is place 2 in the block at byte 12288.
    const quint32 index = pointer & 0xFF;
    const qint64 base = pointer & 0xFFFFFF00u;
    const QString where = tr8("minnisskráin %1, bæti %2").arg(d.memoName).arg(base);
    if (base < kMemoBlock || base % kMemoBlock != 0) {
        *error = tr8("ógild vísun í minnisskrána %1 (bæti %2)").arg(d.memoName).arg(base);
        return false;
    }
    // Only the 9-byte head of a one-value block must be in the file at this point, while a shared
    // block must be there whole.
    if (base + (index == 0xFF ? 9 : kMemoBlock) > d.memoSize) {
        *error = tr8("vísun út fyrir minnisskrána %1 (bæti %2; skráin er %3 bæti, ef til vill stytt)")
                     .arg(d.memoName)
                     .arg(base)
                     .arg(d.memoSize);
        return false;
    }
    if (index == 0xFF) {
        // A block holding one value: type 2, its size in 4 KiB, the length, a change count.
        uchar head[9];
        if (!d.memo->seek(base) || d.memo->read(reinterpret_cast<char *>(head), 9) != 9) {
            *error = tr8("gat ekki lesið %1").arg(where);
            return false;
        }
        if (head[0] != 2) {
            *error = tr8("%1 er ekki gagnablokk (gerð %2)").arg(where).arg(head[0]);
            return false;
        }
        const quint32 stored = le32(head + 3);
        if (stored != length) {
            *error = tr8("lengdin í %1 (%2) stemmir ekki við færsluna (%3)").arg(where).arg(stored).arg(length);
            return false;
        }
        // The head's block count times 4096 must hold the 9-byte head plus the data.
        if (qint64(le16(head + 1)) * kMemoBlock < 9 + qint64(length)) {
            *error = tr8("%1: gögnin ná út fyrir blokkina").arg(where);
            return false;
        }
        if (base + 9 + qint64(length) > d.memoSize) {
            *error = tr8("minnisskráin %1 er stytt (gögn á bæti %2 ná út fyrir enda hennar)").arg(d.memoName).arg(base);
            return false;
        }
        // The value is read straight after the 9-byte head, where the previous read left the file
        // position.
        out->resize(qsizetype(length));
        if (d.memo->read(out->data(), length) != qint64(length)) {
            *error = tr8("gat ekki lesið %1").arg(where);
            return false;
        }
        return true;
    }
    // A block shared by up to 64 small values: type 3, then 5 bytes per value from byte 12.
    if (index >= 64) {
        *error = tr8("ógild vísun í %1 (sæti %2)").arg(where).arg(index);
        return false;
    }
    // The cache mark is cleared before reading, so a failed read does not leave a half-read block
    // that a later pointer would take as cached.
    if (d.cachedMemoBlock != base) {
        d.cachedMemoBlock = -1;
        if (!d.memo->seek(base) || d.memo->read(d.memoCache.data(), kMemoBlock) != kMemoBlock) {
            *error = tr8("gat ekki lesið %1").arg(where);
            return false;
        }
        d.cachedMemoBlock = base;
    }
    const auto *blk = reinterpret_cast<const uchar *>(d.memoCache.data());
    if (blk[0] != 3) {
        *error = tr8("%1 er ekki blokk smárra gagna (gerð %2)").arg(where).arg(blk[0]);
        return false;
    }
    // Each place has a 5-byte entry from byte 12: byte 0 is the start in 16-byte units, byte 1 the
    // number of 16-byte chunks, byte 4 the bytes used in the last chunk.
    const uchar *e = blk + 12 + 5 * index;
    const int start = e[0] * 16;
    const int chunks = e[1];
    const int lastChunk = e[4];
    // A zero start or a zero last-chunk count marks the value as deleted.
    if (start == 0 || lastChunk == 0) {
        *error = tr8("gögnunum í %1 (sæti %2) hefur verið eytt").arg(where).arg(index);
        return false;
    }
    // The data may not start inside the 64 entries, which end at byte 332.
    if (chunks < 1 || lastChunk > 16 || start < 12 + 5 * 64) {
        *error = tr8("skemmd lýsing í %1 (sæti %2)").arg(where).arg(index);
        return false;
    }
    // Three chunks with 5 bytes in the last hold 37 bytes, which must equal the length in the
    // record.
    const int stored = (chunks - 1) * 16 + lastChunk;
    if (quint32(stored) != length) {
        *error = tr8("lengdin í %1 (%2) stemmir ekki við færsluna (%3)").arg(where).arg(stored).arg(length);
        return false;
    }
    if (start + stored > kMemoBlock) {
        *error = tr8("%1: gögnin ná út fyrir blokkina").arg(where);
        return false;
    }
    *out = QByteArray(d.memoCache.data() + start, stored);
    return true;
}

} // namespace glimra::paradox
