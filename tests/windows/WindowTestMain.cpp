#include <QApplication>
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "windows/languages.h"

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings and desktop folders of the tests' own, never the user's.
    TempFolder home;
    qputenv("HOME", QByteArray::fromStdString(home.Path().string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home / ".config"));
    QApplication application(argc, argv);
    // The windows' own English texts and numbers, whatever the machine's locale.
    UseLanguage(QLocale::c());
    // Tests close windows; the application must outlive them.
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
