// The compare view, on a picture whose result differs from its source in a known place.
#include <cstdlib>
#include <set>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "core/image/LookDistance.h"
#include "core/image/jpeg/JpegEncoder.h"
#include "support/TestSupport.h"
#include "ui_Unit1.h"
#include "ui_uFrmFilters.h"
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
        if (std::abs(x - divider) <= 2)
            continue; // the divider's own line
        const int y = static_cast<int>(view->PictureRect().top()) + kChecks.center().y();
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
    // Redder where the checks were blurred (right of the divider, the result's yellow);
    // as it was on the flat gray far from them.
    const QPoint changed = at(QPoint(kChecks.center().x() + 6, kChecks.center().y()));
    ASSERT_GT(changed.x(), view->DividerX() + 2);
    EXPECT_GT(qRed(marked.pixel(changed)) - qGreen(marked.pixel(changed)),
              qRed(plain.pixel(changed)) - qGreen(plain.pixel(changed)) + 20);
    for (const QPoint flat : {QPoint(10, 10), QPoint(370, 240), QPoint(20, 240)})
        EXPECT_EQ(marked.pixel(at(flat)), plain.pixel(at(flat))) << flat.x() << "," << flat.y();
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
