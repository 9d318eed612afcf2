/*
 * Finds the desktop folder through Qt and hands targets to OpenWithDesktop, turning a failure
 * there into a notice for the user.
 */
#include "windows/desktopservices.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

#include "core/platform/opener.h"
#include "core/uFunctions.h"
#include "windows/noticebox.h"

std::string GetSpecialFolderPath(int folderId)
{
    if (folderId != CSIDL_DESKTOPDIRECTORY)
        return {};
    // The XDG desktop folder of user-dirs.dirs, else ~/Desktop.
    std::string path =
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation))
            .toStdString();
    // An unknown location comes back empty, and back() below must not be called on an empty text.
    if (TrimText(path).empty())
        return {};
    // cleanPath drops a trailing separator but keeps the root's own, so "/" must not become "//".
    if (path.back() != '/')
        path += '/';
    return path;
}

void OpenWithShell(const std::string &target)
{
    bool started = false;
    // A throw leaves started false and so ends in the same notice as a refusal.
    try {
        started = OpenWithDesktop(target);
    } catch (...) {
    }
    if (started)
        return;
    // Without it nothing would happen at all: the user is told, and given the address.
    const bool folder = target.starts_with("file:");
    const QString address = folder ? QUrl(QString::fromStdString(target)).toLocalFile()
                                   : QString::fromStdString(target);
    ShowNotice((folder ? QCoreApplication::translate("Desktop", "The folder cannot be opened: ")
                       : QCoreApplication::translate("Desktop", "The page cannot be opened: ")) +
                   QCoreApplication::translate(
                       "Desktop", "no program to open it is installed (xdg-open, of the "
                                  "xdg-utils package).") +
                   u'\n' + address,
               NoticeKind::Warning);
}
