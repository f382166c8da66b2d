#include "insurer/sicredit.h"

#include "insurer/sireikningur.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace glimra {

namespace {
QString u8(const char *s) { return QString::fromUtf8(s); }

constexpr qint64 kMaxCopyBytes = 16 * 1024 * 1024;

// The elements whose values a credit note negates.
constexpr const char *kNegated[] = { "fjoldi", "gjaldskrarverd_si", "endurgreidsla_si", "verd_laeknis" };
} // namespace

QString SI_make_credit(const QString &path, const QString &invoiceNumber, const QString &creditNumber,
    const QString &reference, QString *error)
{
    error->clear();
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.isFile()) {
        *error = u8("SÍ-reikningur finnst ekki: ") + shown;
        return {};
    }
    if (info.size() > kMaxCopyBytes) {
        *error = u8("Skráin %1 er of stór til að geta verið SÍ-reikningur.").arg(shown);
        return {};
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = u8("Ekki tókst að lesa skrána %1: %2").arg(shown, f.errorString());
        return {};
    }
    QString text = QString::fromUtf8(f.readAll());
    if (f.error() != QFileDevice::NoError) {
        *error = u8("Ekki tókst að lesa skrána %1: %2").arg(shown, f.errorString());
        return {};
    }
    if (text.isEmpty()) {
        *error = u8("Skjal með SÍ-reikningi er tómt!");
        return {};
    }
    const QString numberElement
        = QStringLiteral("<numer_reiknings>") + SI_xml_escape(invoiceNumber) + QStringLiteral("</numer_reiknings>");
    const qsizetype at = text.indexOf(numberElement);
    if (at < 0) {
        *error = u8("Skjalið inniheldur ekki reikning númer ") + invoiceNumber;
        return {};
    }
    // 1. The credit note's own number.
    text.replace(at, numberElement.size(),
        QStringLiteral("<numer_reiknings>") + SI_xml_escape(creditNumber) + QStringLiteral("</numer_reiknings>"));
    // 2. The reference to the credited document, on its own line after the number.
    const QString close = QStringLiteral("</numer_reiknings>");
    const qsizetype end = text.indexOf(close);
    text.insert(end + close.size(),
        QStringLiteral("\r\n  <tilvisun_bakfaerslu>") + SI_xml_escape(reference)
            + QStringLiteral("</tilvisun_bakfaerslu>"));
    // 3. Quantities and amounts negated; 4. a value that was negative already becomes positive
    // (an item of a credit note credited in turn, or a negative amount of the insurer's).
    for (const char *name : kNegated) {
        const QString open = QLatin1Char('<') + QString::fromLatin1(name) + QLatin1Char('>');
        text.replace(open, open + QLatin1Char('-'));
        text.replace(open + QStringLiteral("--"), open);
    }
    return text;
}

} // namespace glimra
