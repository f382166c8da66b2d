/*
 * Turns the starter text files into procedure and effect rows and writes them into a new data
 * folder's fee.db and effect.db. dataLines drops blank and "#" lines, and the two parsers check
 * each remaining line field by field, setting failures aside. fyllaByrjunargogn reads both files
 * before touching the store, then fills each table inside one unit of work under the folder lock,
 * but only when that table is empty. Any failed append, set or post cancels the pending row and
 * ends the work with false.
 */
#include "card/starterdata.h"

#include "datastore/engine.h"

#include <QDir>
#include <QFile>

namespace glimra {

namespace {

// Each line is trimmed before the checks, so an indented "#" line still counts as a comment and a
// line of spaces is dropped.
QStringList dataLines(const QString &text)
{
    QStringList out;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            out.append(line);
    }
    return out;
}

// *villa is written only when given; on failure *text is left as it was.
bool readFile(const QString &path, QString *text, QString *villa)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (villa)
            *villa = QStringLiteral("Get ekki lesið skrána ") + QDir::toNativeSeparators(path);
        return false;
    }
    *text = QString::fromUtf8(f.readAll());
    return true;
}

} // namespace

QList<Adgerd> lesaByrjunarAdgerdir(const QString &text, QStringList *villur)
{
    QList<Adgerd> rows;
    for (const QString &line : dataLines(text)) {
        const QStringList p = line.split(QLatin1Char(';'));
        // Exactly nine fields are required, so a description holding a ";" makes the line
        // unreadable rather than shifting the columns.
        bool ok = p.size() == 9 && !p[0].trimmed().isEmpty();
        Adgerd a;
        if (ok) {
            a.num = p[0].trimmed();
            a.description = p[1].trimmed().left(44);
            const QString kind = p[2].trimmed().toUpper();
            // Any letter other than S or K maps to TegundTannlaekna, but ok is cleared unless the
            // letter was T, so "X" is rejected instead of being stored as T.
            const int tegund = kind == QLatin1String("S") ? TegundTannsmida
                : kind == QLatin1String("K")              ? TegundKostnadur
                                                          : TegundTannlaekna;
            ok = kind == QLatin1String("T") || kind == QLatin1String("S") || kind == QLatin1String("K");
            QList<bool> serfr(kSerfraedigreinar, false);
            // Each letter sets the specialty at its distance from 'A' ("AC" sets 0 and 2). "-"
            // sets nothing and may appear anywhere. An empty field leaves every specialty unset,
            // and any other character rejects the line.
            for (const QChar c : p[4].trimmed().toUpper()) {
                const int i = c.unicode() - 'A';
                if (i >= 0 && i < kSerfraedigreinar)
                    serfr[i] = true;
                else if (c != QLatin1Char('-'))
                    ok = false;
            }
            // Only the exact text "1" marks an examination; "0", blank or any other value reads as
            // false without an error.
            a.flags = adgerdFlags(tegund, false, p[3].trimmed() == QLatin1String("1"), serfr);
            bool e1, e2, e3, e4;
            // toInt gives 0 and clears its flag on bad text, so the line is kept only when all
            // four numbers parse.
            a.effect = p[5].trimmed().toInt(&e1);
            a.fee0 = p[6].trimmed().toInt(&e2);
            a.fee1 = p[7].trimmed().toInt(&e3);
            a.fee2 = p[8].trimmed().toInt(&e4);
            ok = ok && e1 && e2 && e3 && e4;
        }
        // radherra and trnum keep the defaults of a new Adgerd; only the file's columns are
        // filled.
        if (ok)
            rows.append(a);
        else if (villur)
            villur->append(line);
    }
    return rows;
}

QList<QPair<int, QString>> lesaEffectNofn(const QString &text, QStringList *villur)
{
    QList<QPair<int, QString>> rows;
    for (const QString &line : dataLines(text)) {
        // indexOf gives -1 when there is no ";", and 0 when the line starts with one; cut > 0
        // rejects both.
        const int cut = int(line.indexOf(QLatin1Char(';')));
        bool ok = cut > 0;
        // Only the text before the first ";" is the code. The rest, trimmed and cut to 25
        // characters, is the name, so further ";" stay in the name.
        const int code = ok ? line.left(cut).trimmed().toInt(&ok) : 0;
        if (ok)
            rows.append({ code, line.mid(cut + 1).trimmed().left(25) });
        else if (villur)
            villur->append(line);
    }
    return rows;
}

bool fyllaByrjunargogn(const GagnaTenging &t, const QString &resourcesFolder, int *settInn, QString *villa)
{
    if (settInn)
        *settInn = 0;
    QString feeText, effectText;
    if (!readFile(QDir(resourcesFolder).filePath(QStringLiteral("Adgerdaskra.txt")), &feeText, villa)
        || !readFile(QDir(resourcesFolder).filePath(QStringLiteral("Effect.txt")), &effectText, villa))
        return false;
    // No error lists are passed here, so unreadable lines are skipped without notice.
    const QList<Adgerd> procedures = lesaByrjunarAdgerdir(feeText);
    const QList<QPair<int, QString>> effects = lesaEffectNofn(effectText);
    // The store is checked only after both files were read, so a missing file is reported first.
    if (!t.gild()) {
        if (villa)
            *villa = QStringLiteral("Gagnagrunnur er ekki opinn.");
        return false;
    }
    int added = 0;
    // The lambda is the unit of work run under the folder lock; a false return from it ends the
    // work early and makes ok false.
    const bool ok = UnitOfWork::run(
        t.lock(),
        [&] {
            Table fee(t.session, t.alias, QStringLiteral("fee.db"));
            if (!fee.open(villa))
                return false;
            // A table with any rows is left alone, which keeps a second start from adding the
            // starter rows again.
            if (fee.isEmpty()) {
                for (const Adgerd &a : procedures) {
                    // The && chain stops at the first failing step, and that step's message stays
                    // in *villa. realnum is always written empty.
                    bool w = fee.append(villa) && fee.setValue(QStringLiteral("num"), a.num, villa)
                        && fee.setValue(QStringLiteral("description"), a.description, villa)
                        && fee.setValue(QStringLiteral("flags"), a.flags, villa)
                        && fee.setValue(QStringLiteral("effect"), a.effect, villa)
                        && fee.setValue(QStringLiteral("fee0"), a.fee0, villa)
                        && fee.setValue(QStringLiteral("fee1"), a.fee1, villa)
                        && fee.setValue(QStringLiteral("fee2"), a.fee2, villa)
                        && fee.setValue(QStringLiteral("radherra"), a.radherra, villa)
                        && fee.setValue(QStringLiteral("trnum"), a.trnum, villa)
                        && fee.setValue(QStringLiteral("realnum"), QString(), villa) && fee.post(villa);
                    if (!w) {
                        // The half-filled row is cancelled before leaving, so it is not posted
                        // with only some fields set.
                        fee.cancel();
                        return false;
                    }
                    // added counts fee.db rows only; the effect rows are not counted.
                    ++added;
                }
            }
            // fee.db is closed before effect.db is opened. The two are filled independently, so an
            // empty effect.db is still filled when fee.db already had rows.
            fee.close();
            Table eff(t.session, t.alias, QStringLiteral("effect.db"));
            if (!eff.open(villa))
                return false;
            if (eff.isEmpty()) {
                for (const auto &e : effects) {
                    if (!(eff.append(villa) && eff.setValue(QStringLiteral("effect"), e.first, villa)
                            && eff.setValue(QStringLiteral("text"), e.second, villa) && eff.post(villa))) {
                        eff.cancel();
                        return false;
                    }
                }
            }
            eff.close();
            return true;
        },
        true);
    // The count is reported only on success; any failure gives 0.
    if (settInn)
        *settInn = ok ? added : 0;
    return ok;
}

} // namespace glimra
