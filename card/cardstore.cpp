/*
 * Reads and writes a patient's treatment card in the store: the lines in the rec table, their
 * extra texts in the ltexti table, and the patient row that a new line updates. Each write
 * function checks that the connection is valid, takes the unit of work's lock, checks every line
 * against what the card read, and commits only at the end. An error at any step returns before the
 * commit, with the message and the reload flag in CardWriteError. Writer gathers that error.
 * readRec and sameAsLoaded are the shared way to compare a stored row with the card's copy.
 */
#include "card/cardstore.h"

#include "card/cardhooks.h"
#include "chart/tooth/opentanngardur.h"
#include "datastore/engine.h"
#include "datastore/fields.h"
#include "foundation/dates.h"

#include <algorithm>
#include <limits>

namespace glimra {

const char *const kOfMargarLinur = "Of margar línur í korti!";
const char *const kBokfaertLina = "Það er búið að bókfæra þessa línu!";
const char *const kLinaBreyttAnnars = "Þessari línu hefur verið breytt á annarri vinnustöð síðan kortið var lesið.\r\n"
                                      "Kortið hefur verið lesið aftur; engu var breytt.";
const char *const kLinaEyddAnnars = "Þessari línu hefur verið eytt á annarri vinnustöð.\r\n"
                                    "Kortið hefur verið lesið aftur; engu var breytt.";
const char *const kSjuklingurEkkiTil = "Sjúklingurinn fannst ekki í gagnagrunninum; engu var breytt.";
const char *const kTextiBreyttAnnars = "Viðbótartexta línunnar hefur verið breytt á annarri vinnustöð síðan hann var "
                                       "lesinn.\r\nEngu var breytt; opnaðu textann aftur.";

namespace {

const char *const kEkkiOpinn = "Gagnagrunnur er ekki opinn.";

// The message constants are UTF-8 literals, so they are converted with fromUtf8 rather than
// Latin-1.
QString tr8(const char *s) { return QString::fromUtf8(s); }

// Only trailing plain spaces are removed; tabs and leading spaces stay. For example "D12  "
// becomes "D12".
QString rtrim(QString s)
{
    while (!s.isEmpty() && s.back() == QLatin1Char(' '))
        s.chop(1);
    return s;
}

} // namespace

// Reads the table's current record field by field. Callers must position the table first, with
// findKey or a cursor step. flags is stored as a signed integer and reinterpreted as quint32 so
// all 32 bits survive.
RecLine readRec(const Table &r)
{
    RecLine l;
    l.punique = r.integer(db::rec::punique);
    l.num = r.integer(db::rec::num);
    l.rdate = r.integer(db::rec::rdate);
    l.number = r.text(db::rec::number);
    l.text = r.text(db::rec::text);
    l.effect = r.integer(db::rec::effect);
    l.rsum = r.integer(db::rec::rsum);
    l.flags = quint32(r.integer(db::rec::flags));
    l.flagsb = r.bytes(db::rec::flagsb);
    l.marked = r.logical(db::rec::marked);
    l.TR = r.logical(db::rec::TR);
    l.bokf = r.logical(db::rec::bokf);
    return l;
}

// Works on copies, so neither argument changes. Trailing spaces are trimmed so that a fixed-width
// stored field such as "12  " still matches the card's "12". The extraText bit and marked are
// masked out on both sides before comparing the rest with operator==.
bool sameAsLoaded(const RecLine &stored, const RecLine &loaded)
{
    RecLine a = stored, b = loaded;
    a.flags &= ~kortflags::extraText;
    b.flags &= ~kortflags::extraText;
    a.number = rtrim(a.number);
    b.number = rtrim(b.number);
    a.text = rtrim(a.text);
    b.text = rtrim(b.text);
    a.marked = b.marked = false;
    return a == b;
}

namespace {

// Records the first refusal in the caller's CardWriteError (when one was given) and always returns
// false. Callers can therefore chain writes with && and return the result directly.
class Writer {
public:
    Writer(const GagnaTenging &t, CardWriteError *e) : m_t(t), m_e(e) {}

    bool fail(const QString &message, bool reload = false)
    {
        if (m_e) {
            m_e->message = message;
            m_e->reload = reload;
        }
        return false;
    }
    // Engine errors never ask for a reload; only the consistency checks pass reload = true.
    bool failed(const QString &engineMessage) { return fail(engineMessage, false); }

    // On failure the engine's own message becomes the error, so the caller only returns false.
    bool set(Table &t, const QString &field, const QVariant &v)
    {
        QString err;
        if (t.setValue(field, v, &err))
            return true;
        return failed(err);
    }

    // number and text are cut to kNumberWidth and kTextWidth before writing. The && chain stops at
    // the first field the engine rejects, and that field's message is kept. num, punique and the
    // status booleans are not written here; each caller sets them itself.
    bool writeLine(Table &t, const RecLine &l)
    {
        return set(t, db::rec::number, l.number.left(kNumberWidth)) && set(t, db::rec::text, l.text.left(kTextWidth))
            && set(t, db::rec::rdate, l.rdate) && set(t, db::rec::effect, l.effect) && set(t, db::rec::rsum, l.rsum)
            && set(t, db::rec::flags, qint32(l.flags)) && set(t, db::rec::flagsb, l.flagsb);
    }

    const GagnaTenging &m_t;
    CardWriteError *m_e;
};

// The highest line number the card of the patient has ever used: the highest stored line, or the
// patient's rec_num (the highest number handed out) when that is higher.
bool highestUsed(Table &rec, int punique, qint64 recNum, qint64 *out, QString *err)
{
    // Restricts the table to this patient's rows, so last() lands on the patient's highest line
    // number. Example: stored lines up to 40 and rec_num 45 give 45.
    rec.setRange({ punique }, { punique });
    qint64 highest = recNum;
    if (rec.last())
        highest = std::max<qint64>(highest, rec.integer(db::rec::num));
    if (rec.failed()) {
        *err = rec.lastError();
        return false;
    }
    // The range is cancelled only on success, because callers give up on the table after an error.
    rec.cancelRange();
    *out = highest;
    return true;
}

} // namespace

bool lesaKortLinur(const GagnaTenging &t, int punique, std::vector<RecLine> *rows, QString *villa)
{
    // rows is cleared even when the connection is invalid, so a refused read never leaves an
    // earlier card behind.
    rows->clear();
    if (!t.gild()) {
        if (villa)
            *villa = tr8(kEkkiOpinn);
        return false;
    }
    Table r(t.session, t.alias, db::rec::table);
    r.setReadOnly(true);
    // One read for the whole card, so that it is one consistent state without the folder lock.
    r.setPageSizes(1 << 20, 1 << 20);
    r.setRange({ punique }, { punique });
    if (!r.open(villa))
        return false;
    // The eof check also ends the loop when first() reports a row on an empty range.
    for (bool more = r.first(); more && !r.eof(); more = r.next())
        rows->push_back(readRec(r));
    // A cursor error part-way through discards the rows already read, so the caller never gets a
    // partial card.
    if (r.failed()) {
        rows->clear();
        if (villa)
            *villa = r.lastError();
        return false;
    }
    return true;
}

// Two passes: first the patient row is updated once for all new lines, then each line is appended
// or edited. After posting, updatetanngard runs for every written line inside the same unit.
bool geymaLinur(const GagnaTenging &t, int punique, const QList<LineWrite> &lines, int minNum, CardWriteResult *result,
    CardWriteError *villa)
{
    Writer w(t, villa);
    if (!t.gild())
        return w.fail(tr8(kEkkiOpinn));
    CardWriteResult out;
    UnitOfWork unit(t.lock());
    // Nothing has been touched yet, so a refused lock needs no reload.
    if (!unit.locked())
        return w.fail(tr8("Ekki tókst að læsa gögnunum; línan var ekki vistuð."));
    QString err;
    Table patient(t.session, t.alias, db::patient::table);
    if (!patient.open(&err))
        return w.failed(err);
    // findKey returns false with an empty error when the key is simply absent; a non-empty error
    // is an engine failure.
    if (!patient.findKey({ punique }, &err))
        return err.isEmpty() ? w.fail(tr8(kSjuklingurEkkiTil)) : w.failed(err);
    Table rec(t.session, t.alias, db::rec::table);
    if (!rec.open(&err))
        return w.failed(err);

    // Line numbers and the patient row are needed only when at least one line is new. A batch of
    // edits only skips both.
    const bool anyNew = std::any_of(lines.begin(), lines.end(), [](const LineWrite &l) { return l.isNew; });
    qint64 next = 0;
    if (anyNew) {
        qint64 highest = 0;
        if (!highestUsed(rec, punique, patient.integer(db::patient::rec_num), &highest, &err))
            return w.failed(err);
        // Example: highest used 45 and minNum 100 give 100; with minNum 10 the result is 46.
        next = std::max<qint64>(highest + 1, minNum);
    }

    // The patient's row first (once), then the lines: the chart's write of the same row follows.
    QList<RecLine> written;
    if (anyNew) {
        if (!patient.edit(&err))
            return w.failed(err);
        int warn = patient.integer(db::patient::warn_flag);
        bool moveRecall = false;
        for (const LineWrite &l : lines) {
            if (!l.isNew)
                continue;
            // Numbers are stored as 32-bit ints, so the batch is refused before a number would
            // wrap.
            if (next > std::numeric_limits<qint32>::max())
                return w.fail(tr8(kOfMargarLinur));
            // Numbers are handed out in the order of the new lines; the second pass takes them in
            // the same order through newIndex.
            out.nums.append(int(next++));
            if (!w.set(patient, db::patient::last_date, l.values.rdate))
                return false;
            if (l.touch == PatientTouch::Procedure) {
                // Each procedure line clears bit 0x100 of the warning flags; the local copy is
                // written back with complete_date.
                warn &= ~0x100;
                if (!w.set(patient, db::patient::complete_date, l.values.rdate)
                    || !w.set(patient, db::patient::warn_flag, warn))
                    return false;
                if (l.examination) {
                    if (!w.set(patient, db::patient::exam_date, l.values.rdate))
                        return false;
                    moveRecall = true;
                }
            }
        }
        // The recall date moves only if it is already set and a repeat interval exists. It is
        // counted from today, not from the line's date: a repeat of 6 moves it six months after
        // today.
        if (moveRecall && patient.integer(db::patient::rec_date) > 0 && patient.integer(db::patient::rec_repeat) != 0) {
            out.recallDay = Day_add_months(Day_today(), patient.integer(db::patient::rec_repeat));
            if (!w.set(patient, db::patient::rec_date, out.recallDay))
                return false;
        }
        // rec_num keeps the last number handed out, so a later deletion of that line still leaves
        // the number used.
        if (!w.set(patient, db::patient::rec_num, out.nums.last()))
            return false;
        if (!patient.post(&err))
            return w.failed(err);
    }

    int newIndex = 0;
    QList<int> allNums;
    for (const LineWrite &l : lines) {
        RecLine row = l.values;
        row.punique = punique;
        if (l.isNew) {
            row.num = out.nums[newIndex++];
            // A new line always starts unmarked and unposted, and TR starts false, whatever the
            // caller put in values.
            row.TR = row.bokf = row.marked = false;
            if (!rec.append(&err))
                return w.failed(err);
            if (!w.set(rec, db::rec::punique, punique) || !w.set(rec, db::rec::num, row.num)
                || !w.set(rec, db::rec::marked, false) || !w.set(rec, db::rec::TR, false)
                || !w.set(rec, db::rec::bokf, false) || !w.writeLine(rec, row))
                return false;
        } else {
            // The edit path finds the row by the number the card read; an absent row means another
            // workstation deleted it.
            if (!rec.findKey({ punique, l.loaded.num }, &err))
                return err.isEmpty() ? w.fail(tr8(kLinaEyddAnnars), true) : w.failed(err);
            const RecLine stored = readRec(rec);
            // Changes made elsewhere are checked before posting status, so a line both changed and
            // posted reports the change.
            if (!sameAsLoaded(stored, l.loaded))
                return w.fail(tr8(kLinaBreyttAnnars), true);
            if (stored.bokf)
                return w.fail(tr8(kBokfaertLina), true);
            row.num = stored.num;
            row.TR = stored.TR;
            row.bokf = stored.bokf;
            // The extra-text bit belongs to geymaLTexta, so an edit keeps the stored bit and
            // ignores the card's.
            row.flags = (row.flags & ~kortflags::extraText) | (stored.flags & kortflags::extraText);
            row.flagsb = makeFlagsb(row.marg(), row.TRalagpr(), stored.flagsb);
            // When writeLine failed, Writer already holds the message and err is empty, so the
            // call returns plain false.
            if (!rec.edit(&err) || !w.writeLine(rec, row))
                return err.isEmpty() ? false : w.failed(err);
        }
        if (!rec.post(&err))
            return w.failed(err);
        allNums.append(row.num);
        written.append(row);
    }
    // Runs only after every line is posted, so updatetanngard sees the final rows within the same
    // uncommitted unit.
    for (const RecLine &row : written)
        if (!updatetanngard(t, punique, row, &err))
            return w.failed(err);
    if (!unit.commit())
        return w.fail(tr8("Gagnagrunnurinn tók ekki við breytingunni; ekkert var vistað."));
    // The open chart is read again only after a successful commit, and only when some written line
    // has a non-zero effect.
    if (std::any_of(written.begin(), written.end(), [](const RecLine &r) { return r.effect != 0; }))
        opinnTanngardur().lesaAftur(t, punique);
    // nums ends up listing every written line, edits included, in input order, replacing the list
    // of new numbers only.
    out.nums = allNums;
    if (result)
        *result = out;
    return true;
}

// Works in two passes over the lines: first every check, then the deletions. A refusal in the
// first pass leaves the store untouched.
bool eydaLinum(const GagnaTenging &t, int punique, const std::vector<RecLine> &lines, CardWriteError *villa)
{
    Writer w(t, villa);
    if (!t.gild())
        return w.fail(tr8(kEkkiOpinn));
    UnitOfWork unit(t.lock());
    if (!unit.locked())
        return w.fail(tr8("Ekki tókst að læsa gögnunum; engu var eytt."));
    QString err;
    Table rec(t.session, t.alias, db::rec::table);
    Table texts(t.session, t.alias, db::ltexti::table);
    if (!rec.open(&err) || !texts.open(&err))
        return w.failed(err);
    // First every check, then the deletions.
    int posted = 0;
    std::vector<int> present;
    for (const RecLine &l : lines) {
        // A line already gone counts as deleted and is left out of the second pass.
        if (!rec.findKey({ punique, l.num }, &err)) {
            if (!err.isEmpty())
                return w.failed(err);
            continue; // already deleted elsewhere: nothing left to delete
        }
        const RecLine stored = readRec(rec);
        // Posted lines are counted rather than refused at once, so the message can give how many
        // there are.
        if (stored.bokf)
            ++posted;
        else if (!sameAsLoaded(stored, l))
            return w.fail(tr8(kLinaBreyttAnnars), true);
        present.push_back(l.num);
    }
    if (posted > 0)
        return w.fail(QString::number(posted) + tr8(" af þessum línum eru ókrediteraðar!"),
            std::any_of(lines.begin(), lines.end(), [](const RecLine &l) { return !l.bokf; }));
    for (int num : present) {
        // Each row is found again by key because the first pass left the cursor on the last line
        // checked.
        if (!rec.findKey({ punique, num }, &err) || !rec.deleteRecord(&err))
            return w.failed(err.isEmpty() ? rec.lastError() : err);
        // The extra text goes with its line: it must never pass to another line.
        if (texts.findKey({ punique, num }, &err)) {
            if (!texts.deleteRecord(&err))
                return w.failed(err);
        } else if (!err.isEmpty()) {
            return w.failed(err);
        }
    }
    if (!unit.commit())
        return w.fail(tr8("Gagnagrunnurinn tók ekki við breytingunni; engu var eytt."));
    return true;
}

// A line without an extra text is a success with an empty text; false means only that the store
// could not be read.
bool lesaLTexta(const GagnaTenging &t, int punique, int num, QString *text, QString *villa)
{
    text->clear();
    if (!t.gild()) {
        if (villa)
            *villa = tr8(kEkkiOpinn);
        return false;
    }
    Table texts(t.session, t.alias, db::ltexti::table);
    texts.setReadOnly(true);
    QString err;
    if (!texts.open(&err)) {
        if (villa)
            *villa = err;
        return false;
    }
    if (texts.findKey({ punique, num }, &err))
        *text = texts.text(db::ltexti::Text);
    else if (!err.isEmpty()) {
        if (villa)
            *villa = err;
        return false;
    }
    return true;
}

bool geymaLTexta(
    const GagnaTenging &t, int punique, int num, const QString &text, const QString &loadedText, CardWriteError *villa)
{
    Writer w(t, villa);
    if (!t.gild())
        return w.fail(tr8(kEkkiOpinn));
    UnitOfWork unit(t.lock());
    if (!unit.locked())
        return w.fail(tr8("Ekki tókst að læsa gögnunum; textinn var ekki vistaður."));
    QString err;
    Table rec(t.session, t.alias, db::rec::table);
    Table texts(t.session, t.alias, db::ltexti::table);
    if (!rec.open(&err) || !texts.open(&err))
        return w.failed(err);
    // The line must still exist, so a text is never stored for a deleted line.
    if (!rec.findKey({ punique, num }, &err))
        return err.isEmpty() ? w.fail(tr8(kLinaEyddAnnars), true) : w.failed(err);
    const bool exists = texts.findKey({ punique, num }, &err);
    if (!exists && !err.isEmpty())
        return w.failed(err);
    const QString stored = exists ? texts.text(db::ltexti::Text) : QString();
    // A missing text row counts as an empty text, so a window that read "" can create the first
    // text.
    if (stored != loadedText)
        return w.fail(tr8(kTextiBreyttAnnars), true);
    // An existing text row is kept and overwritten, even with an empty text. A new row is created
    // only for a non-empty text.
    if (exists) {
        if (!texts.edit(&err) || !w.set(texts, db::ltexti::Text, text) || !texts.post(&err))
            return err.isEmpty() ? false : w.failed(err);
    } else if (!text.isEmpty()) {
        if (!texts.append(&err) || !w.set(texts, db::ltexti::Uniq, punique) || !w.set(texts, db::ltexti::Ref, num)
            || !w.set(texts, db::ltexti::Text, text) || !texts.post(&err))
            return err.isEmpty() ? false : w.failed(err);
    }
    const quint32 flags = quint32(rec.integer(db::rec::flags));
    // Bit extraText follows the text: it is set when the text is non-empty, cleared otherwise, and
    // the line is written only when the bit changes.
    const quint32 want = text.isEmpty() ? (flags & ~kortflags::extraText) : (flags | kortflags::extraText);
    if (want != flags) {
        if (!rec.edit(&err) || !w.set(rec, db::rec::flags, qint32(want)) || !rec.post(&err))
            return err.isEmpty() ? false : w.failed(err);
    }
    if (!unit.commit())
        return w.fail(tr8("Gagnagrunnurinn tók ekki við breytingunni; textinn var ekki vistaður."));
    return true;
}

} // namespace glimra
