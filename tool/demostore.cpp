// The demo practice's run: the stores made, the register filled, the patients made in units of
// work and written in batches, then the appointment book and the tables of the practice, the
// working list, the name index and the settings.
#include "tool/demosections.h"

#include "card/procedurestore.h"
#include "card/starterdata.h"
#include "chart/tooth/gagnatenging.h"
#include "chart/tooth/toothstore.h"
#include "datastore/dataform.h"
#include "datastore/unitofwork.h"
#include "foundation/dates.h"
#include "foundation/kennitala.h"
#include "patients/nameindex.h"
#include "tool/demodata.h"
#include "tool/demowriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <functional>

namespace glimra::demo {

namespace {
QString tr8(const char *s) { return QString::fromUtf8(s); }

// Holds the run's state: the options, the generated world, the patient maker, the open data form
// and one bulk writer per table. run() creates them in order and releases the writers before it
// closes the stores.
class Generator {
public:
    Generator(const DemoOptions &o, const QString &dataDir, const QString &localDir, const DemoProgress &progress)
        : m_o(o), m_dataDir(dataDir), m_localDir(localDir), m_progress(progress)
    {
    }
    // Returns false as soon as any step fails or the progress callback asks to stop; error is
    // filled by the step that failed.
    bool run(DemoReport *report, QString *error);

private:
    bool fillRegister(QString *error);
    void addRows(const Patient &p);
    bool writePatients(QString *error);
    bool writeEnd(QString *error);
    // Runs work as one unit of work under the folder lock: all of it is stored or none.
    bool inUnit(const std::function<bool()> &work, const QString &saveFailed, QString *error);
    // With no progress callback this always continues; otherwise the callback's answer decides,
    // and false makes every caller return false at once.
    bool say(const QString &line, int percent) { return !m_progress || m_progress(line, percent); }

    DemoOptions m_o;
    QString m_dataDir, m_localDir;
    DemoProgress m_progress;
    // reg.byNum is filled by fillRegister() and read later by addRows() for plan lines and by
    // writeEnd() for the insurer rate rows, so fillRegister() must run first.
    World m_world;
    std::unique_ptr<PatientMaker> m_maker;
    std::unique_ptr<TDataForm> m_data;
    // Each writer gathers rows for one table. All of them write to the data store except
    // w_tjodskra, which writes to the local store and is flushed in its own transaction.
    std::unique_ptr<BulkWriter> w_patient, w_texti, w_ltexti, w_rec, w_faerslur, w_fylgi, w_hold, w_aetlun, w_tjodskra;
    // Rows written so far, keyed by the table's file name.
    QHash<QString, qint64> m_counts;
};

// Loads the starter data from the resources folder, then reads back every procedure. Inside one
// unit of work it stores again only the rows for which applyInsurerTariff() returns true, and
// caches every row in the world by its number.
bool Generator::fillRegister(QString *error)
{
    const GagnaTenging t = tengingFraGagnaeiningu(*m_data);
    QString resources = m_o.resourcesFolder;
    if (resources.isEmpty())
        resources = programFile(QStringLiteral("resources"));
    int added = 0;
    if (!fyllaByrjunargogn(t, resources, &added, error))
        return false;
    Adgerdaskra reg(t);
    QList<Adgerd> rows;
    if (!reg.allar(&rows, error))
        return false;
    // An empty register is an error, because the plan lines and rate tables written later look
    // their procedures up in it.
    if (rows.isEmpty()) {
        if (error)
            *error = tr8("Aðgerðaskráin er tóm: %1/Adgerdaskra.txt finnst ekki.").arg(resources);
        return false;
    }
    const bool stored = inUnit(
        [&] {
            for (Adgerd &a : rows) {
                if (applyInsurerTariff(a) && !reg.geyma(a, error))
                    return false;
                m_world.reg.byNum.insert(a.num, a);
            }
            return true;
        },
        tr8("Gat ekki vistað aðgerðaskrána."), error);
    if (!stored)
        return false;
    // The register's specialty mask comes from the first practitioner, or 0 when there are none.
    m_world.reg.serfr1 = quint32(m_world.practitioners.isEmpty() ? 0 : m_world.practitioners.first().specialties);
    m_counts.insert(QStringLiteral("fee.db"), rows.size());
    return true;
}

// The rows of one patient, gathered into the writers.
void Generator::addRows(const Patient &p)
{
    // Builds one Patient.DB row by field name. The name-to-column map is static, so it is built on
    // the first call and reused for every later patient.
    QVariantList row = w_patient->blankRow();
    static QHash<QByteArray, int> columns;
    if (columns.isEmpty())
        for (int i = 0; i < w_patient->fields().size(); ++i)
            columns.insert(w_patient->fields()[i].toLatin1(), i);
    // Recall duration, text and repeat are filled only when the patient has a recall date; with a
    // date of 0 they become 0 or empty.
    const int recDate = p.recDate;
    auto set = [&](const char *field, const QVariant &v) { row[columns.value(QByteArray(field))] = v; };
    set("name", p.name);
    set("address0", p.address);
    set("postcode", p.post.num);
    set("id", Kt_hyphenate(p.kt));
    set("pgroup", p.group);
    set("reference", p.reference);
    set("hphone", p.hphone);
    set("wphone", p.wphone);
    set("job", p.job);
    set("init_adm_date", p.reg);
    set("exam_date", p.lastExam);
    set("complete_date", p.lastVisit);
    set("last_date", p.lastVisit);
    set("next_date", p.nextBooking);
    set("rec_date", recDate);
    set("rec_duration", recDate ? 30 : 0);
    set("rec_text", recDate ? tr8("Eftirlit") : QString());
    set("rec_repeat", recDate ? p.recRepeat : 0);
    set("guardian", p.guardian);
    set("guardian_id", p.guardianKt.isEmpty() ? QString() : Kt_hyphenate(p.guardianKt));
    set("gender", QByteArray(1, char(Gender_code_from_name(p.name))));
    // The age checks come before the staff check. A 70-year-old staff member therefore gets
    // GjaldSiAlmennt, a 16-year-old gets GjaldSiBarna, and only working-age staff get
    // GjaldSerkjor.
    int fc = GjaldAlmennt;
    if (p.years < 18)
        fc = GjaldSiBarna;
    else if (p.years >= 67)
        fc = GjaldSiAlmennt;
    else if (p.staff)
        fc = GjaldSerkjor;
    set("type", QString::number(fc));
    set("kost", double(p.cost()));
    set("paid", double(p.paid()));
    set("punique", p.uniq);
    // The warning flags are OR-ed bits. A patient with SMS on who is inactive gets 0x400 | 0x200 =
    // 0x600.
    int warn = p.sms ? 0x400 : 0;
    if (p.inactive)
        warn |= 0x200;
    if (p.deceased)
        warn |= 0x10;
    if (p.complete)
        warn |= 0x100;
    set("warn_flag", warn);
    // The tooth columns are contiguous from the column of tooth 0, one per tooth for kTennur
    // teeth.
    const int tooth0 = w_patient->column(toothFieldName(0));
    for (int i = 0; i < kTennur; ++i)
        row[tooth0 + i] = p.teeth[size_t(i)].baeti();
    set("gsm", p.gsm);
    set("email", p.email);
    set("gsmop", p.gsmop);
    set("tooth_format", int(kTannsnidNytt));
    w_patient->add(std::move(row));

    w_texti->add({ p.uniq, p.note, p.diag, p.warn });
    for (const QVariantList &l : p.ltexti)
        w_ltexti->add(l);
    for (const CardLine &l : p.lines)
        w_rec->add({ p.uniq, l.num, l.rdate, l.number, l.text, l.effect, l.rsum, qint32(l.flags), flagsbOf(l.qty),
            false, false, l.bokf });
    for (const QVariantList &f : p.postings)
        w_faerslur->add(f);
    // The blob's size is inserted as its own column between the flags (d[5]) and the blob itself.
    for (const QVariantList &d : p.documents) {
        // uniq, type, subtype, dags, dags2, flags, blob, lys, skyring
        const QByteArray blob = d[6].toByteArray();
        w_fylgi->add({ d[0], d[1], d[2], d[3], d[4], d[5], int(blob.size()), blob, d[7], d[8] });
    }
    for (const QVariantList &h : p.holds)
        w_hold->add(h);
    // Plan lines are numbered from 0 within each patient. Each line takes the procedure number cut
    // to 5 characters, the procedure's fee0 and the tooth text cut to 2 characters.
    int lin = 0;
    for (const Patient::PlanLine &l : p.plan) {
        const Adgerd *a = m_world.reg.find(l.num);
        w_aetlun->add({ p.uniq, lin++, a->num.left(5), 1, a->fee0, 0, tann_int2str(l.tooth).left(2) });
    }
    // Deceased patients get no registry row. The family number is the guardian's kennitala when
    // there is one, else the patient's own; name, postcode and address are cut to 31, 3 and 21
    // characters.
    if (!p.deceased) {
        const QString fnr = p.guardianKt.isEmpty() ? p.kt : p.guardianKt;
        w_tjodskra->add({ p.kt, fnr, p.name.left(31), p.post.num.left(3), p.address.left(21) });
    }
}

// Flushes the eight data-store writers. The pending count is read before flush() so that it can be
// added to m_counts. A failure stops at that writer, and the caller's unit of work gives back
// whatever was written.
bool Generator::writePatients(QString *error)
{
    for (BulkWriter *w : { w_patient.get(), w_texti.get(), w_ltexti.get(), w_rec.get(), w_faerslur.get(), w_fylgi.get(),
             w_hold.get(), w_aetlun.get() }) {
        const qint64 n = w->pending();
        if (!w->flush(error))
            return false;
        m_counts[w->def()->fileName] += n;
    }
    return true;
}

// Writes the tables that depend on all the patients at once, and must run inside one unit. Each
// write() call uses a short-lived writer, with an optional explicit field list.
bool Generator::writeEnd(QString *error)
{
    Store *s = m_data->dataStore();
    auto write = [&](const QString &table, const QList<QVariantList> &rows, const QStringList &fields = {}) {
        BulkWriter w(s, table, fields);
        for (const QVariantList &r : rows)
            w.add(r);
        if (!w.flush(error))
            return false;
        m_counts[w.def()->fileName] += rows.size();
        return true;
    };
    // The appointment book, in key order.
    std::vector<Booking> &book = m_maker->diary().bookings();
    // Sorting by day, then slot, gives the appointment book's key order.
    std::sort(book.begin(), book.end(),
        [](const Booking &a, const Booking &b) { return a.dags != b.dags ? a.dags < b.dags : a.slot < b.slot; });
    QList<QVariantList> rows;
    rows.reserve(qsizetype(book.size()));
    for (const Booking &b : book)
        rows << QVariantList { b.dags, b.slot, b.uniq, b.flags, b.len, b.text, b.gefid };
    if (!write(QStringLiteral("dagbok.DB"), rows))
        return false;
    // The book's change stamp: one record, which every later change of the book raises.
    if (!write(QStringLiteral("DiaryStamp.DB"), { QVariantList { qint64(1) } }))
        return false;

    rows.clear();
    for (const WaitEntry &e : m_maker->waiting())
        rows << QVariantList { e.uniq, e.day, e.text };
    if (!write(QStringLiteral("BidListi.db"), rows))
        return false;

    rows.clear();
    for (const SmsEntry &e : m_maker->sms()) {
        // e.practitioner counts from 1. The send time is 17:mm:ss on the day before the
        // appointment, with minutes = slot % 60 and seconds = uniq % 60. For example, slot 75 and
        // uniq 130 give 17:15:10. The reminder uses the practitioner's first word as the name.
        const DemoPractitioner &pr = m_world.practitioners[e.practitioner - 1];
        const QString sent = Day_text_dd_mm_yyyy(e.day - 1)
            + QStringLiteral(" 17:%1:%2")
                  .arg(e.slot % 60, 2, 10, QLatin1Char('0'))
                  .arg(e.uniq % 60, 2, 10, QLatin1Char('0'));
        rows << QVariantList { sent, e.uniq, e.name, e.to,
            reminderText(pr.name.section(QLatin1Char(' '), 0, 0), e.name, e.day, e.slot, m_world.practice.phone),
            QStringLiteral("OK"), tr8("SMS-gátt") };
    }
    if (!write(QStringLiteral("SMS_send.db"), rows))
        return false;

    rows.clear();
    for (const Giro &g : m_maker->giros())
        rows << QVariantList { g.uniq, g.day, g.number, g.amount };
    if (!write(QStringLiteral("gironum.DB"), rows))
        return false;

    rows.clear();
    for (const PhoneBookEntry &e : phoneBook())
        rows << QVariantList { e.name, e.tel, e.text };
    if (!write(QStringLiteral("SIMAR.DB"), rows))
        return false;
    rows.clear();
    for (const Drug &d : drugs())
        rows << QVariantList { d.name, d.use };
    if (!write(QStringLiteral("Lyf.db"), rows))
        return false;
    // The lock table gets a single row holding 0.
    if (!write(QStringLiteral("laesing.db"), QList<QVariantList> { QVariantList { 0 } }))
        return false;

    // The insurer's rate tables: the age rows and the insurer's price of every procedure it pays.
    rows.clear();
    // Ages 0 to 17 each get two rows, one with 75.0 from 1 Jan 2008 and one with 100.0 from 1 Jan
    // 2018, so 36 rows in all.
    for (int age = 0; age <= 17; ++age) {
        rows << QVariantList { age, 75.0, double(Day_make(1, 1, 2008)) };
        rows << QVariantList { age, 100.0, double(Day_make(1, 1, 2018)) };
    }
    if (!write(QStringLiteral("AldurBarna.db"), rows))
        return false;
    rows.clear();
    // The keys are sorted so that the rate rows come out in ascending procedure order. Only
    // procedures with a siRow() are included, and the same rows fill both Barnataxti.db and
    // Aldradir.db.
    QStringList nums = m_world.reg.byNum.keys();
    std::sort(nums.begin(), nums.end());
    for (const QString &n : nums) {
        const Adgerd &a = m_world.reg.byNum[n];
        if (const std::optional<SiTaxtaRod> si = m_world.reg.siRow(a))
            rows << QVariantList { si->lykill, si->heiti, si->verd, si->sf, si->athugasemdir };
    }
    if (!write(QStringLiteral("Barnataxti.db"), rows) || !write(QStringLiteral("Aldradir.db"), rows))
        return false;

    // The counters: the next patient number and the next invoice number.
    const TableDef *pu = findTable(QStringLiteral("puniq.db"));
    const SqlDialect &d = s->dialect();
    // The UPDATE has no WHERE clause, so every row of puniq.db is set. Patients are numbered
    // 1..patients, so the next patient number is patients + 1.
    if (!s->exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?")
                     .arg(d.quoteName(pu->sqlName()), d.quoteName(QStringLiteral("punique")),
                         d.quoteName(QStringLiteral("notunr"))),
            { m_o.patients + 1, m_maker->nextInvoice() }, error))
        return false;
    m_counts[QStringLiteral("puniq.db")] = 1;
    return true;
}

// If the lock can't be taken, the work never runs. A false return from the work skips the commit,
// and a failed commit reports the caller's own saveFailed message.
bool Generator::inUnit(const std::function<bool()> &work, const QString &saveFailed, QString *error)
{
    UnitOfWork unit(*m_data);
    if (!unit.locked()) {
        if (error)
            *error = tr8("Gat ekki læst gögnunum.");
        return false;
    }
    if (!work())
        return false; // the unit gives back what the work wrote
    if (!unit.commit()) {
        if (error)
            *error = saveFailed;
        return false;
    }
    return true;
}

// The order is: world, folders, new store, data form, register, patients in batches, then the end
// tables, working list, name index and settings, then the report and the close.
bool Generator::run(DemoReport *report, QString *error)
{
    QElapsedTimer clock;
    clock.start();
    if (!World::make(m_o, &m_world, error))
        return false;
    const QString &dataDir = m_dataDir, &localDir = m_localDir;
    if (!QDir().mkpath(dataDir) || !QDir().mkpath(localDir)) {
        if (error)
            *error = tr8("Gat ekki búið til möppuna %1.").arg(QDir::toNativeSeparators(dataDir));
        return false;
    }
    DataConfig config;
    config.dataDir = dataDir;
    config.localDir = localDir;
    if (!say(tr8("Bý til nýjan gagnagrunn"), 0))
        return false;
    if (!createNewStore(config, error))
        return false;
    m_data = std::make_unique<TDataForm>();
    if (!m_data->create(config, error))
        return false;
    if (!fillRegister(error))
        return false;
    // The maker is seeded from the options, so the same seed gives the same patients.
    m_maker = std::make_unique<PatientMaker>(m_world, m_o.seed);
    Store *s = m_data->dataStore();
    // The stores are built under names of their own and take the practice's names only when
    // complete (and written to the disk): while filled they need neither a synced disk nor a
    // journal on disk. A large page cache keeps the indexes in memory.
    for (Store *st : { s, m_data->localStore() })
        if (st && st->dialect().backend() == Backend::SQLite)
            for (const char *pragma :
                { "PRAGMA synchronous=OFF", "PRAGMA journal_mode=MEMORY", "PRAGMA cache_size=-262144" })
                st->execDirect(QString::fromLatin1(pragma), nullptr);
    w_patient = std::make_unique<BulkWriter>(s, QStringLiteral("Patient.DB"));
    w_texti = std::make_unique<BulkWriter>(s, QStringLiteral("TEXTI.DB"));
    w_ltexti = std::make_unique<BulkWriter>(s, QStringLiteral("LTexti.db"));
    w_rec = std::make_unique<BulkWriter>(s, QStringLiteral("rec.db"));
    w_faerslur = std::make_unique<BulkWriter>(s, QStringLiteral("faerslur.DB"));
    w_fylgi = std::make_unique<BulkWriter>(s, QStringLiteral("FylgiSkj.DB"));
    w_hold = std::make_unique<BulkWriter>(s, QStringLiteral("hold.db"));
    w_aetlun = std::make_unique<BulkWriter>(s, QStringLiteral("AETLUN.DB"));
    w_tjodskra = std::make_unique<BulkWriter>(m_data->localStore(), QStringLiteral("tjodskra.db"));

    // perUnit is at least 1 so the loop always advances. For 1000 patients at 250 per unit, the
    // second batch shows "251-500 af 1000" at 250*90/1000 = 22 percent; the product is taken in
    // qint64 so it can't overflow int.
    const int perUnit = qMax(1, m_o.patientsPerUnit);
    for (int done = 0; done < m_o.patients;) {
        const int upto = qMin(m_o.patients, done + perUnit);
        if (!say(tr8("Sjúklingar %1-%2 af %3").arg(done + 1).arg(upto).arg(m_o.patients),
                int(qint64(done) * 90 / m_o.patients)))
            return false;
        // Patient numbers start at 1, which matches the patients + 1 counter written by
        // writeEnd().
        for (int u = done + 1; u <= upto; ++u)
            addRows(m_maker->makePatient(u));
        if (!inUnit([&] { return writePatients(error); }, tr8("Gat ekki vistað sjúklingana."), error))
            return false;
        // The registry rows go to the local store in their own transaction, after the batch's
        // data-store unit has committed. A failed flush rolls back only this local batch.
        Store *ls = m_data->localStore();
        if (ls->begin(false, error) != Store::BeginResult::Ok)
            return false;
        const qint64 n = w_tjodskra->pending();
        if (!w_tjodskra->flush(error)) {
            ls->rollback();
            return false;
        }
        if (!ls->commit(error))
            return false;
        m_counts[QStringLiteral("tjodskra.db")] += n;
        done = upto;
    }

    if (!say(tr8("Dagbók, biðlisti og töflur"), 90))
        return false;
    if (!inUnit([&] { return writeEnd(error); }, tr8("Gat ekki vistað dagbókina."), error))
        return false;
    // The working list of the giro slips and labels (local folder).
    {
        Store *ls = m_data->localStore();
        BulkWriter w(ls, QStringLiteral("girolist.db"),
            { QStringLiteral("Sel"), QStringLiteral("Done"), QStringLiteral("Uniq"), QStringLiteral("Name"),
                QStringLiteral("Upphaed"), QStringLiteral("Id"), QStringLiteral("Heima1"), QStringLiteral("Heima2") });
        // Every debtor is written selected. With no debtors the table gets one unselected
        // placeholder row with uniq 1.
        for (const Debtor &d : m_maker->debtors())
            w.add({ true, false, d.uniq, d.name, d.debt, d.kt, d.address, d.postLine });
        if (m_maker->debtors().isEmpty())
            w.add({ false, false, 1, QString(), 0, QString(), QString(), QString() });
        const qint64 n = w.pending();
        if (ls->begin(false, error) != Store::BeginResult::Ok)
            return false;
        if (!w.flush(error) || !ls->commit(error)) {
            ls->rollback();
            return false;
        }
        m_counts[QStringLiteral("girolist.db")] += n;
    }

    if (!say(tr8("Nafnaskrá sveigjanlegrar leitar"), 93))
        return false;
    QString indexError;
    // Progress runs from 93 to 99 percent. For example, 500 of 1000 gives 93 + 3 = 96. qMax()
    // keeps a total of 0 from dividing by zero.
    const int entries = rebuildNameIndex(*m_data, &indexError, [this](int done, int total) {
        return say(tr8("Nafnaskrá: %1 af %2").arg(done).arg(total), 93 + int(qint64(done) * 6 / qMax(1, total)));
    });
    // A negative count means failure or a stop. An empty indexError means the progress callback
    // stopped the run, so kDemoStopped is reported instead.
    if (entries < 0) {
        if (error)
            *error = indexError.isEmpty() ? QString::fromUtf8(kDemoStopped) : indexError;
        return false;
    }
    m_counts[QStringLiteral("Leit.DB")] = entries;

    if (!say(tr8("Stillingar"), 99))
        return false;
    QString ini;
    if (!writeDemoSettings(m_o, &ini, error))
        return false;
    if (report) {
        report->rows.clear();
        // The report counts rows with SELECT COUNT(*) in each catalogue table's own store. A table
        // whose count fails, or whose store is missing, is left out of the report.
        for (const TableDef &t : catalogue()) {
            Store *st = t.folder == Folder::Data ? m_data->dataStore() : m_data->localStore();
            QList<QVariantList> n;
            QString countError;
            if (st
                && st->exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(st->dialect().quoteName(t.sqlName())), {},
                    &countError, &n)
                && !n.isEmpty())
                report->rows.append({ t.fileName, n.first().value(0).toLongLong() });
        }
        report->milliseconds = clock.elapsed();
        report->dataDir = dataDir;
        report->localDir = localDir;
        report->iniPath = ini;
        report->invoices = m_maker->invoices();
    }
    // The writers' statements go before the stores close.
    for (auto *w : { &w_patient, &w_texti, &w_ltexti, &w_rec, &w_faerslur, &w_fylgi, &w_hold, &w_aetlun, &w_tjodskra })
        w->reset();
    m_data->loka();
    m_data.reset();
    // The final progress answer is ignored because the work is already complete.
    say(tr8("Lokið"), 100);
    return true;
}

} // namespace

// Creates a Generator for a single run and returns its result.
bool writePractice(const DemoOptions &options, const QString &dataDir, const QString &localDir,
    const DemoProgress &progress, DemoReport *report, QString *error)
{
    Generator g(options, dataDir, localDir, progress);
    return g.run(report, error);
}

} // namespace glimra::demo
