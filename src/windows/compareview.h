#pragma once

#include <vector>

#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>

// One picture with a vertical divider: the source left of it, the result right of it,
// at the same place and scale, and over both, when shown, where the eye would see them
// differ. It draws only what it is given; preparing the pictures is for a worker.
class CompareView : public QWidget {
    Q_OBJECT

public:
    // The zoom levels: 0 fits the picture to the view, 1 shows one picture pixel on one
    // pixel of the screen, 2 and 4 enlarge it that many times.
    static constexpr int kFit = 0;

    // Pictures of one size, each with its smaller copies (each half the one before) for
    // drawing below one to one without reading every pixel. The source may be smaller
    // for a while, drawn over the result's place: the result's size is the picture's.
    struct Pictures {
        QImage source;
        QImage result;
        std::vector<QImage> smallerSources;
        std::vector<QImage> smallerResults;
    };

    explicit CompareView(QWidget *parent = nullptr);

    void SetPictures(Pictures pictures);
    // The source in its place, where it was shown from a reduced copy; the rest kept.
    void SetSource(QImage source, std::vector<QImage> smaller);
    void Clear(const QString &note);
    bool HasPictures() const { return !pictures_.source.isNull(); }
    // What it says in place of the pictures: "Opening...", why they could not be read.
    const QString &Note() const { return note_; }
    // Where the eye would see the result differ: one level a cell of cell × cell picture
    // pixels (Grayscale8, 0 unseen to 255 clearly seen). Shown, the result keeps its colours
    // where it differs, outlined, and is greyed elsewhere; the source is drawn as it is.
    void SetDifferences(QImage levels, double cell);
    void ShowDifferences(bool shown);
    bool DifferencesShown() const { return differencesShown_ && !differences_.isNull(); }
    const QImage &Differences() const { return differences_; }
    double DifferencesCell() const { return differencesCell_; }
    // What each side is called on the picture: its name and its file's size.
    void SetLabels(const QString &source, const QString &result);
    const QString &SourceLabel() const { return sourceLabel_; }
    const QString &ResultLabel() const { return resultLabel_; }

    int Zoom() const { return zoom_; }
    void SetZoom(int zoom);
    // Where the divider stands, from 0 (all result) to 100 (all source) % of the picture's
    // visible width.
    void SetDivider(int percent);

    // Where the picture lies in the view, in the view's coordinates, and the divider's x.
    QRectF PictureRect() const;
    double DividerX() const;
    // The divider's handle, a grip at the middle of its line.
    QRectF DividerHandle() const;

signals:
    void dividerMoved(int percent);
    void zoomChanged(int zoom);
    // Left, Right, Home, End on the view: for the divider's own control.
    void dividerKey(int key);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // The view's pixels per picture pixel.
    double Scale() const;
    void ZoomAbout(int zoom, QPointF at);
    // Keeps the centre where the picture covers the view, or centred where it is smaller.
    void KeepInside();
    void DrawPicture(QPainter &painter, const QImage &full, const std::vector<QImage> &smaller,
                     const QRectF &clip) const;
    // The result within clip, greyed where it does not differ and outlined where it does.
    void DrawMarkedResult(QPainter &painter, const QRectF &clip);
    // The differences' share (0 to 1) at each device pixel of the visible picture.
    const std::vector<float> &ScreenLevels(const QRect &area);
    void DrawLabels(QPainter &painter, double divider) const;
    // Whether a press there takes hold of the divider: near its line or on its handle.
    bool OnDivider(QPointF at) const;

    Pictures pictures_;
    QString note_;
    QImage differences_;
    double differencesCell_ = 1;
    bool differencesShown_ = false;
    QString sourceLabel_;
    QString resultLabel_;
    // ScreenLevels' last answer, kept while the picture lies where it did: moving the
    // divider draws again without pooling the map again.
    std::vector<float> screenLevels_;
    QRect screenArea_;
    QRectF screenPicture_;
    qint64 screenMap_ = 0;
    int zoom_ = kFit;
    int divider_ = 50;
    QPointF centre_; // the picture's point at the view's centre
    enum class Drag { None, Divider, Pan } drag_ = Drag::None;
    QPointF dragFrom_;
};
