#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QDialog>
#include <QImage>

#include "core/image/ConversionOptions.h"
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
    // True once the pictures are shown, and once the differences are at hand.
    bool PicturesShown() const { return view_->HasPictures(); }
    bool DifferencesReady() const { return differencesReady_; }

signals:
    void picturesShown();
    void differencesReady();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void Prepare(CompareSubject subject);
    void TakePictures(unsigned run, CompareView::Pictures pictures);
    void TakeDifferences(unsigned run, QImage overlay);
    void DifferencesSwitched(bool shown);

    CompareView *view_;
    QSlider *divider_;
    QComboBox *zoom_;
    QCheckBox *differences_;
    QLabel *legend_;
    QLabel *busy_;
    QLabel *line_;
    bool differencesReady_ = false;
    bool sized_ = false;
    // The run shown; workers of earlier runs see that theirs is over and give up.
    std::shared_ptr<std::atomic<unsigned>> current_;
    // The workers that read the pictures and measure their differences, joined at the end.
    std::vector<std::thread> readers_;
};

// The colour of a distance on the differences' scale: clear below what a careful
// viewer sees, then more and more red.
QRgb DifferenceColour(float distance);
