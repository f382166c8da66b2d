#pragma once
// The Icelandic texts of Qt's own windows: the standard dialogs (file, folder, font, colour,
// print and page set-up, print preview), the standard buttons of message boxes and button
// boxes, and the edit menus of text boxes. Qt ships no Icelandic translation; the project's
// own (resources/translations/glimra_qt_is.ts) is built into the program. Both programs install
// it at start, before any window is made.
#include <QString>

namespace glimra {

// Installs the translation into the running application (once); false when it cannot be read.
bool installQtTranslation();
// Where the compiled translation lives (a resource of the program).
QString qtTranslationPath();

} // namespace glimra
