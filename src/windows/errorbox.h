#pragma once

#include <QString>

// The message as the error box shows it: a full stop is added unless it already ends
// in a character whose code is 46 or less.
QString ErrorBoxText(const QString &message);

// The box for an error the program could not deal with: the message, caption
// "Brevand", the error icon, owned by the active window.
void ShowErrorBox(const QString &message);
