#include "card/invoicerun.h"

#include "datastore/dataform.h"
#include "datastore/engine.h"
#include "datastore/fields.h"
#include "foundation/dates.h"

#include <QHash>
#include <algorithm>
#include <limits>

namespace glimra {

const char *const kEngarFaerslur = "Engar færslur af reikningum fundnar á tímabilinu";

namespace {

QString tr8(const char *s) { return QString::fromUtf8(s); }

bool fail(CardWriteError *villa, const QString &message, bool reload = false)
{
    if (villa) {
        villa->message = message;
        villa->reload = reload;
    }
    return false;
}

bool setAll(Table &t, const std::initializer_list<std::pair<QString, QVariant>> &values, QString *err)
{
    for (const auto &[field, value] : values)
        if (!t.setValue(field, value, err))
            return false;
    return true;
}

// The one run that writes: the marked lines get a posting each and their posted state.
bool postRun(const GagnaTenging &t, int punique, InvoiceRun run, const std::vector<RecLine> &marked, int date,
    int laeknBits, const TakeInvoiceNumber &takeNumber, InvoiceRunDone *done, CardWriteError *villa)
{
    MarkedSummary summary;
    for (const RecLine &l : marked) {
        const int k = std::clamp(l.kind(), 0, 3);
        ++summary.count[size_t(k)];
        if (l.bokf)
            ++summary.posted[size_t(k)];
    }
    InvoiceRunDone out;
    out.plan = planInvoiceRun(run, summary);
    if (!out.plan.refusal.isEmpty())
        return fail(villa, out.plan.refusal);
    const bool credit = run == InvoiceRun::Kreditnota;
    if (!out.plan.takesNumber) {
        if (done)
            *done = out;
        return true;
    }
    // Every amount is checked before anything is taken.
    QList<qint32> amounts;
    for (const RecLine &l : marked) {
        qint32 upph = 0;
        if (!postingAmount(l, &upph))
            return fail(villa,
                tr8("Upphæð línu %1 rúmast ekki í færslu; ekkert var bókfært og ekkert nótunúmer tekið.").arg(l.num));
        amounts << upph;
    }
    if (!t.gild())
        return fail(villa, tr8("Gagnagrunnur er ekki opinn."));
    UnitOfWork unit(t.lock());
    if (!unit.locked())
        return fail(villa, tr8("Ekki tókst að læsa gögnunum; ekkert var bókfært og ekkert nótunúmer tekið."));
    QString err;
    Table rec(t.session, t.alias, db::rec::table);
    Table posting(t.session, t.alias, db::faerslur::table);
    if (!rec.open(&err) || !posting.open(&err))
        return fail(villa, err);
    // First every check against the store as it is now: a line another workstation posted,
    // credited, changed or deleted since the card was read stops the run before a number is taken.
    for (const RecLine &l : marked) {
        if (!rec.findKey({ punique, l.num }, &err))
            return err.isEmpty() ? fail(villa, tr8(kLinaEyddAnnars), true) : fail(villa, err);
        if (!sameAsLoaded(readRec(rec), l))
            return fail(villa, tr8(kLinaBreyttAnnars), true);
    }
    int number = -1;
    if (!takeNumber || !takeNumber(&number, &err))
        return fail(villa, err.isEmpty() ? tr8("Ekkert nótunúmer fékkst; ekkert var bókfært.") : err);
    for (size_t i = 0; i < marked.size(); ++i) {
        const RecLine &l = marked[i];
        if (!rec.findKey({ punique, l.num }, &err) || !rec.edit(&err) || !rec.setValue(db::rec::bokf, !credit, &err)
            || !rec.post(&err))
            return fail(villa, err.isEmpty() ? rec.lastError() : err);
        if (!posting.append(&err)
            || !setAll(posting,
                { { db::faerslur::Dags, date }, { db::faerslur::Uniq, punique }, { db::faerslur::Lina, l.num },
                    { db::faerslur::Flags, qint32(postingFlags(l, credit, laeknBits)) },
                    { db::faerslur::Upph, amounts[qsizetype(i)] }, { db::faerslur::numer, number } },
                &err)
            || !posting.post(&err))
            return fail(villa, err);
        ++out.postings;
    }
    if (!unit.commit())
        return fail(villa, tr8("Gagnagrunnurinn tók ekki við bókuninni; ekkert var bókfært og nótunúmerið er ónotað."));
    out.number = number;
    if (done)
        *done = out;
    return true;
}

} // namespace

quint32 postingFlags(const RecLine &line, bool credit, int laeknBits)
{
    quint32 kind = 0;
    switch (line.kind()) {
    case LinaAdgerd:
        kind = 0;
        break;
    case LinaTannsmidi:
        kind = 4;
        break;
    case LinaKostnadur:
        kind = 8;
        break;
    default:
        kind = line.feeClass() == 0 ? 2 : 6;
        break;
    }
    return (credit ? postingflags::credit : 0u) | kind
        | (quint32(practitionerOf(line.flags, laeknBits)) << postingflags::practitionerShift);
}

bool postingAmount(const RecLine &line, qint32 *upph)
{
    const qint64 v = qint64(line.kostn()) - qint64(line.greitt());
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        return false;
    *upph = qint32(v);
    return true;
}

MarkedSummary markForRun(Kort &kort, InvoiceRun run)
{
    if (kort.markedCount() == 0) {
        if (run == InvoiceRun::Tannsmidi)
            kort.merkjaTannsmidi();
        else
            kort.merkjaOreikningsfaerdar();
    }
    return kort.summaMerktra();
}

TakeInvoiceNumber invoiceNumbersOf(TDataForm &data)
{
    return [&data](int *number, QString *error) {
        QString err;
        *number = data.Next_invoice_number(true, &err);
        if (*number < 0 && !err.isEmpty()) {
            if (error)
                *error = err;
            return false;
        }
        return true;
    };
}

QString InvoiceRunDone::caption() const
{
    if (!plan.takesNumber || number < 0)
        return QString();
    return plan.title + QStringLiteral(" #") + QString::number(number);
}

bool numberAndPost(const GagnaTenging &t, int punique, InvoiceRun run, const std::vector<RecLine> &marked, int date,
    int laeknBits, const TakeInvoiceNumber &takeNumber, InvoiceRunDone *done, CardWriteError *villa)
{
    if (run == InvoiceRun::Kreditnota)
        return reverseInvoice(t, punique, marked, date, laeknBits, takeNumber, done, villa);
    return postRun(t, punique, run, marked, date, laeknBits, takeNumber, done, villa);
}

bool reverseInvoice(const GagnaTenging &t, int punique, const std::vector<RecLine> &marked, int date, int laeknBits,
    const TakeInvoiceNumber &takeNumber, InvoiceRunDone *done, CardWriteError *villa)
{
    return postRun(t, punique, InvoiceRun::Kreditnota, marked, date, laeknBits, takeNumber, done, villa);
}

// ---- Finding an invoice again -------------------------------------------------------------------------------

bool finnaNotur(const GagnaTenging &t, const NotuLeit &leit, QList<NotuFaersla> *out, QString *error)
{
    out->clear();
    if (!t.gild()) {
        if (error)
            *error = tr8("Gagnagrunnur er ekki opinn.");
        return false;
    }
    const int til = leit.til > 0 ? leit.til : leit.fra;
    Table f(t.session, t.alias, db::faerslur::table);
    f.setReadOnly(true);
    f.setPageSizes(4096, 4096);
    f.setRange({ leit.fra }, { til });
    if (!f.open(error))
        return false;
    Table p(t.session, t.alias, db::patient::table);
    p.setReadOnly(true);
    p.setFieldsToRead({ db::patient::name });
    if (!p.open(error))
        return false;
    QHash<int, QString> names;
    bool first = true;
    qint32 prevNumer = 0, prevDags = 0, prevUniq = 0;
    for (bool more = f.first(); more && !f.eof(); more = f.next()) {
        NotuFaersla e;
        e.ser = f.integer(db::faerslur::Ser);
        e.uniq = f.integer(db::faerslur::Uniq);
        e.dags = f.integer(db::faerslur::Dags);
        e.lina = f.integer(db::faerslur::Lina);
        e.numer = f.integer(db::faerslur::numer);
        // A new invoice starts where the number, the day or the patient changes.
        const bool starts = first || e.numer != prevNumer || e.dags != prevDags || e.uniq != prevUniq;
        first = false;
        prevNumer = e.numer;
        prevDags = e.dags;
        prevUniq = e.uniq;
        if (!starts || (leit.sjuklingur > 0 && e.uniq != leit.sjuklingur) || (leit.numer && e.numer != *leit.numer))
            continue;
        if (!names.contains(e.uniq)) {
            QString err;
            names.insert(e.uniq, p.findKey({ e.uniq }, &err) ? p.text(db::patient::name) : QString());
            if (!err.isEmpty()) {
                if (error)
                    *error = err;
                return false;
            }
        }
        e.text = QString::number(e.numer) + QStringLiteral(": ") + Day_text(e.dags) + QLatin1Char(' ')
            + names.value(e.uniq);
        out->append(e);
    }
    if (f.failed()) {
        out->clear();
        if (error)
            *error = f.lastError();
        return false;
    }
    return true;
}

bool linurNotu(const GagnaTenging &t, const NotuFaersla &entry, QList<int> *nums, QString *error)
{
    nums->clear();
    if (!t.gild()) {
        if (error)
            *error = tr8("Gagnagrunnur er ekki opinn.");
        return false;
    }
    Table f(t.session, t.alias, db::faerslur::table);
    f.setReadOnly(true);
    f.setPageSizes(4096, 4096);
    f.setRange({ entry.dags, entry.ser }, { entry.dags, std::numeric_limits<qint32>::max() });
    if (!f.open(error))
        return false;
    for (bool more = f.first(); more && !f.eof(); more = f.next()) {
        if (f.integer(db::faerslur::Uniq) != entry.uniq || f.integer(db::faerslur::numer) != entry.numer)
            break;
        nums->append(f.integer(db::faerslur::Lina));
    }
    if (f.failed()) {
        nums->clear();
        if (error)
            *error = f.lastError();
        return false;
    }
    return true;
}

} // namespace glimra
