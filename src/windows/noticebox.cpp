/*
 * Shows notices and yes-or-no questions in modal boxes; both go through ShowOnTop, which blocks
 * until the user answers.
 */
#include "windows/noticebox.h"

#include <QMessageBox>

#include "core/app/AppInfo.h"

namespace {

// Kept above every other window and brought to the front; the user's answer.
int ShowOnTop(QMessageBox &box, const QString &name)
{
    // Set before the box is shown, as changing the flag of a visible window hides it.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setObjectName(name);
    box.show();
    box.raise();
    box.activateWindow();
    return box.exec();
}

} // namespace

void ShowNotice(const QString &text, NoticeKind kind)
{
    QMessageBox box(kind == NoticeKind::Warning ? QMessageBox::Warning : QMessageBox::Information,
                    QString::fromUtf8(kApplicationTitle), text, QMessageBox::Ok);
    ShowOnTop(box, QStringLiteral("NoticeBox"));
}

bool AskQuestion(const QString &text)
{
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(kApplicationTitle), text,
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    // Closing the box without choosing a button also counts as No.
    box.setEscapeButton(QMessageBox::No);
    return ShowOnTop(box, QStringLiteral("QuestionBox")) == QMessageBox::Yes;
}
