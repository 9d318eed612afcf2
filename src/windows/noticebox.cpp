#include "windows/noticebox.h"

#include <QMessageBox>

#include "core/app/AppInfo.h"

void ShowNotice(const QString &text, NoticeKind kind)
{
    QMessageBox box(kind == NoticeKind::Warning ? QMessageBox::Warning : QMessageBox::Information,
                    QString::fromUtf8(kApplicationTitle), text, QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setObjectName(QStringLiteral("NoticeBox"));
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
}

bool AskQuestion(const QString &text)
{
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(kApplicationTitle), text,
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setObjectName(QStringLiteral("QuestionBox"));
    box.show();
    box.raise();
    box.activateWindow();
    return box.exec() == QMessageBox::Yes;
}
