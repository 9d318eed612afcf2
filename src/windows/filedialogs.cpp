/*
 * Runs one modal Qt file dialog from a request and turns the program's filter text into the form
 * Qt takes.
 */
#include "windows/filedialogs.h"

#include <QFileDialog>
#include <QStringList>

QString ToToolkitFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    // Text without exactly one bar is passed on as it stands.
    if (parts.size() != 2)
        return filter;
    // The closing semicolon leaves an empty last part, skipped so that no stray space follows the
    // last pattern.
    const QStringList patterns = parts[1].split(u';', Qt::SkipEmptyParts);
    return parts[0] + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

QString RunFileDialog(const FileDialogRequest &request)
{
    QFileDialog dialog(nullptr, request.title, request.initialFolder);
    dialog.setObjectName(request.save ? QStringLiteral("SaveFileDialog")
                                      : QStringLiteral("OpenFileDialog"));
    dialog.setNameFilter(ToToolkitFilter(request.filter));
    if (request.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (!request.defaultExtension.isEmpty())
        dialog.setDefaultSuffix(request.defaultExtension);
    if (!request.proposedName.isEmpty())
        dialog.selectFile(request.proposedName);
    // Cancelling and accepting without a file both give the empty text.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
