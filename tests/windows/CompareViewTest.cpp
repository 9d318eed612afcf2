// The compare view, on a picture whose result differs from its source in a known place.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "core/image/Conversion.h"
#include "core/image/LookDistance.h"
#include "core/image/SizeReport.h"
#include "core/image/jpeg/JpegEncoder.h"
#include "core/platform/files.h"
#include "support/TestSupport.h"
#include "ui_Unit1.h"
#include "ui_uFrmFilters.h"
#include "windows/picturefiles.h"
#include "windows/spinedit.h"
#include "windows/uFrmCompare.h"

namespace {

// Where the picture has detail: one-pixel red and green checks, which a JPEG at half
// chroma blurs to yellow, on flat gray, which it keeps.
const QRect kChecks(176, 112, 32, 32);
constexpr int kWidth = 384;

class CompareView_ : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeImage(folder / "in.png",
                  {"-size", "384x256", "xc:rgb(128,128,128)", "(", "-size", "32x32", "xc:", "-fx",
                   "(i+j)%2 ? rgb(0,255,0) : rgb(255,0,0)", ")", "-geometry", "+176+112",
                   "-composite"});
        windows.frmFilters->Controls()->spQuality->SetValue(60);
    }

    void Optimize(const std::string &input)
    {
        TForm1 *form = windows.form1;
        form->ui->edInputFile->setText(QString::fromStdString(input));
        form->ui->edOutputFile->setText(QString::fromStdString(folder / "out.jpg"));
        QTest::mouseClick(form->ui->Button5, Qt::LeftButton);
    }

    TFrmCompare *Open()
    {
        QTest::mouseClick(windows.form1->ui->btnCompare, Qt::LeftButton);
        TFrmCompare *compare = windows.form1->FrmCompare();
        EXPECT_TRUE(QTest::qWaitFor([&] { return compare->PicturesShown(); }, 10000));
        compare->resize(720, 520);
        QApplication::processEvents();
        return compare;
    }

    // The view as drawn, and the pixel of the picture under a point of it.
    static QImage Drawn(CompareView *view) { return view->grab().toImage(); }
    static QPoint PictureAt(CompareView *view, QPoint at)
    {
        const QRectF picture = view->PictureRect();
        const double scale = picture.width() / kWidth;
        return QPoint(static_cast<int>((at.x() - picture.left()) / scale),
                      static_cast<int>((at.y() - picture.top()) / scale));
    }

    ProgramWindows windows;
    NoticeCatcher notices;
    TempFolder folder;
};

} // namespace

TEST_F(CompareView_, TheSourceIsLeftOfTheDividerAndTheResultRightAtOneToOne)
{
    Optimize(folder / "in.png");
    ASSERT_TRUE(windows.form1->ui->btnCompare->isEnabled());
    TFrmCompare *compare = Open();
    EXPECT_EQ(compare->windowTitle(), QStringLiteral("Compare"));
    CompareView *view = compare->View();
    QTest::keyClick(view, Qt::Key_1);
    EXPECT_EQ(compare->ZoomBox()->currentText(), QStringLiteral("100 %"));
    // One pixel of the picture on one of the screen.
    EXPECT_EQ(view->PictureRect().size(), QSizeF(384, 256));
    EXPECT_EQ(compare->Divider()->value(), 50);

    const QImage source(QString::fromStdString(folder / "in.png"));
    const QImage result(QString::fromStdString(folder / "out.jpg"));
    ASSERT_NE(source.pixel(kChecks.center()), result.pixel(kChecks.center()));
    const QImage drawn = Drawn(view);
    const int divider = static_cast<int>(view->DividerX());
    int fromSource = 0, fromResult = 0;
    for (int x = static_cast<int>(view->PictureRect().left()) + kChecks.left();
         x < view->PictureRect().left() + kChecks.right(); ++x) {
        // A row of the checks above the divider's handle.
        const int y = static_cast<int>(view->PictureRect().top()) + kChecks.top();
        if (std::abs(x - divider) <= 2 ||
            view->DividerHandle().adjusted(-1, -1, 1, 1).contains(x, y))
            continue; // the divider's own line and handle
        const QPoint at = PictureAt(view, QPoint(x, y));
        const QImage &expected = x < divider ? source : result;
        EXPECT_EQ(drawn.pixel(x, y), expected.pixel(at)) << x;
        ++(x < divider ? fromSource : fromResult);
    }
    EXPECT_GT(fromSource, 8);
    EXPECT_GT(fromResult, 8);
    // The run's sizes and quality, as the result line gives them.
    EXPECT_TRUE(compare->Line()->text().contains(QStringLiteral("), quality 60")))
        << compare->Line()->text().toStdString();
}

TEST_F(CompareView_, KeysMoveTheDividerAndChangeTheZoom)
{
    Optimize(folder / "in.png");
    TFrmCompare *compare = Open();
    CompareView *view = compare->View();
    struct Case {
        int key;
        int divider;
        QString zoom;
    };
    const Case cases[] = {
        {Qt::Key_Right, 51, QStringLiteral("Fit")}, {Qt::Key_Left, 50, QStringLiteral("Fit")},
        {Qt::Key_End, 100, QStringLiteral("Fit")},  {Qt::Key_Home, 0, QStringLiteral("Fit")},
        {Qt::Key_2, 0, QStringLiteral("200 %")},    {Qt::Key_4, 0, QStringLiteral("400 %")},
        {Qt::Key_0, 0, QStringLiteral("Fit")},
    };
    for (const Case &c : cases) {
        QTest::keyClick(view, static_cast<Qt::Key>(c.key));
        EXPECT_EQ(compare->Divider()->value(), c.divider) << c.key;
        EXPECT_EQ(compare->ZoomBox()->currentText(), c.zoom) << c.key;
    }
    // At 400 % each picture pixel is four of the screen's, and Shift with an arrow pans.
    QTest::keyClick(view, Qt::Key_4);
    EXPECT_EQ(view->PictureRect().width(), 4 * kWidth);
    const double left = view->PictureRect().left();
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_LT(view->PictureRect().left(), left);
    // The divider's control follows the mouse too.
    QTest::keyClick(view, Qt::Key_0);
    const QRectF picture = view->PictureRect();
    const int y = static_cast<int>(picture.center().y());
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(static_cast<int>(view->DividerX()), y));
    QTest::mouseMove(view, QPoint(static_cast<int>(picture.left() + picture.width() * 0.75), y));
    QTest::mouseRelease(view, Qt::LeftButton, {},
                        QPoint(static_cast<int>(picture.left() + picture.width() * 0.75), y));
    EXPECT_NEAR(compare->Divider()->value(), 75, 1);
}

TEST_F(CompareView_, DifferencesMarkTheChangedPlaceAndNotTheRest)
{
    Optimize(folder / "in.png");
    TFrmCompare *compare = Open();
    CompareView *view = compare->View();
    ASSERT_TRUE(QTest::qWaitFor([&] { return compare->DifferencesReady(); }, 10000));
    const QImage plain = Drawn(view);
    compare->DifferencesSwitch()->setChecked(true);
    QApplication::processEvents();
    const QImage marked = Drawn(view);
    const auto at = [&](QPoint picture) {
        const QRectF rect = view->PictureRect();
        const double scale = rect.width() / kWidth;
        return QPoint(static_cast<int>(rect.left() + (picture.x() + 0.5) * scale),
                      static_cast<int>(rect.top() + (picture.y() + 0.5) * scale));
    };
    // Where the checks were blurred (right of the divider, the result's yellow) the result
    // keeps its colours, outlined in black inside and white outside; the flat gray far
    // from them, greyed, is the gray it was; the source is drawn as it is.
    const QPoint changed = at(QPoint(kChecks.center().x() + 6, kChecks.top() + 4));
    ASSERT_GT(changed.x(), view->DividerX() + 2);
    EXPECT_EQ(marked.pixel(changed), plain.pixel(changed));
    for (const QPoint flat : {QPoint(10, 10), QPoint(370, 240), QPoint(20, 240)})
        EXPECT_EQ(marked.pixel(at(flat)), plain.pixel(at(flat))) << flat.x() << "," << flat.y();
    bool black = false, white = false;
    for (int x = at(QPoint(kChecks.right() + 1, 0)).x(); x < at(QPoint(kWidth - 8, 0)).x(); ++x) {
        black = black || marked.pixel(x, changed.y()) == qRgb(0, 0, 0);
        white = white || marked.pixel(x, changed.y()) == qRgb(255, 255, 255);
    }
    EXPECT_TRUE(black && white);
    const QRectF picture = view->PictureRect();
    for (int y = static_cast<int>(picture.top()); y < picture.bottom(); y += 3)
        for (int x = static_cast<int>(picture.left()); x < view->DividerX() - 2; x += 3)
            if (!view->DividerHandle().adjusted(-1, -1, 1, 1).contains(x, y))
                ASSERT_EQ(marked.pixel(x, y), plain.pixel(x, y)) << x << "," << y;
}

TEST_F(CompareView_, OnlyTheLastRunThatSucceededCanBeCompared)
{
    EXPECT_FALSE(windows.form1->ui->btnCompare->isEnabled());
    Optimize(folder / "in.png");
    EXPECT_TRUE(windows.form1->ui->btnCompare->isEnabled());
    TFrmCompare *compare = Open();
    ASSERT_TRUE(compare->isVisible());
    // A new run closes the view, and a failed one leaves nothing to compare.
    WriteFile(folder / "broken.png", "not an image");
    Optimize(folder / "broken.png");
    EXPECT_FALSE(compare->isVisible());
    EXPECT_FALSE(windows.form1->ui->btnCompare->isEnabled());
    Optimize(folder / "in.png");
    EXPECT_TRUE(windows.form1->ui->btnCompare->isEnabled());
    // Esc closes it, and what it held goes.
    compare = Open();
    QTest::keyClick(compare, Qt::Key_Escape);
    EXPECT_FALSE(compare->isVisible());
    EXPECT_FALSE(compare->PicturesShown());
}

namespace {

// The picture the other formats are shown on: a gradient with a transparent corner.
const QRect kClear(0, 0, 96, 64);

struct FormatCase {
    const char *choice;
    const char *extension;
};

class CompareFormats : public CompareView_, public testing::WithParamInterface<FormatCase> {};

} // namespace

TEST_P(CompareFormats, TheResultIsShownWithItsTransparencyAndItsDifferences)
{
    const FormatCase &c = GetParam();
    MakeImage(folder / "clear.png",
              {"-size", "384x256", "gradient:red-blue", "-alpha", "set", "(", "-size", "96x64",
               "xc:none", ")", "-geometry", "+0+0", "-compose", "Copy", "-composite"});
    QComboBox *formats = windows.frmFilters->Controls()->cbOutputFormat;
    formats->setCurrentIndex(formats->findText(QString::fromUtf8(c.choice)));
    ASSERT_EQ(formats->currentText(), QString::fromUtf8(c.choice));
    const std::string output = folder / (std::string("out") + c.extension);
    TForm1 *form = windows.form1;
    form->ui->edInputFile->setText(QString::fromStdString(folder / "clear.png"));
    form->ui->edOutputFile->setText(QString::fromStdString(output));
    QTest::mouseClick(form->ui->Button5, Qt::LeftButton);
    ASSERT_TRUE(form->ui->btnCompare->isEnabled());
    TFrmCompare *compare = Open();
    ASSERT_TRUE(compare->PicturesShown()) << compare->Line()->text().toStdString();
    CompareView *view = compare->View();
    QTest::keyClick(view, Qt::Key_1);
    compare->Divider()->setValue(0); // all of it the result
    ASSERT_EQ(view->PictureRect().size(), QSizeF(384, 256));
    const QImage drawn = Drawn(view);
    const QPoint origin = view->PictureRect().topLeft().toPoint();

    // Where it is opaque, the colours the encoder was given, within a lossy file's error.
    const QImage source = QImage(QString::fromStdString(folder / "clear.png"));
    for (const QPoint at : {QPoint(200, 20), QPoint(40, 120), QPoint(300, 200), QPoint(190, 250)}) {
        const QRgb expected = source.pixel(at), shown = drawn.pixel(origin + at);
        EXPECT_NEAR(qRed(shown), qRed(expected), 12) << at.x() << "," << at.y();
        EXPECT_NEAR(qGreen(shown), qGreen(expected), 12) << at.x() << "," << at.y();
        EXPECT_NEAR(qBlue(shown), qBlue(expected), 12) << at.x() << "," << at.y();
    }
    // Where it is transparent, light and dark gray squares, not the view's own background.
    std::set<QRgb> clear;
    for (int y = kClear.top() + 2; y < kClear.bottom(); y += 4)
        for (int x = kClear.left() + 2; x < kClear.right(); x += 4)
            clear.insert(drawn.pixel(origin + QPoint(x, y)));
    EXPECT_EQ(clear, (std::set<QRgb>{qRgb(153, 153, 153), qRgb(204, 204, 204)}));

    // The eye model measures it too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return compare->DifferencesReady(); }, 20000));
    EXPECT_TRUE(compare->DifferencesSwitch()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, CompareFormats,
                         testing::Values(FormatCase{"PNG", ".png"}, FormatCase{"WebP", ".webp"},
                                         FormatCase{"AVIF", ".avif"}),
                         [](const testing::TestParamInfo<FormatCase> &info) {
                             return std::string(info.param.choice);
                         });

namespace {

// How far a pixel is from gray: the largest of its channels less the smallest.
int Colourfulness(QRgb pixel)
{
    return std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) -
           std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
}

double MeanColourfulness(const QImage &image, const QRect &area)
{
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            sum += Colourfulness(image.pixel(x, y));
    return sum / (area.width() * area.height());
}

// The screen's rectangle of a rectangle of the picture, shrunk by inset pixels each side.
QRect OnScreen(const CompareView *view, const QRect &picture, int pictureWidth, int inset)
{
    const QRectF rect = view->PictureRect();
    const double scale = rect.width() / pictureWidth;
    return QRectF(rect.left() + picture.left() * scale, rect.top() + picture.top() * scale,
                  picture.width() * scale, picture.height() * scale)
        .toAlignedRect()
        .adjusted(inset, inset, -inset, -inset);
}

} // namespace

// A red photo: an orange disc on red, and a square of one-pixel red and orange checks that
// the JPEG's halved chroma blurs. Shown fitted, the differing square keeps its colours and the
// rest is greyed, where a red overlay would vanish on the red.
TEST_F(CompareView_, OnARedPhotoTheDifferingPlaceStandsOutAtFit)
{
    const QRect square(1000, 300, 240, 240);
    constexpr int kPhotoWidth = 1600;
    MakeImage(folder / "red.png",
              {"-size", "1600x1000", "xc:rgb(200,16,8)", "-fill", "rgb(255,110,0)", "-draw",
               "circle 400,500 400,250", "(", "-size", "240x240", "xc:", "-fx",
               "(i+j)%2 ? rgb(255,150,0) : rgb(200,0,40)", ")", "-geometry", "+1000+300",
               "-composite"});
    Optimize(folder / "red.png");
    ASSERT_TRUE(windows.form1->ui->btnCompare->isEnabled());
    TFrmCompare *compare = Open();
    CompareView *view = compare->View();
    ASSERT_TRUE(QTest::qWaitFor([&] { return compare->DifferencesReady(); }, 30000));
    ASSERT_EQ(compare->ZoomBox()->currentText(), QStringLiteral("Fit"));
    ASSERT_LT(view->PictureRect().width(), kPhotoWidth / 2);
    compare->Divider()->setValue(0); // all of it the result
    const QImage plain = Drawn(view);
    compare->DifferencesSwitch()->setChecked(true);
    QApplication::processEvents();
    const QImage marked = Drawn(view);

    const QRect inside = OnScreen(view, square, kPhotoWidth, 6);
    EXPECT_GT(MeanColourfulness(marked, inside), 0.8 * MeanColourfulness(plain, inside));
    // Far from the square and the disc's edge, on the red.
    for (const QRect far : {QRect(1300, 700, 200, 200), QRect(40, 40, 200, 100)}) {
        const QRect outside = OnScreen(view, far, kPhotoWidth, 0);
        ASSERT_GT(MeanColourfulness(plain, outside), 150);
        EXPECT_LT(MeanColourfulness(marked, outside), 16) << far.x();
    }
    // The square's edge is outlined, dark inside and light outside.
    int darkest = 255, lightest = 0;
    for (int x = OnScreen(view, square, kPhotoWidth, -16).left(); x < inside.left(); ++x) {
        const int light = qGray(marked.pixel(x, inside.center().y()));
        darkest = std::min(darkest, light);
        lightest = std::max(lightest, light);
    }
    EXPECT_LT(darkest, 30);
    EXPECT_GT(lightest, 225);
}

// Fitted to a quarter of its size, a picture whose differences are single pixels: each
// screen pixel shows the largest of the pixels it covers, so that a sparse scatter reads as
// one region and a lone pixel is not averaged away.
TEST(CompareViewAlone, AtFitEachScreenPixelShowsTheLargestDifferenceItCovers)
{
    constexpr int kWidth = 2400, kHeight = 1600;
    QImage orange(kWidth, kHeight, QImage::Format_RGB32);
    orange.fill(qRgb(255, 140, 0));
    QImage levels(kWidth, kHeight, QImage::Format_Grayscale8);
    levels.fill(0);
    const QRect scatter(1200, 600, 400, 400);
    for (int y = scatter.top(); y <= scatter.bottom(); y += 7)
        for (int x = scatter.left() + (y % 3); x <= scatter.right(); x += 7)
            levels.scanLine(y)[x] = 255;
    const QPoint lone(400, 1300);
    levels.scanLine(lone.y())[lone.x()] = 255;

    CompareView view;
    view.resize(600, 400);
    view.SetPictures({orange, orange, {}, {}});
    view.SetDivider(0);
    view.SetDifferences(levels, 1);
    view.ShowDifferences(true);
    ASSERT_EQ(view.PictureRect(), QRectF(0, 0, 600, 400));
    const QImage drawn = view.grab().toImage();
    const auto kept = [&](QPoint at) { return Colourfulness(drawn.pixel(at)) > 200; };
    for (int y = scatter.top() / 4 + 3; y < scatter.bottom() / 4 - 3; ++y)
        for (int x = scatter.left() / 4 + 3; x < scatter.right() / 4 - 3; ++x)
            ASSERT_TRUE(kept(QPoint(x, y))) << x << "," << y;
    EXPECT_TRUE(kept(lone / 4));
    for (const QPoint far : {QPoint(50, 50), QPoint(550, 50), QPoint(200, 200)})
        EXPECT_LT(Colourfulness(drawn.pixel(far)), 16) << far.x() << "," << far.y();
}

// Each side is named on the picture with its file's size, as the program writes sizes.
TEST_F(CompareView_, EachSideIsNamedWithItsSize)
{
    Optimize(folder / "in.png");
    TFrmCompare *compare = windows.form1->FrmCompare();
    CompareSubject row; // as a batch's row opens it: no pixels, the source's path
    row.output = folder / "out.jpg";
    row.sourcePath = folder / "in.png";
    row.options = windows.frmFilters->Options();
    row.converterFolder = ExecutableFolder() + "library";
    compare->ShowRun(row);
    ASSERT_TRUE(QTest::qWaitFor([&] { return compare->PicturesShown(); }, 10000));
    compare->resize(720, 520);
    QApplication::processEvents();
    const auto size = [](const std::string &path) {
        return QString::fromStdString(ReadableSize(std::filesystem::file_size(path)));
    };
    CompareView *view = compare->View();
    EXPECT_EQ(view->SourceLabel(), QStringLiteral("Source: ") + size(folder / "in.png"));
    EXPECT_EQ(view->ResultLabel(), QStringLiteral("Result: ") + size(folder / "out.jpg"));
    // Drawn dark in the source's top left corner, over the flat gray.
    const QImage drawn = Drawn(view);
    const QPoint corner = view->PictureRect().topLeft().toPoint() + QPoint(12, 12);
    EXPECT_LT(qGray(drawn.pixel(corner)), 80);
}

// The divider's handle takes hold of it beside its line, and the zoom's keys work wherever
// the focus is in the window.
TEST_F(CompareView_, TheHandleMovesTheDividerAndTheZoomKeysWorkAnywhere)
{
    Optimize(folder / "in.png");
    TFrmCompare *compare = Open();
    CompareView *view = compare->View();
    const QRectF handle = view->DividerHandle();
    const QPoint grip = (handle.center() + QPointF(handle.width() / 2 - 3, 0)).toPoint();
    ASSERT_GT(grip.x(), view->DividerX() + 8);
    QMouseEvent hover(QEvent::MouseMove, grip, view->mapToGlobal(grip), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view, &hover);
    EXPECT_EQ(view->cursor().shape(), Qt::SplitHCursor);
    const QRectF picture = view->PictureRect();
    const QPoint to(static_cast<int>(picture.left() + picture.width() * 0.8), grip.y());
    QTest::mousePress(view, Qt::LeftButton, {}, grip);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    EXPECT_NEAR(compare->Divider()->value(), 80, 2);

    struct Case {
        QWidget *focus;
        Qt::Key key;
        QString zoom;
    };
    const Case cases[] = {
        {compare->Divider(), Qt::Key_2, QStringLiteral("200 %")},
        {compare->DifferencesSwitch(), Qt::Key_4, QStringLiteral("400 %")},
        {compare->ZoomBox(), Qt::Key_1, QStringLiteral("100 %")},
        {compare->Divider(), Qt::Key_0, QStringLiteral("Fit")},
    };
    compare->activateWindow();
    for (const Case &c : cases) {
        c.focus->setFocus();
        QTest::keyClick(c.focus, c.key);
        EXPECT_EQ(compare->ZoomBox()->currentText(), c.zoom) << c.key;
    }
    EXPECT_EQ(compare->Divider()->value(), 80);
}

// At the window's smallest the divider's slider still has room to be dragged.
TEST_F(CompareView_, TheDividerKeepsItsWidthAtTheSmallestWindow)
{
    Optimize(folder / "in.png");
    TFrmCompare *compare = Open();
    compare->resize(1, 1);
    QApplication::processEvents();
    EXPECT_GE(compare->Divider()->width(), 200);
    EXPECT_LE(compare->width(), 640);
}

// A first map of both pictures reduced comes before the whole; a new pair supersedes the
// one being measured, and nothing is left running once the view closes.
TEST_F(CompareView_, AFirstMapComesBeforeTheWholeAndNothingOutlivesThePair)
{
    MakeImage(folder / "large.png", {"-size", "2000x1500", "plasma:red-blue", "-blur", "0x1"});
    Optimize(folder / "large.png");
    TFrmCompare *compare = Open();
    std::vector<std::string> order;
    QObject::connect(compare, &TFrmCompare::firstDifferencesReady,
                     [&] { order.push_back("first"); });
    QObject::connect(compare, &TFrmCompare::differencesReady, [&] { order.push_back("whole"); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return compare->DifferencesReady(); }, 30000));
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order.front(), "first");
    EXPECT_EQ(order.back(), "whole");

    // The large pair again, and at once the small one: only the small one's map is taken.
    CompareSubject large;
    large.output = folder / "out.jpg";
    large.sourcePath = folder / "large.png";
    large.options = windows.frmFilters->Options();
    large.converterFolder = ExecutableFolder() + "library";
    compare->ShowRun(large);
    Optimize(folder / "in.png");
    compare = Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return compare->DifferencesReady(); }, 30000));
    EXPECT_EQ(compare->View()->PictureRect().width(),
              compare->View()->PictureRect().height() * 1.5);
    QApplication::processEvents();
    EXPECT_TRUE(compare->DifferencesReady());

    compare->DifferencesSwitch()->setChecked(true);
    compare->ShowRun(large);
    compare->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !compare->Working(); }, 10000));
}

// From a batch's row the source is converted again: a first map, from the source the
// converter reduced, shows the changed place where it is, the picture turned and its
// colours made sRGB's as the whole is; the whole map is the one of the pixels at hand.
TEST_F(CompareView_, FromABatchsRowTheFirstMapReadsAsTheWholeAndTheWholeIsTheSame)
{
    // Seen 2000 × 1500, stored a quarter turn from that in a wide profile.
    const std::string wide = "/usr/share/color/icc/colord/AdobeRGB1998.icc";
    MakeImage(folder / "turned.jpg",
              {"-size", "2000x1500", "-seed", "5", "plasma:gray40-gray70", "-blur", "0x2",
               "-profile", "/usr/share/color/icc/colord/sRGB.icc", "-profile", wide, "-rotate",
               "-90", "-quality", "95"});
    ASSERT_EQ(Capture("/usr/bin/exiftool",
                      {"-q", "-overwrite_original", "-Orientation#=6", folder / "turned.jpg"})
                  .first,
              0);
    // The result: the converter's pixels with a red place near the seen top left.
    const QRect changed(200, 100, 240, 160);
    ConversionOptions options = windows.frmFilters->Options();
    options.format = OutputFormat::Png;
    const auto pixels =
        ConverterPixelsOf(folder / "turned.jpg", options, ExecutableFolder() + "library");
    ASSERT_TRUE(pixels);
    ASSERT_EQ(pixels->width, 2000);
    QImage result = ImageOf(pixels).copy();
    QPainter(&result).fillRect(changed, Qt::red);
    ASSERT_TRUE(result.save(QString::fromStdString(folder / "result.png")));

    TFrmCompare *compare = windows.form1->FrmCompare();
    CompareSubject subject;
    subject.output = folder / "result.png";
    subject.sourcePath = folder / "turned.jpg";
    subject.options = options;
    subject.converterFolder = ExecutableFolder() + "library";
    CompareSubject atHand = subject;
    atHand.source = pixels;
    compare->ShowRun(atHand);
    ASSERT_TRUE(QTest::qWaitFor([&] { return compare->DifferencesReady(); }, 30000));
    const QImage whole = compare->View()->Differences();
    const double cell = compare->View()->DifferencesCell();
    ASSERT_FALSE(whole.isNull());

    QImage first;
    double firstCell = 0;
    QObject::connect(compare, &TFrmCompare::firstDifferencesReady, [&] {
        if (!compare->DifferencesReady()) {
            first = compare->View()->Differences();
            firstCell = compare->View()->DifferencesCell();
        }
    });
    compare->ShowRun(subject);
    ASSERT_TRUE(QTest::qWaitFor([&] { return compare->DifferencesReady(); }, 30000));
    EXPECT_EQ(compare->View()->Differences(), whole);
    EXPECT_EQ(compare->View()->DifferencesCell(), cell);
    ASSERT_FALSE(first.isNull());
    ASSERT_EQ(firstCell, 2);
    EXPECT_EQ(first.size(), QSize(1000, 750));
    // Within the red place, seen clearly; away from it and the model's spread round it,
    // nothing.
    const QRect inside = changed.adjusted(16, 16, -16, -16);
    const QRect near = changed.adjusted(-64, -64, 64, 64);
    int seenAway = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x) {
            const QPoint at(static_cast<int>(x * firstCell), static_cast<int>(y * firstCell));
            const int level = qGray(first.pixel(x, y));
            if (inside.contains(at))
                ASSERT_EQ(level, 255) << x << "," << y;
            else if (!near.contains(at))
                seenAway += level > 0;
        }
    EXPECT_EQ(seenAway, 0);
}
