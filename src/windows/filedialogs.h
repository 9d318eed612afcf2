#pragma once

#include <QString>

// One use of the system's open or save dialog, with no owner window.
struct FileDialogRequest {
    bool save = false;
    QString title;
    // "Description|*.a;*.b;" as the program writes its filters.
    QString filter;
    QString proposedName;
    // Added to a typed name without an extension.
    QString defaultExtension;
    QString initialFolder;
};

// The chosen path, or an empty text when the user cancelled. An open dialog takes
// only a file that exists; a save dialog asks before it names an existing file.
QString RunFileDialog(const FileDialogRequest &request);

// The source images' filter of the open dialogs, the main window's and the batch's.
inline constexpr char16_t kSourceImageFilter[] =
    u"Image File|*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.heic;*.heif;*.avif;*.webp;*.tif;*.tiff;";

// "Image File|*.jpg;*.png;" becomes "Image File (*.jpg *.png)".
QString ToToolkitFilter(const QString &filter);
