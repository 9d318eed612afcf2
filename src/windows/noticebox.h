#pragma once

#include <QString>

enum class NoticeKind { Warning, Information };

// The program's message box: no owner, caption "Brevand", one OK button, kept above
// every other window and brought to the front. Returns when the user closes it.
void ShowNotice(const QString &text, NoticeKind kind);

// The same box with "Yes" and "No", "No" the default (Enter and Escape): true only for
// "Yes". For a step that cannot be undone.
bool AskQuestion(const QString &text);
