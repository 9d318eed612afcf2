#include "windows/uFrmCompare.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <stop_token>
#include <thread>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QVBoxLayout>

#include "core/image/Conversion.h"
#include "core/image/LookDistance.h"
#include "core/image/SizeReport.h"
#include "core/image/formats/FormatDecoders.h"
#include "core/platform/memory.h"
#include "core/platform/processors.h"
#include "windows/localtexts.h"
#include "windows/picturefiles.h"

namespace {

// The distances the scale runs over: nothing shows below the first, where a careful
// viewer starts to see a difference, and the most from the second.
constexpr float kFaintest = 1.0f;
constexpr float kClearest = 4.0f;

// The most threads the differences take, and never more than the cores: while the user
// waits, the map's share of cores that other work keeps busy grows with its threads. More
// would add memory, not much speed; more than the cores, memory alone.
constexpr int kMapThreads = 4;

// The most bands a batch's source is converted in at once: one converter a core.
constexpr int kMostBands = 4;

// The first map is of both pictures reduced by a power of two to about this many pixels:
// a tenth of the whole's time on a 12-megapixel photo, shown while the whole is measured.
constexpr long long kFirstMapPixels = 1'000'000;

// The differences are kept a cell of about this many pixels for each million of the
// picture's, the largest distance in each: the map stays small, the spots in it.
int CellFor(const PixelImage &picture)
{
    // The cast comes before the product, so that width times height cannot overflow an int. The
    // root makes this a cell's side: 4000 x 3000 is 12 megapixels, root 3.46, so 3; below 2.25
    // megapixels it is 1.
    const double megapixels = static_cast<double>(picture.width) * picture.height / 1e6;
    return std::max(1, static_cast<int>(std::lround(std::sqrt(megapixels))));
}

// The pixels the eye model compares, where a picture is not one already: laid on white as
// the look judges them, gray spread into RGB where the other picture has colour.
std::optional<PixelImage> Comparable(const PixelImage &picture, const PixelImage &other)
{
    const bool spread = (picture.channels == 1 || picture.channels == 2) && other.channels >= 3;
    if (!spread && picture.channels != 2 && picture.channels != 4)
        return std::nullopt;
    PixelImage laid = LaidOnWhite(picture);
    if (!spread)
        return laid;
    PixelImage rgb{laid.width, laid.height, 3, {}};
    rgb.samples.reserve(laid.samples.size() * 3);
    for (const char level : laid.samples)
        rgb.samples.append(3, level);
    return rgb;
}

// By how much the first map reduces a picture: 1 where it is small enough to be measured
// whole at once.
int ReductionFor(long long width, long long height)
{
    int by = 1;
    while ((width / by) * (height / by) > kFirstMapPixels && width / by >= 64 && height / by >= 64)
        by *= 2;
    return by;
}

// The mean of each by × by square, the squares at the right and bottom edges as far as
// the picture goes; where whole says not, those squares are left out, as the converter's
// reduced pixels leave them.
PixelImage Reduced(const PixelImage &picture, int by, bool whole = true)
{
    const int rounding = whole ? by - 1 : 0;
    PixelImage reduced{
        (picture.width + rounding) / by, (picture.height + rounding) / by, picture.channels, {}};
    const int channels = picture.channels;
    const int columns = std::min(picture.width, reduced.width * by);
    const int lines = std::min(picture.height, reduced.height * by);
    reduced.samples.resize(static_cast<std::size_t>(reduced.width) * reduced.height * channels);
    std::vector<unsigned> sums(static_cast<std::size_t>(reduced.width) * channels);
    const auto *in = reinterpret_cast<const unsigned char *>(picture.samples.data());
    auto *out = reinterpret_cast<unsigned char *>(reduced.samples.data());
    for (int top = 0; top < lines; top += by) {
        std::fill(sums.begin(), sums.end(), 0u);
        const int rows = std::min(by, lines - top);
        for (int y = top; y < top + rows; ++y) {
            const unsigned char *row = in + static_cast<std::size_t>(y) * picture.width * channels;
            for (int x = 0; x < columns; ++x)
                for (int c = 0; c < channels; ++c)
                    sums[static_cast<std::size_t>(x / by) * channels + c] += row[x * channels + c];
        }
        unsigned char *row = out + static_cast<std::size_t>(top / by) * reduced.width * channels;
        for (int x = 0; x < reduced.width; ++x) {
            const unsigned count = static_cast<unsigned>(rows * std::min(by, columns - x * by));
            for (int c = 0; c < channels; ++c)
                row[x * channels + c] = static_cast<unsigned char>(
                    (sums[static_cast<std::size_t>(x) * channels + c] + count / 2) / count);
        }
    }
    return reduced;
}

// Each half the one before, down to about a screen's width.
std::vector<QImage> Smaller(const QImage &picture)
{
    // The picture itself is not among the copies: a width of 4000 gives 2000, 1000 and 500, a
    // width of 512 or less gives none.
    std::vector<QImage> copies;
    QImage copy = picture;
    // The height's limit keeps a very flat picture from being halved to nothing: 3 still becomes
    // 1, and there it stops.
    while (copy.width() > 512 && copy.height() > 2) {
        copy = copy.scaled(copy.width() / 2, copy.height() / 2, Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
        copies.push_back(copy);
    }
    return copies;
}

QImage Levels(const DifferenceMap &map)
{
    QImage levels(map.width, map.height, QImage::Format_Grayscale8);
    for (int y = 0; y < map.height; ++y) {
        uchar *row = levels.scanLine(y);
        for (int x = 0; x < map.width; ++x)
            row[x] = static_cast<uchar>(
                DifferenceLevel(map.values[static_cast<std::size_t>(y) * map.width + x]));
    }
    return levels;
}

// The scale as a strip: colours greyed where no difference is seen, in full where it is
// clearly seen, as the result is shown.
QPixmap LegendStrip()
{
    QPixmap strip(120, 12);
    QPainter painter(&strip);
    for (int x = 0; x < strip.width(); ++x) {
        // From a distance of kFaintest to kClearest, in full colour from a third of the way
        // (a distance of 2), as the view keeps the result's.
        const double kept = std::min(1.0, 3.0 * x / (strip.width() - 1));
        const QColor colour = QColor::fromHsvF(std::fmod(x * 0.05, 1.0), kept, 0.55 + 0.45 * kept);
        painter.setPen(colour);
        painter.drawLine(x, 0, x, strip.height());
    }
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, strip.width() - 1, strip.height() - 1);
    return strip;
}

// "Source: 2.4 MB", where the file's size is known.
QString SideLabel(const QString &name, std::uintmax_t bytes)
{
    return bytes == 0 ? name : TFrmCompare::tr("%1: %2").arg(name, SizeText(bytes));
}

std::uintmax_t FileBytes(const std::string &path)
{
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(path, error);
    return error ? 0 : bytes;
}

} // namespace

int DifferenceLevel(float distance)
{
    const float share = std::clamp((distance - kFaintest) / (kClearest - kFaintest), 0.0f, 1.0f);
    return static_cast<int>(std::lround(share * 255));
}

TFrmCompare::TFrmCompare(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Compare"));
    setSizeGripEnabled(true);
    view_ = new CompareView(this);
    view_->setAccessibleName(tr("Source and result"));
    view_->setAccessibleDescription(tr("The source left of the divider, the result right of it"));

    divider_ = new QSlider(Qt::Horizontal, this);
    divider_->setRange(0, 100);
    divider_->setValue(50);
    divider_->setPageStep(10);
    divider_->setAccessibleName(tr("Divider"));
    divider_->setAccessibleDescription(tr("Percent of the picture's width that shows the source"));
    auto *dividerLabel = new QLabel(tr("&Divider:"), this);
    dividerLabel->setBuddy(divider_);

    zoom_ = new QComboBox(this);
    zoom_->addItems({tr("Fit"), tr("100 %"), tr("200 %"), tr("400 %")});
    zoom_->setAccessibleName(tr("Zoom"));
    auto *zoomLabel = new QLabel(tr("&Zoom:"), this);
    zoomLabel->setBuddy(zoom_);

    differences_ = new QCheckBox(tr("Show di&fferences"), this);
    legend_ = new QLabel(this);
    legend_->setPixmap(LegendStrip());
    legend_->setAccessibleName(tr("Scale: the result greyed where no difference is "
                                  "seen, in its colours where it is clearly seen"));
    legend_->setToolTip(legend_->accessibleName());
    auto *faint = new QLabel(tr("unseen"), this);
    auto *clear = new QLabel(tr("clearly seen"), this);
    busy_ = new QLabel(tr("Measuring the differences..."), this);
    line_ = new QLabel(this);
    line_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);

    // The divider's slider has a row of its own with the zoom, so that it keeps its width
    // at the window's smallest; the differences' switch and scale go below.
    divider_->setMinimumWidth(200);
    auto *controls = new QHBoxLayout;
    controls->addWidget(dividerLabel);
    controls->addWidget(divider_, 1);
    controls->addSpacing(12);
    controls->addWidget(zoomLabel);
    controls->addWidget(zoom_);
    auto *scale = new QHBoxLayout;
    scale->addWidget(differences_);
    scale->addWidget(faint);
    scale->addWidget(legend_);
    scale->addWidget(clear);
    scale->addWidget(busy_);
    scale->addStretch(1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(line_, 1);
    bottom->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addLayout(controls);
    layout->addLayout(scale);
    layout->addLayout(bottom);
    // The result line is long: elided by its room rather than widening the window.
    line_->setMinimumWidth(0);
    line_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Hidden, they keep their room: the view keeps its size whatever they show.
    for (QWidget *scale : std::initializer_list<QWidget *>{faint, legend_, clear, busy_}) {
        QSizePolicy policy = scale->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        scale->setSizePolicy(policy);
        scale->hide();
    }
    const auto showScale = [faint, legend = legend_, clear](bool shown) {
        for (QWidget *scale : {faint, legend, clear})
            scale->setVisible(shown);
    };

    connect(divider_, &QSlider::valueChanged, view_, &CompareView::SetDivider);
    connect(view_, &CompareView::dividerMoved, divider_, &QSlider::setValue);
    connect(view_, &CompareView::dividerKey, this, [this](int key) {
        divider_->triggerAction(key == Qt::Key_Left    ? QAbstractSlider::SliderSingleStepSub
                                : key == Qt::Key_Right ? QAbstractSlider::SliderSingleStepAdd
                                : key == Qt::Key_Home  ? QAbstractSlider::SliderToMinimum
                                                       : QAbstractSlider::SliderToMaximum);
    });
    // The zoom's keys work wherever the focus is in the window, not only on the picture.
    for (const int key : {Qt::Key_0, Qt::Key_1, Qt::Key_2, Qt::Key_4}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, key] {
            view_->SetZoom(key == Qt::Key_0 ? CompareView::kFit : key - Qt::Key_0);
        });
    }
    connect(zoom_, &QComboBox::currentIndexChanged, this,
            [this](int index) { view_->SetZoom(index == 3 ? 4 : index); });
    connect(view_, &CompareView::zoomChanged, this,
            [this](int zoom) { zoom_->setCurrentIndex(zoom == 4 ? 3 : zoom); });
    connect(differences_, &QCheckBox::toggled, this, [this, showScale](bool shown) {
        showScale(shown);
        DifferencesSwitched(shown);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setTabOrder(view_, divider_);
    setTabOrder(divider_, zoom_);
    setTabOrder(zoom_, differences_);
}

// The worker is stopped and ends before the libraries it uses go with the program.
TFrmCompare::~TFrmCompare() = default;

void TFrmCompare::ShowRun(CompareSubject subject)
{
    firstDifferencesReady_ = false;
    differencesReady_ = false;
    busy_->setText(tr("Measuring the differences..."));
    busy_->setVisible(differences_->isChecked());
    view_->Clear(tr("Opening..."));
    view_->SetLabels(QString(), QString());
    line_->setText(subject.line);
    if (!sized_) {
        resize(900, 680);
        sized_ = true;
    }
    Prepare(std::move(subject));
    show();
    raise();
    activateWindow();
    view_->setFocus();
}

void TFrmCompare::Forget()
{
    reader_.Stop();
    view_->Clear(QString());
    line_->clear();
    hide();
}

void TFrmCompare::hideEvent(QHideEvent *event)
{
    // What it held goes, however it was closed; opening again reads the file again.
    reader_.Stop();
    firstDifferencesReady_ = false;
    differencesReady_ = false;
    view_->Clear(QString());
    ReturnFreedMemory();
    QDialog::hideEvent(event);
}

void TFrmCompare::Prepare(CompareSubject subject)
{
    // A run shown before is stopped: only the newest run's pictures and maps arrive.
    reader_.Start([this, subject = std::move(subject)](const Worker::Job &job) mutable {
        const auto over = [&job] { return job.Stopped(); };
        // Stopped, the converters run again on the source end at once, not at their end.
        ConverterStop stop;
        const std::stop_callback stopping(job.StopToken(), [&stop] { stop.Stop(); });
        const auto unreadable = [&] {
            stop.Stop();
            job.Deliver([this] {
                view_->Clear(tr("The result could not be read: the file is gone or "
                                "was changed since the run."));
            });
        };
        const int threads = std::min(kMapThreads, UsableCores());
        // A batch's source is converted again, in bands on the cores, while the result is
        // read; beside them the converter gives the source reduced, for a first map long
        // before the whole source is there.
        // Declared after what they write into, so that every way out joins them first.
        std::shared_ptr<const PixelImage> reducedSource;
        int reduction = 1;
        std::jthread converting;
        std::jthread reducing;
        if (!subject.source) {
            const PixelSize size = ReadPixelSize(subject.output).value_or(PixelSize{});
            converting = std::jthread([&subject, size, &stop] {
                subject.source =
                    ConverterPixelsOf(subject.sourcePath, subject.options, subject.converterFolder,
                                      size, std::min(UsableCores(), kMostBands), &stop);
            });
            reduction = ReductionFor(size.width, size.height);
            if (reduction > 1)
                reducing = std::jthread([&subject, &reducedSource, size, reduction, &stop] {
                    reducedSource =
                        ReducedConverterPixelsOf(subject.sourcePath, subject.options,
                                                 subject.converterFolder, size, reduction, &stop);
                });
        }
        auto decoded = ReadPictureFile(subject.output);
        if (reducing.joinable())
            reducing.join();
        if (over())
            return;
        if (!decoded) {
            unreadable();
            return;
        }
        const auto result = std::make_shared<const PixelImage>(std::move(*decoded));
        const QString sourceLabel =
            SideLabel(tr("Source"),
                      subject.sourceBytes ? subject.sourceBytes : FileBytes(subject.sourcePath));
        const QString resultLabel = SideLabel(tr("Result"), FileBytes(subject.output));
        CompareView::Pictures pictures;
        pictures.result = ImageOf(result);
        pictures.smallerResults = Smaller(pictures.result);
        // The source shown from its reduced copy, and the first map of both reduced, until
        // the whole source replaces it.
        bool firstShown = false;
        if (reducedSource && reducedSource->width == result->width / reduction &&
            reducedSource->height == result->height / reduction) {
            CompareView::Pictures first = pictures;
            first.source = ImageOf(reducedSource);
            job.Deliver([this, first = std::move(first), sourceLabel, resultLabel]() mutable {
                TakePictures(std::move(first), sourceLabel, resultLabel);
            });
            // The converter's reduction weighs each pixel by its opacity, as the mean of the
            // picture laid on white does: the result is laid on white before it is reduced.
            const auto source = Comparable(*reducedSource, *result);
            const auto comparableResult = Comparable(*result, *reducedSource);
            const PixelImage candidate =
                Reduced(comparableResult ? *comparableResult : *result, reduction, false);
            const auto map =
                MapDifferences(source ? *source : *reducedSource, candidate, 1, threads, over);
            if (over())
                return;
            if (map)
                job.Deliver([this, levels = Levels(*map), reduction]() mutable {
                    TakeDifferences(std::move(levels), reduction, false);
                });
            firstShown = true;
            reducedSource.reset();
        }
        if (converting.joinable())
            converting.join();
        if (over())
            return;
        if (!subject.source || result->width != subject.source->width ||
            result->height != subject.source->height) {
            unreadable();
            return;
        }
        pictures.source = ImageOf(subject.source);
        pictures.smallerSources = Smaller(pictures.source);
        if (over())
            return;
        if (firstShown)
            job.Deliver(
                [this, source = pictures.source, smaller = pictures.smallerSources]() mutable {
                    view_->SetSource(std::move(source), std::move(smaller));
                });
        else
            job.Deliver([this, pictures = std::move(pictures), sourceLabel, resultLabel]() mutable {
                TakePictures(std::move(pictures), sourceLabel, resultLabel);
            });

        const auto comparableSource = Comparable(*subject.source, *result);
        const auto comparableResult = Comparable(*result, *subject.source);
        const PixelImage &source = comparableSource ? *comparableSource : *subject.source;
        const PixelImage &candidate = comparableResult ? *comparableResult : *result;
        // First both reduced, read in a fraction of the time, then the whole that replaces it.
        if (const int by = ReductionFor(candidate.width, candidate.height); !firstShown && by > 1) {
            const auto first =
                MapDifferences(Reduced(source, by), Reduced(candidate, by), 1, threads, over);
            if (over())
                return;
            if (first)
                job.Deliver([this, levels = Levels(*first), by]() mutable {
                    TakeDifferences(std::move(levels), by, false);
                });
        }
        const int cell = CellFor(candidate);
        auto map = MapDifferences(source, candidate, cell, threads, over);
        if (over())
            return;
        QImage levels = map ? Levels(*map) : QImage();
        map.reset();
        // The model's working memory, freed on its threads, goes back too.
        ReturnFreedMemory();
        job.Deliver([this, levels = std::move(levels), cell]() mutable {
            TakeDifferences(std::move(levels), cell, true);
        });
    });
}

void TFrmCompare::TakePictures(CompareView::Pictures pictures, const QString &sourceLabel,
                               const QString &resultLabel)
{
    view_->SetPictures(std::move(pictures));
    view_->SetLabels(sourceLabel, resultLabel);
    view_->SetDivider(divider_->value());
    view_->ShowDifferences(differences_->isChecked());
    zoom_->setCurrentIndex(0);
    view_->SetZoom(CompareView::kFit);
    emit picturesShown();
}

void TFrmCompare::TakeDifferences(QImage levels, double cell, bool whole)
{
    if (!whole) {
        // Shown until the whole map replaces it.
        firstDifferencesReady_ = true;
        differences_->setEnabled(true);
        view_->SetDifferences(std::move(levels), cell);
        busy_->setText(tr("Refining the differences..."));
        emit firstDifferencesReady();
        return;
    }
    differencesReady_ = true;
    busy_->hide();
    if (levels.isNull()) {
        differences_->setEnabled(false);
        differences_->setToolTip(tr("The differences could not be measured"));
        view_->SetDifferences(QImage(), 1);
    } else {
        firstDifferencesReady_ = true;
        differences_->setEnabled(true);
        view_->SetDifferences(std::move(levels), cell);
        emit firstDifferencesReady();
    }
    emit differencesReady();
}

// The busy note shows only while the overlay is wanted and not yet there. The measurement runs
// whatever the switch says, so switching starts no work.
void TFrmCompare::DifferencesSwitched(bool shown)
{
    busy_->setVisible(shown && !differencesReady_);
    view_->ShowDifferences(shown);
}
