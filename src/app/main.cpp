#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QScreen>

#include "core/app/AppInfo.h"
#include "core/platform/memory.h"
#include "core/platform/termination.h"
#include "windows/DialogSupport.h"
#include "windows/Unit1.h"
#include "windows/languages.h"

int main(int argc, char *argv[])
{
    // Before the first picture: what each job frees goes back, however large.
    ReturnFreedMemory();
    // The arguments as given: Qt takes its own options out of argv.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    QApplication application(argc, argv);
    // Logging out must not leave a run's private folders behind.
    CleanUpOnTermination();
    QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
    // The desktop's language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), before any window.
    UseLanguage(QLocale::system());

    // The main window creates its dialogs and owns them.
    auto form1 = std::make_unique<TForm1>(arguments);
    QApplication::setWindowIcon(form1->windowIcon());

    form1->adjustSize();
    if (QScreen *screen = form1->screen()) {
        QRect frame = form1->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        form1->move(OnScreen(frame, screen->availableGeometry()));
    }
    form1->show();
    return application.exec();
}
