// A new, empty store: built beside its final name and moved into place only when complete; the
// local store gets the post-code list.
#include "datastore/newstore.h"
#include "datastore/dataform.h"
#include "datastore/fields.h"
#include "datastore/pgserver.h"

#include "foundation/eventlog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace glimra {

namespace {

// Turns UTF-8 literals into QString so that the Icelandic letters of the messages come through
// intact.
QString tr8(const char *s) { return QString::fromUtf8(s); }

// Inserts one row per line of the post-code file into the local store's open unit; it returns
// false only when an insert fails, and the caller then rolls the whole unit back.
bool fillPostcodes(Store &store, QString *error)
{
    const QString path = postcodesFile();
    QFile f(path);
    // A missing or unreadable file is logged and counts as success.
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Log_event(QStringLiteral("DataForm"), tr8("Póstnúmeraskrá fannst ekki: %1").arg(path));
        return true; // the local store works without it; the look-ups then find nothing
    }
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    const TableDef *def = findTable(db::pnum::table);
    const SqlDialect &d = store.dialect();
    const QString sql = QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                            .arg(d.quoteName(def->sqlName()), d.quoteName(db::pnum::Num), d.quoteName(db::pnum::Sveit));
    // Only the first line may be a header, and only when it starts with "Num" in any letter case;
    // any other first line is read as data.
    bool header = true;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (header) {
            header = false;
            if (line.startsWith(QLatin1String("Num"), Qt::CaseInsensitive))
                continue;
        }
        // A line with no semicolon, or with one at its very start, has no number and is skipped.
        const int semi = line.indexOf(QLatin1Char(';'));
        if (semi <= 0)
            continue;
        // The text before the first semicolon is the number, cut to 4 characters, and the rest is
        // the place, cut to 30. For example, "101 ; Reykjavík" gives "101" and "Reykjavík".
        if (!store.exec(sql, { line.left(semi).trimmed().left(4), line.mid(semi + 1).trimmed().left(30) }, error))
            return false;
    }
    return true;
}

} // namespace

// Builds a new store file beside the final name and moves it into place only when complete.
bool buildStoreFile(const QString &folder, Folder which, QString *error)
{
    const StoreLocation final = StoreLocation::sqliteFolder(folder, which);
    if (!QFileInfo(folder).isDir()) {
        if (error)
            *error = tr8("Mappan %1 finnst ekki.").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // An existing store is refused outright; it is neither overwritten nor extended.
    if (QFileInfo::exists(final.path)) {
        if (error)
            *error
                = tr8("Gagnaskráin %1 er þegar til; henni er ekki breytt.").arg(QDir::toNativeSeparators(final.path));
        return false;
    }
    StoreLocation temp = final;
    temp.path += QStringLiteral(".new");
    // Leftovers of an earlier failed build, the file and its journal, are removed so that the
    // Create open starts from nothing.
    QFile::remove(temp.path);
    QFile::remove(temp.path + QStringLiteral("-journal"));
    bool ok = false;
    {
        // The enclosing block ends the store object's lifetime before the file is renamed or
        // removed below.
        std::unique_ptr<Store> s = Store::open(temp, which, Store::OpenMode::Create, error);
        if (s) {
            // The tables, the data folder's puniq seed row (1, 0) and the local folder's post
            // codes are written in one exclusive unit, so any failure rolls all of it back.
            ok = s->begin(true, error) == Store::BeginResult::Ok && s->createMissingTables(error);
            if (ok && which == Folder::Data) {
                const TableDef *p = findTable(db::puniq::table);
                ok = s->exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (1, 0)")
                                 .arg(s->dialect().quoteName(p->sqlName()), s->dialect().quoteName(db::puniq::punique),
                                     s->dialect().quoteName(db::puniq::notunr)),
                    {}, error);
            }
            if (ok && which == Folder::Local)
                ok = fillPostcodes(*s, error);
            if (ok)
                ok = s->commit(error);
            else
                s->rollback();
        }
    }
    // The final name appears only after a successful commit; a failed rename is reported and
    // cleaned up like any other failure.
    if (ok && !QFile::rename(temp.path, final.path)) {
        ok = false;
        if (error)
            *error = tr8("Gat ekki búið til gagnaskrána %1.").arg(QDir::toNativeSeparators(final.path));
    }
    if (!ok) {
        QFile::remove(temp.path);
        QFile::remove(temp.path + QStringLiteral("-journal"));
    }
    return ok;
}

// A server address gets a server database and any other setting is taken as a folder. A failure
// there returns before the local store is looked at.
bool createNewStore(const DataConfig &config, QString *error)
{
    if (isServerAddress(config.dataDir) ? !createServerStore(config.dataDir, error)
                                        : !buildStoreFile(config.dataDir, Folder::Data, error))
        return false;
    // The local store is built only when a local folder is set and holds no store yet; an existing
    // local store is left as it is.
    if (!config.localDir.isEmpty()
        && !QFileInfo::exists(StoreLocation::sqliteFolder(config.localDir, Folder::Local).path))
        return buildStoreFile(config.localDir, Folder::Local, error);
    return true;
}

// Looks first in resources beside the executable, then at the build-time source path when one is
// defined. An empty result makes fillPostcodes log the miss and go on.
QString postcodesFile()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/resources/postcodes.csv");
    if (QFileInfo::exists(beside))
        return beside;
#ifdef GLIMRA_POSTCODES_SOURCE
    const QString source = QStringLiteral(GLIMRA_POSTCODES_SOURCE);
    if (QFileInfo::exists(source))
        return source;
#endif
    return QString();
}

} // namespace glimra
