#pragma once

#include <QDialog>
#include <QLabel>
#include <QWidget>

// Fixed size, a title bar with the system menu and close button only.
inline constexpr Qt::WindowFlags kFixedWindowButtons =
    Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// Centres the dialog on its owner window and shows it modally.
inline int ShowModalCentred(QDialog *dialog)
{
    if (QWidget *owner = dialog->parentWidget()) {
        QRect frame = dialog->frameGeometry();
        frame.moveCenter(owner->frameGeometry().center());
        dialog->move(frame.topLeft());
    }
    return dialog->exec();
}

// Labels take the size of their text, as the layouts' sizes were measured with the
// fonts they name; where another font stands in, nothing is cut off.
inline void AutoSizeLabels(QWidget *window)
{
    for (QLabel *label : window->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            label->adjustSize();
}
