/*
 * Reads a typed amount in Icelandic notation, with "." between thousands and "," before aurar,
 * into whole krónur or into aurar, with Icelandic messages for text that cannot be read. Both
 * entry points share readMoney, which returns a Reading holding either a Fault or the sign, krónur
 * and aurar. faultText turns the fault into a message, and Aurar_plain_text writes aurar back as
 * plain text.
 */
#include "foundation/moneyinput.h"

#include <QStringList>
#include <limits>

namespace glimra {

namespace {

enum class Fault { None, Empty, NotNumber, Unclear, TooLarge };

struct Reading {
    Fault fault = Fault::None;
    qint64 kronur = 0; // without the sign
    int aurar = 0; // 0-99
    bool negative = false;
};

bool asciiDigits(QStringView s)
{
    for (QChar c : s)
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    return true;
}

// The grammar: [sign] whole [ "," one or two digits ], where whole is plain digits or groups
// "d{1,3}(.ddd)+" (and the form Money_text gives above a billion, "dddd.ddd.ddd").
Reading readMoney(const QString &input)
{
    Reading r;
    QString t = input.trimmed();
    if (t.isEmpty()) {
        r.fault = Fault::Empty;
        return r;
    }
    // A single leading sign is accepted; any space left after it fails as NotNumber at the next
    // step.
    if (t.front() == u'-' || t.front() == u'+') {
        r.negative = t.front() == u'-';
        t.remove(0, 1);
    }
    bool anyDigit = false;
    for (QChar c : t) {
        if (c.unicode() >= u'0' && c.unicode() <= u'9')
            anyDigit = true;
        else if (c != u'.' && c != u',') {
            r.fault = Fault::NotNumber;
            return r;
        }
    }
    if (!anyDigit) {
        r.fault = Fault::NotNumber;
        return r;
    }
    const QStringList parts = t.split(u',');
    if (parts.size() > 2) {
        r.fault = Fault::Unclear;
        return r;
    }
    const QString &whole = parts.at(0);
    if (parts.size() == 2) {
        const QString &frac = parts.at(1);
        if (frac.isEmpty() || frac.size() > 2 || !asciiDigits(frac)) {
            r.fault = Fault::Unclear;
            return r;
        }
        // One digit after the comma means tenths: ",5" gives 50 aurar, ",05" gives 5.
        r.aurar = frac.toInt() * (frac.size() == 1 ? 10 : 1);
    }
    const QStringList groups = whole.split(u'.');
    for (const QString &g : groups) {
        if (g.isEmpty()) {
            r.fault = Fault::Unclear;
            return r;
        }
    }
    if (groups.size() > 1) {
        const qsizetype head = groups.first().size();
        // Groups are read only when a "." is present. The first group may be 1-3 digits, or longer
        // when there are exactly three groups, as in "1234.567.890"; every later group must be
        // three digits.
        bool ok = head <= 3 || groups.size() == 3;
        for (qsizetype i = 1; ok && i < groups.size(); ++i)
            ok = groups.at(i).size() == 3;
        if (!ok) {
            r.fault = Fault::Unclear;
            return r;
        }
    }
    const QString digits = groups.join(QString());
    qint64 v = 0;
    for (QChar c : digits) {
        v = v * 10 + (c.unicode() - u'0');
        // The check runs after each digit, so a long digit string stops early and v stays far from
        // the qint64 limit; anything above the qint32 maximum is TooLarge, even for aurar.
        if (v > std::numeric_limits<qint32>::max()) {
            r.fault = Fault::TooLarge;
            return r;
        }
    }
    r.kronur = v;
    return r;
}

QString quoted(const QString &text) { return QStringLiteral("„") + text.trimmed() + QStringLiteral("“"); }

QString faultText(Fault fault, const QString &text, bool aurarAllowed)
{
    const QString example
        = aurarAllowed ? QStringLiteral("til dæmis 16.900 eða 16.900,50") : QStringLiteral("til dæmis 16.900");
    switch (fault) {
    case Fault::Empty:
        return QStringLiteral("Upphæð vantar.");
    case Fault::NotNumber:
        return quoted(text) + QStringLiteral(" er ekki upphæð. Skrifaðu tölu, ") + example + u'.';
    case Fault::Unclear:
        return QStringLiteral("Ekki er ljóst hvaða upphæð ") + quoted(text)
            + QStringLiteral(" á að vera. Punktur skilur að þúsundir")
            + (aurarAllowed ? QStringLiteral(" og komma aura, ") : QStringLiteral(", ")) + example + u'.';
    case Fault::TooLarge:
        return quoted(text) + QStringLiteral(" er of há upphæð.");
    case Fault::None:
        break;
    }
    return QString();
}

} // namespace

Result<qint32> Kronur_from_text(const QString &text)
{
    const Reading r = readMoney(text);
    if (r.fault != Fault::None)
        return Result<qint32>::failure(faultText(r.fault, text, false));
    // ",00" is accepted here because only a nonzero aurar value is refused.
    if (r.aurar != 0)
        return Result<qint32>::failure(
            quoted(text) + QStringLiteral(": hér eru heilar krónur, án aura (til dæmis 16.900)."));
    return qint32(r.negative ? -r.kronur : r.kronur);
}

Result<qint64> Aurar_from_text(const QString &text)
{
    const Reading r = readMoney(text);
    if (r.fault != Fault::None)
        return Result<qint64>::failure(faultText(r.fault, text, true));
    // Example: "-16.900,5" gives 16900 * 100 + 50 = 1690050, returned as -1690050.
    const qint64 v = r.kronur * 100 + r.aurar;
    return r.negative ? -v : v;
}

QString Aurar_plain_text(qint64 aurar)
{
    const bool negative = aurar < 0;
    const qint64 a = negative ? -aurar : aurar;
    QString s = QString::number(a / 100);
    // No thousands separators are written, and whole krónur get no ",00": 1600 gives "16", 1605
    // gives "16,05" and -1650 gives "-16,50".
    if (a % 100 != 0)
        s += u',' + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
    return negative ? u'-' + s : s;
}

} // namespace glimra
