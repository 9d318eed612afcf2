/*
 * Sets the locale that numbers follow and swaps the translators of the program's texts and of
 * Qt's.
 */
#include "windows/languages.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

void UseLanguage(const QLocale &locale)
{
    // The application keeps only pointers to installed translators, so they must outlive the call.
    static QTranslator program;
    static QTranslator toolkit;
    // Taken out first, so that a failed load below leaves no earlier language installed.
    QCoreApplication::removeTranslator(&program);
    QCoreApplication::removeTranslator(&toolkit);
    QLocale::setDefault(locale);
    // English is the texts themselves: no file to load.
    if (program.load(locale, QStringLiteral("brevand"), QStringLiteral("_"),
                     QStringLiteral(":/translations")))
        QCoreApplication::installTranslator(&program);
    if (toolkit.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&toolkit);
}
