/*
 * Decides, before the data module opens anything, whether a data location holds a usable practice
 * store, and words the reason in Icelandic when it does not. For a folder, storeFileFacts()
 * gathers what the file system reports, storeFileFault() reads those facts in a fixed order down
 * to the SQLite header, and checkDataLocation() opens the store read-only only once that returns
 * empty, then looks for the patient table. For a server address, checkDataLocation() parses it,
 * connects, and turns driver messages into causes through serverFailureCause(). Both paths fill
 * readOnly when the store is there but cannot be written.
 */
#include "shell/storecheck.h"
#include "datastore/catalogue.h"
#include "datastore/engine.h"
#include "datastore/pgserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

namespace glimra {

namespace {
// The Icelandic texts sit in the source as UTF-8, so every user-facing string goes through this to
// keep its accented letters.
QString tr8(const char *s) { return QString::fromUtf8(s); }
QString native(const QString &path) { return QDir::toNativeSeparators(path); }

// Reads a big-endian unsigned number of 1 to 4 bytes starting at offset at, as the SQLite header
// stores them; bytes 0x10 0x00 give 4096. The caller must make sure at + bytes lies within b.
quint32 bigEndian(const QByteArray &b, int at, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

// What a file that is not an SQLite store looks like, when it is something recognisable.
QString kindOf(const QByteArray &head)
{
    // Each known signature is tested as a prefix of the first bytes; the first one that matches
    // decides the label.
    if (head.startsWith("%PDF"))
        return tr8("PDF-skjal");
    if (head.startsWith("PK\x03\x04"))
        return tr8("ZIP-safn eða Office-skjal");
    if (head.startsWith("\xD0\xCF\x11\xE0"))
        return tr8("eldra Office-skjal");
    // A byte-order mark marks a text file even if the bytes after it are not plain ASCII.
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF") || head.startsWith("\xEF\xBB\xBF"))
        return tr8("textaskrá");
    // Without a byte-order mark, the head counts as text when no byte is a control character other
    // than tab through carriage return (0x09 to 0x0D); bytes of 0x20 and up, including high bytes,
    // pass. An empty head is never text, so the result is empty.
    bool text = !head.isEmpty();
    for (const char c : head)
        if (quint8(c) < 0x09 || (quint8(c) > 0x0D && quint8(c) < 0x20))
            text = false;
    return text ? tr8("textaskrá") : QString();
}
} // namespace

// Only reads: nothing is created, and the file is opened read-only just to take its first bytes.
StoreFileFacts storeFileFacts(const QString &folder)
{
    StoreFileFacts f;
    f.folder = folder;
    // The store file's path is derived from the folder in the same way the data store derives it,
    // so the check looks at the file that would really be opened.
    f.file = StoreLocation::sqliteFolder(folder, Folder::Data).path;
    const QFileInfo dir(folder);
    f.folderExists = dir.exists();
    f.folderIsDir = dir.isDir();
    f.folderReadable = dir.isReadable();
    f.folderWritable = dir.isWritable();
    const QFileInfo file(f.file);
    f.fileExists = file.exists();
    f.fileIsDir = file.isDir();
    f.fileReadable = file.isReadable();
    f.fileWritable = file.isWritable();
    // A directory or other non-regular entry counts as size 0, and its head stays empty.
    f.size = file.isFile() ? file.size() : 0;
    QFile in(f.file);
    // The head is only read from a regular file that opens; otherwise it stays empty, and
    // storeFileFault then treats it as too short for the magic string.
    if (file.isFile() && in.open(QIODevice::ReadOnly))
        f.head = in.read(100);
    return f;
}

// The checks run from the folder down to the file's header, and the first failing one gives the
// message, so a later check may assume the earlier ones passed (size and header are only looked at
// for a readable regular file).
QString storeFileFault(const StoreFileFacts &f)
{
    const QString file = native(f.file), folder = native(f.folder);
    // A missing folder is reported before anything about the file, so the message points at the
    // drive or the path and not at a missing store.
    if (!f.folderExists)
        return tr8("Mappan %1 finnst ekki (er drifið tengt og slóðin rétt?).").arg(folder);
    if (!f.folderIsDir)
        return tr8("%1 er skrá, ekki mappa.").arg(folder);
    if (!f.folderReadable)
        return tr8("Ekki er leyfi til að lesa möppuna %1.").arg(folder);
    if (!f.fileExists)
        return tr8("Í möppunni er engin gagnaskrá Glimru (%1).").arg(StoreLocation::storeFileName(Folder::Data));
    if (f.fileIsDir)
        return tr8("%1 er mappa, ekki gagnaskrá.").arg(file);
    if (!f.fileReadable)
        return tr8("Ekki er leyfi til að lesa gagnaskrána %1.").arg(file);
    // An empty file is reported apart from a short one, because startsWith against the magic would
    // otherwise take it for a truncated store.
    if (f.size == 0)
        return tr8("Gagnaskráin %1 er tóm (0 bæti); hún hefur skemmst eða ekki verið afrituð til enda.").arg(file);
    // The 16-byte SQLite header string, its terminating NUL included, which every SQLite database
    // file begins with.
    const QByteArray magic("SQLite format 3\0", 16);
    if (!f.head.startsWith(magic)) {
        // A head that is itself a prefix of the magic, for example a 10-byte file reading "SQLite
        // for", is a store cut short and not some other kind of file.
        if (magic.startsWith(f.head))
            return tr8("Gagnaskráin %1 er aðeins %2 bæti; hún hefur verið stýfð.").arg(file).arg(f.size);
        // Otherwise the file is named as another recognisable kind when kindOf knows it, or as
        // unknown or damaged content.
        const QString kind = kindOf(f.head);
        if (!kind.isEmpty())
            return tr8("Skráin %1 er ekki gagnaskrá Glimru heldur %2.").arg(file, kind);
        return tr8("Skráin %1 er ekki gagnaskrá Glimru: innihald hennar er óþekkt eða skemmt.").arg(file);
    }
    // The offsets read below reach up to byte 95, so a head shorter than the full 100-byte header
    // counts as truncated before any of them is read.
    if (f.head.size() < 100)
        return tr8("Gagnaskráin %1 er aðeins %2 bæti; hún hefur verið stýfð.").arg(file).arg(f.size);
    // The header: page size (a power of two from 512, 1 meaning 65536), the file format versions
    // (1 or 2) and the fixed payload fractions 64, 32, 32.
    quint32 page = bigEndian(f.head, 16, 2);
    // The SQLite format stores a 65536-byte page size as 1, because it does not fit in two bytes.
    if (page == 1)
        page = 65536;
    // A power of two has a single bit set, so page & (page - 1) is 0: 4096 passes, 4000 does not.
    const bool pageOk = page >= 512 && page <= 65536 && (page & (page - 1)) == 0;
    const bool versionsOk
        = quint8(f.head[18]) >= 1 && quint8(f.head[18]) <= 2 && quint8(f.head[19]) >= 1 && quint8(f.head[19]) <= 2;
    // These are the three payload fraction bytes at offsets 21 to 23, which the SQLite format
    // fixes at 64, 32 and 32.
    const bool fractionsOk = quint8(f.head[21]) == 64 && quint8(f.head[22]) == 32 && quint8(f.head[23]) == 32;
    if (!pageOk || !versionsOk || !fractionsOk)
        return tr8("Haus gagnaskrárinnar %1 er skemmdur.").arg(file);
    // The page count of the header counts when the header says it is valid.
    const quint32 pages = bigEndian(f.head, 28, 4);
    // In the SQLite format, the page count at offset 28 is only trusted when the change counter at
    // offset 24 equals the version-valid-for number at offset 92; otherwise only the file size is
    // checked.
    const bool countValid = pages > 0 && bigEndian(f.head, 24, 4) == bigEndian(f.head, 92, 4);
    // A file whose size is not a whole number of pages, or that is shorter than the trusted page
    // count says, is truncated. With page 4096 and size 10000, 10000 % 4096 = 1808, and without a
    // valid count the expected size shown is rounded up to the next page: 10000 + 4096 - 1808 =
    // 12288. With a valid count of 5 and size 16384, the expected 20480 is shown.
    if (f.size % page != 0 || (countValid && qint64(pages) * page > f.size))
        return tr8("Gagnaskráin %1 er styttri en hausinn segir (%2 bæti af %3); hún hefur verið stýfð, "
                   "til dæmis við afritun sem rofnaði.")
            .arg(file)
            .arg(f.size)
            .arg(countValid ? qint64(pages) * page : f.size + page - f.size % page);
    return QString();
}

// The file is tested before the folder, so a read-only store file is named even when its folder is
// read-only as well.
QString storeReadOnlyCause(const StoreFileFacts &f)
{
    if (!f.fileWritable)
        return tr8("gagnaskráin %1 er skrifvarin").arg(native(f.file));
    // A writable store file is not enough: as the returned message says, the store writes a work
    // file next to the store file, so the folder must be writable too.
    if (!f.folderWritable)
        return tr8("mappan %1 er skrifvarin (gagnagrunnurinn skrifar vinnuskrá við hlið gagnaskrárinnar)")
            .arg(native(f.folder));
    return QString();
}

// Returns an empty string when no pattern matches, and the caller then shows the driver's message
// alone.
QString serverFailureCause(const QString &m)
{
    // Matching is by substring and ignores case, so the patterns fit the driver's wording whatever
    // its capitalisation.
    auto has = [&](const char *s) { return m.contains(QLatin1String(s), Qt::CaseInsensitive); };
    // The order matters: a missing role also says "does not exist", so login refusals are tested
    // before a missing database, and the bare "authentication" catches any other login failure.
    if (has("password authentication failed") || has("no password supplied") || (has("does not exist") && has("role"))
        || has("pg_hba.conf") || has("authentication"))
        return tr8("Gagnagrunnsþjónninn hafnaði innskráningunni: notandinn er ekki til eða lykilorðið vantar eða "
                   "er rangt (það á að vera í lykilorðaskrá PostgreSQL á þessari vinnustöð).");
    // Only reached when the message is not a login refusal, so "does not exist" together with
    // "database" means the database named in the address is missing.
    if (has("database") && has("does not exist"))
        return tr8("Gagnagrunnurinn er ekki til á þjóninum.");
    if (has("could not connect") || has("connection refused") || has("timeout") || has("timed out")
        || has("could not translate host name") || has("no route to host") || has("network is unreachable")
        || has("server closed the connection") || has("connection to server"))
        return tr8("Gagnagrunnsþjónninn svarar ekki: er hann í gangi og er netsamband við hann?");
    return QString();
}

// ok is set only at the two successful ends; every early return leaves it false with cause filled.
DataLocationCheck checkDataLocation(const QString &location)
{
    DataLocationCheck r;
    QString error;
    // Server addresses and folders take separate paths: a server has no file to examine, so every
    // fault there comes from parsing, connecting or querying.
    if (isServerAddress(location)) {
        ServerAddress address;
        // A malformed address is reported with the parser's own text, without trying to connect.
        if (!parseServerAddress(location, &address, &error)) {
            r.cause = error;
            return r;
        }
        auto store
            = Store::open(storeLocationFor(location, Folder::Data), Folder::Data, Store::OpenMode::ReadOnly, &error);
        // The Icelandic reading comes first, then CRLF and the driver's text, so the user sees the
        // likely cause and the details; when no reading is found, only the driver's text remains.
        if (!store) {
            const QString why = serverFailureCause(error);
            r.cause = why.isEmpty() ? error : why + QStringLiteral("\r\n") + error;
            return r;
        }
        // The server can be reached, but a database without the patient table holds no practice
        // data, and the message names the address in its display form.
        if (!store->hasTable(QStringLiteral("Patient.DB"))) {
            r.cause = tr8("Gagnagrunnurinn %1 geymir ekki gögn stofu (þar er engin sjúklingatafla); "
                          "gögnin eru afrituð þangað með VorpTool /copy.")
                          .arg(address.display());
            return r;
        }
        const TableDef *patient = findTable(QStringLiteral("Patient.DB"));
        QList<QVariantList> rows;
        // One query answers both questions: whether the server is a standby that only serves
        // reads, and whether the logged-in user may insert and update the patient table, given by
        // its quoted SQL name. If the query fails or returns no row, readOnly stays empty and the
        // location still counts as ok.
        if (store->exec(QStringLiteral("SELECT pg_is_in_recovery(), has_table_privilege(?, 'INSERT, UPDATE')"),
                { store->dialect().quoteName(patient->sqlName()) }, &error, &rows)
            && !rows.isEmpty()) {
            // A standby rules out writing for every user, so it is reported before the privilege.
            if (rows[0].value(0).toBool())
                r.readOnly = tr8("gagnagrunnsþjónninn er varaþjónn sem aðeins má lesa af");
            else if (!rows[0].value(1).toBool())
                r.readOnly = tr8("notandinn %1 má ekki skrifa í sjúklingatöfluna").arg(address.user);
        }
        // A server location counts as ok once the patient table exists, whether or not it can be
        // written.
        r.ok = true;
        return r;
    }

    // For a folder, the file-system and header checks come first, so the store is only opened once
    // a regular, non-empty SQLite file is known to be there.
    const StoreFileFacts facts = storeFileFacts(location);
    r.cause = storeFileFault(facts);
    if (!r.cause.isEmpty())
        return r;
    // If even this read-only open fails, the store's own error text becomes the cause.
    auto store = Store::open(storeLocationFor(location, Folder::Data), Folder::Data, Store::OpenMode::ReadOnly, &error);
    if (!store) {
        r.cause = error;
        return r;
    }
    // Without the patient table, the message depends on whether any table of the data folder
    // exists: if one does, it is a practice store missing Patient.DB; if none does, the file
    // belongs to another program.
    if (!store->hasTable(QStringLiteral("Patient.DB"))) {
        bool practice = false;
        // Stops testing tables once one is found, through the short-circuit of ||.
        for (const TableDef *def : tablesOf(Folder::Data))
            practice = practice || store->hasTable(def->fileName);
        r.cause = practice
            ? tr8("Sjúklingatöfluna (Patient.DB) vantar í gagnaskrána %1.").arg(native(facts.file))
            : tr8("Gagnaskráin %1 er gagnagrunnur annars forrits: þar eru engar töflur stofu.").arg(native(facts.file));
        return r;
    }
    // A page the header promises but the file lacks, or a damaged table, shows in the first read.
    QList<QVariantList> rows;
    const TableDef *patient = findTable(QStringLiteral("Patient.DB"));
    // Reads at most one row of the patient table; a truncated or damaged store makes this first
    // real read fail, and the driver's error becomes part of the cause.
    if (!store->exec(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 LIMIT 1)")
                         .arg(store->dialect().quoteName(patient->sqlName())),
            {}, &error, &rows)) {
        r.cause = tr8("Ekki tókst að lesa sjúklingatöfluna úr %1: %2").arg(native(facts.file), error);
        return r;
    }
    // Taken from the facts gathered before the open, so it only reflects the write permissions of
    // the file and the folder.
    r.readOnly = storeReadOnlyCause(facts);
    r.ok = true;
    return r;
}

// Unlike checkDataLocation(), this gives no reason: any failure to open, or a missing table,
// simply yields false.
bool dataLocationHasTable(const QString &location, const QString &table)
{
    const StoreLocation where = storeLocationFor(location, Folder::Data);
    // For SQLite, a missing or non-regular store file returns false before any open is tried;
    // server locations always go on to open.
    if (where.backend == Backend::SQLite && !QFileInfo(where.path).isFile())
        return false;
    QString error;
    auto store = Store::open(where, Folder::Data, Store::OpenMode::ReadOnly, &error);
    // A failed open leaves store null, and the && returns false without calling hasTable.
    return store && store->hasTable(table);
}

} // namespace glimra
