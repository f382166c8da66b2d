#pragma once
// Folders the practice's settings name as a Windows workstation writes them (the drive path
// C:\Glimra\Skjalasafn\0100\0123 Jón, a network path \\server\share\...), found on this system. On Windows they stand
// as they are. Elsewhere a drive path has no drive to go to: "C:\rest" is taken as "rest" in the user's home folder
// (another drive letter X as the folder "X" there), and a Windows network path cannot be reached at all; the caller
// says where a mapped folder went.
#include <QString>

namespace glimra {

struct LocalFolder {
    QString path; // the folder on this system (empty when it cannot be reached)
    bool mapped = false; // differs from the setting's own text
    QString error; // why it cannot be reached
};

// homeFolder: the user's home folder (empty: QDir::homePath()).
LocalFolder localFolderFor(const QString &configured, const QString &homeFolder = QString());

} // namespace glimra
