/*
 * Supplies the progress object that print jobs and reports report to. When nothing is installed,
 * printProgress() falls back to a static QuietProgress, which ignores every call and never reports
 * a stop; setPrintProgress swaps in another object.
 */
#include "printing/printprogress.h"

#include <utility>

namespace glimra {

namespace {
class QuietProgress final : public PrintProgress {
public:
    void opnamaeli(const QString &) override {}
    void echo_AB(const QString &, const QString &) override {}
    void echo_C(const QString &) override {}
    void prosent(int) override {}
    bool stopped() const override { return false; }
    int stopRequests() const override { return 0; }
    void loka() override {}
    void keepAlive() override {}
};

QuietProgress &quiet()
{
    static QuietProgress progress;
    return progress;
}
PrintProgress *g_progress = nullptr;
} // namespace

PrintProgress &printProgress() { return g_progress ? *g_progress : quiet(); }

// std::exchange hands back the previous pointer, so a caller can put that object back when it is
// done with its own.
PrintProgress *setPrintProgress(PrintProgress *progress) { return std::exchange(g_progress, progress); }

} // namespace glimra
