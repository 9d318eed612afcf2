#include "windows/uFrmCompare.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <thread>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "core/image/Conversion.h"
#include "core/image/LookDistance.h"
#include "core/image/formats/FormatDecoders.h"
#include "core/platform/memory.h"
#include "windows/picturefiles.h"

namespace {

// The distances the scale runs over: nothing shows below the first, where a careful
// viewer starts to see a difference, and its strongest red from the second.
constexpr float kFaintest = 1.0f;
constexpr float kClearest = 4.0f;
constexpr int kStrongest = 180; // of 255: the picture still shows through

// The most threads the differences take: more would add memory, not much speed.
constexpr unsigned kMostThreads = 4;

// The differences are kept a cell of about this many pixels for each million of the
// picture's, the largest distance in each: the overlay stays small, the spots in it.
int CellFor(const PixelImage &picture)
{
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

// Each half the one before, down to about a screen's width.
std::vector<QImage> Smaller(const QImage &picture)
{
    std::vector<QImage> copies;
    QImage copy = picture;
    while (copy.width() > 512 && copy.height() > 2) {
        copy = copy.scaled(copy.width() / 2, copy.height() / 2, Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
        copies.push_back(copy);
    }
    return copies;
}

QImage Overlay(const DifferenceMap &map)
{
    QImage overlay(map.width, map.height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < map.height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(overlay.scanLine(y));
        for (int x = 0; x < map.width; ++x)
            row[x] = DifferenceColour(map.values[static_cast<std::size_t>(y) * map.width + x]);
    }
    return overlay;
}

// The scale as a strip, clear to red, with its ends named.
QPixmap LegendStrip()
{
    QPixmap strip(120, 12);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    for (int x = 0; x < strip.width(); ++x) {
        const float distance = kFaintest + (kClearest - kFaintest) * x / (strip.width() - 1);
        painter.setPen(QColor::fromRgba(DifferenceColour(distance)));
        painter.drawLine(x, 0, x, strip.height());
    }
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, strip.width() - 1, strip.height() - 1);
    return strip;
}

} // namespace

QRgb DifferenceColour(float distance)
{
    const float share = std::clamp((distance - kFaintest) / (kClearest - kFaintest), 0.0f, 1.0f);
    const int alpha = static_cast<int>(std::lround(share * kStrongest));
    return qPremultiply(qRgba(255, 0, 0, alpha));
}

TFrmCompare::TFrmCompare(QWidget *parent)
    : QDialog(parent), current_(std::make_shared<std::atomic<unsigned>>(0))
{
    setWindowTitle(QStringLiteral("Compare"));
    setSizeGripEnabled(true);
    view_ = new CompareView(this);
    view_->setAccessibleName(QStringLiteral("Source and result"));
    view_->setAccessibleDescription(
        QStringLiteral("The source left of the divider, the result right of it"));

    divider_ = new QSlider(Qt::Horizontal, this);
    divider_->setRange(0, 100);
    divider_->setValue(50);
    divider_->setPageStep(10);
    divider_->setAccessibleName(QStringLiteral("Divider"));
    divider_->setAccessibleDescription(
        QStringLiteral("Percent of the picture's width that shows the source"));
    auto *dividerLabel = new QLabel(QStringLiteral("&Divider:"), this);
    dividerLabel->setBuddy(divider_);

    zoom_ = new QComboBox(this);
    zoom_->addItems({QStringLiteral("Fit"), QStringLiteral("100 %"), QStringLiteral("200 %"),
                     QStringLiteral("400 %")});
    zoom_->setAccessibleName(QStringLiteral("Zoom"));
    auto *zoomLabel = new QLabel(QStringLiteral("&Zoom:"), this);
    zoomLabel->setBuddy(zoom_);

    differences_ = new QCheckBox(QStringLiteral("Show di&fferences"), this);
    legend_ = new QLabel(this);
    legend_->setPixmap(LegendStrip());
    legend_->setAccessibleName(QStringLiteral("Scale: clear where no difference is seen, red "
                                              "where it is clearly seen"));
    legend_->setToolTip(legend_->accessibleName());
    auto *faint = new QLabel(QStringLiteral("unseen"), this);
    auto *clear = new QLabel(QStringLiteral("clearly seen"), this);
    busy_ = new QLabel(QStringLiteral("Measuring the differences..."), this);
    line_ = new QLabel(this);
    line_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);

    auto *controls = new QHBoxLayout;
    controls->addWidget(dividerLabel);
    controls->addWidget(divider_, 1);
    controls->addSpacing(12);
    controls->addWidget(zoomLabel);
    controls->addWidget(zoom_);
    controls->addSpacing(12);
    controls->addWidget(differences_);
    controls->addWidget(faint);
    controls->addWidget(legend_);
    controls->addWidget(clear);
    controls->addWidget(busy_);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(line_, 1);
    bottom->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addLayout(controls);
    layout->addLayout(bottom);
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

TFrmCompare::~TFrmCompare()
{
    // Workers still at work see that their run is over, and end before the libraries
    // they use go with the program.
    ++*current_;
    for (std::thread &reader : readers_)
        reader.join();
}

void TFrmCompare::ShowRun(CompareSubject subject)
{
    ++*current_;
    differencesReady_ = false;
    busy_->setVisible(differences_->isChecked());
    view_->Clear(QStringLiteral("Opening..."));
    view_->SetDifferences(QImage());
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
    ++*current_;
    view_->Clear(QString());
    line_->clear();
    hide();
}

void TFrmCompare::hideEvent(QHideEvent *event)
{
    // What it held goes, however it was closed; opening again reads the file again.
    ++*current_;
    differencesReady_ = false;
    view_->Clear(QString());
    ReturnFreedMemory();
    QDialog::hideEvent(event);
}

void TFrmCompare::Prepare(CompareSubject subject)
{
    const unsigned run = *current_;
    const std::shared_ptr<std::atomic<unsigned>> current = current_;
    QPointer<TFrmCompare> self(this);
    // Back on the user-interface thread, to a window that may be gone by then.
    const auto deliver = [self](auto what) {
        QMetaObject::invokeMethod(
            qApp,
            [self, what = std::move(what)]() mutable {
                if (self)
                    what(*self);
            },
            Qt::QueuedConnection);
    };
    readers_.emplace_back([subject = std::move(subject), run, current, deliver]() mutable {
        const auto over = [&] { return current->load() != run; };
        if (!subject.source)
            subject.source =
                ConverterPixelsOf(subject.sourcePath, subject.options, subject.converterFolder);
        auto decoded = ReadPictureFile(subject.output);
        if (over())
            return;
        if (!decoded || !subject.source || decoded->width != subject.source->width ||
            decoded->height != subject.source->height) {
            deliver([run](TFrmCompare &window) {
                if (*window.current_ == run)
                    window.view_->Clear(
                        QStringLiteral("The result could not be read: the file is gone or "
                                       "was changed since the run."));
            });
            return;
        }
        const auto result = std::make_shared<const PixelImage>(std::move(*decoded));
        CompareView::Pictures pictures;
        pictures.source = ImageOf(subject.source);
        pictures.result = ImageOf(result);
        pictures.smallerSources = Smaller(pictures.source);
        pictures.smallerResults = Smaller(pictures.result);
        if (over())
            return;
        deliver([run, pictures = std::move(pictures)](TFrmCompare &window) mutable {
            window.TakePictures(run, std::move(pictures));
        });

        const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
        const auto source = Comparable(*subject.source, *result);
        const auto candidate = Comparable(*result, *subject.source);
        auto map =
            MapDifferences(source ? *source : *subject.source, candidate ? *candidate : *result,
                           CellFor(*result), static_cast<int>(threads), over);
        if (over())
            return;
        QImage overlay = map ? Overlay(*map) : QImage();
        map.reset();
        // The model's working memory, freed on its threads, goes back too.
        ReturnFreedMemory();
        deliver([run, overlay = std::move(overlay)](TFrmCompare &window) mutable {
            window.TakeDifferences(run, std::move(overlay));
        });
    });
}

void TFrmCompare::TakePictures(unsigned run, CompareView::Pictures pictures)
{
    if (run != *current_)
        return;
    view_->SetPictures(std::move(pictures));
    view_->SetDivider(divider_->value());
    view_->ShowDifferences(differences_->isChecked());
    zoom_->setCurrentIndex(0);
    view_->SetZoom(CompareView::kFit);
    emit picturesShown();
}

void TFrmCompare::TakeDifferences(unsigned run, QImage overlay)
{
    if (run != *current_)
        return;
    differencesReady_ = true;
    busy_->hide();
    if (overlay.isNull()) {
        differences_->setEnabled(false);
        differences_->setToolTip(QStringLiteral("The differences could not be measured"));
    } else {
        differences_->setEnabled(true);
        view_->SetDifferences(std::move(overlay));
    }
    emit differencesReady();
}

void TFrmCompare::DifferencesSwitched(bool shown)
{
    busy_->setVisible(shown && !differencesReady_);
    view_->ShowDifferences(shown);
}
