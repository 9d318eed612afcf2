// The yardstick for start-up: the least a Qt Widgets program of the main window's size
// does before its window shows. With the argument --text it shows one line of text, so
// that the fonts are loaded as in any window that says something.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(694, 284);
    if (argc > 1 && QByteArray(argv[1]) == "--text")
        (new QLabel(QStringLiteral("Reduce the file size of any JPEG image."), &window))
            ->move(24, 98);
    window.show();
    return application.exec();
}
