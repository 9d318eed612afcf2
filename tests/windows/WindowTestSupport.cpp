/*
 * Builds the program's windows for a test and plays the user for them: it answers boxes, queues
 * actions and sends close requests. NoticeCatcher and During both rely on the event loop, so what
 * they queue runs inside the wait of whatever the test calls next.
 */
#include "WindowTestSupport.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

ProgramWindows::ProgramWindows(std::vector<std::string> arguments)
    : form1(new TForm1(std::move(arguments))), frmSettings(form1->FrmSettings()),
      frmUpdate(form1->FrmUpdate()), frmFilters(form1->FrmFilters())
{
    form1->show();
}

// Only form1 was created here; the other three pointers came from it and are not deleted
// separately.
ProgramWindows::~ProgramWindows()
{
    delete form1;
}

NoticeCatcher::NoticeCatcher()
{
    qApp->installEventFilter(this);
}

NoticeCatcher::~NoticeCatcher()
{
    qApp->removeEventFilter(this);
}

bool NoticeCatcher::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QMessageBox *>(watched);
    const bool question = box && box->objectName() == QStringLiteral("QuestionBox");
    const bool ours = box && (box->objectName() == QStringLiteral("NoticeBox") ||
                              box->objectName() == QStringLiteral("ErrorBox") || question);
    if (event->type() == QEvent::Show && ours) {
        SeenNotice notice{
            box->objectName(),  box->parentWidget(),
            box->windowTitle(), box->text(),
            box->icon(),        box->windowFlags().testFlag(Qt::WindowStaysOnTopHint)};
        seen.push_back(notice);
        if (onNotice)
            onNotice(notice);
        // A question is answered as asked, or with Enter: its default.
        const auto answer = question ? answer_ : QMessageBox::Ok;
        // Queued so that the box is fully shown before it is closed. A button chosen with
        // AnswerQuestionsWith must be one the box has.
        QMetaObject::invokeMethod(
            box,
            [box, answer] {
                if (answer == QMessageBox::NoButton)
                    QTest::keyClick(box, Qt::Key_Return);
                else
                    box->button(answer)->click();
            },
            Qt::QueuedConnection);
    }
    return false;
}

void During(int milliseconds, std::function<void()> action)
{
    QTimer::singleShot(milliseconds, qApp, std::move(action));
}

std::vector<QWidget *> TabStops(QWidget *first)
{
    std::vector<QWidget *> stops;
    QWidget *widget = first;
    // The focus chain is a ring, so the walk ends back at first; the test comes last because
    // widget starts there.
    do {
        const bool inner = qobject_cast<QAbstractSpinBox *>(widget->parentWidget()) != nullptr;
        if (widget->focusPolicy() & Qt::TabFocus && widget->isVisibleTo(first->window()) && !inner)
            stops.push_back(widget);
        widget = widget->nextInFocusChain();
    } while (widget != first);
    return stops;
}

// The window must have been shown before, as it has no handle to send to until it is created.
void WindowSystemClose(QWidget *window)
{
    QCloseEvent request;
    QSpontaneKeyEvent::setSpontaneous(&request);
    QApplication::sendEvent(window->windowHandle(), &request);
}
