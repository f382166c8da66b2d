#pragma once
// Where the demo tests find the project's resources.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>

namespace glimra::test {

// The source tree: GLIMRA_SOURCE_DIR (set by CTest), else worked out from this file's name as the
// compiler was given it (relative to the build folder, the parent of the test program's folder).
inline QString demoSourceDir()
{
    const QString env = qEnvironmentVariable("GLIMRA_SOURCE_DIR");
    if (!env.isEmpty())
        return env;
    const QDir build(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    return QDir::cleanPath(
        QFileInfo(build.filePath(QStringLiteral(__FILE__))).absoluteDir().filePath(QStringLiteral("../..")));
}

} // namespace glimra::test
