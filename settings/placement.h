#pragma once
// The placement texts of the window-placement list (section Gluggar): "left top width height",
// optionally followed by ":" and a state word "Max" or "Min"; a grid's text is its column widths,
// each followed by one space.
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

namespace glimra {

struct RestoredPlacement {
    QRect geometry; // where the window goes (its designed size when not resizable)
    bool centred = false; // no stored placement: the window was centred
    bool maximised = false;
    bool minimised = false;
    QString listValue; // what the list holds afterwards
};

// Restore_window's rules for a window of the designed geometry on a screen of the given size.
RestoredPlacement restorePlacement(const QString &stored, const QRect &designed, bool resizable, const QSize &screen);

// The text saved for a window: its normal-state geometry, then ":Max" / ":Min" when it is
// maximised or minimised (so that the text reads back into the same window).
QString placementText(const QRect &normalGeometry, bool maximised, bool minimised);

// Restore_grid_columns: the stored widths applied to the current ones (the first column at
// least 44 pixels); *stored is false when the list held nothing for the grid.
QList<int> restoreGridColumns(const QString &stored, const QList<int> &current, bool *wasStored = nullptr);
QString gridColumnsText(const QList<int> &widths);

} // namespace glimra
