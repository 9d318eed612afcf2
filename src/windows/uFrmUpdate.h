#pragma once

#include <QDialog>
#include <QTimer>

#include "core/app/UpdateProbe.h"
#include "windows/workerwait.h"

namespace Ui {
class TFrmUpdate;
}
class TFrmSettings;

// Asks the maker's server for the current version, by itself once five minutes after
// start or from the menu, and offers the download page when another is announced.
class TFrmUpdate : public QDialog {
    Q_OBJECT

public:
    // The settings dialog holds whether the automatic check may run.
    TFrmUpdate(QWidget *owner, const TFrmSettings &settings);
    ~TFrmUpdate() override;

    // Tests point the probe at a server of their own.
    void SetProbe(const UpdateProbe &probe) { probe_ = probe; }

    // Runs one probe and waits for it, at most eight seconds, windows live meanwhile.
    UpdateResult CheckForUpdates();
    // The automatic path: the dialog only for an announced version, silent otherwise.
    void RunCheckForUpdates();
    // The menu's path: the dialog, or a notice for every other outcome.
    void CheckForUpdatesByHand();

    // Puts the announcement of this version into the dialog.
    void Announce(const std::string &version);

    bool Checking() const { return wait_.Waiting(); }
    // The program is closing: a check under way ends now and reports nothing.
    void Abandon();

    // The controls, made when the dialog first has something to show.
    Ui::TFrmUpdate *Controls();

    QTimer Timer1;

public slots:
    void Timer1Timer();
    void btnYesClick();
    void btnNoClick();

private:
    Ui::TFrmUpdate *ui = nullptr;
    const TFrmSettings &frmSettings_;
    UpdateProbe probe_;
    WorkerWait wait_;
    bool abandoned_ = false;
};
