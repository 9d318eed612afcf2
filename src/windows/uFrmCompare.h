#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QDialog>
#include <QImage>

#include "core/image/ConversionOptions.h"
#include "core/image/ConverterRunner.h"
#include "core/image/PixelImage.h"
#include "windows/compareview.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;

// What a run left for the compare view: the converter's pixels, the file it wrote and
// its result line. Without the pixels, the converter is run again on the source with the
// run's options.
struct CompareSubject {
    std::shared_ptr<const PixelImage> source;
    std::string output;
    QString line; // "2.4 MB → 311 KB (−87 %), quality 71, chosen by look, distance 1.12"
    std::string sourcePath;
    // The source file's size, where it is not sourcePath's (0: read from sourcePath).
    std::uintmax_t sourceBytes = 0;
    ConversionOptions options;
    std::string converterFolder;
};

// The compare view's window: the result beside the source, the divider's control, the
// zoom, where the eye would see a difference, and the run's line. It keeps only its
// size from one opening to the next.
class TFrmCompare : public QDialog {
    Q_OBJECT

public:
    explicit TFrmCompare(QWidget *parent = nullptr);
    ~TFrmCompare() override;

    // Opens on a run's result: the pictures are read on a worker, the differences after
    // them.
    void ShowRun(CompareSubject subject);
    // Drops what it shows and closes: a new run has begun.
    void Forget();

    CompareView *View() const { return view_; }
    QSlider *Divider() const { return divider_; }
    QComboBox *ZoomBox() const { return zoom_; }
    QCheckBox *DifferencesSwitch() const { return differences_; }
    QLabel *Line() const { return line_; }
    // True once the pictures are shown, once a first map of the differences is (from the
    // pictures reduced), and once the whole map is.
    bool PicturesShown() const { return view_->HasPictures(); }
    bool FirstDifferencesReady() const { return firstDifferencesReady_; }
    bool DifferencesReady() const { return differencesReady_; }
    // True while a worker of this window, of any run, has not ended.
    bool Working() const { return *running_ > 0; }

signals:
    void picturesShown();
    void firstDifferencesReady();
    void differencesReady();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void Prepare(CompareSubject subject);
    void TakePictures(unsigned run, CompareView::Pictures pictures, const QString &sourceLabel,
                      const QString &resultLabel);
    void TakeDifferences(unsigned run, QImage levels, double cell, bool whole);
    // The run shown is over: its workers give up.
    void EndRun();
    // Joins the workers that have ended.
    void JoinEnded();
    void DifferencesSwitched(bool shown);

    CompareView *view_;
    QSlider *divider_;
    QComboBox *zoom_;
    QCheckBox *differences_;
    QLabel *legend_;
    QLabel *busy_;
    QLabel *line_;
    bool firstDifferencesReady_ = false;
    bool differencesReady_ = false;
    bool sized_ = false;
    // The run shown; workers of earlier runs see that theirs is over and give up.
    std::shared_ptr<std::atomic<unsigned>> current_;
    // Stops the converters of the run shown.
    std::shared_ptr<ConverterStop> converters_;
    // The workers that read the pictures and measure their differences, each with whether
    // it has ended; joined once ended, and at the end.
    struct Reader {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    std::vector<Reader> readers_;
    std::shared_ptr<std::atomic<int>> running_;
};

// A distance's level on the differences' scale, 0 to 255: none below what a careful
// viewer sees, the most from where it is clearly seen.
int DifferenceLevel(float distance);
