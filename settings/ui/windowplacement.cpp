#include "settings/ui/windowplacement.h"
#include "settings/placement.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace glimra {

namespace {
QSize screenSize(QWidget *w)
{
    QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

bool resizable(QWidget *w)
{
    return w->minimumSize() != w->maximumSize() && !(w->windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
}
} // namespace

void Restore_window(Settings &settings, QWidget *window, const QString &name)
{
    const RestoredPlacement r
        = restorePlacement(settings.placement(name), window->geometry(), resizable(window), screenSize(window));
    window->move(r.geometry.topLeft());
    if (r.geometry.size() != window->size())
        window->resize(r.geometry.size());
    settings.setPlacement(name, r.listValue);
    if (r.maximised)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    else if (r.minimised)
        window->setWindowState(window->windowState() | Qt::WindowMinimized);
    QPointer<QWidget> guard(window);
    const QString last = r.listValue;
    settings.attachPlacement(name, [guard, last]() {
        if (!guard)
            return last;
        const bool max = guard->isMaximized(), min = guard->isMinimized();
        const QRect g = (max || min) ? guard->normalGeometry() : guard->geometry();
        return placementText(g.isValid() ? g : guard->geometry(), max, min);
    });
}

void Restore_grid_columns(Settings &settings, QHeaderView *header, const QString &name)
{
    QList<int> current;
    for (int i = 0; i < header->count(); ++i)
        current << header->sectionSize(i);
    bool stored = false;
    const QList<int> widths = restoreGridColumns(settings.placement(name), current, &stored);
    if (stored) {
        for (int i = 0; i < widths.size(); ++i)
            header->resizeSection(i, widths[i]);
    } else {
        settings.setPlacement(name, gridColumnsText(current));
    }
    QPointer<QHeaderView> guard(header);
    settings.attachPlacement(name, [guard, widths]() {
        if (!guard)
            return gridColumnsText(widths);
        QList<int> now;
        for (int i = 0; i < guard->count(); ++i)
            now << guard->sectionSize(i);
        return gridColumnsText(now);
    });
}

} // namespace glimra
