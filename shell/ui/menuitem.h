#pragma once
// A menu item of the main window. The window made it; a later subsystem that builds the command
// connects its triggered signal. Once every window of the start is made, an item that nothing
// connected says "Ekki tiltækt enn" when chosen, so that no item does nothing.
#include <QAction>
#include <QMenu>

namespace glimra {

class MenuItem : public QAction {
    Q_OBJECT
public:
    using QAction::QAction;
    // Once the item is in its menu: the menu's own connections are not a command.
    void placed() { m_menuConnections = receivers(SIGNAL(triggered(bool))); }
    // A check mark, a submenu, or a command someone connected.
    bool hasHandler() const
    {
        return isCheckable() || menu() || receivers(SIGNAL(triggered(bool))) > m_menuConnections;
    }

private:
    int m_menuConnections = 0;
};

// The text of a command that is not built yet.
inline const QString kNotYetAvailable = QStringLiteral("Ekki tiltækt enn");

} // namespace glimra
