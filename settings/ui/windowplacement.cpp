#include "settings/ui/windowplacement.h"
#include "settings/placement.h"

#include <QApplication>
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

// The size a window will show at: the one it was given, else what its layout asks for (a window
// not yet shown still has Qt's placeholder size, which would put it off its centre).
QSize designedSize(QWidget *w)
{
    if (w->testAttribute(Qt::WA_Resized))
        return w->size();
    return w->sizeHint().expandedTo(w->minimumSizeHint()).expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
}

// The main window that other windows are centred on: the window's owner, else the program's
// visible main window.
QRect mainWindowFrame(QWidget *w)
{
    QWidget *owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    if (!owner || owner == w)
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != w && top->objectName() == QLatin1String("TMainform") && top->isVisible())
                owner = top;
    return owner && owner != w && owner->isVisible() ? owner->frameGeometry() : QRect();
}

// Where the client area sits inside the frame (0,0 before the window is shown).
QPoint clientOffset(QWidget *w) { return w->geometry().topLeft() - w->frameGeometry().topLeft(); }
} // namespace

void Restore_window(Settings &settings, QWidget *window, const QString &name)
{
    const QSize designed = designedSize(window);
    const RestoredPlacement r = restorePlacement(
        settings.placement(name), designed, resizable(window), screenSize(window), mainWindowFrame(window));
    // move() places the frame's corner and resize() the client area: the two things saved.
    window->move(r.geometry.topLeft());
    if (r.geometry.size() != window->size() || !window->testAttribute(Qt::WA_Resized))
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
        if (max || min) {
            const QRect normal = guard->normalGeometry();
            if (normal.isValid())
                return placementText(frameCornerOf(normal, clientOffset(guard)), normal.size(), max, min);
        }
        return placementText(guard->pos(), guard->size(), max, min);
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
