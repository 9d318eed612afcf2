/*
 * Shows a source picture and its converted result in one place, the source left of a movable
 * divider and the result right of it, optionally with the differing regions outlined and the rest
 * greyed. Position rests on two values, the zoom and the point of the result that lies at the
 * view's middle; Scale and PictureRect derive the rest from them, and painting and mouse handling
 * both start there. Whatever moves that point or changes the limits calls KeepInside afterwards.
 * Dragging the divider or pressing its keys only emits signals: it moves when SetDivider is
 * called.
 */
#include "windows/compareview.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

// Apart from kFit, the number of device pixels for one picture pixel along a side. The wheel steps
// from one entry to its neighbour, so the order is the order of zooming in, with the fitted view
// as the outermost step.
constexpr std::array kZooms = {CompareView::kFit, 1, 2, 4};

// How near the divider a press takes hold of it, in the view's pixels, and the radius of
// the round handle at its middle, which takes hold of it too.
constexpr double kDividerGrip = 6;
constexpr double kHandleRadius = 14;

// How far a difference spreads on the screen, in device pixels: a spot of one pixel reads
// as a small region, and neighbouring spots as one.
constexpr int kSpread = 3;
// The share of the scale from which the result counts as differing: outlined, in full
// colour from twice that.
constexpr float kSeen = 1.0f / 6;
// Sides only, no corners: a pixel belongs to the outline if one of these four lies across the
// threshold.
constexpr std::array<std::pair<int, int>, 4> kNeighbours = {std::pair(-1, 0), std::pair(1, 0),
                                                            std::pair(0, -1), std::pair(0, 1)};

// The largest of radius values each side along a line of count values, stride apart.
void SpreadLargest(float *values, int count, int stride, int radius, std::vector<float> &line)
{
    // The line is copied first because the results go back into the same place; reading those
    // would carry a large value on and on. The caller lends the buffer so that it is not allocated
    // anew for each line.
    line.clear();
    for (int i = 0; i < count; ++i)
        line.push_back(values[static_cast<std::ptrdiff_t>(i) * stride]);
    for (int i = 0; i < count; ++i) {
        // Starts at 0, so the values must not be negative. With radius 3, a single 1 at position 4
        // fills positions 1 to 7.
        float most = 0;
        for (int j = std::max(0, i - radius); j <= std::min(count - 1, i + radius); ++j)
            most = std::max(most, line[static_cast<std::size_t>(j)]);
        values[static_cast<std::ptrdiff_t>(i) * stride] = most;
    }
}

// The mean of radius values each side, the line's ends repeated.
void Smooth(float *values, int count, int stride, int radius, std::vector<float> &line)
{
    line.clear();
    for (int i = 0; i < count; ++i)
        line.push_back(values[static_cast<std::ptrdiff_t>(i) * stride]);
    for (int i = 0; i < count; ++i) {
        float sum = 0;
        // Repeating the ends keeps the divisor at 2 * radius + 1 everywhere. With radius 3 and a 1
        // at position 0 followed by zeros, the first mean is 4/7, because positions -3 to 0 all
        // read that 1.
        for (int j = i - radius; j <= i + radius; ++j)
            sum += line[static_cast<std::size_t>(std::clamp(j, 0, count - 1))];
        values[static_cast<std::ptrdiff_t>(i) * stride] = sum / (2 * radius + 1);
    }
}

// Gray of the pixel's lightness, its contrast halved about the middle: what does not
// differ recedes, whatever its colour.
QRgb Greyed(QRgb premultiplied)
{
    const int alpha = qAlpha(premultiplied);
    // The weights add up to 256, so the shift by 8 brings the sum back to 0 to 255.
    const int light =
        (qRed(premultiplied) * 77 + qGreen(premultiplied) * 150 + qBlue(premultiplied) * 29) >> 8;
    // For an opaque pixel this is 64 + light / 2: black becomes 64 and white 191. The 64 is scaled
    // by alpha because the colours are premultiplied, so the grey never exceeds the alpha and a
    // fully transparent pixel stays 0.
    const int grey = (alpha * 64 + 127) / 255 + light / 2;
    return qRgba(grey, grey, grey, alpha);
}

// A share of 0 gives the first colour, 1 the second. Alpha is mixed like the colours, which suits
// premultiplied values.
QRgb Mix(QRgb from, QRgb to, float share)
{
    const auto mix = [share](int a, int b) {
        return static_cast<int>(std::lround(a + (b - a) * share));
    };
    return qRgba(mix(qRed(from), qRed(to)), mix(qGreen(from), qGreen(to)),
                 mix(qBlue(from), qBlue(to)), mix(qAlpha(from), qAlpha(to)));
}

// Light and dark squares where a picture is transparent, as image viewers show it, so
// that a transparent part is seen as one and not as the view's own background.
QBrush Checks()
{
    constexpr int kSquare = 8;
    QImage tile(2 * kSquare, 2 * kSquare, QImage::Format_RGB32);
    tile.fill(QColor(204, 204, 204));
    QPainter painter(&tile);
    painter.fillRect(0, 0, kSquare, kSquare, QColor(153, 153, 153));
    painter.fillRect(kSquare, kSquare, kSquare, kSquare, QColor(153, 153, 153));
    // Ends painting before the brush takes the tile, so that the image is not read with a painter
    // still active on it.
    painter.end();
    return QBrush(tile);
}

} // namespace

CompareView::CompareView(QWidget *parent) : QWidget(parent)
{
    // Takes the focus by click as well as by Tab, without which the keys below would not arrive.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(240, 160);
    // Tells Qt not to clear the background, so paintEvent has to cover the full widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // For the divider's cursor where a press would take hold of it.
    setMouseTracking(true);
}

void CompareView::SetPictures(Pictures pictures)
{
    // The differences belong to the pictures before and go with them. Zoom, divider and labels
    // stay, so the next picture opens in the same setting.
    pictures_ = std::move(pictures);
    differences_ = QImage();
    screenLevels_ = {};
    note_.clear();
    centre_ = QPointF(pictures_.result.width() / 2.0, pictures_.result.height() / 2.0);
    // Comes after the new pictures are in place, as the limits are taken from the result's size.
    KeepInside();
    update();
}

// Replaces the source alone. Position and scale are measured on the result, so the view does not
// jump and the differences stay.
void CompareView::SetSource(QImage source, std::vector<QImage> smaller)
{
    pictures_.source = std::move(source);
    pictures_.smallerSources = std::move(smaller);
    update();
}

void CompareView::Clear(const QString &note)
{
    pictures_ = {};
    differences_ = QImage();
    screenLevels_ = {};
    // Painted in place of the pictures while there are none.
    note_ = note;
    update();
}

// The levels hold one byte a cell, 0 to 255, and cell is the length of a cell's side in pixels of
// the result. The lower bound keeps ScreenLevels from dividing by zero.
void CompareView::SetDifferences(QImage levels, double cell)
{
    differences_ = std::move(levels);
    differencesCell_ = std::max(cell, 1e-3);
    screenLevels_.clear();
    update();
}

void CompareView::SetLabels(const QString &source, const QString &result)
{
    sourceLabel_ = source;
    resultLabel_ = result;
    update();
}

void CompareView::ShowDifferences(bool shown)
{
    differencesShown_ = shown;
    update();
}

void CompareView::SetZoom(int zoom)
{
    ZoomAbout(zoom, QPointF(width() / 2.0, height() / 2.0));
}

// The percentage refers to the part of the picture that is visible, not to the whole picture; see
// DividerX.
void CompareView::SetDivider(int percent)
{
    divider_ = std::clamp(percent, 0, 100);
    update();
}

// View units for one pixel of the result. The zoom counts device pixels, hence the division: at a
// ratio of 2, zoom 1 gives 0.5, which is exactly one device pixel.
double CompareView::Scale() const
{
    const QSize picture = pictures_.result.size();
    const double ratio = devicePixelRatioF();
    // No picture: any scale would do, but the fit below would divide by zero.
    if (picture.isEmpty())
        return 1;
    if (zoom_ != kFit)
        return zoom_ / ratio;
    // Fitted, never larger than one to one.
    return std::min({width() / static_cast<double>(picture.width()),
                     height() / static_cast<double>(picture.height()), 1 / ratio});
}

QRectF CompareView::PictureRect() const
{
    const double scale = Scale();
    const QSizeF size(pictures_.result.width() * scale, pictures_.result.height() * scale);
    // Puts the picture's point centre_ at the view's middle. In a view 800 wide at scale 2 with
    // the centre at 500, the left edge lies at 400 - 1000 = -600.
    const QPointF topLeft(width() / 2.0 - centre_.x() * scale,
                          height() / 2.0 - centre_.y() * scale);
    return QRectF(topLeft, size);
}

double CompareView::DividerX() const
{
    // Measured over the visible part, so that the divider can be reached at any zoom: with the
    // picture from -600 to 1400 in a view 800 wide, 50 percent is 400.
    const QRectF visible = PictureRect().intersected(QRectF(rect()));
    return visible.left() + visible.width() * divider_ / 100.0;
}

QRectF CompareView::DividerHandle() const
{
    const QRectF picture = PictureRect().intersected(QRectF(rect()));
    const QPointF middle(DividerX(), picture.center().y());
    return QRectF(middle - QPointF(kHandleRadius, kHandleRadius),
                  QSizeF(2 * kHandleRadius, 2 * kHandleRadius));
}

// Must run after a change of centre, zoom, picture or view size. It works in the picture's pixels,
// which is why the view's sides are divided by the scale.
void CompareView::KeepInside()
{
    const double scale = Scale();
    const QSizeF picture = pictures_.result.size();
    // Along each side: the centre where the picture is smaller than the view, else no
    // further than shows its edge at the view's edge.
    const auto keep = [](double centre, double length, double view) {
        if (length <= view)
            return length / 2;
        // Clamping needs a lower limit no higher than the upper one, which the test before it
        // ensures. For a length of 1000 and a view of 400, the centre may lie from 200 to 800.
        return std::clamp(centre, view / 2, length - view / 2);
    };
    centre_ = QPointF(keep(centre_.x(), picture.width(), width() / scale),
                      keep(centre_.y(), picture.height(), height() / scale));
}

void CompareView::ZoomAbout(int zoom, QPointF at)
{
    // The same zoom returns without a signal, so a control that answers zoomChanged by calling
    // SetZoom does not go round in circles.
    if (zoom == zoom_ || std::find(kZooms.begin(), kZooms.end(), zoom) == kZooms.end())
        return;
    // The picture's point under `at` stays under it.
    const double before = Scale();
    // With a view 800 wide, the centre at 500 and the pointer at 600, scale 1 gives point 700. At
    // scale 2 the new centre is 700 - 200 / 2 = 600, which puts 700 at 600 again. Near the
    // picture's edges KeepInside has the last word.
    const QPointF point = centre_ + (at - QPointF(width() / 2.0, height() / 2.0)) / before;
    zoom_ = zoom;
    const double after = Scale();
    centre_ = point - (at - QPointF(width() / 2.0, height() / 2.0)) / after;
    KeepInside();
    update();
    emit zoomChanged(zoom_);
}

void CompareView::DrawPicture(QPainter &painter, const QImage &full,
                              const std::vector<QImage> &smaller, const QRectF &clip) const
{
    const QRectF target = PictureRect();
    const QRectF shown = target.intersected(clip);
    if (shown.isEmpty())
        return;
    // Below one to one, the smallest copy that still has a pixel for each of the screen's.
    const double screenPixels = target.width() * devicePixelRatioF();
    // The last copy that is wide enough wins, so the copies must come from large to small: for 800
    // screen pixels and widths of 2000, 1000 and 500 it is the one of 1000. If none is wide
    // enough, the full picture is drawn.
    const QImage *picture = &full;
    for (const QImage &copy : smaller)
        if (copy.width() >= screenPixels)
            picture = &copy;
    // Taken from the picture chosen, so a copy, or a source of another size than the result, fills
    // the same rectangle. The one factor serves both directions and counts on equal proportions.
    const double toPicture = picture->width() / target.width();
    const QRectF from((shown.left() - target.left()) * toPicture,
                      (shown.top() - target.top()) * toPicture, shown.width() * toPicture,
                      shown.height() * toPicture);
    // Smoothed only when shrinking; from one to one upwards the single pixels are to be seen as
    // they are.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, Scale() * devicePixelRatioF() < 1);
    painter.drawImage(shown, *picture, from);
}

// The difference, 0 to 1, for each device pixel of area, row by row. The reference leads to the
// stored levels and holds until the next call or new pictures or differences.
const std::vector<float> &CompareView::ScreenLevels(const QRect &area)
{
    const double ratio = devicePixelRatioF();
    const QRectF target(PictureRect().topLeft() * ratio, PictureRect().size() * ratio);
    // Unchanged area, picture position and map mean the stored levels still fit, which spares the
    // work when only the divider has moved. The setters empty the levels to force a new run.
    if (area == screenArea_ && target == screenPicture_ && differences_.cacheKey() == screenMap_ &&
        !screenLevels_.empty())
        return screenLevels_;
    screenArea_ = area;
    screenPicture_ = target;
    screenMap_ = differences_.cacheKey();
    const int width = area.width(), height = area.height();
    screenLevels_.assign(static_cast<std::size_t>(width) * height, 0.0f);
    if (width <= 0 || height <= 0)
        return screenLevels_;
    // The cells each device pixel covers, at least one: below one to one, the largest of
    // them, so that a spot is never averaged away.
    const double cellOnScreen = differencesCell_ * target.width() / pictures_.result.width();
    const auto cells = [&](int pixel, double start, int count) {
        const double from = (pixel - start) / cellOnScreen, to = (pixel + 1 - start) / cellOnScreen;
        const int first = std::clamp(static_cast<int>(std::floor(from)), 0, count - 1);
        // At least one cell, so the search for a maximum never gets an empty range. At 4 pixels a
        // cell, pixel 10 covers 2.5 to 2.75 and takes cell 2; at 0.5 it covers 20 to 22 and takes
        // cells 20 and 21.
        const int last = std::clamp(static_cast<int>(std::ceil(to)), first + 1, count);
        return std::pair(first, last);
    };
    // The same for each row, so worked out once.
    std::vector<std::pair<int, int>> columns(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        columns[static_cast<std::size_t>(x)] =
            cells(area.left() + x, target.left(), differences_.width());
    std::vector<float> across(static_cast<std::size_t>(width));
    // The row of cells now held in across, none at first. When magnified, several screen rows fall
    // on one row of cells and reuse it.
    int acrossRow = -1;
    for (int y = 0; y < height; ++y) {
        const auto [top, bottom] = cells(area.top() + y, target.top(), differences_.height());
        float *row = &screenLevels_[static_cast<std::size_t>(y) * width];
        for (int cellRow = top; cellRow < bottom; ++cellRow) {
            if (cellRow != acrossRow) {
                const uchar *levels = differences_.constScanLine(cellRow);
                for (int x = 0; x < width; ++x) {
                    const auto [left, right] = columns[static_cast<std::size_t>(x)];
                    across[static_cast<std::size_t>(x)] =
                        *std::max_element(levels + left, levels + right) / 255.0f;
                }
                acrossRow = cellRow;
            }
            for (int x = 0; x < width; ++x)
                row[x] = std::max(row[x], across[static_cast<std::size_t>(x)]);
        }
    }
    // Spread, then smoothed: a region reads as one, not as scattered dots.
    std::vector<float> line;
    // Rows first, then columns: the two passes together give the largest value in a square of 7 by
    // 7 without searching that square for each pixel.
    for (int y = 0; y < height; ++y)
        SpreadLargest(&screenLevels_[static_cast<std::size_t>(y) * width], width, 1, kSpread, line);
    for (int x = 0; x < width; ++x)
        SpreadLargest(&screenLevels_[static_cast<std::size_t>(x)], height, width, kSpread, line);
    // A lone spot of 1, spread by 3 each way, keeps a mean of 1 at its middle and loses 1/7 with
    // each pixel along a row or column. At 5 pixels it is 2/7, still above kSeen, and at 6 it is
    // 1/7, below it: the outline runs there.
    for (int y = 0; y < height; ++y)
        Smooth(&screenLevels_[static_cast<std::size_t>(y) * width], width, 1, kSpread, line);
    for (int x = 0; x < width; ++x)
        Smooth(&screenLevels_[static_cast<std::size_t>(x)], height, width, kSpread, line);
    return screenLevels_;
}

void CompareView::DrawMarkedResult(QPainter &painter, const QRectF &clip)
{
    const double ratio = devicePixelRatioF();
    const QRectF visible = PictureRect().intersected(QRectF(rect()));
    // The visible picture in device pixels, rounded outwards, on both sides of the divider: were
    // it cut at the divider, each move of that would call for new levels. A QRect made of two
    // points includes the second, hence the - 1.
    const QRect area(QPoint(static_cast<int>(std::floor(visible.left() * ratio)),
                            static_cast<int>(std::floor(visible.top() * ratio))),
                     QPoint(static_cast<int>(std::ceil(visible.right() * ratio)) - 1,
                            static_cast<int>(std::ceil(visible.bottom() * ratio)) - 1));
    const QRectF shownF = clip.intersected(visible);
    if (area.isEmpty() || shownF.isEmpty())
        return;
    const QRect shown = QRect(QPoint(static_cast<int>(std::floor(shownF.left() * ratio)),
                                     static_cast<int>(std::floor(shownF.top() * ratio))),
                              QPoint(static_cast<int>(std::ceil(shownF.right() * ratio)) - 1,
                                     static_cast<int>(std::ceil(shownF.bottom() * ratio)) - 1))
                            .intersected(area);
    const std::vector<float> &levels = ScreenLevels(area);

    // The result as it would be drawn, then each pixel greyed by how little it differs.
    QImage layer(shown.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // The braces end this painter before the loop below writes to the layer's pixels directly.
        QPainter into(&layer);
        // Points are scaled first and shifted second, so view coordinates land on the layer's own
        // pixels and DrawPicture can be used unchanged.
        into.translate(-shown.topLeft());
        into.scale(ratio, ratio);
        if (pictures_.result.hasAlphaChannel() || pictures_.source.hasAlphaChannel())
            into.fillRect(shownF, Checks());
        DrawPicture(into, pictures_.result, pictures_.smallerResults, shownF);
    }
    const auto level = [&](int x, int y) {
        // Beyond the border the nearest level counts, so the picture's or the view's edge is not
        // itself taken for the edge of a region.
        x = std::clamp(x, 0, area.width() - 1);
        y = std::clamp(y, 0, area.height() - 1);
        return levels[static_cast<std::size_t>(y) * area.width() + x];
    };
    for (int y = 0; y < layer.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(layer.scanLine(y));
        // The layer begins at the divider, the levels at the visible picture's corner: this turns
        // one into the other.
        const int ly = y + shown.top() - area.top();
        for (int x = 0; x < layer.width(); ++x) {
            const int lx = x + shown.left() - area.left();
            const float here = level(lx, ly);
            // A line of black inside and white outside where the result starts to differ:
            // one of the two shows on any colour.
            const bool inside = here >= kSeen;
            bool edge = false;
            for (const auto &[dx, dy] : kNeighbours)
                edge = edge || ((level(lx + dx, ly + dy) >= kSeen) != inside);
            if (edge) {
                row[x] = inside ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
                continue;
            }
            // Full grey at 0, half at kSeen and full colour from twice that: a level of 0.25 keeps
            // 0.75 of its colour.
            const float kept = std::clamp(here / (2 * kSeen), 0.0f, 1.0f);
            if (kept < 1)
                row[x] = Mix(Greyed(row[x]), row[x], kept);
        }
    }
    // Divided by the ratio again, so that one pixel of the layer falls on one of the screen.
    painter.drawImage(QRectF(QPointF(shown.topLeft()) / ratio, QSizeF(shown.size()) / ratio),
                      layer);
}

void CompareView::DrawLabels(QPainter &painter, double divider) const
{
    const QRectF picture = PictureRect().intersected(QRectF(rect()));
    const QFontMetricsF metrics(font());
    constexpr double kInset = 8, kPad = 5;
    const auto draw = [&](const QString &text, bool left) {
        if (text.isEmpty())
            return;
        const QSizeF size(metrics.horizontalAdvance(text) + 2 * kPad, metrics.height() + 2 * kPad);
        // Each label on its own side of the divider, hidden where its side is too narrow.
        const QRectF side =
            left ? QRectF(picture.left(), picture.top(), divider - picture.left(), picture.height())
                 : QRectF(divider, picture.top(), picture.right() - divider, picture.height());
        // Room for the inset at both ends: a box 60 wide needs a side of at least 76.
        if (side.width() < size.width() + 2 * kInset || side.height() < size.height() + kInset)
            return;
        const QRectF box(left ? side.left() + kInset : side.right() - kInset - size.width(),
                         side.top() + kInset, size.width(), size.height());
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 170));
        painter.drawRoundedRect(box, 4, 4);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, text);
    };
    draw(sourceLabel_, true);
    draw(resultLabel_, false);
}

void CompareView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(48, 48, 48));
    if (!HasPictures()) {
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, note_);
        return;
    }
    const double divider = DividerX();
    const QRectF view(rect());
    if (pictures_.source.hasAlphaChannel() || pictures_.result.hasAlphaChannel()) {
        // Laid once beneath both halves, before either picture; an opaque one covers it.
        painter.fillRect(PictureRect().intersected(view), Checks());
    }
    DrawPicture(painter, pictures_.source, pictures_.smallerSources,
                QRectF(view.left(), view.top(), divider - view.left(), view.height()));
    const QRectF resultSide(divider, view.top(), view.right() + 1 - divider, view.height());
    if (DifferencesShown())
        DrawMarkedResult(painter, resultSide);
    else
        DrawPicture(painter, pictures_.result, pictures_.smallerResults, resultSide);
    // A light line with a dark edge shows on any picture.
    const QRectF picture = PictureRect().intersected(view);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(0, 0, 0, 160), 3));
    painter.drawLine(QPointF(divider, picture.top()), QPointF(divider, picture.bottom()));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawLine(QPointF(divider, picture.top()), QPointF(divider, picture.bottom()));
    // The handle: a white disc with a dark ring and arrows both ways.
    const QRectF handle = DividerHandle();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(0, 0, 0, 160), 2));
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawEllipse(handle.adjusted(1, 1, -1, -1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(48, 48, 48));
    const QPointF centre = handle.center();
    for (const double side : {-1.0, 1.0}) {
        const QPointF tip = centre + QPointF(side * 8, 0);
        const QPointF points[] = {tip, centre + QPointF(side * 3, -5),
                                  centre + QPointF(side * 3, 5)};
        painter.drawPolygon(points, 3);
    }
    DrawLabels(painter, divider);
}

void CompareView::resizeEvent(QResizeEvent *)
{
    // The fitted scale and the limits of the centre both depend on the view's size. Qt repaints
    // after a resize by itself.
    KeepInside();
}

void CompareView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Shift with another key than an arrow falls through to the switch below.
    if (event->modifiers() & Qt::ShiftModifier) {
        // Pans a tenth of the view.
        const double step = 0.1 / Scale();
        const QPointF by = key == Qt::Key_Left    ? QPointF(-width() * step, 0)
                           : key == Qt::Key_Right ? QPointF(width() * step, 0)
                           : key == Qt::Key_Up    ? QPointF(0, -height() * step)
                           : key == Qt::Key_Down  ? QPointF(0, height() * step)
                                                  : QPointF();
        if (!by.isNull()) {
            centre_ += by;
            KeepInside();
            update();
            return;
        }
    }
    switch (key) {
    case Qt::Key_0:
        SetZoom(kFit);
        return;
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_4:
        // The key codes of the digits follow one another, so the difference is the digit and thus
        // the zoom.
        SetZoom(key - Qt::Key_0);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        emit dividerKey(key);
        return;
    default:
        // The base class leaves the key unhandled, so that it can reach the parent.
        QWidget::keyPressEvent(event);
    }
}

void CompareView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !HasPictures())
        return;
    dragFrom_ = event->position();
    drag_ = OnDivider(event->position()) ? Drag::Divider : Drag::Pan;
}

void CompareView::mouseMoveEvent(QMouseEvent *event)
{
    if (drag_ == Drag::None) {
        if (HasPictures() && OnDivider(event->position()))
            setCursor(Qt::SplitHCursor);
        else
            unsetCursor();
        return;
    }
    if (drag_ == Drag::Divider) {
        const QRectF visible = PictureRect().intersected(QRectF(rect()));
        // Rounded to whole percent of the visible part: 300 between 100 and 500 gives 50. Pointers
        // beyond the picture give 0 or 100.
        if (visible.width() > 0)
            emit dividerMoved(static_cast<int>(std::lround(
                100 *
                std::clamp((event->position().x() - visible.left()) / visible.width(), 0.0, 1.0))));
    } else if (drag_ == Drag::Pan) {
        // Subtracted, because the picture follows the hand: 20 to the right at scale 2 moves the
        // centre 10 pixels to the left.
        centre_ -= (event->position() - dragFrom_) / Scale();
        // The next move is counted from here, so no distance is added twice.
        dragFrom_ = event->position();
        KeepInside();
        update();
    }
}

void CompareView::mouseReleaseEvent(QMouseEvent *)
{
    drag_ = Drag::None;
}

void CompareView::leaveEvent(QEvent *)
{
    // During a drag the cursor keeps its shape, even outside the view.
    if (drag_ == Drag::None)
        unsetCursor();
}

bool CompareView::OnDivider(QPointF at) const
{
    const QPointF fromHandle = at - DividerHandle().center();
    // The line can be gripped at any height, as only the horizontal distance counts; the handle is
    // tested as a circle, with squares to save the root.
    return std::abs(at.x() - DividerX()) <= kDividerGrip ||
           QPointF::dotProduct(fromHandle, fromHandle) <= kHandleRadius * kHandleRadius;
}

void CompareView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier) || event->angleDelta().y() == 0) {
        // Left to the parent, which may scroll with it.
        event->ignore();
        return;
    }
    const auto at = std::find(kZooms.begin(), kZooms.end(), zoom_) - kZooms.begin();
    // One step an event, whatever the size of the turn. At either end the zoom stays the same and
    // ZoomAbout returns at once.
    const auto next = std::clamp<long>(at + (event->angleDelta().y() > 0 ? 1 : -1), 0,
                                       static_cast<long>(kZooms.size()) - 1);
    ZoomAbout(kZooms[static_cast<std::size_t>(next)], event->position());
}
