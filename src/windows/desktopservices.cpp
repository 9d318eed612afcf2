/*
 * Looks up the user's desktop folder and hands a target to the desktop to open.
 */
#include "windows/desktopservices.h"

#include <QDir>
#include <QStandardPaths>
#include <QString>

#include "core/platform/opener.h"
#include "core/uFunctions.h"

std::string GetSpecialFolderPath(int folderId)
{
    if (folderId != CSIDL_DESKTOPDIRECTORY)
        return {};
    // The XDG desktop folder of user-dirs.dirs, else ~/Desktop.
    std::string path =
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation))
            .toStdString();
    if (TrimText(path).empty())
        return {};
    // cleanPath drops a trailing slash except on the root, which must not gain a second one.
    if (path.back() != '/')
        path += '/';
    return path;
}

void OpenWithShell(const std::string &target)
{
    try {
        OpenWithDesktop(target);
    } catch (...) {
    }
}
