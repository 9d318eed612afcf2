#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QMessageBox>
#include <QString>
#include <QTimer>

#include "windows/Unit1.h"
#include "windows/uFrmFilters.h"

// A failed comparison shows the text, not its UTF-16 units.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
#include "windows/uFrmSettings.h"
#include "windows/uFrmUpdate.h"

// The program's windows, created in the program's order.
struct ProgramWindows {
    // arguments: the command line after the program's name.
    explicit ProgramWindows(std::vector<std::string> arguments = {});
    ~ProgramWindows();
    TForm1 *form1;
    TFrmSettings *frmSettings;
    TFrmUpdate *frmUpdate;
    TFrmFilters *frmFilters;
};

struct SeenNotice {
    QString kind; // "NoticeBox" or "ErrorBox"
    QWidget *owner;
    QString caption;
    QString text;
    QMessageBox::Icon icon;
    bool onTop;
};

// Answers every notice and error box with OK as soon as it shows, and a question with
// Enter unless told otherwise, and keeps what it said. It watches for the box to show
// rather than polling, so it costs nothing during a wait.
class NoticeCatcher : public QObject {
public:
    NoticeCatcher();
    ~NoticeCatcher() override;
    void AnswerQuestionsWith(QMessageBox::StandardButton answer) { answer_ = answer; }
    std::vector<SeenNotice> seen;
    // Runs when a notice shows, before it is answered.
    std::function<void(const SeenNotice &)> onNotice;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMessageBox::StandardButton answer_ = QMessageBox::NoButton;
};

// The controls that Tab stops at, starting from first, in their order. A spin edit's
// own text field is part of it, not a stop of its own.
std::vector<QWidget *> TabStops(QWidget *first);

// A close request as the window system makes it (title-bar button, Alt+F4).
void WindowSystemClose(QWidget *window);

// Runs action once the current handler has entered its wait (from the event loop).
void During(int milliseconds, std::function<void()> action);
