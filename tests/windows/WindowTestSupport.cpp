#include "WindowTestSupport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

ProgramWindows::ProgramWindows()
    : form1(new TForm1), frmSettings(new TFrmSettings(form1)), frmUpdate(new TFrmUpdate(form1)),
      frmFilters(new TFrmFilters(form1))
{
    form1->SetDialogs(frmSettings, frmUpdate, frmFilters);
    form1->show();
}

ProgramWindows::~ProgramWindows() { delete form1; }

NoticeCatcher::NoticeCatcher()
{
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible() || box->objectName() != QStringLiteral("NoticeBox"))
                continue;
            SeenNotice notice{box->windowTitle(), box->text(), box->icon(),
                              box->windowFlags().testFlag(Qt::WindowStaysOnTopHint)};
            seen.push_back(notice);
            if (onNotice)
                onNotice(notice);
            box->button(QMessageBox::Ok)->click();
        }
    });
    timer_.start();
}

void During(int milliseconds, std::function<void()> action)
{
    QTimer::singleShot(milliseconds, qApp, std::move(action));
}

void WindowSystemClose(QWidget *window)
{
    QCloseEvent request;
    QSpontaneKeyEvent::setSpontaneous(&request);
    QApplication::sendEvent(window->windowHandle(), &request);
}
