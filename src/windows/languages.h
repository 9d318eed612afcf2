#pragma once

#include <QLocale>

// The windows speak the locale's language where a translation of the program is
// embedded (German, French, Spanish, Italian, Brazilian Portuguese), English otherwise;
// Qt's own dialogs and buttons by Qt's translations where Debian's are installed.
// Numbers in the windows follow the same locale. Called before any window is made; a
// second call replaces the first's language.
void UseLanguage(const QLocale &locale);
