// The day's SMS reminders on the demo practice (GLIMRA_BENCH_PRACTICE, as scripts/bench.sh lays it
// out), each figure beside the bare work giving the same result in the same run:
//
//   ReminderRun   the reminder run's own work per message (the time shown is a message's), the gateway left out (an
//   HTTP transport
//                 that answers "0" at once): the day read, each booking's patient looked up, the
//                 text made, translated and escaped into the address, the booking marked and the
//                 SMS_send row written in one unit, the answer's result written in another; beside
//                 the bare statements straight on SQLite doing the same writes per message
//
// The busiest day of the first practitioner is used: before the figures its bookings get "Senda
// SMS" and their patients a mobile number where they have none; every iteration starts from the
// marks cleared and the rows of the run deleted (outside the timing), and the practice is put back
// as it was at the end.
#include "barequery.h"
#include "benchpractice.h"
#include "datastore/dataform.h"
#include "datastore/engine.h"
#include "diary/scheduler.h"
#include "foundation/seams.h"
#include "messaging/reminders.h"
#include "settings/settingkeys.h"
#include "settings/settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <benchmark/benchmark.h>

#include <memory>

using namespace glimra;

namespace {

// The gateway left out: every request answered "0 id" at once.
class InstantGateway final : public HttpTransport {
public:
    HttpResponse send(const HttpRequest &request) override
    {
        benchmark::DoNotOptimize(request.url);
        HttpResponse r;
        r.status = 200;
        r.body = QByteArrayLiteral("0 1234");
        return r;
    }
};

// The program's built-in reminder text and character translation.
const QString kTemplate = settingDefault(SettingKey::Stofa_SMS);
const QString kXlat = settingDefault(SettingKey::SMS_SMS_charxlat);
const QString kUrl = QStringLiteral("http://127.0.0.1:9/sms?user=u&to=#PHONE&text=#TEXT");

struct Practice {
    std::unique_ptr<TDataForm> data;
    Settings settings;
    QString error;
    int day = 0; // the busiest day of the first practitioner
    qint64 firstRow = 0; // SMS_send rows after this one are the benchmark's
    QList<QVariantList> savedFlags; // Dags, Slot, Flags of the day's bookings as they were
    QList<QVariantList> savedGsm; // punique, gsm of the patients given a number
};
std::unique_ptr<Practice> g_practice;

bool exec(Practice &p, const QString &sql, const QVariantList &values = {}, QList<QVariantList> *rows = nullptr)
{
    return p.data->dataStore()->exec(sql, values, &p.error, rows);
}

Practice *practice(benchmark::State &state)
{
    if (!g_practice) {
        g_practice = std::make_unique<Practice>();
        Practice &p = *g_practice;
        p.data = bench::openDemoPractice(&p.error);
        if (p.data) {
            bench::demoDiarySettings(p.settings);
            QList<QVariantList> rows;
            const QString ofDay = QStringLiteral("\"Dags\" = ? AND \"Slot\" >= 0 AND \"Slot\" < 44 AND \"Uniq\" > 0");
            if (exec(p,
                    QStringLiteral("SELECT \"Dags\", COUNT(*) FROM \"dagbok\" WHERE \"Slot\" >= 0 AND \"Slot\" < 44 "
                                   "AND \"Uniq\" > 0 GROUP BY 1 ORDER BY 2 DESC, 1 DESC LIMIT 1"),
                    {}, &rows))
                p.day = rows.value(0).value(0).toInt();
            rows.clear();
            exec(p, QStringLiteral("SELECT COALESCE(MAX(\"glimra_rid\"), 0) FROM \"SMS_send\""), {}, &rows);
            p.firstRow = rows.value(0).value(0).toLongLong();
            exec(p, QStringLiteral("SELECT \"Dags\", \"Slot\", \"Flags\" FROM \"dagbok\" WHERE ") + ofDay, { p.day },
                &p.savedFlags);
            exec(p,
                QStringLiteral("SELECT \"punique\", \"gsm\" FROM \"Patient\" WHERE length(\"gsm\") < 7 AND "
                               "\"punique\" IN (SELECT \"Uniq\" FROM \"dagbok\" WHERE ")
                    + ofDay + u')',
                { p.day }, &p.savedGsm);
            const bool ready = p.day > 0
                && exec(p, QStringLiteral("UPDATE \"dagbok\" SET \"Flags\" = (\"Flags\" | 4) & ~8 WHERE ") + ofDay,
                    { p.day })
                && exec(p,
                    QStringLiteral("UPDATE \"Patient\" SET \"gsm\" = '69' || substr('00000' || \"punique\", -5) "
                                   "WHERE length(\"gsm\") < 7 AND \"punique\" IN (SELECT \"Uniq\" FROM \"dagbok\" "
                                   "WHERE ")
                        + ofDay + u')',
                    { p.day });
            if (!ready && p.error.isEmpty())
                p.error = QStringLiteral("the practice has no appointment book");
        }
    }
    if (!g_practice->data || !g_practice->error.isEmpty()) {
        state.SkipWithError(g_practice->error.toUtf8().constData());
        return nullptr;
    }
    return g_practice.get();
}

// Before each run: no booking of the day marked sent, no row of an earlier run.
void freshDay(Practice &p)
{
    exec(p,
        QStringLiteral("UPDATE \"dagbok\" SET \"Flags\" = \"Flags\" & ~8 WHERE \"Dags\" = ? AND \"Slot\" >= 0 AND "
                       "\"Slot\" < 44"),
        { p.day });
    exec(p, QStringLiteral("DELETE FROM \"SMS_send\" WHERE \"glimra_rid\" > ?"), { p.firstRow });
}

void putBack()
{
    if (!g_practice || !g_practice->data)
        return;
    Practice &p = *g_practice;
    freshDay(p);
    for (const QVariantList &r : p.savedFlags)
        exec(p, QStringLiteral("UPDATE \"dagbok\" SET \"Flags\" = ? WHERE \"Dags\" = ? AND \"Slot\" = ?"),
            { r[2], r[0], r[1] });
    for (const QVariantList &r : p.savedGsm)
        exec(p, QStringLiteral("UPDATE \"Patient\" SET \"gsm\" = ? WHERE \"punique\" = ?"), { r[1], r[0] });
}

void BM_ReminderRun_Engine(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    InstantGateway gateway;
    HttpTransport *previous = setHttp(&gateway);
    SmsGatewayConfig config;
    config.url = kUrl;
    config.charxlat = kXlat;
    config.service = QStringLiteral("Bekkur");
    const diary::SchedulerConfig scheduler = diary::SchedulerConfig::fromSettings(p->settings);
    qint64 messages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        freshDay(*p);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        ReminderRun run(*p->data, scheduler, config, kTemplate, QStringLiteral("555-1234"));
        const ReminderReport report = run.run(p->day, 0, QStringLiteral("Læknir 1"));
        state.SetIterationTime(double(timer.nsecsElapsed()) * 1e-9 / qMax(1, report.sent));
        if (!report.error.isEmpty() || !report.failures.isEmpty()) {
            state.SkipWithError((report.error + report.failures.join(u'\n')).toUtf8().constData());
            break;
        }
        messages += report.sent;
    }
    setHttp(previous);
    state.counters["messages"] = double(messages) / qMax<double>(1, state.iterations());
}

// The bare message: the template's variables replaced, the letters translated and the text
// escaped into the address, by the shortest code that gives the same text.
QByteArray bareAddress(const QString &name, const QString &mobile, const QString &time, int day)
{
    static const QString weekday[] = { QStringLiteral("sun"), QStringLiteral("mán"), QStringLiteral("þri"),
        QStringLiteral("mið"), QStringLiteral("fim"), QStringLiteral("fös"), QStringLiteral("lau") };
    static const QString month[]
        = { QStringLiteral("jan."), QStringLiteral("feb."), QStringLiteral("mar."), QStringLiteral("apr."),
              QStringLiteral("maí"), QStringLiteral("jún."), QStringLiteral("júl."), QStringLiteral("ágú."),
              QStringLiteral("sep."), QStringLiteral("okt."), QStringLiteral("nóv."), QStringLiteral("des.") };
    const QDate date = QDate(1899, 12, 30).addDays(day);
    QString first = name.section(u' ', 0, 0);
    if (first.size() > 16)
        first = first.left(16) + u'.';
    QString text = QStringLiteral("Læknir 1 tannlæknir minnir á, að ") + first + QStringLiteral(" á tíma ")
        + weekday[date.dayOfWeek() % 7] + QStringLiteral(". ") + QString::number(date.day()) + QStringLiteral(". ")
        + month[date.month() - 1] + u' ' + QString::number(date.year()) + QStringLiteral(" kl. ") + time
        + QStringLiteral(".  Látið vita í síma 555-1234, ef breyta skal bókun.");
    const int half = int(kXlat.indexOf(u' '));
    for (int i = 0; i < half; ++i)
        text.replace(kXlat[i], kXlat[half + 1 + i]);
    text.replace(QStringLiteral("æ"), QStringLiteral("ae")).replace(QStringLiteral("Æ"), QStringLiteral("AE"));
    QByteArray address = QByteArrayLiteral("http://127.0.0.1:9/sms?user=u&to=") + mobile.toLatin1()
        + QByteArrayLiteral("&text=") + text.toLatin1().toPercentEncoding();
    return address;
}

void BM_ReminderRun_Bare(benchmark::State &state)
{
    Practice *p = practice(state);
    if (!p)
        return;
    InstantGateway gateway;
    sqlite3 *db = bare::handle(p->data->dataStore()->database());
    bare::Stmt begin(db, QStringLiteral("BEGIN IMMEDIATE")), commit(db, QStringLiteral("COMMIT")),
        day(db,
            QStringLiteral("SELECT \"Slot\", \"Uniq\", \"Len\", \"Flags\" FROM \"dagbok\" WHERE \"Dags\" = ? AND "
                           "\"Slot\" >= 0 AND \"Slot\" < 44 ORDER BY \"Slot\"")),
        patient(db, QStringLiteral("SELECT \"name\", \"gsm\" FROM \"Patient\" WHERE \"punique\" = ?")),
        mark(db,
            QStringLiteral("UPDATE \"dagbok\" SET \"Flags\" = \"Flags\" | 8, \"glimra_ver\" = \"glimra_ver\" + 1 "
                           "WHERE \"Dags\" = ? AND \"Slot\" = ? AND \"Flags\" = ?")),
        row(db,
            QStringLiteral("INSERT INTO \"SMS_send\" (\"Sent\", \"Id\", \"Name\", \"To\", \"Text\", \"Result\", "
                           "\"Via\") VALUES (?, ?, ?, ?, ?, 'Óvíst', 'Bekkur')")),
        stamp(db, QStringLiteral("UPDATE \"DiaryStamp\" SET \"Stamp\" = \"Stamp\" + 1")),
        result(db,
            QStringLiteral("UPDATE \"SMS_send\" SET \"Result\" = 'OK', \"glimra_ver\" = \"glimra_ver\" + 1 WHERE "
                           "\"glimra_rid\" = ?"));
    for (const bare::Stmt *s : { &begin, &commit, &day, &patient, &mark, &row, &stamp, &result })
        if (!s->ok()) {
            state.SkipWithError(s->error().toUtf8().constData());
            return;
        }
    const QString sent = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    qint64 messages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        freshDay(*p);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        int sentNow = 0;
        struct Booking {
            int slot, uniq, flags;
        };
        QList<Booking> bookings;
        day.bind(1, p->day);
        while (day.step())
            if ((day.integer(3) & 12) == 4)
                bookings.append({ int(day.integer(0)), int(day.integer(1)), int(day.integer(3)) });
        day.reset();
        for (const Booking &b : bookings) {
            patient.bind(1, b.uniq);
            if (!patient.step()) {
                patient.reset();
                continue;
            }
            const QString name = patient.text(0);
            QString mobile = patient.text(1);
            patient.reset();
            mobile.remove(QRegularExpression(QStringLiteral("[^0-9]")));
            if (mobile.size() < 7)
                continue;
            const QString time = QStringLiteral("%1:%2")
                                     .arg(8 + b.slot / 4, 2, 10, QLatin1Char('0'))
                                     .arg(b.slot % 4 * 15, 2, 10, QLatin1Char('0'));
            const QByteArray address = bareAddress(name, mobile, time, p->day);
            begin.run();
            mark.bind(1, p->day).bind(2, b.slot).bind(3, b.flags).run();
            row.bind(1, sent).bind(2, b.uniq).bind(3, name).bind(4, mobile).bind(5, QString::fromLatin1(address)).run();
            const qint64 rid = sqlite3_last_insert_rowid(db);
            stamp.run();
            commit.run();
            HttpRequest request;
            request.url = QUrl::fromEncoded(address);
            if (!gateway.send(request).body.startsWith('0'))
                continue;
            begin.run();
            result.bind(1, rid).run();
            commit.run();
            ++sentNow;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) * 1e-9 / qMax(1, sentNow));
        messages += sentNow;
    }
    state.counters["messages"] = double(messages) / qMax<double>(1, state.iterations());
}

} // namespace

// The time given is a message's (the run's time over the messages it sent).
BENCHMARK(BM_ReminderRun_Engine)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();
BENCHMARK(BM_ReminderRun_Bare)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    putBack();
    g_practice.reset();
    return 0;
}
