#include "windows/compareview.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

constexpr std::array kZooms = {CompareView::kFit, 1, 2, 4};

// How near the divider a press takes hold of it, in the view's pixels.
constexpr double kDividerGrip = 6;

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
    painter.end();
    return QBrush(tile);
}

} // namespace

CompareView::CompareView(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(240, 160);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CompareView::SetPictures(Pictures pictures)
{
    pictures_ = std::move(pictures);
    differences_ = QImage();
    note_.clear();
    centre_ = QPointF(pictures_.source.width() / 2.0, pictures_.source.height() / 2.0);
    KeepInside();
    update();
}

void CompareView::Clear(const QString &note)
{
    pictures_ = {};
    differences_ = QImage();
    note_ = note;
    update();
}

void CompareView::SetDifferences(QImage overlay)
{
    differences_ = std::move(overlay);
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

void CompareView::SetDivider(int percent)
{
    divider_ = std::clamp(percent, 0, 100);
    update();
}

double CompareView::Scale() const
{
    const QSize picture = pictures_.source.size();
    const double ratio = devicePixelRatioF();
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
    const QSizeF size(pictures_.source.width() * scale, pictures_.source.height() * scale);
    const QPointF topLeft(width() / 2.0 - centre_.x() * scale,
                          height() / 2.0 - centre_.y() * scale);
    return QRectF(topLeft, size);
}

double CompareView::DividerX() const
{
    const QRectF visible = PictureRect().intersected(QRectF(rect()));
    return visible.left() + visible.width() * divider_ / 100.0;
}

void CompareView::KeepInside()
{
    const double scale = Scale();
    const QSizeF picture = pictures_.source.size();
    // Along each side: the centre where the picture is smaller than the view, else no
    // further than shows its edge at the view's edge.
    const auto keep = [](double centre, double length, double view) {
        if (length <= view)
            return length / 2;
        return std::clamp(centre, view / 2, length - view / 2);
    };
    centre_ = QPointF(keep(centre_.x(), picture.width(), width() / scale),
                      keep(centre_.y(), picture.height(), height() / scale));
}

void CompareView::ZoomAbout(int zoom, QPointF at)
{
    if (zoom == zoom_ || std::find(kZooms.begin(), kZooms.end(), zoom) == kZooms.end())
        return;
    // The picture's point under `at` stays under it.
    const double before = Scale();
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
    const QImage *picture = &full;
    for (const QImage &copy : smaller)
        if (copy.width() >= screenPixels)
            picture = &copy;
    const double toPicture = picture->width() / target.width();
    const QRectF from((shown.left() - target.left()) * toPicture,
                      (shown.top() - target.top()) * toPicture, shown.width() * toPicture,
                      shown.height() * toPicture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, Scale() * devicePixelRatioF() < 1);
    painter.drawImage(shown, *picture, from);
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
        painter.fillRect(PictureRect().intersected(view), Checks());
    }
    DrawPicture(painter, pictures_.source, pictures_.smallerSources,
                QRectF(view.left(), view.top(), divider - view.left(), view.height()));
    DrawPicture(painter, pictures_.result, pictures_.smallerResults,
                QRectF(divider, view.top(), view.right() + 1 - divider, view.height()));
    if (differencesShown_ && !differences_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(PictureRect(), differences_);
    }
    // A light line with a dark edge shows on any picture.
    const QRectF picture = PictureRect().intersected(view);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(0, 0, 0, 160), 3));
    painter.drawLine(QPointF(divider, picture.top()), QPointF(divider, picture.bottom()));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawLine(QPointF(divider, picture.top()), QPointF(divider, picture.bottom()));
}

void CompareView::resizeEvent(QResizeEvent *)
{
    KeepInside();
}

void CompareView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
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
        SetZoom(key - Qt::Key_0);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        emit dividerKey(key);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CompareView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !HasPictures())
        return;
    dragFrom_ = event->position();
    drag_ =
        std::abs(event->position().x() - DividerX()) <= kDividerGrip ? Drag::Divider : Drag::Pan;
}

void CompareView::mouseMoveEvent(QMouseEvent *event)
{
    if (drag_ == Drag::Divider) {
        const QRectF visible = PictureRect().intersected(QRectF(rect()));
        if (visible.width() > 0)
            emit dividerMoved(static_cast<int>(std::lround(
                100 *
                std::clamp((event->position().x() - visible.left()) / visible.width(), 0.0, 1.0))));
    } else if (drag_ == Drag::Pan) {
        centre_ -= (event->position() - dragFrom_) / Scale();
        dragFrom_ = event->position();
        KeepInside();
        update();
    }
}

void CompareView::mouseReleaseEvent(QMouseEvent *)
{
    drag_ = Drag::None;
}

void CompareView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier) || event->angleDelta().y() == 0) {
        event->ignore();
        return;
    }
    const auto at = std::find(kZooms.begin(), kZooms.end(), zoom_) - kZooms.begin();
    const auto next = std::clamp<long>(at + (event->angleDelta().y() > 0 ? 1 : -1), 0,
                                       static_cast<long>(kZooms.size()) - 1);
    ZoomAbout(kZooms[static_cast<std::size_t>(next)], event->position());
}
