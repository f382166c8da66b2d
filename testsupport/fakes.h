#pragma once
// Test doubles of the seams. Each installs itself on construction and restores the previous
// implementation on destruction, so a test declares the ones it needs as locals.
#include "foundation/programfault.h"
#include "foundation/seams.h"

#include <QDateTime>
#include <QStringList>
#include <deque>
#include <functional>

namespace glimra::test {

// One text the user was shown, with what was answered.
struct ShownPrompt {
    QString kind; // "error", "info", "warning", "choice", "warnform"
    QString caption;
    QString text;
    QString answer; // "OK", "Já", "Nei", "Hætta við", "Pappírslaust"
};

// Records every message and question; answers questions from a script. With the script
// empty, a question answers "Nei" / "Hætta við" and the test can see that it was not scripted.
class ScriptedPrompts final : public Prompts {
public:
    ScriptedPrompts();
    ~ScriptedPrompts() override;

    // Script the next answers, in order.
    ScriptedPrompts &answerYes()
    {
        m_answers.push_back(1);
        return *this;
    }
    ScriptedPrompts &answerNo()
    {
        m_answers.push_back(0);
        return *this;
    }
    // For the warning window: WarnOk, WarnCancel or WarnPaperless; for opnainput also the text typed.
    ScriptedPrompts &answerWarn(int result, const QString &typed = QString());

    const std::vector<ShownPrompt> &shown() const { return m_shown; }
    QStringList texts() const;
    // The last text shown, or an empty text.
    QString last() const { return m_shown.empty() ? QString() : m_shown.back().text; }
    bool unansweredQuestions() const { return m_unscripted > 0; }
    void clear()
    {
        m_shown.clear();
        m_answers.clear();
        m_unscripted = 0;
    }

    void message(MsgKind kind, const QString &text) override;
    bool askYesNo(MsgKind kind, const QString &text) override;
    int warn(WarnKind kind, const QString &message, const QString &prompt, QString *value) override;

private:
    std::deque<int> m_answers;
    std::deque<QString> m_typed;
    std::vector<ShownPrompt> m_shown;
    int m_unscripted = 0;
    Prompts *m_previous;
};

// A clock that stands still until told to move; sleep() moves it.
class FakeClock final : public Clock {
public:
    explicit FakeClock(const QDateTime &start = QDateTime(QDate(2024, 2, 15), QTime(10, 0)));
    ~FakeClock() override;
    QDateTime now() const override { return m_now; }
    qint64 ticks() const override { return m_ticks; }
    void sleep(int ms) override { advance(ms); }
    void set(const QDateTime &t) { m_now = t; }
    void advance(qint64 ms)
    {
        m_now = m_now.addMSecs(ms);
        m_ticks += ms;
    }
    int sleeps = 0;

private:
    QDateTime m_now;
    qint64 m_ticks = 0;
    Clock *m_previous;
};

// Records what would have been started or opened.
class RecordingLauncher final : public Launcher {
public:
    RecordingLauncher();
    ~RecordingLauncher() override;
    bool start(const QString &program, const QStringList &arguments, bool wait, int *exitCode) override;
    bool open(const QUrl &target) override;

    QStringList commands; // program and arguments joined by spaces
    QList<QUrl> opened;
    bool succeed = true;
    int exitCode = 0;
    std::function<void(const QString &, const QStringList &)> onStart;

private:
    Launcher *m_previous;
};

// File dialogs that give preset answers in order (an empty text is a cancel).
class PresetFileDialogs final : public FileDialogs {
public:
    PresetFileDialogs();
    ~PresetFileDialogs() override;
    PresetFileDialogs &next(const QString &answer)
    {
        m_answers.push_back(answer);
        return *this;
    }
    QString openFile(const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFile(const QString &caption, const QString &dir, const QString &filter) override;
    QString chooseFolder(const QString &caption, const QString &dir) override;
    QStringList captions;

private:
    QString take(const QString &caption);
    std::deque<QString> m_answers;
    FileDialogs *m_previous;
};

// Takes the program faults (Report_fault) for a test that makes one on purpose, instead of the
// test main's handler that fails the test; the handler before comes back on destruction.
class RecordedFaults final {
public:
    RecordedFaults() : m_previous(setFaultHandler([this](const QString &, const QString &text) { texts << text; })) {}
    ~RecordedFaults() { setFaultHandler(std::move(m_previous)); }
    RecordedFaults(const RecordedFaults &) = delete;
    RecordedFaults &operator=(const RecordedFaults &) = delete;
    QStringList texts;

private:
    FaultHandler m_previous;
};

// Paths of the source tree and the build's program folder, from the test's environment.
QString sourceDir();
QString programDir();
QString sharedDataDir(); // ../shared/data beside the source tree

} // namespace glimra::test
