#pragma once
// The progress of a long print job or report, and its stop flag. Reports show it with
// opnamaeli, write what they are doing with echo_AB/echo_C and the share done with prosent, and
// test stopped() between records. The print engine itself lets pending window messages run
// (keepAlive) while it writes, and ends a job whose stop flag is set without delivering anything.
// The program installs the progress window (TPProgrForm); without one the progress is quiet and
// never stops.
#include <QString>

namespace glimra {

class PrintProgress {
public:
    virtual ~PrintProgress() = default;
    // Shows the progress with the caption (empty: "Útprentun"), clears the stop flag, 0 %.
    virtual void opnamaeli(const QString &titill) = 0;
    virtual void echo_AB(const QString &a, const QString &b) = 0;
    virtual void echo_C(const QString &c) = 0;
    // 0..100; lets pending window messages run so that the stop button can be pressed.
    virtual void prosent(int p) = 0;
    virtual bool stopped() const = 0;
    // How many times the stop button has been pressed in this run: the engine stops a job when it
    // grows, whatever a report that opened no progress left in the flag.
    virtual int stopRequests() const = 0;
    // Hides the progress.
    virtual void loka() = 0;
    // Lets pending window messages run when it has not done so for a little while (cheap to call
    // for every line).
    virtual void keepAlive() = 0;
};

PrintProgress &printProgress();
// Installs the progress (not owned); nullptr restores the quiet one. Returns the previous one.
PrintProgress *setPrintProgress(PrintProgress *progress);

} // namespace glimra
