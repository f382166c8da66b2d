/*
 * Generates an old program's data folder for tests: for each catalogue table it writes a Paradox
 * file through PxWriter and keeps the rows it wrote in an OldTable. The layout is the catalogue's
 * layout less any omitted fields, and the code page is chosen by the table's place in the
 * catalogue. Rows start from generic(), which cycles each field's type through extremes and
 * blanks. Per-table overrides then replace the key and link fields, so that patient numbers tie
 * the tables together. writeOldFolder stops at the first writer error, and by then out already
 * holds the folders and the tables written before it.
 */
#include "tool/tests/oldfolder.h"

#include "datastore/catalogue.h"

#include <QDir>

namespace glimra::test {

using paradox::FieldKind;

namespace {

// personName indexes kFirst modulo 14 and kLast modulo 8, and the PNUM.DB rows index kPlaces
// modulo 8, so these divisors must stay equal to the array lengths.
const char *const kFirst[] = { "Jón", "Guðrún", "Sigríður", "Ólafur", "Þórdís", "Ásgeir", "Ævar", "Örn", "Íris",
    "Úlfar", "Ýr", "Eðvarð", "Anna", "Björn" };
const char *const kLast[]
    = { "Jónsson", "Þórsdóttir", "Ólafsson", "Árnadóttir", "Ægisson", "Björnsdóttir", "Úlfarsson", "Eyjólfsdóttir" };
const char *const kPlaces[] = { "Reykjavík", "Kópavogur", "Hafnarfjörður", "Akureyri", "Ísafjörður", "Egilsstaðir",
    "Höfn í Hornafirði", "Þórshöfn" };

// The literals are UTF-8 source text and are decoded explicitly, so the Icelandic letters come
// through as the same characters.
QString s8(const char *s) { return QString::fromUtf8(s); }

// Gives a deterministic name for row r, with a middle name on every fifth row. For example, r = 10
// takes kFirst[10] "Ýr", then kFirst[(10/3)%14] = "Ólafur", then kLast[(10/2)%8] = "Björnsdóttir",
// giving "Ýr Ólafur Björnsdóttir".
QString personName(int r)
{
    QString n = s8(kFirst[r % 14]);
    if (r % 5 == 0)
        n += QLatin1Char(' ') + s8(kFirst[(r / 3) % 14]);
    return n + QLatin1Char(' ') + s8(kLast[(r / 2) % 8]);
}

// The remaining bytes depend on the index and the seed modulo 256; pattern(3, 0) gives 0, 31, 62,
// and pattern(1, x) is a single zero byte.
QByteArray pattern(int n, int seed)
{
    QByteArray b(n, '\0');
    for (int i = 1; i < n; ++i) // the first byte stays 0
        b[i] = char((i * 31 + seed * 7) & 0xff);
    return b;
}

// A value of a field's type, taking the extremes and blanks in turn.
QVariant generic(const PxFieldSpec &f, int k, int r)
{
    // k picks the pool entry and r is the row; the caller passes k = r + i, so neighbouring fields
    // of one row take different entries and each field cycles through its whole pool across rows.
    // A null QVariant is a blank field.
    switch (f.kind) {
    case FieldKind::Alpha: {
        const QString pool[] = { personName(r), QString(), QStringLiteral("x").repeated(f.size),
            s8("Þúfa á Ægisíðu, Ísafirði: ÁÉÍÓÚÝÞÆÖ áéíóúýþæöðÐ"), QStringLiteral("%1").arg(r) };
        // Every Alpha entry is cut to the field size, so the run of "x" fills the field exactly
        // and the empty QString is blank.
        return pool[k % 5].left(f.size);
    }
    case FieldKind::Long: {
        const QVariant pool[] = { r * 7, 2147483647, -2147483647, QVariant(), 0, -1 };
        return pool[k % 6];
    }
    case FieldKind::Short: {
        // The first Short entry stays below 30000, so it always fits the type.
        const QVariant pool[] = { r % 30000, 32767, -32767, QVariant(), 0 };
        return pool[k % 5];
    }
    case FieldKind::Number: {
        const QVariant pool[] = { r * 1.25, -1.5, 1e300, QVariant(), 0.0, 12345678.5 };
        return pool[k % 6];
    }
    case FieldKind::Logical: {
        const QVariant pool[] = { true, false, QVariant() };
        return pool[k % 3];
    }
    case FieldKind::Bytes: {
        const QVariant pool[]
            = { pattern(f.size, r), QByteArray(f.size, '\xff'), QByteArray(f.size, '\0'), pattern(f.size, r + 3) };
        return pool[k % 4];
    }
    case FieldKind::Memo: {
        // One memo entry is exactly leader characters and the short entry is cut to leader
        // characters. The two repeated texts are thousands of characters long.
        const int leader = f.size - 10;
        const QVariant pool[]
            = { QVariant(), s8("Stutt athugasemd %1").arg(r).left(leader), QStringLiteral("Ð").repeated(leader),
                  s8("Löng athugasemd um sjúkling nr. %1; tannholdsbólga í efri góm. ").arg(r).repeated(50),
                  s8("Ýmislegt: þ æ ö ð á. ").repeated(35) };
        return pool[k % 5];
    }
    case FieldKind::Blob: {
        // The blob sizes are 100 to 149 bytes, 5000 + r bytes, and a single zero byte, alongside a
        // blank.
        const QVariant pool[] = { QVariant(), pattern(100 + r % 50, r), pattern(5000 + r, r), pattern(1, 0) };
        return pool[k % 4];
    }
    case FieldKind::AutoInc:
        // Gives serials 1 to rows, in row order.
        return r + 1;
    default:
        // Kinds that are not listed, such as dates, are left blank.
        return {};
    }
}

// The code page and language of the old tables, in turn.
struct Language {
    int codePage;
    const char *name;
};
// writeOldFolder picks an entry by tableNo % 3 with tableNo starting at 1, so the first catalogue
// table gets 1252, the second 850 and the third 861.
const Language kLanguages[] = { { 861, "iceland" }, { 1252, "ANSIINTL" }, { 850, "ascii" } };

} // namespace

qint64 OldFolder::records() const
{
    // Sums the rows kept for every table written, which is the number of records the folder holds.
    qint64 n = 0;
    for (const OldTable &t : tables)
        n += t.rows.size();
    return n;
}

bool writeOldFolder(const QString &root, const OldFolderOptions &o, OldFolder *out, QString *error)
{
    out->dataDir = QDir(root).filePath(QStringLiteral("DB"));
    // Without a separate local folder, local tables land in DB beside the data tables.
    out->localDir = o.withLocalFolder ? QDir(root).filePath(QStringLiteral("LocalDB")) : out->dataDir;
    QDir().mkpath(out->dataDir);
    QDir().mkpath(out->localDir);
    // At least one patient is used, because the code below takes r % patients.
    const int patients = qMax(1, o.patients);
    int tableNo = 0;
    for (const TableDef &def : catalogue()) {
        // tableNo counts omitted tables too, so omitting a table does not change the code pages of
        // the others.
        ++tableNo;
        if (o.omitTables.contains(def.fileName, Qt::CaseInsensitive))
            continue;
        OldTable t;
        t.path = QDir(def.folder == Folder::Data ? out->dataDir : out->localDir).filePath(def.fileName);
        // Omitted fields are given as "File:field" and matched case-insensitively; the kept fields
        // keep their catalogue order.
        for (const PxFieldSpec &f : paradoxLayout(def))
            if (!o.omitFields.contains(def.fileName + QLatin1Char(':') + f.name, Qt::CaseInsensitive))
                t.layout << f;
        const Language lang = kLanguages[tableNo % 3];
        t.codePage = lang.codePage;
        QString language = QString::fromLatin1(lang.name);
        // When FylgiSkj.DB has its language field omitted, the table is written in code page 850
        // as "ascii", whatever its turn would give.
        if (def.fileName == QLatin1String("FylgiSkj.DB")
            && o.omitFields.contains(QStringLiteral("FylgiSkj.DB:language"))) {
            t.codePage = 850;
            language = QStringLiteral("ascii");
        }
        const QString name = def.fileName;
        // Sets the row counts. With the defaults of 60 patients and 4 card lines, Patient.DB has
        // 60 rows, rec.db 240, puniq.db and laesing.db 1 each, TEXTI.DB min(40, 60) = 40 and every
        // other table 40.
        int rows = o.otherRows;
        if (name == QLatin1String("Patient.DB"))
            rows = patients;
        else if (name == QLatin1String("rec.db"))
            rows = patients * o.cardLinesPerPatient;
        else if (name == QLatin1String("puniq.db") || name == QLatin1String("laesing.db"))
            rows = 1;
        else if (name == QLatin1String("TEXTI.DB"))
            rows = qMin(o.otherRows, patients);
        // The last argument is the number of primary key fields.
        PxWriter px(t.path, t.layout, t.codePage, language, def.primaryKey.size());
        if (!px.ok()) {
            *error = px.error();
            return false;
        }
        for (int r = 0; r < rows; ++r) {
            QVariantList row;
            for (int i = 0; i < t.layout.size(); ++i) {
                const PxFieldSpec &f = t.layout[i];
                const QString fn = f.name.toLower();
                QVariant v = generic(f, r + i, r);
                // Cycles through 1 to patients; with 60 patients, row 61 links to patient 2.
                const int patient = 1 + r % patients;
                if (name == QLatin1String("Patient.DB")) {
                    // Patient numbers run 1 to patients, matching the links in the other tables.
                    // With r = 5, id becomes "060605-2005": 1 + 5 % 28, 1 + 5 % 12 and 5 % 100,
                    // each as two digits, then 2000 + 5.
                    if (fn == QLatin1String("punique"))
                        v = r + 1;
                    else if (fn == QLatin1String("name"))
                        v = personName(r);
                    else if (fn == QLatin1String("type"))
                        v = QString::number(r % 4);
                    else if (fn == QLatin1String("id"))
                        v = QStringLiteral("%1%2%3-%4")
                                .arg(1 + r % 28, 2, 10, QLatin1Char('0'))
                                .arg(1 + r % 12, 2, 10, QLatin1Char('0'))
                                .arg(r % 100, 2, 10, QLatin1Char('0'))
                                .arg(2000 + r % 8000);
                    else if (fn == QLatin1String("postcode"))
                        v = QString::number(100 + r % 800);
                } else if (name == QLatin1String("rec.db")) {
                    // Consecutive rows share a patient. With 4 lines per patient, r = 5 gives
                    // punique 2 and num 2; cardLinesPerPatient must be positive, since it divides
                    // here.
                    if (fn == QLatin1String("punique"))
                        v = 1 + r / o.cardLinesPerPatient;
                    else if (fn == QLatin1String("num"))
                        v = 1 + r % o.cardLinesPerPatient;
                    else if (fn == QLatin1String("rdate"))
                        v = 40000 + r % 5000;
                    else if (fn == QLatin1String("text"))
                        v = s8("Skoðun og hreinsun %1").arg(r).left(31);
                } else if (name == QLatin1String("puniq.db")) {
                    // The single row holds max(2, patients / 2) in punique, which is 30 for 60
                    // patients, and 5 in every other field.
                    v = fn == QLatin1String("punique") ? qMax(2, patients / 2) : 5;
                } else if (name == QLatin1String("TEXTI.DB") && fn == QLatin1String("unique")) {
                    v = r + 1;
                } else if (name == QLatin1String("LTexti.db")) {
                    // Rows pair up: rows 0 and 1 get uniq 1 with ref 0 and 1, rows 2 and 3 get
                    // uniq 2, and so on.
                    if (fn == QLatin1String("uniq"))
                        v = 1 + r / 2;
                    else if (fn == QLatin1String("ref"))
                        v = r % 2;
                } else if (name == QLatin1String("dagbok.DB")) {
                    // dags advances once every ten rows, and slot runs from 100 to 109. Rows 3,
                    // 10, 17 and so on get uniq -1 instead of a patient.
                    if (fn == QLatin1String("dags"))
                        v = 45000 + r / 10;
                    else if (fn == QLatin1String("slot"))
                        v = 100 + r % 10;
                    else if (fn == QLatin1String("uniq"))
                        v = r % 7 == 3 ? -1 : patient;
                } else if (name == QLatin1String("faerslur.DB")) {
                    if (fn == QLatin1String("dags"))
                        v = 45000 + r;
                    else if (fn == QLatin1String("uniq"))
                        v = patient;
                    else if (fn == QLatin1String("numer"))
                        v = r + 1;
                } else if (name == QLatin1String("BidListi.db") && fn == QLatin1String("uniq")) {
                    // A patient taken off the register long ago: its number stays in use.
                    v = r == 0 ? patients + 50 : patient;
                } else if (fn == QLatin1String("uniq")
                    || (name == QLatin1String("SMS_send.db") && fn == QLatin1String("id"))) {
                    // This catches uniq in any table not matched above, plus id in SMS_send.db,
                    // and points it at a patient.
                    v = patient;
                } else if (name == QLatin1String("PNUM.DB")) {
                    // num takes the strings "100", "101" and so on, and every other field takes a
                    // place name.
                    if (fn == QLatin1String("num"))
                        v = QString::number(100 + r);
                    else
                        v = s8(kPlaces[r % 8]);
                } else if (name == QLatin1String("tjodskra.db") && fn == QLatin1String("kennitala")) {
                    // The 64-bit arithmetic keeps large r from overflowing; r = 1 gives
                    // "1000007919".
                    v = QStringLiteral("%1").arg(1000000000LL + r * 7919LL);
                } else if (name == QLatin1String("Leit.DB")) {
                    // The old name index: not copied, built anew from the patients.
                    v = fn == QLatin1String("name")   ? QVariant(s8("Gömul færsla"))
                        : fn == QLatin1String("uniq") ? QVariant(99999)
                                                      : v;
                }
                // Values are appended in t.layout order, which is the order the writer and the
                // comparing tests expect.
                row << v;
            }
            if (!px.add(row)) {
                *error = px.error();
                return false;
            }
            // A row is kept only after the writer has accepted it, so t.rows matches the file's
            // content.
            t.rows << row;
        }
        if (!px.close()) {
            *error = px.error();
            return false;
        }
        // Keyed by the catalogue file name; an omitted table gets no entry.
        out->tables.insert(def.fileName, t);
    }
    return true;
}

} // namespace glimra::test
