/*
 * Implements the test doubles declared in the header. Each constructor installs its object through
 * the matching seam setter and keeps the implementation it replaced, and the destructor puts that
 * one back, so doubles declared as locals unwind in reverse order. ScriptedPrompts and
 * PresetFileDialogs take queued answers from the front and record what was asked.
 * RecordingLauncher records commands and URLs and reports preset results. The free functions read
 * the test's source, program and shared data paths from the environment.
 */
#include "testsupport/fakes.h"

#include <QDir>

namespace glimra::test {

namespace {
// Gives the kind label stored in ShownPrompt; an enumerator not listed in the switch gives an
// empty string.
QString kindName(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Error:
        return QStringLiteral("error");
    case MsgKind::Info:
        return QStringLiteral("info");
    case MsgKind::Warning:
        return QStringLiteral("warning");
    case MsgKind::Choice:
        return QStringLiteral("choice");
    }
    return {};
}
} // namespace

// The setter returns the implementation in force before, which the destructor reinstalls, so an
// outer double comes back when this one leaves scope.
ScriptedPrompts::ScriptedPrompts() : m_previous(setPrompts(this)) {}
ScriptedPrompts::~ScriptedPrompts() { setPrompts(m_previous); }

// The typed text is queued in step with the result, one per call, so warn() pairs the nth result
// with the nth text; the null default means nothing is written back to the caller.
ScriptedPrompts &ScriptedPrompts::answerWarn(int result, const QString &typed)
{
    m_answers.push_back(result);
    m_typed.push_back(typed);
    return *this;
}

QStringList ScriptedPrompts::texts() const
{
    QStringList out;
    for (const auto &p : m_shown)
        out << p.text;
    return out;
}

// A message takes nothing from the script and is recorded with the answer "OK".
void ScriptedPrompts::message(MsgKind kind, const QString &text)
{
    m_shown.push_back({ kindName(kind), askCaption(kind), text, QStringLiteral("OK") });
}

// Only a scripted 1 counts as yes, so answerNo()'s 0 gives false. An empty script increments the
// unscripted count and answers no.
bool ScriptedPrompts::askYesNo(MsgKind kind, const QString &text)
{
    bool yes = false;
    if (m_answers.empty())
        ++m_unscripted;
    else {
        yes = m_answers.front() == 1;
        m_answers.pop_front();
    }
    m_shown.push_back({ kindName(kind), askCaption(kind), text, yes ? QStringLiteral("Já") : QStringLiteral("Nei") });
    return yes;
}

// Consumes one result and, when queued, one typed text. The text reaches *value only for WarnOk
// with a non-null text, so answerWarn(WarnOk) alone leaves the caller's value unchanged.
int ScriptedPrompts::warn(WarnKind, const QString &message, const QString &, QString *value)
{
    int result = WarnCancel;
    if (m_answers.empty())
        ++m_unscripted;
    else {
        result = m_answers.front();
        m_answers.pop_front();
        QString typed;
        if (!m_typed.empty()) {
            typed = m_typed.front();
            m_typed.pop_front();
        }
        if (value && result == WarnOk && !typed.isNull())
            *value = typed;
    }
    const QString answer = result == WarnOk ? QStringLiteral("OK")
        : result == WarnPaperless           ? QStringLiteral("Pappírslaust")
                                            : QStringLiteral("Hætta við");
    m_shown.push_back({ QStringLiteral("warnform"), QStringLiteral("Aðvörun"), message, answer });
    return result;
}

FakeClock::FakeClock(const QDateTime &start) : m_now(start), m_previous(setClock(this)) {}
FakeClock::~FakeClock() { setClock(m_previous); }

RecordingLauncher::RecordingLauncher() : m_previous(setLauncher(this)) {}
RecordingLauncher::~RecordingLauncher() { setLauncher(m_previous); }

// The wait flag is not used: each call records the joined command line, runs the optional hook,
// then returns at once with the preset exitCode and succeed.
bool RecordingLauncher::start(const QString &program, const QStringList &arguments, bool, int *code)
{
    commands << (QStringList { program } + arguments).join(QLatin1Char(' '));
    if (onStart)
        onStart(program, arguments);
    if (code)
        *code = exitCode;
    return succeed;
}

bool RecordingLauncher::open(const QUrl &target)
{
    opened << target;
    return succeed;
}

PresetFileDialogs::PresetFileDialogs() : m_previous(setFileDialogs(this)) {}
PresetFileDialogs::~PresetFileDialogs() { setFileDialogs(m_previous); }

// Every dialog records its caption and takes the next preset answer; with none left it returns an
// empty string, which the header treats as a cancel.
QString PresetFileDialogs::take(const QString &caption)
{
    captions << caption;
    if (m_answers.empty())
        return {};
    QString a = m_answers.front();
    m_answers.pop_front();
    return a;
}

QString PresetFileDialogs::openFile(const QString &caption, const QString &, const QString &) { return take(caption); }
QString PresetFileDialogs::saveFile(const QString &caption, const QString &, const QString &) { return take(caption); }
QString PresetFileDialogs::chooseFolder(const QString &caption, const QString &) { return take(caption); }

// The environment variable wins; otherwise the build-time default is used.
QString sourceDir() { return qEnvironmentVariable("GLIMRA_SOURCE_DIR", QStringLiteral(GLIMRA_SOURCE_DIR_DEFAULT)); }
QString programDir() { return qEnvironmentVariable("GLIMRA_PROGRAM_DIR"); }
// Resolved against sourceDir(), so the result is the shared data folder one level above the source
// directory.
QString sharedDataDir() { return QDir(sourceDir()).absoluteFilePath(QStringLiteral("../shared/data")); }

} // namespace glimra::test
