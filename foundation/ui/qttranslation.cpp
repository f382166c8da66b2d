/*
 * Loads the Icelandic translation of Qt's own dialog texts from a resource built into the program
 * and installs it into the running application once, keeping a static pointer to the installed
 * translator.
 */
#include "foundation/ui/qttranslation.h"

#include "foundation/eventlog.h"

#include <QCoreApplication>
#include <QTranslator>

// The resource of a static library is initialised by name, outside any namespace.
static void initTranslationResource() { Q_INIT_RESOURCE(glimra_translations); }

namespace glimra {

QString qtTranslationPath() { return QStringLiteral(":/translations/glimra_qt_is.qm"); }

bool installQtTranslation()
{
    // The translator is parented to the application, so it lives for the rest of the run, and a
    // later call returns true at once.
    static QTranslator *installed = nullptr;
    if (installed)
        return true;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    initTranslationResource();
    auto *translator = new QTranslator(app);
    if (!translator->load(qtTranslationPath())) {
        delete translator;
        Log_event(QStringLiteral("Þýðing"), QStringLiteral("Íslenskir textar staðlaðra glugga fundust ekki"));
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

} // namespace glimra
