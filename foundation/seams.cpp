/*
 * Supplies the default behind each seam, and the accessors that pick either the installed
 * implementation or that default. Each seam lives in a Slot: a raw pointer changed by the set
 * functions, plus a function-local static default built on the first get() call. The defaults
 * write prompts to standard error and answer no. They also read the system clock, send HTTP
 * through Qt Network with connect, total and size limits, start programs with QProcess, and answer
 * every file dialog with an empty text. The Show_ and Ask_ helpers at the end go through
 * prompts(), so whatever Prompts is installed answers them.
 */
#include "foundation/seams.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <cstdio>

namespace glimra {

// The empty caption after the switch is reached only by a value outside the four enumerators, such
// as an integer cast to MsgKind.
QString askCaption(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Warning:
        return QStringLiteral("Viðvörun");
    case MsgKind::Error:
        return QStringLiteral("Villa");
    case MsgKind::Info:
        return QStringLiteral("Upplýsingar");
    case MsgKind::Choice:
        return QStringLiteral("Valkostur");
    }
    return {};
}

namespace {

// Without a screen nobody can answer: say what would have been asked and answer no.
class QuietPrompts final : public Prompts {
public:
    void message(MsgKind kind, const QString &text) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(askCaption(kind)), qPrintable(text));
    }
    bool askYesNo(MsgKind kind, const QString &text) override
    {
        std::fprintf(stderr, "%s: %s [Nei]\n", qPrintable(askCaption(kind)), qPrintable(text));
        return false;
    }
    // Always answers as if Hætta við were pressed. For WarnKind::Input, *value is left as the
    // caller set it.
    int warn(WarnKind, const QString &message, const QString &, QString *) override
    {
        std::fprintf(stderr, "Aðvörun: %s [Hætta við]\n", qPrintable(message));
        return WarnCancel;
    }
};

class SystemClock final : public Clock {
public:
    // The timer starts when this default is constructed, on the first appClock() call, so ticks()
    // counts from that moment and not from program start.
    SystemClock() { m_timer.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 ticks() const override { return m_timer.elapsed(); }
    // Zero or a negative count returns at once instead of handing a negative value to msleep.
    void sleep(int ms) override
    {
        if (ms > 0)
            QThread::msleep(static_cast<unsigned long>(ms));
    }

private:
    QElapsedTimer m_timer;
};

class QtHttpTransport final : public HttpTransport {
public:
    HttpResponse send(const HttpRequest &request) override
    {
        HttpResponse response;
        QNetworkRequest req(request.url);
        for (const auto &h : request.headers)
            req.setRawHeader(h.first, h.second);
        // Redirects are followed, except one that would drop from HTTPS to plain HTTP.
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        // The transfer time-out restarts whenever data moves; together with the connect
        // time-out below it gives the connect and read time-outs the settings ask for.
        req.setTransferTimeout(request.readTimeoutMs);

        QNetworkReply *reply = m_manager.sendCustomRequest(req, request.method, request.body);
        // The local loop blocks this call until the reply finishes or one of the timers below
        // aborts it.
        QEventLoop loop;
        QTimer connectTimer;
        connectTimer.setSingleShot(true);
        bool connectExpired = false;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The first headers or the first uploaded byte stop the connect timer. It therefore bounds
        // only the wait before the server shows life; after that, the transfer time-out and total
        // timer govern.
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &connectTimer, &QTimer::stop);
        QObject::connect(reply, &QNetworkReply::uploadProgress, &connectTimer, [&](qint64 sent, qint64) {
            if (sent > 0)
                connectTimer.stop();
        });
        // abort() ends the reply with OperationCanceledError and emits finished, which quits the
        // loop. The flag tells this case apart from a read time-out.
        QObject::connect(&connectTimer, &QTimer::timeout, reply, [&] {
            connectExpired = true;
            reply->abort();
        });
        connectTimer.start(request.connectTimeoutMs);
        // The whole exchange, however slowly the answer trickles in.
        QTimer totalTimer;
        totalTimer.setSingleShot(true);
        bool totalExpired = false;
        QObject::connect(&totalTimer, &QTimer::timeout, reply, [&] {
            totalExpired = true;
            reply->abort();
        });
        // With totalTimeoutMs at 0 or below, the total timer is never started.
        if (request.totalTimeoutMs > 0)
            totalTimer.start(request.totalTimeoutMs);
        // An answer larger than the caller takes is dropped as soon as it says so or grows past it.
        bool tooLarge = false;
        // A limit of 0 turns the check off. The flag makes abort run once only. Example: with
        // maxReplyBytes 1000, a Content-Length of 5000 aborts as soon as the headers arrive; with
        // no such header, a downloadProgress report of 1200 bytes aborts instead.
        auto checkSize = [&](qint64 received) {
            if (request.maxReplyBytes > 0 && received > request.maxReplyBytes && !tooLarge) {
                tooLarge = true;
                reply->abort();
            }
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
            [&] { checkSize(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()); });
        QObject::connect(
            reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64) { checkSize(received); });
        // If the reply has already finished, finished will not be emitted again, and exec would
        // wait forever.
        if (!reply->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);

        response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        for (const auto &pair : reply->rawHeaderPairs())
            response.headers.insert(pair.first.toLower(), pair.second);
        // The size limit is checked first and the total time-out second. Both leave the body
        // empty, so a partly read answer is never returned.
        if (tooLarge) {
            response.tooLarge = true;
            response.error = QStringLiteral("Svarið er stærra en %1 bæti").arg(request.maxReplyBytes);
        } else if (totalExpired) {
            response.body.clear();
            response.timedOut = true;
            response.error = QStringLiteral("Tími rann út");
        } else {
            response.body = reply->readAll();
            // An answer with an HTTP status, such as 404 or 500, keeps error empty, so
            // HttpResponse::ok() decides by the status range alone. Only when no status came is
            // the failure reported. A cancel from the connect timer counts as a time-out here.
            if (reply->error() != QNetworkReply::NoError && response.status == 0) {
                response.timedOut = connectExpired || reply->error() == QNetworkReply::OperationCanceledError
                    || reply->error() == QNetworkReply::TimeoutError;
                response.error = response.timedOut ? QStringLiteral("Tími rann út") : reply->errorString();
            }
        }
        // Disconnecting keeps the lambdas, which capture this function's locals by reference, from
        // running once it has returned. deleteLater frees the reply outside any signal still being
        // delivered.
        reply->disconnect(); // nothing of this exchange runs after it
        reply->deleteLater();
        return response;
    }

private:
    QNetworkAccessManager m_manager;
};

class ProcessLauncher final : public Launcher {
public:
    bool start(const QString &program, const QStringList &arguments, bool wait, int *exitCode) override
    {
        // A detached start never writes *exitCode.
        if (!wait)
            return QProcess::startDetached(program, arguments);
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForStarted())
            return false;
        // There is no time limit. A program that crashes still writes its exit code but makes the
        // call return false.
        process.waitForFinished(-1);
        if (exitCode)
            *exitCode = process.exitCode();
        return process.exitStatus() == QProcess::NormalExit;
    }
    bool open(const QUrl &target) override { return QDesktopServices::openUrl(target); }
};

class NoFileDialogs final : public FileDialogs {
public:
    QString openFile(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &) override { return {}; }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
};

// The Slot does not own the installed object. Each instantiation has its own fallback, so a test
// that installs a double and later sets nullptr returns to the very same default object.
template <typename T, typename Default>
struct Slot {
    T *current = nullptr;
    T &get()
    {
        // This static is constructed on the first get() call even when an implementation is
        // installed, so the default's constructor (for example, starting the timer or creating the
        // network manager) runs then.
        static Default fallback;
        return current ? *current : fallback;
    }
    T *set(T *next)
    {
        T *previous = current;
        current = next;
        return previous;
    }
};

// These are namespace-scope objects with null pointers until a set function is called, so every
// accessor starts out returning the defaults.
Slot<Prompts, QuietPrompts> g_prompts;
Slot<Clock, SystemClock> g_clock;
Slot<HttpTransport, QtHttpTransport> g_http;
Slot<Launcher, ProcessLauncher> g_launcher;
Slot<FileDialogs, NoFileDialogs> g_fileDialogs;

} // namespace

Prompts &prompts() { return g_prompts.get(); }
Clock &appClock() { return g_clock.get(); }
HttpTransport &http() { return g_http.get(); }
Launcher &launcher() { return g_launcher.get(); }
FileDialogs &fileDialogs() { return g_fileDialogs.get(); }

Prompts *setPrompts(Prompts *p) { return g_prompts.set(p); }
Clock *setClock(Clock *c) { return g_clock.set(c); }
HttpTransport *setHttp(HttpTransport *h) { return g_http.set(h); }
Launcher *setLauncher(Launcher *l) { return g_launcher.set(l); }
FileDialogs *setFileDialogs(FileDialogs *f) { return g_fileDialogs.set(f); }

void Show_error(const QString &text) { prompts().message(MsgKind::Error, text); }
void Show_info(const QString &text) { prompts().message(MsgKind::Info, text); }
void Show_warning(const QString &text) { prompts().message(MsgKind::Warning, text); }
bool Ask_yes_no(const QString &text, MsgKind kind) { return prompts().askYesNo(kind, text); }
bool Ask_warning(const QString &text) { return Ask_yes_no(text, MsgKind::Warning); }
bool Ask_confirm(const QString &text) { return Ask_yes_no(text, MsgKind::Choice); }
// QuietPrompts does not override askYesNoDefaultNo, so with no prompts installed this falls back
// to askYesNo and answers false.
bool Ask_warning_default_no(const QString &text) { return prompts().askYesNoDefaultNo(MsgKind::Warning, text); }

} // namespace glimra
