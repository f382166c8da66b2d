#pragma once
// Restore_window and Restore_grid_columns: every window restores its placement from the
// window-placement list while it is created and is attached to the list, so that Save_settings
// writes where it was.
#include "settings/settings.h"

class QWidget;
class QHeaderView;

namespace glimra {

void Restore_window(Settings &settings, QWidget *window, const QString &name);
void Restore_grid_columns(Settings &settings, QHeaderView *header, const QString &name);

} // namespace glimra
