/*
 * Starts the Qt application, builds the main window with its dialogs, centres it and runs the
 * event loop.
 */
#include <QApplication>
#include <QScreen>

#include <memory>

#include "dialogs/uFrmFilters.h"
#include "dialogs/uFrmSettings.h"
#include "dialogs/uFrmUpdate.h"
#include "lib/AppInfo.h"
#include "main/Unit1.h"

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));

    // The main window first; it owns the dialogs, which are created in this order.
    auto form1 = std::make_unique<TForm1>();
    // Plain pointers are enough: as children of form1 the dialogs are deleted with it.
    auto *frmSettings = new TFrmSettings(form1.get());
    auto *frmUpdate = new TFrmUpdate(form1.get());
    auto *frmFilters = new TFrmFilters(form1.get());
    form1->SetDialogs(frmSettings, frmUpdate, frmFilters);
    QApplication::setWindowIcon(form1->windowIcon());

    // Sized first, because the move uses the window's centre: 800 by 600 on a free area of 1920 by
    // 1040 from the origin lands at 560, 220.
    form1->adjustSize();
    if (QScreen *screen = form1->screen())
        form1->move(screen->availableGeometry().center() - form1->rect().center());
    form1->show();
    return application.exec();
}
