/*
 * Checks for a newer version, once by timer and whenever asked by hand, and shows a dialog when
 * one is announced. Both ways go through CheckForUpdates, which hands the probe to a worker and
 * waits for a limited time. The timed check stays silent without news, while the one by hand also
 * says when the program is up to date or no usable answer came.
 */
#include "uFrmUpdate.h"

#include <memory>

#include "DialogSupport.h"
#include "dialogs/uFrmSettings.h"
#include "lib/WebAddresses.h"
#include "lib/uFunctions.h"
#include "platform/noticebox.h"
#include "ui_uFrmSettings.h"
#include "ui_uFrmUpdate.h"

namespace {

constexpr std::chrono::milliseconds kWaitLimit{8000};

bool Announced(const UpdateResult &result)
{
    return result.text.find('.') != std::string::npos;
}

} // namespace

TFrmUpdate::TFrmUpdate(QWidget *owner)
    : QDialog(owner), ui(new Ui::TFrmUpdate), probe_(DefaultUpdateProbe())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | kFixedWindowButtons);
    AutoSizeLabels(this);
    connect(ui->btnYes, &QPushButton::clicked, this, &TFrmUpdate::btnYesClick);
    connect(ui->btnNo, &QPushButton::clicked, this, &TFrmUpdate::btnNoClick);

    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setSingleShot(true);
    // 300000 milliseconds are five minutes; being single-shot, the timer brings one automatic
    // check.
    Timer1.setInterval(300000);
    connect(&Timer1, &QTimer::timeout, this, &TFrmUpdate::Timer1Timer);
    Timer1.start();
}

TFrmUpdate::~TFrmUpdate()
{
    delete ui;
}

UpdateResult TFrmUpdate::CheckForUpdates()
{
    // The slot outlives a wait that gives up; the worker then writes into it unread.
    auto slot = std::make_shared<UpdateResultSlot>();
    // The lambda holds its own copies of the probe and the shared pointer, so it needs nothing
    // from the dialog once the wait is over.
    wait_.Run([slot, probe = probe_] { UpdateCheckWorker(probe, *slot); }, kWaitLimit);
    return slot->Get();
}

void TFrmUpdate::Announce(const std::string &version)
{
    QString text = QStringLiteral("The new version %S is available for download.");
    text.replace(QStringLiteral("%S"), QStringLiteral("v") + QString::fromLocal8Bit(version),
                 Qt::CaseInsensitive);
    ui->Label2->setText(text);
    ui->Label2->adjustSize();
}

void TFrmUpdate::RunCheckForUpdates()
{
    UpdateResult result = CheckForUpdates();
    if (!Announced(result))
        return;
    Announce(result.text);
    if (!isVisible())
        ShowModalCentred(this);
}

void TFrmUpdate::CheckForUpdatesByHand()
{
    UpdateResult result = CheckForUpdates();
    if (Announced(result)) {
        if (isVisible())
            return;
        Announce(result.text);
        ShowModalCentred(this);
    } else if (result.kind == UpdateResult::Kind::SameVersion) {
        ShowNotice(QStringLiteral("You already have the latest version."), NoticeKind::Information);
    } else {
        // Not knowing is not the same as being up to date.
        ShowNotice(QStringLiteral("Unable to connect to the remote website..."),
                   NoticeKind::Warning);
    }
}

void TFrmUpdate::Timer1Timer()
{
    Timer1.stop();
    // The setting is read when the timer fires, so a change made during the first five minutes
    // still counts; without a settings dialog nothing is checked.
    if (frmSettings_ && frmSettings_->ui->cbxNotifyOnNewVersion->isChecked())
        RunCheckForUpdates();
}

void TFrmUpdate::btnYesClick()
{
    OpenWithShell(DownloadPageUrl);
    close();
}

void TFrmUpdate::btnNoClick()
{
    close();
}
