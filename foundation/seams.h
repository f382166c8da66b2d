#pragma once
// The seams between the logic and the world outside it: questions to the user, the clock,
// HTTP, starting programs and file dialogs. Production implementations are installed by the
// programs at start; tests install the doubles of glimra_testsupport. Logic reaches these
// only through the accessors below, never through Qt widgets or the system clock directly.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace glimra {

// ---- Prompts -------------------------------------------------------------------------
enum class MsgKind { Error, Info, Warning, Choice };

// The three forms of the warning window: opna (OK / Hætta við), opna2 (adds Pappírslaust),
// opnainput (adds a labelled text box).
enum class WarnKind { Plain, Paperless, Input };

// Results of the warning window.
enum WarnResult { WarnOk = 1, WarnCancel = 2, WarnPaperless = 5 };

class Prompts {
public:
    virtual ~Prompts() = default;
    // A message box with one OK button.
    virtual void message(MsgKind kind, const QString &text) = 0;
    // A question with "Já" and "Nei"; true only for "Já".
    virtual bool askYesNo(MsgKind kind, const QString &text) = 0;
    // The same with "Nei" as the button Enter presses: for a question whose "Já" is hard to undo.
    virtual bool askYesNoDefaultNo(MsgKind kind, const QString &text) { return askYesNo(kind, text); }
    // The warning window; for WarnKind::Input, *value is shown and takes the typed text on OK.
    virtual int warn(WarnKind kind, const QString &message, const QString &prompt, QString *value) = 0;
};

// The caption of a yes/no question of the given kind.
QString askCaption(MsgKind kind);

// ---- Clock ---------------------------------------------------------------------------
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
    // Milliseconds since some fixed point; for measuring durations.
    virtual qint64 ticks() const = 0;
    // Waits (or, in tests, advances) the given milliseconds.
    virtual void sleep(int ms) = 0;
};

// ---- HTTP ----------------------------------------------------------------------------
struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int connectTimeoutMs = 10000;
    int readTimeoutMs = 30000;
    // The longest the whole exchange may take (0: no limit beyond the two above, whose read
    // time-out restarts whenever data moves), and the largest answer taken (0: no limit); a
    // larger answer is dropped unread.
    int totalTimeoutMs = 0;
    qint64 maxReplyBytes = 0;
};

struct HttpResponse {
    int status = 0; // HTTP status; 0 when no answer came
    QByteArray body;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QString error; // empty when the request was answered
    bool timedOut = false;
    bool tooLarge = false; // the answer was larger than maxReplyBytes (body empty)
    bool ok() const { return error.isEmpty() && status >= 200 && status < 300; }
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // Sends the request and waits for the whole answer or a time-out. Window messages keep
    // running meanwhile.
    virtual HttpResponse send(const HttpRequest &request) = 0;
};

// ---- Programs and the shell ----------------------------------------------------------
class Launcher {
public:
    virtual ~Launcher() = default;
    // Starts a program. When wait is set, blocks until it ends and gives its exit code;
    // otherwise returns once it has started. False when it could not be started.
    virtual bool start(const QString &program, const QStringList &arguments, bool wait, int *exitCode = nullptr) = 0;
    // Opens a document, folder or address with the program the system associates with it.
    virtual bool open(const QUrl &target) = 0;
};

// ---- File dialogs --------------------------------------------------------------------
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Each returns an empty text when the user cancelled.
    virtual QString openFile(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString saveFile(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString chooseFolder(const QString &caption, const QString &dir) = 0;
};

// ---- Access --------------------------------------------------------------------------
// The current implementation of each seam. Until a program or test installs one, a quiet
// default is used: prompts answer "no"/cancel and write the text to standard error, the clock
// is the system clock, HTTP uses Qt Network, the launcher uses QProcess.
Prompts &prompts();
Clock &appClock();
HttpTransport &http();
Launcher &launcher();
FileDialogs &fileDialogs();

// Install an implementation (not owned); nullptr restores the default. Returns the previous one.
Prompts *setPrompts(Prompts *p);
Clock *setClock(Clock *c);
HttpTransport *setHttp(HttpTransport *h);
Launcher *setLauncher(Launcher *l);
FileDialogs *setFileDialogs(FileDialogs *f);

// ---- The message boxes the whole system shares ----------------------------------------
void Show_error(const QString &text);
void Show_info(const QString &text);
void Show_warning(const QString &text);
bool Ask_yes_no(const QString &text, MsgKind kind);
bool Ask_warning(const QString &text);
// A warning question answered "Nei" by Enter.
bool Ask_warning_default_no(const QString &text);
bool Ask_confirm(const QString &text);

} // namespace glimra
