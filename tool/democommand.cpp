// VorpTool /demo FOLDER [/patients N] [/seed S] [/years Y] [/today D.M.YYYY] [/keep]
#include "tool/demo.h"

#include "datastore/engine.h"
#include "foundation/dates.h"
#include "settings/inifile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

namespace glimra {

namespace {
QString tr8(const char *s) { return QString::fromUtf8(s); }

void out(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

const char *const kUsage
    = "Notkun: VorpTool /demo MAPPA [/patients N] [/seed S] [/years ÁR] [/today D.M.ÁÁÁÁ] [/keep]\n"
      "  Býr til sýnistofu í MAPPA (DB, LocalDB og Vorp.ini): N sjúklinga (sjálfgefið 2000) með\n"
      "  sögu ÁR ára (sjálfgefið 20). Sama S gefur sömu gögn. Með /keep er stofa sem er til látin\n"
      "  halda sér og aðeins stillingum sem vantar bætt við.";

// The number of patients of an existing store, -1 when it cannot be read.
qint64 patientsIn(const QString &dataDir)
{
    QString err;
    std::unique_ptr<Store> s = Store::open(
        StoreLocation::sqliteFolder(dataDir, Folder::Data), Folder::Data, Store::OpenMode::ReadOnly, &err);
    if (!s || !s->hasTable(QStringLiteral("Patient.DB")))
        return -1;
    QList<QVariantList> rows;
    if (!s->exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(s->dialect().quoteName(QStringLiteral("Patient"))), {},
            &err, &rows)
        || rows.isEmpty())
        return -1;
    return rows.first().value(0).toLongLong();
}
} // namespace

bool isDemoCommand(const QStringList &arguments)
{
    return !arguments.isEmpty() && arguments.first().compare(QStringLiteral("/demo"), Qt::CaseInsensitive) == 0;
}

int runDemoCommand(const QStringList &arguments)
{
    DemoOptions o;
    bool keep = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString a = arguments[i];
        const QString next = i + 1 < arguments.size() ? arguments[i + 1] : QString();
        bool ok = true;
        if (a.compare(QStringLiteral("/patients"), Qt::CaseInsensitive) == 0) {
            o.patients = next.toInt(&ok);
            ok = ok && o.patients > 0;
            ++i;
        } else if (a.compare(QStringLiteral("/seed"), Qt::CaseInsensitive) == 0) {
            o.seed = next.toUInt(&ok);
            ++i;
        } else if (a.compare(QStringLiteral("/years"), Qt::CaseInsensitive) == 0) {
            o.years = next.toInt(&ok);
            ok = ok && o.years > 0 && o.years <= 60;
            ++i;
        } else if (a.compare(QStringLiteral("/today"), Qt::CaseInsensitive) == 0) {
            o.today = Day_from_text(next);
            ok = o.today > 0;
            ++i;
        } else if (a.compare(QStringLiteral("/keep"), Qt::CaseInsensitive) == 0) {
            keep = true;
        } else if (!a.startsWith(QLatin1Char('/')) || o.folder.isEmpty()) {
            if (o.folder.isEmpty() && !a.isEmpty())
                o.folder = QDir(a).absolutePath();
            else
                ok = false;
        } else {
            ok = false;
        }
        if (!ok) {
            out(tr8("Ólöglegur rofi: %1 %2").arg(a, next));
            out(tr8(kUsage));
            return 2;
        }
    }
    if (o.folder.isEmpty()) {
        out(tr8(kUsage));
        return 2;
    }
    if (!QDir().mkpath(o.folder)) {
        out(tr8("Gat ekki búið til möppuna %1").arg(QDir::toNativeSeparators(o.folder)));
        return 1;
    }

    const QString store = StoreLocation::sqliteFolder(demoDataDir(o), Folder::Data).path;
    if (QFileInfo::exists(store)) {
        const qint64 n = patientsIn(demoDataDir(o));
        if (keep && n > 0) {
            IniFile ini;
            const QString iniPath = QDir(o.folder).filePath(QStringLiteral("Vorp.ini"));
            ini.load(iniPath, nullptr);
            if (ini.value(tr8("Læknir"), QStringLiteral("Nafn")).isEmpty()) {
                QString err;
                if (!writeDemoSettings(o, nullptr, &err)) {
                    out(err);
                    return 1;
                }
                out(tr8("Stillingar sýnistofunnar skrifaðar í %1").arg(QDir::toNativeSeparators(iniPath)));
            }
            out(tr8("Stofan í %1 er til (%2 sjúklingar); henni er ekki breytt.")
                    .arg(QDir::toNativeSeparators(o.folder))
                    .arg(n));
            return 0;
        }
        if (keep && n == 0) {
            // An empty store that a first start made: set it aside, the demo takes its place.
            const QString aside = store
                + QStringLiteral(".%1.tom").arg(
                    QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")));
            if (!QFile::rename(store, aside)) {
                out(tr8("Gat ekki fært tóma gagnagrunninn %1 til hliðar.").arg(QDir::toNativeSeparators(store)));
                return 1;
            }
            out(tr8("Tómur gagnagrunnur færður til hliðar: %1").arg(QDir::toNativeSeparators(aside)));
        } else {
            out(tr8("Gagnagrunnur er þegar til í %1; honum er ekki breytt.")
                    .arg(QDir::toNativeSeparators(demoDataDir(o))));
            return 1;
        }
    }

    out(tr8("Bý til sýnistofu með %1 sjúklingum í %2").arg(o.patients).arg(QDir::toNativeSeparators(o.folder)));
    int lastPercent = -1;
    const DemoProgress progress = [&](const QString &line, int percent) {
        if (percent != lastPercent) {
            out(QStringLiteral("%1%  %2").arg(percent, 3).arg(line));
            lastPercent = percent;
        }
        return true;
    };
    DemoReport report;
    QString err;
    if (!makeDemoPractice(o, progress, &report, &err)) {
        out(tr8("Villa: %1").arg(err));
        return 1;
    }
    for (const auto &r : report.rows)
        out(QStringLiteral("  %1 %2").arg(r.first, -16).arg(r.second, 10));
    out(tr8("Lokið á %1 s. Gögn: %2  Stillingar: %3")
            .arg(QString::number(report.milliseconds / 1000.0, 'f', 1), QDir::toNativeSeparators(report.dataDir),
                QDir::toNativeSeparators(report.iniPath)));
    return 0;
}

} // namespace glimra
