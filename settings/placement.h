#pragma once
// The placement texts of the window-placement list (section Gluggar): "left top width height",
// optionally followed by ":" and a state word "Max" or "Min"; a grid's text is its column widths,
// each followed by one space.
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

namespace glimra {

// A window's place is its frame's top-left corner (what QWidget::pos() gives and move() takes for
// a window) and its client size (size() / resize()): saving and restoring the same two things
// keeps a decorated window from creeping by its frame on every start.
struct RestoredPlacement {
    QRect geometry; // top-left: the frame's corner; size: the client size (designed when not resizable)
    bool centred = false; // no stored placement: the window was centred
    bool maximised = false;
    bool minimised = false;
    QString listValue; // what the list holds afterwards
};

// Restore_window's rules for a window of the designed size on a screen of the given size. Without
// a stored placement the window is centred on centreOn (the main window) when given, else on the
// screen, and kept on the screen.
RestoredPlacement restorePlacement(
    const QString &stored, const QSize &designed, bool resizable, const QSize &screen, const QRect &centreOn = QRect());

// The text saved for a window: its frame's corner and client size in the normal state, then
// ":Max" / ":Min" when it is maximised or minimised (so that the text reads back into the same
// window).
QString placementText(const QPoint &frameCorner, const QSize &clientSize, bool maximised, bool minimised);
// The frame's corner of a client area, given where the client sits inside the frame (the frame's
// left and top widths).
QPoint frameCornerOf(const QRect &clientGeometry, const QPoint &clientOffsetInFrame);

// Restore_grid_columns: the stored widths applied to the current ones (the first column at
// least 44 pixels); *stored is false when the list held nothing for the grid.
QList<int> restoreGridColumns(const QString &stored, const QList<int> &current, bool *wasStored = nullptr);
QString gridColumnsText(const QList<int> &widths);

} // namespace glimra
