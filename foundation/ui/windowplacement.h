#pragma once
// Window placements: every window restores its placement by name when it is created, and the
// settings write the placements back at shutdown. The settings register the restorer; until
// they do, windows keep the placement they were built with.
#include <QString>
#include <functional>

class QWidget;

namespace glimra {

using WindowRestorer = std::function<void(QWidget *window, const QString &placementName)>;

// Registers the restorer (an empty one removes it). Returns the previous one.
WindowRestorer setWindowRestorer(WindowRestorer restorer);
// Names the window's placement (property "placementName", found by the settings at shutdown)
// and restores it through the registered restorer.
void restoreWindowPlacement(QWidget *window, const QString &placementName);

} // namespace glimra
