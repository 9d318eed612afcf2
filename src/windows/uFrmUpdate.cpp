/*
 * Checks for another version and tells the user about it. The timer and the menu both lead to
 * CheckForUpdates, which runs the probe on a worker while a nested event loop keeps the windows
 * live. Abandon may be called during that loop, so both callers test abandoned_ before they show
 * anything.
 */
#include "windows/uFrmUpdate.h"

#include <memory>

#include "core/app/WebAddresses.h"
#include "ui_uFrmUpdate.h"
#include "windows/DialogSupport.h"
#include "windows/desktopservices.h"
#include "windows/noticebox.h"
#include "windows/uFrmSettings.h"

namespace {

// The text decides, not the result's kind: "2.1" holds a dot and counts as a version, an empty
// text or "21" does not.
bool Announced(const UpdateResult &result)
{
    return result.text.find('.') != std::string::npos;
}

} // namespace

TFrmUpdate::TFrmUpdate(QWidget *owner, const TFrmSettings &settings)
    : QDialog(owner), frmSettings_(settings), probe_(DefaultUpdateProbe())
{
    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setSingleShot(true);
    Timer1.setInterval(300000);
    connect(&Timer1, &QTimer::timeout, this, &TFrmUpdate::Timer1Timer);
    Timer1.start();
}

TFrmUpdate::~TFrmUpdate()
{
    // No probe may still be inside the network library when the program ends.
    StopUpdateProbes();
    delete ui;
}

Ui::TFrmUpdate *TFrmUpdate::Controls()
{
    if (ui)
        return ui;
    ui = new Ui::TFrmUpdate;
    SetUpDialog(this, ui);
    connect(ui->btnYes, &QPushButton::clicked, this, &TFrmUpdate::btnYesClick);
    connect(ui->btnNo, &QPushButton::clicked, this, &TFrmUpdate::btnNoClick);
    return ui;
}

UpdateResult TFrmUpdate::CheckForUpdates()
{
    // Cleared for each check, or an earlier Abandon would silence this one too.
    abandoned_ = false;
    // The slot outlives a wait that gives up; the worker then writes into it unread.
    auto slot = std::make_shared<UpdateResultSlot>();
    wait_.Run(
        [slot, probe = probe_](std::stop_token asked) {
            // Given up on, the probe's transfer ends soon after.
            const std::stop_callback cancel(asked, [&slot] { slot->Cancel(); });
            UpdateCheckWorker(probe, *slot);
        },
        probe_.timeLimit);
    return slot->Get();
}

void TFrmUpdate::Announce(const std::string &version)
{
    QString text = tr("The new version %S is available for download.");
    // Matched without regard to case, so a translation that writes %s works as well; version "2.1"
    // is shown as "v2.1".
    text.replace(QStringLiteral("%S"), QStringLiteral("v") + QString::fromLocal8Bit(version),
                 Qt::CaseInsensitive);
    Controls()->Label2->setText(text);
    ui->Label2->adjustSize();
}

void TFrmUpdate::Abandon()
{
    // The caller that resumes after the wait reads this flag and returns without a dialog or
    // notice.
    abandoned_ = true;
    wait_.Interrupt();
}

void TFrmUpdate::RunCheckForUpdates()
{
    UpdateResult result = CheckForUpdates();
    if (abandoned_ || !Announced(result))
        return;
    Announce(result.text);
    // A dialog already open only gets the new text; it is not opened a second time.
    if (!isVisible())
        ShowModalCentred(this);
}

void TFrmUpdate::CheckForUpdatesByHand()
{
    UpdateResult result;
    {
        // The user asked and waits for the answer.
        BusyCursor busy;
        result = CheckForUpdates();
    }
    if (abandoned_)
        return;
    if (Announced(result)) {
        // Unlike the automatic path, an open dialog keeps the text it has.
        if (isVisible())
            return;
        Announce(result.text);
        ShowModalCentred(this);
    } else if (result.kind == UpdateResult::Kind::SameVersion) {
        ShowNotice(tr("You already have the latest version."), NoticeKind::Information);
    } else {
        // Not knowing is not the same as being up to date.
        ShowNotice(tr("Unable to connect to the remote website..."), NoticeKind::Warning);
    }
}

void TFrmUpdate::Timer1Timer()
{
    // The timer is single-shot, so this matters when the slot is called directly: the shot still
    // pending is dropped.
    Timer1.stop();
    if (frmSettings_.NotifyOnNewVersion())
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
