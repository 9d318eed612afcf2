#pragma once

#include <future>
#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QTimer>
#include <QUrl>

#include "core/image/Conversion.h"
#include "windows/uFrmCompare.h"
#include "windows/workerwait.h"

namespace Ui {
class TForm1;
}
class TFrmSettings;
class TFrmUpdate;
class TFrmFilters;
class TFrmCompare;
class TFrmBatch;

// Set to -1 by a close that comes from the window system, never reset; it ends a
// conversion's wait at once.
extern int ClosingRequested;

// The source the source field's text names: the text trimmed of the blanks around it
// where the trimmed text leads to the same file, else the text as typed.
std::string SourceOfField(const std::string &text);

// The main window: the two path fields, "Optimize", "Filters" and the menu.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // arguments: the program's command line after its name, as it was given.
    explicit TForm1(std::vector<std::string> arguments = {});
    ~TForm1() override;

    // The dialogs, created right after the main window and owned by it.
    TFrmSettings *FrmSettings() const { return frmSettings_; }
    TFrmUpdate *FrmUpdate() const { return frmUpdate_; }
    TFrmFilters *FrmFilters() const { return frmFilters_; }
    TFrmCompare *FrmCompare() const { return frmCompare_; }
    TFrmBatch *FrmBatch() const { return frmBatch_; }

    // The folder holding "convert"; beside the executable unless a test says otherwise.
    void SetConverterFolder(const std::string &folder);

    bool Converting() const { return converting_; }

    Ui::TForm1 *ui;

    // Remembered for this run only: the folders of the last paths chosen in the dialogs.
    QString LastSourceFolder;
    QString LastOutputFolder;

public slots:
    void Button4Click();
    void Button1Click();
    void Button5Click();
    void Button2Click();
    void btnCompareClick();
    void OptimizeMany1Click();
    void Exit1Click();
    void Configure1Click();
    void CheckforUpdates1Click();
    void Homepage1Click();
    void imgFacebookLikeClick();
    void Timer3Timer();
    // A new source: the last run's line and view are of another file.
    void ForgetLastRun();

    // A drop of exactly one existing local file fills the source field; several files,
    // or a folder, go to the window for many images.
    void AcceptDroppedFiles(const QList<QUrl> &files);

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // For the smallest that looks right: whether files at the output's name in the other
    // formats may be replaced, asking where there are any.
    bool MayReplaceOtherFormats(const std::string &input, const std::string &output);
    bool replaceOtherFormats_ = false; // the user said so, for the run about to start
    void FormCreate();
    void WMSysCommand();
    // Runs the conversion on a worker while the window stays live; a failure also when
    // the wait ended first.
    ConversionResult RunConverterAndWait(const std::string &input, const std::string &output,
                                         const ConversionOptions &options);
    void TakeSourceFromCommandLine(const QString &argument);
    // What the run under way is doing, shown once it has taken a second.
    void ShowProgress(const QString &text);

    TFrmSettings *frmSettings_;
    TFrmUpdate *frmUpdate_;
    TFrmFilters *frmFilters_;
    TFrmCompare *frmCompare_;
    TFrmBatch *frmBatch_;
    CompareSubject lastRun_; // of the last run that succeeded, while it is the last
    std::string converterFolder_;
    QTimer Timer3;
    QTimer progressDelay_; // a run shorter than this shows no progress
    QString progressText_; // the run's latest stage
    bool progressShown_ = false;
    bool sourceChanged_ = false; // during the run under way
    WorkerWait converterWait_;
    std::shared_ptr<ConverterStop> conversionStop_; // of the run under way
    // Ready once the last run's worker has ended, also one the wait gave up on: until
    // then its private folders are still on disk.
    std::shared_future<void> runEnded_;
    bool converting_ = false;
    bool closeWhenIdle_ = false;
    bool startedWithArguments_ = false;
};
