#pragma once

#include <QString>

enum class NoticeKind { Warning, Information };

// The program's message box: no owner, caption "Brevand", one OK button, kept above
// every other window and brought to the front. Returns when the user closes it.
void ShowNotice(const QString &text, NoticeKind kind);
