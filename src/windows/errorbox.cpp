/*
 * Shows an error in a modal box, closing its text with a full stop where needed.
 */
#include "windows/errorbox.h"

#include <QApplication>
#include <QMessageBox>

#include "core/app/AppInfo.h"

QString ErrorBoxText(const QString &message)
{
    // A full stop is 46 and stays; a letter, from 65 up, gains one.
    if (!message.isEmpty() && message.back().unicode() > 46)
        return message + u'.';
    return message;
}

void ShowErrorBox(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle),
                    ErrorBoxText(message), QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
}
