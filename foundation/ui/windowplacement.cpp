/*
 * Keeps one process-wide window restorer in a function-local static and, when one is set, applies
 * it to each window after tagging that window with its placement name.
 */
#include "foundation/ui/windowplacement.h"

#include <QWidget>

namespace glimra {

namespace {
WindowRestorer &restorerSlot()
{
    static WindowRestorer slot;
    return slot;
}
} // namespace

WindowRestorer setWindowRestorer(WindowRestorer restorer)
{
    WindowRestorer previous = std::move(restorerSlot());
    restorerSlot() = std::move(restorer);
    return previous;
}

void restoreWindowPlacement(QWidget *window, const QString &placementName)
{
    if (!window)
        return;
    window->setProperty("placementName", placementName);
    if (restorerSlot())
        restorerSlot()(window, placementName);
}

} // namespace glimra
