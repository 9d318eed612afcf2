#include <QApplication>
#include <QScreen>

#include "dialogs/uFrmFilters.h"
#include "dialogs/uFrmSettings.h"
#include "dialogs/uFrmUpdate.h"
#include "lib/AppInfo.h"
#include "main/Unit1.h"

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/brevand.png")));

    // The main window first; it owns the dialogs, which are created in this order.
    auto *form1 = new TForm1;
    auto *frmSettings = new TFrmSettings(form1);
    auto *frmUpdate = new TFrmUpdate(form1);
    auto *frmFilters = new TFrmFilters(form1);
    form1->SetDialogs(frmSettings, frmUpdate, frmFilters);

    form1->adjustSize();
    if (QScreen *screen = form1->screen())
        form1->move(screen->availableGeometry().center() - form1->rect().center());
    form1->show();
    int result = application.exec();
    delete form1;
    return result;
}
