/*
 * Builds the table catalogue once and answers lookups on it. Small helpers build the field and
 * index definitions, three hook slots hold the display forms that another subsystem supplies, and
 * buildCatalogue lists the data-folder tables before the local-folder ones. catalogue() builds
 * that list on its first call and keeps it, and findTable, tablesOf and the TableDef lookups
 * return pointers into it. The computed fields are lambdas that read stored values through the
 * getter they are given. They consult the hooks each time a value is computed, so a hook set after
 * the catalogue was built still takes effect.
 */
#include "datastore/catalogue.h"

#include "foundation/dates.h"

#include <QDate>

namespace glimra {

namespace {

using F = FieldType;

// Each helper sets the field's name and type; only Text, Bytes and Memo carry a width, and the
// rest store 0. A Text field without a given width is 20 characters.
FieldDef txt(const char *name, int width = 20) { return { QString::fromUtf8(name), F::Text, width }; }
FieldDef integer(const char *name) { return { QString::fromUtf8(name), F::Integer, 0 }; }
FieldDef shortInt(const char *name) { return { QString::fromUtf8(name), F::Short, 0 }; }
FieldDef real(const char *name) { return { QString::fromUtf8(name), F::Float, 0 }; }
FieldDef logical(const char *name) { return { QString::fromUtf8(name), F::Logical, 0 }; }
FieldDef bytes(const char *name, int width) { return { QString::fromUtf8(name), F::Bytes, width }; }
FieldDef memo(const char *name, int width) { return { QString::fromUtf8(name), F::Memo, width }; }
FieldDef blob(const char *name) { return { QString::fromUtf8(name), F::Blob, 0 }; }
FieldDef autoinc(const char *name) { return { QString::fromUtf8(name), F::AutoInc, 0 }; }

// With no options given, the index has none (0), so its option letters are empty.
IndexDef ix(const char *name, QStringList fields, int options = 0)
{
    return { QString::fromUtf8(name), std::move(fields), options };
}

// Each hook is a function-local static, so it exists on first use whatever the order of static
// initialisation. It stays empty until its setter runs.
std::function<QString(int)> &toothHook()
{
    static std::function<QString(int)> h;
    return h;
}
std::function<QString(int)> &surfacesHook()
{
    static std::function<QString(int)> h;
    return h;
}
std::function<int(const std::function<QVariant(const QString &)> &)> &tralagHook()
{
    static std::function<int(const std::function<QVariant(const QString &)> &)> h;
    return h;
}

// Without a hook, 255 gives an empty text and any other value gives its decimal number, so 18
// gives "18".
QString toothText(int value)
{
    if (toothHook())
        return toothHook()(value);
    return value == 255 ? QString() : QString::number(value);
}

// Without a hook, bit i (0-6) adds letter i of "MODLBCR". For example, bits 0x05 set bit 0 and bit
// 2 and give "MD". Bit 7 is never read, so 0x80 alone gives "".
QString surfacesText(int bits)
{
    if (surfacesHook())
        return surfacesHook()(bits);
    static const char letters[] = "MODLBCR";
    QString s;
    for (int i = 0; i < 7; ++i)
        if (bits & (1 << i))
            s += QLatin1Char(letters[i]);
    return s;
}

// Both bits 0x100 and 0x200 of flags must be set: 0x300 gives true, while 0x100 or 0x200 alone
// gives false.
bool isPaymentLine(const std::function<QVariant(const QString &)> &f)
{
    const int flags = f(QStringLiteral("flags")).toInt();
    return (flags & 0x300) == 0x300;
}

// Reads a little-endian 16-bit word at offset in flagsb; bytes 0x34, 0x12 give 0x1234 (4660). It
// gives 0 when the array is too short to hold both bytes.
int flagsbWord(const std::function<QVariant(const QString &)> &f, int offset)
{
    const QByteArray b = f(QStringLiteral("flagsb")).toByteArray();
    if (b.size() < offset + 2)
        return 0;
    return quint8(b[offset]) | (quint8(b[offset + 1]) << 8);
}

// Each block fills a fresh TableDef and appends it. The order of the appends is the order
// catalogue(), tablesOf and findTable see.
QList<TableDef> buildCatalogue()
{
    QList<TableDef> c;

    // ---- Data folder ------------------------------------------------------------------
    {
        TableDef t;
        t.fileName = QStringLiteral("Patient.DB");
        t.componentName = QStringLiteral("PatientTable");
        t.fields = { txt("name", 36), txt("address0", 30), txt("address1", 30), txt("address2", 30),
            txt("address3", 30), txt("address4", 30), txt("postcode", 10), txt("id", 20), txt("pgroup", 20),
            txt("was", 20), txt("reference", 36), txt("hphone", 20), txt("wphone", 20), txt("job", 20),
            integer("birth_date"), integer("confine_date"), integer("init_adm_date"), integer("re_adm_date"),
            integer("term_date"), integer("accept_date"), integer("exam_date"), integer("complete_date"),
            integer("last_date"), integer("next_date"), integer("rec_date"), shortInt("rec_duration"),
            txt("rec_text", 50), integer("rec_repeat"), txt("guardian", 36), txt("guardian_id", 20), bytes("gender", 1),
            txt("type", 1), real("kost"), real("paid"), integer("punique"), integer("family"), integer("perio_count"),
            bytes("perio", 200), bytes("perio_hex", 5), bytes("app_struct", 148), integer("warn_flag"),
            integer("rec_num") };
        // The 52 tooth fields, tooth_strukt00 to tooth_strukt51, are 11 raw bytes each. They sit
        // between rec_num and eldri_stat_date in stored order, so adding fields here would shift
        // every field after them.
        for (int i = 0; i < 52; ++i)
            t.fields.append({ toothFieldName(i), F::Bytes, 11 });
        t.fields += { integer("eldri_stat_date"), txt("gsm", 15), integer("trpros"), txt("email", 40), integer("gsmop"),
            integer("tooth_format") };
        t.primaryKey = { QStringLiteral("punique") };
        t.indexes = { ix("namex", { "name" }), ix("idx", { "id" }), ix("recallx", { "rec_date" }) };
        c.append(t);
    }
    {
        TableDef t;
        t.fileName = QStringLiteral("puniq.db");
        t.componentName = QStringLiteral("PuniqTable");
        // puniq.db has no primary key, so its records keep insertion order.
        t.fields = { integer("punique"), integer("notunr") };
        c.append(t);
    }
    {
        TableDef t;
        t.fileName = QStringLiteral("rec.db");
        t.componentName = QStringLiteral("RecTable");
        t.fields = { integer("punique"), integer("num"), integer("rdate"), txt("number", 10), txt("text", 31),
            integer("effect"), integer("rsum"), integer("flags"), bytes("flagsb", 8), logical("marked"), logical("TR"),
            logical("bokf") };
        // A card line is identified by patient and number together.
        t.primaryKey = { QStringLiteral("punique"), QStringLiteral("num") };
        t.indexes = { ix("rdatex2", { "rdate" }) };
        using G = std::function<QVariant(const QString &)>;
        // flags carries the tooth in bits 16-23 and the surfaces in bits 24-31. On a payment line,
        // tooth and fletir are empty and rsum shows in greitt instead of kostn. For example, flags
        // 0x05120000 is not a payment line: its tooth 0x12 shows as "18", its surfaces 0x05 as
        // "MD", and rsum 500 becomes kostn 500 with greitt null.
        t.computed = {
            { QStringLiteral("tooth"), F::Text, 4,
                [](const G &f) -> QVariant {
                    if (isPaymentLine(f))
                        return QString();
                    return toothText((f(QStringLiteral("flags")).toInt() >> 16) & 0xFF);
                } },
            { QStringLiteral("fletir"), F::Text, 12,
                [](const G &f) -> QVariant {
                    if (isPaymentLine(f))
                        return QString();
                    // The value is made unsigned before the shift, so the top byte comes out in
                    // 0-255 even when bit 31 is set.
                    return surfacesText((quint32(f(QStringLiteral("flags")).toInt()) >> 24) & 0xFF);
                } },
            { QStringLiteral("kostn"), F::Integer, 0,
                [](const G &f) -> QVariant {
                    return isPaymentLine(f) ? QVariant() : QVariant(f(QStringLiteral("rsum")).toInt());
                } },
            { QStringLiteral("greitt"), F::Integer, 0,
                [](const G &f) -> QVariant {
                    return isPaymentLine(f) ? QVariant(f(QStringLiteral("rsum")).toInt()) : QVariant();
                } },
            { QStringLiteral("marg"), F::Integer, 0, [](const G &f) -> QVariant { return flagsbWord(f, 0); } },
            { QStringLiteral("TRalagpr"), F::Integer, 0, [](const G &f) -> QVariant { return flagsbWord(f, 2); } },
            { QStringLiteral("TRalag"), F::Integer, 0,
                [](const G &f) -> QVariant { return tralagHook() ? tralagHook()(f) : 0; } },
        };
        c.append(t);
    }
    {
        TableDef t;
        t.fileName = QStringLiteral("fee.db");
        t.componentName = QStringLiteral("FeeTable");
        t.fields = { txt("num", 10), integer("flags"), integer("effect"), txt("description", 44), integer("fee0"),
            integer("fee1"), txt("realnum", 5), integer("radherra"), txt("trnum", 5), integer("fee2") };
        t.indexes = { ix("feenumx", { "num" }) };
        c.append(t);
    }
    {
        TableDef t;
        t.fileName = QStringLiteral("effect.db");
        t.componentName = QStringLiteral("EffectTable");
        t.fields = { integer("effect"), txt("text", 25) };
        c.append(t);
    }
    {
        TableDef t;
        t.fileName = QStringLiteral("TEXTI.DB");
        t.componentName = QStringLiteral("TextiTable");
        t.fields = { integer("Unique"), memo("Text", 240), memo("Diag", 100), memo("Warn", 100) };
        t.primaryKey = { QStringLiteral("Unique") };
        c.append(t);
    }
    {
        TableDef t;
        t.fileName = QStringLiteral("LTexti.db");
        t.componentName = QStringLiteral("LTextiTable");
        t.fields = { integer("Uniq"), integer("Ref"), memo("Text", 240) };
        t.primaryKey = { QStringLiteral("Uniq"), QStringLiteral("Ref") };
        c.append(t);
    }
    {
        TableDef t;
        t.fileName = QStringLiteral("AETLUN.DB");
        t.componentName = QStringLiteral("AetlunTable");
        t.fields = { integer("Uniq"), integer("Lin"), txt("Adg", 5), integer("Fj"), integer("V"), integer("A"),
            txt("T", 2) };
        // alls is V times Fj, computed in int; V 1500 with Fj 3 gives 4500.
        t.computed = { { QStringLiteral("alls"), F::Integer, 0,
            [](const std::function<QVariant(const QString &)> &f) -> QVariant {
                return f(QStringLiteral("V")).toInt() * f(QStringLiteral("Fj")).toInt();
            } } };
        c.append(t);
    }
    {
        TableDef t;
        t.fileName = QStringLiteral("SIMAR.DB");
        t.componentName = QStringLiteral("SimarTable");
        t.fields = { txt("Name", 30), txt("Tel", 30), txt("Texti", 30) };
        t.indexes = { ix("namex", { "Name" }) };
        c.append(t);
    }
    {
        TableDef t;
        t.fileName = QStringLiteral("dagbok.DB");
        t.componentName = QStringLiteral("DagbokTable");
        t.fields = { integer("Dags"), shortInt("Slot"), integer("Uniq"), integer("Flags"), shortInt("Len"),
            txt("Texti", 60), integer("gefid") };
        // A diary entry is identified by day and slot. uniq2x orders one patient's entries by day
        // and then by slot.
        t.primaryKey = { QStringLiteral("Dags"), QStringLiteral("Slot") };
        t.indexes = { ix("uniqx", { "Uniq" }), ix("uniq2x", { "Uniq", "Dags", "Slot" }) };
        c.append(t);
    }
    {
        TableDef t;
        t.fileName = QStringLiteral("faerslur.DB");
        t.componentName = QStringLiteral("FaerslurTable");
        // Ser is assigned by the engine on insert, and together with Dags it forms the key.
        t.fields = { integer("Dags"), autoinc("Ser"), integer("Uniq"), integer("Lina"), integer("Flags"),
            integer("Upph"), integer("numer") };
        t.primaryKey = { QStringLiteral("Dags"), QStringLiteral("Ser") };
        t.indexes = { ix("uniq2x", { "numer" }) };
        c.append(t);
    }
    {
        TableDef t;
        t.fileName = QStringLiteral("gironum.DB");
        t.componentName = QStringLiteral("GironumTable");
        t.fields = { autoinc("Ref"), integer("Uniq"), integer("Dags"), txt("Gironr", 12), integer("Upphaed") };
        t.indexes = { ix("uniqx", { "Uniq" }) };
        c.append(t);
    }
    {
        TableDef t;
        t.fileName = QStringLiteral("hold.db");
        t.componentName = QStringLiteral("HoldTable");
        t.fields = { autoinc("Ref"), integer("Uniq"), integer("Dags"), bytes("Hold_efri", 96), bytes("Hold_nedri", 96),
            bytes("Pokar_efri", 96), bytes("Pokar_nedri", 96), bytes("Syklar_efri", 96), bytes("Syklar_nedri", 96),
            bytes("Blaeding_efri", 96), bytes("Blaeding_nedri", 96), bytes("PFT", 96), bytes("Horfur", 96) };
        t.indexes = { ix("uniqx", { "Uniq" }) };
        c.append(t);
    }
    {
        TableDef t;
        t.fileName = QStringLiteral("FylgiSkj.DB");
        t.componentName = QStringLiteral("FylgiSkjTable");
        t.fields = { autoinc("Ser"), integer("Uniq"), shortInt("Type"), shortInt("Subtype"), integer("Dags"),
            integer("Dags2"), integer("Flags"), integer("Size"), blob("Blob"), txt("Lys", 20), memo("Skyring", 30) };
        t.indexes = { ix("uniqx", { "Uniq" }) };
        c.append(t);
    }
    {
        TableDef t;
        t.fileName = QStringLiteral("BidListi.db");
        t.componentName = QStringLiteral("BidListiTable");
        t.fields = { integer("Uniq"), integer("Dags"), txt("Texti", 30) };
        t.indexes = { ix("dagsx", { "Dags" }) };
        c.append(t);
    }
    {
        TableDef t;
        t.fileName = QStringLiteral("Lyf.db");
        t.componentName = QStringLiteral("LyfTable");
        t.fields = { txt("Texti", 50), memo("notkun", 100) };
        c.append(t);
    }
    {
        TableDef t;
        t.fileName = QStringLiteral("laesing.db");
        t.componentName = QStringLiteral("LaesingTable");
        t.fields = { integer("Merki") };
        c.append(t);
    }
    {
        TableDef t;
        t.fileName = QStringLiteral("Leit.DB");
        t.componentName = QStringLiteral("LeitTable");
        t.fields = { txt("Name", 40), integer("Uniq"), txt("Address0", 30), txt("Postcode", 10), txt("Id", 11) };
        // Only the Name index ignores letter case (option letter C); the Uniq index has no
        // options.
        t.indexes = { ix("Name", { "Name" }, IxCaseInsensitive), ix("Uniq", { "Uniq" }) };
        c.append(t);
    }
    {
        TableDef t;
        t.fileName = QStringLiteral("SMS_send.db");
        t.componentName = QStringLiteral("SmsTable");
        t.fields = { txt("Sent", 20), integer("Id"), txt("Name", 40), txt("To", 20), memo("Text", 240),
            txt("Result", 255), txt("Via", 40) };
        c.append(t);
    }
    {
        TableDef t;
        t.fileName = QStringLiteral("AldurBarna.db");
        t.componentName = QStringLiteral("AldurBarnaTable");
        t.fields = { integer("Aldur"), real("Hlutfall"), real("Gildir_frá") };
        c.append(t);
    }
    {
        // The appointment book's change stamp: one record whose number every unit of work that
        // writes the book raises, so that workstations see at a glance that the book changed.
        TableDef t;
        t.fileName = QStringLiteral("DiaryStamp.DB");
        t.componentName = QStringLiteral("DiaryStampTable");
        t.fields = { integer("Stamp") };
        c.append(t);
    }
    // Both price lists share one layout. The component name comes from the SQL name, so
    // "Barnataxti.db" gives "BarnataxtiTable".
    for (const char *name : { "Barnataxti.db", "Aldradir.db" }) {
        TableDef t;
        t.fileName = QString::fromUtf8(name);
        t.componentName = t.sqlName() + QStringLiteral("Table");
        t.fields = { txt("Lykill", 10), txt("Heiti", 100), txt("Verð", 20), txt("SF", 20), txt("Athugasemdir", 255) };
        t.indexes = { ix("lykillx", { "Lykill" }) };
        c.append(t);
    }

    // ---- Local folder -----------------------------------------------------------------
    {
        TableDef t;
        t.fileName = QStringLiteral("PNUM.DB");
        t.componentName = QStringLiteral("PnumTable");
        // Local-folder tables must set folder explicitly, because TableDef defaults to
        // Folder::Data.
        t.folder = Folder::Local;
        t.fields = { txt("Num", 4), txt("Sveit", 30) };
        t.primaryKey = { QStringLiteral("Num") };
        t.indexes = { ix("sveitx", { "Sveit" }) };
        c.append(t);
    }
    {
        TableDef t;
        t.fileName = QStringLiteral("tjodskra.db");
        t.componentName = QStringLiteral("ThjodskraTable");
        t.folder = Folder::Local;
        t.fields = { txt("Kennitala", 10), txt("Fnr", 10), txt("Nafn", 31), txt("Pnr", 3), txt("Heimili", 21) };
        t.primaryKey = { QStringLiteral("Kennitala") };
        t.indexes = { ix("nafnix", { "Nafn" }), ix("fnrix", { "Fnr" }) };
        c.append(t);
    }
    {
        TableDef t;
        t.fileName = QStringLiteral("girolist.db");
        t.componentName = QStringLiteral("GirolistTable");
        t.folder = Folder::Local;
        t.fields = { logical("Sel"), logical("Done"), integer("Uniq"), txt("Name", 30), integer("Upphaed"),
            autoinc("Ref"), txt("Id", 11), txt("Heima1", 30), txt("Heima2", 30) };
        t.indexes = { ix("uniqx", { "Uniq" }) };
        t.computed = { { QStringLiteral("dags"), F::Text, 12,
            [](const std::function<QVariant(const QString &)> &f) -> QVariant {
                return Day_text(f(QStringLiteral("Upphaed")).toInt()); // 0 gives ""
            } } };
        c.append(t);
    }
    return c;
}

} // namespace

// The switch names every FieldType; the final empty return is reached only for a value outside the
// enumerators.
QString fieldTypeName(FieldType type)
{
    switch (type) {
    case F::Text:
        return QStringLiteral("Text");
    case F::Integer:
        return QStringLiteral("Integer");
    case F::Short:
        return QStringLiteral("Short");
    case F::Float:
        return QStringLiteral("Float");
    case F::Logical:
        return QStringLiteral("Logical");
    case F::Bytes:
        return QStringLiteral("Bytes");
    case F::Memo:
        return QStringLiteral("Memo");
    case F::Blob:
        return QStringLiteral("Blob");
    case F::AutoInc:
        return QStringLiteral("AutoInc");
    }
    return QString();
}

// Letters are appended in the fixed order P, U, D, E, C. For example, 0x12 gives "UC", 0x3 gives
// "PU", and 0 gives "".
QString indexOptionLetters(int options)
{
    QString s;
    if (options & IxPrimary)
        s += QLatin1Char('P');
    if (options & IxUnique)
        s += QLatin1Char('U');
    if (options & IxDescending)
        s += QLatin1Char('D');
    if (options & IxExpression)
        s += QLatin1Char('E');
    if (options & IxCaseInsensitive)
        s += QLatin1Char('C');
    return s;
}

// Only the text after the last dot is cut off: "a.b.db" gives "a.b", and a name without a dot is
// returned whole.
QString TableDef::sqlName() const
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

// A linear scan that ignores letter case and returns the first match, so "PUNIQUE" finds punique.
int TableDef::fieldIndex(const QString &name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The pointer points into fields. For catalogue tables it stays valid for the life of the program,
// since the list is never rebuilt.
const FieldDef *TableDef::field(const QString &name) const
{
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : &fields[i];
}

// Only computed fields are searched here; a stored field's name gives nullptr.
const ComputedDef *TableDef::computedField(const QString &name) const
{
    for (const ComputedDef &c : computed)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const IndexDef *TableDef::index(const QString &name) const
{
    for (const IndexDef &i : indexes)
        if (i.name.compare(name, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

// With a key, the options are IxPrimary | IxUnique (0x3, letters "PU"); without one, the fields
// and options are empty.
IndexDef TableDef::primaryIndex() const
{
    IndexDef i;
    i.fields = primaryKey;
    i.options = primaryKey.isEmpty() ? 0 : (IxPrimary | IxUnique);
    return i;
}

// Returns the first AutoInc field in stored order.
QString TableDef::autoIncField() const
{
    for (const FieldDef &f : fields)
        if (f.type == F::AutoInc)
            return f.name;
    return QString();
}

// The static is initialised once on the first call; C++ makes that initialisation thread-safe. The
// list is never changed afterwards.
const QList<TableDef> &catalogue()
{
    static const QList<TableDef> c = buildCatalogue();
    return c;
}

// A table matches on its file name, SQL name or component name, ignoring case, and the first match
// in catalogue order wins. For example, "REC", "rec.db" and "RecTable" all find rec.db.
const TableDef *findTable(const QString &name)
{
    for (const TableDef &t : catalogue()) {
        if (t.fileName.compare(name, Qt::CaseInsensitive) == 0 || t.sqlName().compare(name, Qt::CaseInsensitive) == 0
            || t.componentName.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

// Keeps catalogue order; the pointers stay valid as long as the catalogue does.
QList<const TableDef *> tablesOf(Folder folder)
{
    QList<const TableDef *> out;
    for (const TableDef &t : catalogue())
        if (t.folder == folder)
            out.append(&t);
    return out;
}

// This price-list order differs from fee.db's stored order, where radherra comes before trnum and
// fee2.
const QStringList &feeFieldNames()
{
    static const QStringList names
        = { QStringLiteral("fee0"), QStringLiteral("fee1"), QStringLiteral("fee2"), QStringLiteral("radherra") };
    return names;
}

// The number is padded to two digits, so 7 gives "tooth_strukt07". The range is not checked: 100
// gives "tooth_strukt100".
QString toothFieldName(int tooth) { return QStringLiteral("tooth_strukt%1").arg(tooth, 2, 10, QLatin1Char('0')); }

// Each setter replaces its hook. Because the slots are checked for emptiness at every use, passing
// an empty function brings back the built-in forms.
void setToothTextHook(std::function<QString(int)> hook) { toothHook() = std::move(hook); }
void setSurfacesTextHook(std::function<QString(int)> hook) { surfacesHook() = std::move(hook); }
void setTRalagHook(std::function<int(const std::function<QVariant(const QString &)> &)> hook)
{
    tralagHook() = std::move(hook);
}

} // namespace glimra
