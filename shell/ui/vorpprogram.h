#pragma once
// The program entry of Vorp: the one-instance rule, the main window with its creation handler,
// the windows of the later subsystems in their order with the data module among them.
#include "settings/componentstore.h"
#include "shell/startup.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace glimra {

class TMainform;

// A window of a later subsystem, created at its place in the start (hidden).
using StartupWindowFactory = std::function<void(TMainform &)>;
// Windows created before the data module touch no table; those after it may.
void registerStartupWindow(StartupWindowFactory factory, bool afterDataModule);

class VorpProgram {
public:
    struct Options {
        QString programDir; // empty: the executable's folder
        QString lockFolder; // empty: the user's session folder
        QString componentStoreFile; // empty: the native per-user store
        QString instanceName; // empty: the executable's file name without extension
    };
    explicit VorpProgram(Options options);
    ~VorpProgram();

    // Steps 1-6 of the program entry without the message loop: false when the program ends
    // here (second instance, or the start failed). On true the main window is shown.
    bool start(const QStringList &arguments);
    // start() and then the message loop; the process exit code. With the environment variable
    // GLIMRA_QUIT_AFTER_SHOW=1 the program ends as soon as the main window has been shown (the
    // start-up benchmark).
    int run(const QStringList &arguments);
    static bool quitsAfterShowing();

    TMainform *mainform() const { return m_main.get(); }

private:
    Options m_options;
    std::unique_ptr<InstanceGuard> m_instance;
    std::unique_ptr<ComponentStore> m_store;
    std::unique_ptr<TMainform> m_main;
};

} // namespace glimra
