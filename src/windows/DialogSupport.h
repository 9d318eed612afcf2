#pragma once

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QWidget>

// Fixed size, a title bar with the system menu and close button only.
inline constexpr Qt::WindowFlags kFixedWindowButtons =
    Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// The busy cursor over the whole application while the object lives.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// Where a window of this frame goes so that its title bar and left edge are on the
// screen, however large it is for the screen: wanted, moved inside as far as it fits.
inline QPoint OnScreen(const QRect &frame, const QRect &available)
{
    const int x =
        std::max(available.left(), std::min(frame.left(), available.right() + 1 - frame.width()));
    const int y =
        std::max(available.top(), std::min(frame.top(), available.bottom() + 1 - frame.height()));
    return {x, y};
}

// Labels take the size of their text, as the layouts' sizes were measured with the
// fonts they name; where another font stands in, nothing is cut off.
inline void AutoSizeLabels(QWidget *window)
{
    for (QLabel *label : window->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            label->adjustSize();
}

// Lays a dialog out from its layout class: fixed size, labels sized to their text.
template <typename Layout> void SetUpDialog(QDialog *dialog, Layout *layout)
{
    layout->setupUi(dialog);
    dialog->setWindowFlags(Qt::Dialog | kFixedWindowButtons);
    AutoSizeLabels(dialog);
}

// Centres the dialog on its owner window and shows it modally.
inline int ShowModalCentred(QDialog *dialog)
{
    if (QWidget *owner = dialog->parentWidget()) {
        QRect frame = dialog->frameGeometry();
        frame.moveCenter(owner->frameGeometry().center());
        const QScreen *screen = owner->screen();
        dialog->move(screen ? OnScreen(frame, screen->availableGeometry()) : frame.topLeft());
    }
    return dialog->exec();
}
