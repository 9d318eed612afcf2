/*
 * Drives the main window as a user would, by typing, clicking and pressing keys, and checks the
 * notices, the result line, the focus and the files that follow. The fixture holds the windows, a
 * catcher of notices and a temporary folder. Most tests call its Optimize, whose click comes back
 * when the run is over, and then read what was caught. Whatever must happen in the middle of a run
 * is therefore scheduled with During before Optimize is called. To hold a run at a known point, a
 * test puts in a script as the converter and lets the scheduled handler write the file "go" that
 * the script waits for. Three tests do without the fixture: for the source field's trimming, the
 * window's place and the wait itself.
 */
#include <algorithm>
#include <csignal>
#include <ctime>
#include <stdexcept>
#include <thread>

#include <sys/stat.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "core/app/WebAddresses.h"
#include "core/image/ConverterArguments.h"
#include "core/image/OutputFormat.h"
#include "support/TestSupport.h"
#include "ui_Unit1.h"
#include "ui_uFrmFilters.h"
#include "windows/DialogSupport.h"
#include "windows/Unit1.h"
#include "windows/picturelink.h"
#include "windows/uFrmBatch.h"
#include "windows/uFrmCompare.h"
#include "windows/workerwait.h"

namespace fs = std::filesystem;

namespace {

// ImageMagick arguments for a small source: a 64 by 48 gradient from red to blue.
const std::vector<std::string> kPicture = {"-size", "64x48", "gradient:red-blue"};

// googletest builds a new object for each test, so windows, caught notices and files do not carry
// over from one test to the next.
class MainWindow : public ::testing::Test {
protected:
    // ClosingRequested is a global that outlives the fixture. A test that closes the window
    // through the window system leaves it at -1, which the next test in the same process would
    // inherit.
    void TearDown() override { ClosingRequested = 0; }

    // Enters the text key by key, so that the field sees the edits a user's typing causes;
    // setText, used elsewhere for the file dialog's way, does not emit textEdited.
    void Type(QLineEdit *edit, const std::string &text)
    {
        // Keys add to what is there, and several tests fill the same field again and again.
        edit->clear();
        // QTest types only Latin-1; other characters arrive as key events with text.
        const QString typed = QString::fromStdString(text);
        // The index counts UTF-16 units, not characters, which matters for the pairs handled
        // below.
        for (qsizetype i = 0; i < typed.size(); ++i) {
            // A line edit takes no unprintable characters from key events, so a tab, as in the
            // blank output name of one test, is inserted directly.
            if (typed[i].unicode() < 32) {
                edit->insert(typed.mid(i, 1));
                continue;
            }
            if (typed[i].unicode() < 128) {
                QTest::keyClick(edit, typed[i].toLatin1());
                continue;
            }
            // A character beyond U+FFFF takes two units and must arrive whole in one event. For
            // U+1F600 the length is 2: i moves on by 1 here and by 1 more in the loop, past the
            // low surrogate.
            qsizetype length = typed[i].isHighSurrogate() ? 2 : 1;
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed.mid(i, length));
            QApplication::sendEvent(edit, &press);
            i += length - 1;
        }
        // A failed ASSERT leaves only this helper: the calling test is marked as failed but goes
        // on with the wrong text in the field.
        ASSERT_EQ(edit->text(), typed);
    }

    // Fills both fields by typing and presses "Optimize".
    void Optimize(const std::string &input, const std::string &output)
    {
        Type(windows.form1->ui->edInputFile, input);
        Type(windows.form1->ui->edOutputFile, output);
        // The whole conversion runs inside this click, with the window's events still handled.
        // When it returns, the notice has been caught and the files can be checked.
        QTest::mouseClick(windows.form1->ui->Button5, Qt::LeftButton);
    }

    // The window runs a converter of ours from this body, on the source in.png.
    std::string UseFakeConverter(const std::string &body)
    {
        // Returned so that the test can exchange files with the script, such as "go" or "pid". The
        // name "library" also turns up where tests list the temporary folder.
        const std::string converter = folder / "library";
        MakeFakeConverter(converter, body);
        windows.form1->SetConverterFolder(converter);
        MakeImage(folder / "in.png", kPicture);
        return converter;
    }

    // Gives an empty text when nothing was caught, so a missing notice shows as a failed
    // comparison instead of a read from an empty list.
    QString LastNotice() const
    {
        return notices.seen.empty() ? QString() : notices.seen.back().text;
    }

    // Members are destroyed in reverse order: the folder goes first, then the catcher, and the
    // windows last.
    ProgramWindows windows;
    NoticeCatcher notices;
    TempFolder folder;
};

// Signal 0 delivers nothing and only asks whether the process could be signalled. A child that has
// ended but has not been waited for still counts as alive, so false also means that it was reaped.
bool ProcessAlive(pid_t pid)
{
    return ::kill(pid, 0) == 0;
}

} // namespace

// The blanks around a typed name go only where the name without them is the same file.
TEST(SourceOfField, TrimsOnlyWhenTheTrimmedNameIsTheSameFile)
{
    TempFolder folder;
    // The blank at the end makes a second, legal file name on Linux, so both files can exist side
    // by side.
    const std::string padded = folder / "padded.png ", plain = folder / "padded.png";
    WriteFile(padded, "the padded one");
    // Without a file under the trimmed name, the text stays as typed.
    EXPECT_EQ(SourceOfField(padded), padded);
    // Now both names exist but are different files; trimming would convert the wrong one.
    WriteFile(plain, "another file");
    EXPECT_EQ(SourceOfField(padded), padded);
    fs::remove(padded);
    // The padded name becomes a link to the plain file. Both names lead to one file, so the
    // trimmed one may be used.
    fs::create_symlink(plain, padded);
    EXPECT_EQ(SourceOfField(padded), plain);
    // No file has the name with the tab, so there is nothing to compare and the text comes back
    // unchanged.
    EXPECT_EQ(SourceOfField(plain + "\t"), plain + "\t");
}

TEST_F(MainWindow, LayoutFollowsTheDesign)
{
    TForm1 *form = windows.form1;
    // Gives false after a timeout, so a window that does not reach the screen ends the test here.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Brevand v1.0 [www.tamarellabs.com]"));
    EXPECT_EQ(form->centralWidget()->size(), QSize(694, 284));
    // Equal limits leave the user no way to resize the window, so the fixed positions below hold.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(form->font().family(), QStringLiteral("Verdana"));

    const Ui::TForm1 *ui = form->ui;
    EXPECT_EQ(ui->Panel1->geometry(), QRect(0, 0, 694, 73));
    EXPECT_EQ(ui->Panel1->palette().color(QPalette::Window), QColor(86, 66, 138));
    EXPECT_EQ(ui->Label1->text(), QStringLiteral("Brevand"));
    EXPECT_EQ(ui->Label1->font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(ui->Label2->text(), QStringLiteral("Reduce the file size of any JPEG image."));
    EXPECT_EQ(ui->Image1->pixmap().size(), QSize(50, 44));
    EXPECT_TRUE(ui->Image1->pixmap().hasAlphaChannel());
    EXPECT_EQ(ui->imgFacebookLike->pixmap().size(), QSize(60, 23));
    EXPECT_EQ(ui->imgFacebookLike->toolTip(), QStringLiteral("Follow us on Facebook"));
    EXPECT_EQ(ui->imgFacebookLike->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(ui->Label5->text(),
              QStringLiteral("Select the source image file (PNG, JPEG, JPG, GIF, BMP, HEIC, HEIF, "
                             "AVIF, WebP, TIFF):"));
    // It reads in one line, within the field's width.
    EXPECT_LE(ui->Label5->fontMetrics().horizontalAdvance(ui->Label5->text()), ui->Label5->width());
    EXPECT_LE(ui->Label5->width(), ui->edInputFile->width());
    EXPECT_EQ(ui->Label8->text(), QStringLiteral("Select the output image file (JPEG):"));
    EXPECT_EQ(ui->edInputFile->geometry(), QRect(24, 122, 521, 23));
    EXPECT_EQ(ui->edOutputFile->geometry(), QRect(24, 181, 521, 23));
    EXPECT_EQ(ui->Button4->text(), QStringLiteral("Browse..."));
    EXPECT_EQ(ui->Button1->text(), QStringLiteral("Browse..."));
    EXPECT_EQ(ui->Button5->geometry(), QRect(24, 233, 140, 25));
    EXPECT_TRUE(ui->Button5->font().bold());
    EXPECT_EQ(ui->Button2->text(), QStringLiteral("Filters"));
    EXPECT_TRUE(ui->edInputFile->text().isEmpty());
    EXPECT_TRUE(ui->edOutputFile->text().isEmpty());

    // Tab order: the source row, then "Optimize", then the output row, "Filters" and
    // "Compare...". The header's picture leads, as the header does; the focus starts in
    // the source.
    EXPECT_EQ(
        TabStops(ui->edInputFile),
        (std::vector<QWidget *>{ui->edInputFile, ui->Button4, ui->Button5, ui->edOutputFile,
                                ui->Button1, ui->Button2, ui->btnCompare, ui->imgFacebookLike}));
    EXPECT_EQ(ui->btnCompare->text(), QStringLiteral("&Compare..."));
    // Nothing has been converted yet, so there is nothing to compare.
    EXPECT_FALSE(ui->btnCompare->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), ui->edInputFile);

    // Each menu is flattened to one text, such as "&Settings: &Configure", so that a single
    // comparison covers titles, entries, their order and the & that marks each access key.
    QStringList menus;
    for (QAction *top : form->menuBar()->actions()) {
        QStringList entries;
        for (QAction *entry : top->menu()->actions())
            entries << entry->text();
        menus << top->text() + QStringLiteral(": ") + entries.join(QStringLiteral(", "));
    }
    // Every menu and entry has an access key, shown underlined.
    EXPECT_EQ(menus, (QStringList{QStringLiteral("&File: Optimize &many images..., E&xit"),
                                  QStringLiteral("&Settings: &Configure"),
                                  QStringLiteral("&Help: Check for &Updates, Home&page")}));
}

TEST_F(MainWindow, DialogsAreWindowsOfTheirOwn)
{
    struct Expected {
        QDialog *dialog;
        const char *caption;
        QSize size;
    };
    // The options and update dialogs are made when they first show; until then the
    // options read as the made dialog's defaults.
    const ConversionOptions before = windows.frmFilters->Options();
    windows.frmFilters->Controls();
    windows.frmUpdate->Controls();
    // Compares the converter arguments that both lead to, not the options member by member; a
    // difference that changes no argument would go unnoticed.
    EXPECT_EQ(BuildConverterArguments("in", before),
              BuildConverterArguments("in", windows.frmFilters->Options()));
    for (const auto &[dialog, caption, size] :
         {Expected{windows.frmSettings, "Settings", {476, 301}},
          Expected{windows.frmUpdate, "Brevand", {541, 231}},
          Expected{windows.frmFilters, "Filters", {344, 590}}}) {
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(caption));
        EXPECT_EQ(dialog->size(), size) << caption;
        // In Qt a dialog stays a window of its own even with a parent; the parent deletes it and
        // keeps it in front.
        EXPECT_EQ(dialog->parentWidget(), windows.form1) << caption;
        EXPECT_FALSE(dialog->isVisible()) << caption;
    }
}

TEST_F(MainWindow, OptimizeWritesAProgressiveJpegFromEverySourceFormat)
{
    // Besides the formats, the names bring in Cyrillic letters, a blank, an upper-case extension
    // and both spellings of TIFF's.
    for (const char *name : {"Фото.png", "in.gif", "in.bmp", "in 1.jpg", "IMG_0001.HEIC", "in.avif",
                             "in.webp", "in.tif", "scan.tiff"}) {
        MakeImage(folder / name, kPicture);
        std::string output = folder / (std::string("out of ") + name + ".jpg");
        Optimize(folder / name, output);
        // The list is cleared at the end of each round, so exactly one entry means that this run
        // raised one notice, and index 0 is that notice.
        ASSERT_EQ(notices.seen.size(), 1u) << name;
        EXPECT_EQ(notices.seen[0].text, QStringLiteral("Image file optimized successfully."));
        EXPECT_EQ(notices.seen[0].icon, QMessageBox::Information);
        EXPECT_EQ(notices.seen[0].caption, QStringLiteral("Brevand"));
        EXPECT_TRUE(notices.seen[0].onTop);
        // The first word is the format; the second is the interlace scheme, which ImageMagick
        // gives as JPEG for a progressive file and None for a baseline one.
        EXPECT_EQ(Identify(output, "%m %[interlace]"), "JPEG JPEG") << name;
        EXPECT_TRUE(windows.form1->ui->Button5->isEnabled());
        notices.seen.clear();
    }
}

// A file of several pages or pictures gives its first, and the window says so.
TEST_F(MainWindow, OfSeveralPicturesTheFirstIsConvertedAndThatIsSaid)
{
    // The two pages differ in size, so the output's 64 by 48 at the end proves that the first one
    // was taken.
    MakeImage(folder / "pages.tiff", {"-size", "64x48", "xc:red", "-size", "32x16", "xc:blue"});
    Optimize(folder / "pages.tiff", folder / "first.jpg");
    EXPECT_EQ(LastNotice(), QStringLiteral("Image file optimized successfully.\nThe source holds "
                                           "several pictures: only the first was converted."));
    EXPECT_TRUE(windows.form1->ui->lblResult->text().endsWith(
        QStringLiteral(", the first of several pictures")))
        << windows.form1->ui->lblResult->text().toStdString();
    EXPECT_EQ(Identify(folder / "first.jpg", "%wx%h"), "64x48");

    // One picture alone must bring no such remark, nor keep the one from the run before.
    MakeImage(folder / "one.tiff", {"-size", "64x48", "xc:red"});
    Optimize(folder / "one.tiff", folder / "one.jpg");
    EXPECT_EQ(LastNotice(), QStringLiteral("Image file optimized successfully."));
    EXPECT_FALSE(windows.form1->ui->lblResult->text().contains(QStringLiteral("several")));
}

TEST_F(MainWindow, FieldsAreCheckedBeforeAnythingRuns)
{
    MakeImage(folder / "in.png", kPicture);
    WriteFile(folder / "broken.png", "not an image");
    fs::create_directory(folder / "a folder");
    struct Case {
        std::string input, output;
        const char *notice;
        QMessageBox::Icon icon;
    };
    // Each row gives both fields as typed and the one notice expected. The output made of blanks
    // and a tab must count as empty, not as a file of that name.
    const Case cases[] = {
        {folder / "missing.png", folder / "out.jpg", "The source image file does not exist.",
         QMessageBox::Warning},
        {folder / "a folder", folder / "out.jpg", "The source image file does not exist.",
         QMessageBox::Warning},
        {"", folder / "out.jpg", "The source image file does not exist.", QMessageBox::Warning},
        // The converter would wait for ever on a pipe.
        {folder / "pipe.png", folder / "out.jpg", "The source image file does not exist.",
         QMessageBox::Warning},
        {folder / "in.png", "  \t ", "You need to select the output image file.",
         QMessageBox::Warning},
        {folder / "broken.png", folder / "out.jpg",
         "Failed to optimize the selected image file.\n"
         "The file is not an image the converter reads (improper image header).",
         QMessageBox::Warning},
        // Exists and cannot be deleted: it must not pass for this run's result.
        {folder / "in.png", "/proc/version",
         "Failed to optimize the selected image file.\n"
         "The output folder cannot be written: No such file or directory.",
         QMessageBox::Warning},
    };
    // Asserted because a pipe that could not be made would go unnoticed: a missing file gives the
    // same notice as this row expects.
    ASSERT_EQ(::mkfifo((folder / "pipe.png").c_str(), 0600), 0);
    for (const auto &c : cases) {
        notices.seen.clear();
        Optimize(c.input, c.output);
        ASSERT_EQ(notices.seen.size(), 1u) << c.notice;
        EXPECT_EQ(notices.seen[0].text, QString::fromUtf8(c.notice)) << c.input << " " << c.output;
        EXPECT_EQ(notices.seen[0].icon, c.icon);
        // Checked in every round, so an output left by one row cannot pass for another's.
        EXPECT_FALSE(fs::exists(folder / "out.jpg"));
    }
}

TEST_F(MainWindow, WindowStaysLiveAndIdleWhileTheConverterRuns)
{
    // The script sleeps and then ends without writing pixels. That sets the length of the run and
    // explains the failure notice at the end.
    const std::string converter = UseFakeConverter("sleep 1.5");

    bool disabledDuringRun = false;
    bool handlerRanInside = false;
    // This handler runs from the event loop inside the wait. If the window were blocked, both
    // flags would still be false after the run.
    During(300, [&] {
        disabledDuringRun = !windows.form1->ui->Button5->isEnabled();
        handlerRanInside = windows.form1->Converting();
    });
    // CPU time of this thread is set against time on the clock. A wait that sleeps uses next to
    // none: for a run of 1.5 s the limit of a quarter is about 0.38 s.
    double cpuBefore = ThreadCpuSeconds();
    auto wallBefore = std::chrono::steady_clock::now();
    Optimize(folder / "in.png", folder / "out.jpg");
    double cpu = ThreadCpuSeconds() - cpuBefore;
    double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();

    EXPECT_TRUE(disabledDuringRun);
    EXPECT_TRUE(handlerRanInside);
    // Slightly under the script's 1.5 s, to leave room for timing; it proves that the click really
    // waited.
    EXPECT_GE(wall, 1.4);
    // A polling wait would keep this thread busy for the whole run.
    EXPECT_LT(cpu, 0.25 * wall) << "user-interface thread used " << cpu << " s of " << wall << " s";
    EXPECT_EQ(LastNotice(), QStringLiteral("Failed to optimize the selected image file.\n"
                                           "The converter's pixels could not be read."));
}

TEST_F(MainWindow, WindowSystemCloseEndsTheWaitAndStopsTheConverter)
{
    // The shell writes its own process number, and exec then turns that same process into sleep,
    // so the number is that of the process to be stopped. At 600 seconds the run cannot end by
    // itself within the test.
    const std::string converter = UseFakeConverter("echo $$ > \"$HERE/pid\"\nexec sleep 600");

    During(50, [&] {
        // The file shows that the script is running. A close before that could end the run with no
        // process to stop.
        ASSERT_TRUE(WaitForFile(converter + "/pid", 10));
        WindowSystemClose(windows.form1);
    });
    bool visibleAtNotice = true;
    // Has to be recorded while the notice is up, since the window is already closed when Optimize
    // returns.
    notices.onNotice = [&](const SeenNotice &) { visibleAtNotice = windows.form1->isVisible(); };
    Optimize(folder / "in.png", folder / "out.jpg");

    EXPECT_EQ(ClosingRequested, -1);
    // Ended by the user's close, the run gives no reason line after the failure.
    EXPECT_EQ(LastNotice(), QStringLiteral("Failed to optimize the selected image file."));
    EXPECT_TRUE(visibleAtNotice);
    EXPECT_FALSE(windows.form1->isVisible());
    // The worker the wait gave up on ends the converter's run and removes what it began.
    pid_t pid = std::stoi(ReadFile(converter + "/pid"));
    // The worker may still be cleaning up after Optimize has returned, so the test looks every 20
    // ms, for 5 seconds at most. Two entries are to remain, the source and the converter's folder;
    // a third is something the run left.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((ProcessAlive(pid) || folder.Entries().size() > 2) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(ProcessAlive(pid));
    // Neither an output nor a half-written file stays behind.
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"in.png", "library"}));
}

TEST_F(MainWindow, ExitDuringARunWaitsForTheConverterThenCloses)
{
    // Once let go, the script delivers a single pixel. The 1 by 1 output from a 64 by 48 source
    // then proves that this script's pixels were written.
    const std::string converter = UseFakeConverter(std::string(kWaitForGo) + kOnePixelConverter);

    bool stillWaitingAfterExit = false;
    During(100, [&] {
        windows.form1->ui->Exit1->trigger();
        // Read straight after Exit and before "go" is written: at this moment the run cannot have
        // finished, so the window must still be open and waiting.
        stillWaitingAfterExit = windows.form1->Converting() && windows.form1->isVisible();
        WriteFile(converter + "/go", "");
    });
    Optimize(folder / "in.png", folder / "out.jpg");

    EXPECT_TRUE(stillWaitingAfterExit);
    // Exit from the menu leaves this at 0, unlike a close by the window system, which sets it to
    // -1 and gives up the run.
    EXPECT_EQ(ClosingRequested, 0);
    EXPECT_EQ(LastNotice(), QStringLiteral("Image file optimized successfully."));
    EXPECT_EQ(Identify(folder / "out.jpg", "%m %wx%h"), "JPEG 1x1");
    EXPECT_FALSE(windows.form1->isVisible());
}

TEST_F(MainWindow, ClosingWhileIdleClosesAtOnce)
{
    windows.form1->ui->Exit1->trigger();
    EXPECT_FALSE(windows.form1->isVisible());
    EXPECT_EQ(ClosingRequested, 0);

    // Shown again so that the second way of closing also starts from an open window.
    windows.form1->show();
    WindowSystemClose(windows.form1);
    EXPECT_FALSE(windows.form1->isVisible());
    // The window system's close sets the mark even when no run is there to be ended.
    EXPECT_EQ(ClosingRequested, -1);
}

TEST_F(MainWindow, OnlyThisRunsOutputCountsAsSuccess)
{
    // Once let go, this script ends without delivering pixels, so the run must fail whatever files
    // exist.
    const std::string converter = UseFakeConverter(kWaitForGo);
    WriteFile(folder / "old.jpg", "an old output");

    // The field now names a file that exists, but this run wrote nothing.
    During(100, [&] {
        // The field is changed to an existing file while the run waits. Taking the mere presence
        // of the file it names for success would report a result that was not made.
        windows.form1->ui->edOutputFile->setText(QString::fromStdString(folder / "old.jpg"));
        WriteFile(converter + "/go", "");
    });
    Optimize(folder / "in.png", folder / "out.jpg");
    EXPECT_EQ(LastNotice(), QStringLiteral("Failed to optimize the selected image file.\n"
                                           "The converter's pixels could not be read."));
}

TEST_F(MainWindow, AnOutputThatIsTheSourceIsReplacedOnlyWhenTheUserSaysSo)
{
    windows.form1->SetConverterFolder(RealConverterFolder());
    // A relative link target is resolved from the link's own folder, so this leads to the in.png
    // beside it, which may be made later.
    fs::create_symlink("in.png", folder / "link to in.png");
    struct Case {
        std::string output;
        QMessageBox::StandardButton answer; // NoButton: Enter
        bool replaced;
    };
    // The source is named in three ways: by its own path, through "./" and through a link. Enter
    // alone, given as NoButton, must count as a no; just the last row agrees.
    const std::vector<Case> cases = {
        {folder / "in.png", QMessageBox::NoButton, false},
        {folder / "./in.png", QMessageBox::No, false},
        {folder / "link to in.png", QMessageBox::NoButton, false},
        {folder / "in.png", QMessageBox::Yes, true},
    };
    for (const Case &row : cases) {
        // Made anew in each round, so that no row depends on what an earlier one did to the
        // source.
        MakeImage(folder / "in.png", kPicture);
        const std::string before = ReadFile(folder / "in.png");
        notices.seen.clear();
        notices.AnswerQuestionsWith(row.answer);
        Optimize(folder / "in.png", row.output);
        // Stops here if nothing was asked, since front() of an empty list is undefined.
        ASSERT_FALSE(notices.seen.empty()) << row.output;
        EXPECT_EQ(notices.seen.front().kind, QStringLiteral("QuestionBox"));
        EXPECT_EQ(notices.seen.front().text,
                  QStringLiteral("The output file is the source image file itself.\n"
                                 "Replace the source image with the optimized one?"));
        if (row.replaced) {
            // The content is now JPEG although the name still ends in .png: the output goes under
            // the name the user confirmed.
            EXPECT_EQ(Identify(folder / "in.png", "%m"), "JPEG");
            EXPECT_EQ(LastNotice(), QStringLiteral("Image file optimized successfully."));
        } else {
            EXPECT_EQ(ReadFile(folder / "in.png"), before) << row.output;
            EXPECT_EQ(notices.seen.size(), 1u) << "nothing runs after a no";
        }
        EXPECT_TRUE(windows.form1->ui->Button5->isEnabled());
    }
}

TEST_F(MainWindow, AFileSavedAtTheOutputDuringTheRunIsKept)
{
    const std::string converter = UseFakeConverter(std::string(kWaitForGo) + kOnePixelConverter);
    During(100, [&] {
        // The name was free when the run began, so there was nothing to ask about then. The file
        // turns up while the converter waits and has to be noticed when the result is put in
        // place.
        WriteFile(folder / "out.jpg", "saved meanwhile by another program");
        WriteFile(converter + "/go", "");
    });
    Optimize(folder / "in.png", folder / "out.jpg");
    EXPECT_EQ(LastNotice(), QStringLiteral("Failed to optimize the selected image file.\n"
                                           "Another file took the output's name."));
    EXPECT_EQ(ReadFile(folder / "out.jpg"), "saved meanwhile by another program");
}

TEST_F(MainWindow, ResultLineSaysWhatHappenedToTheSize)
{
    QLabel *line = windows.form1->ui->lblResult;
    // The dialog is not shown here. Values set on its controls apply to the next run, and stay set
    // for the later steps of this test.
    Ui::TFrmFilters *filters = windows.frmFilters->Controls();
    MakeImage(folder / "photo.png", {"-size", "800x600", "plasma:fractal"});
    // Quality 5 makes this source so small that writing it again at quality 100 must give a larger
    // file.
    MakeImage(folder / "rough.jpg", {"-size", "400x300", "plasma:fractal", "-quality", "5"});

    Optimize(folder / "photo.png", folder / "smaller.jpg");
    // The line holds an arrow between the sizes and a true minus sign, U+2212, before the
    // percentage; a plain hyphen would not match.
    EXPECT_TRUE(line->text().contains(QStringLiteral("\u2192"))) << line->text().toStdString();
    EXPECT_TRUE(line->text().contains(QStringLiteral("(\u2212"))) << line->text().toStdString();
    EXPECT_FALSE(line->text().contains(QStringLiteral("larger")));

    filters->spQuality->SetValue(100);
    Optimize(folder / "rough.jpg", folder / "larger.jpg");
    EXPECT_TRUE(line->text().contains(QStringLiteral("larger than the source")))
        << line->text().toStdString();

    // No quality brings this noisy 800 by 600 picture down to 1 KB. The file is written all the
    // same and reported as a success, and the line tells that the limit was missed.
    filters->cbLimitFileSize->setChecked(true);
    filters->spFileSizeLimit->SetValue(1);
    Optimize(folder / "photo.png", folder / "limited.jpg");
    EXPECT_TRUE(line->text().contains(QStringLiteral("over the 1 KB limit")))
        << line->text().toStdString();
    EXPECT_EQ(LastNotice(), QStringLiteral("Image file optimized successfully."));

    // Chosen by look, the line names the quality and what chose it.
    filters->cbLook->setChecked(true);
    filters->cbLookLevel->setCurrentIndex(2);
    Optimize(folder / "photo.png", folder / "capped.jpg");
    // The size limit is still on from the step before and wins over the look, which takes the
    // quality down to 1.
    EXPECT_TRUE(line->text().contains(QStringLiteral("(quality 1, chosen by the size limit)")))
        << line->text().toStdString();
    // With the limit off, the look alone decides. The number is left open, since the plasma
    // picture is random.
    filters->cbLimitFileSize->setChecked(false);
    Optimize(folder / "photo.png", folder / "looked.jpg");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\(quality \\d+, chosen by look\\)$"))
                    .match(line->text())
                    .hasMatch())
        << line->text().toStdString();

    // A failed run must also clear the line that the last success left.
    WriteFile(folder / "broken.png", "not an image");
    Optimize(folder / "broken.png", folder / "none.jpg");
    EXPECT_TRUE(line->text().isEmpty());
}

TEST_F(MainWindow, BusyCursorWhileTheConverterRuns)
{
    const std::string converter = UseFakeConverter(kWaitForGo);
    // The close comes second because it hides the window, which the ordinary round still needs.
    for (bool closeRequest : {false, true}) {
        // A "go" left from the round before would let the script run straight through, with no
        // wait in which to look.
        std::remove((converter + "/go").c_str());
        // Over the whole application: the fields and the picture too.
        Qt::CursorShape during = Qt::ArrowCursor;
        During(100, [&] {
            // Null means that no override is set; the arrow then stays and the check below fails.
            if (const QCursor *cursor = QApplication::overrideCursor())
                during = cursor->shape();
            if (closeRequest)
                WindowSystemClose(windows.form1);
            WriteFile(converter + "/go", "");
        });
        bool busyAtNotice = true;
        // The notice waits for the user's answer, so the busy cursor must be gone before it
        // appears, not merely after the run.
        notices.onNotice = [&](const SeenNotice &) {
            busyAtNotice = QApplication::overrideCursor() != nullptr;
        };
        Optimize(folder / "in.png", folder / "out.jpg");
        EXPECT_EQ(during, Qt::BusyCursor) << closeRequest;
        EXPECT_FALSE(busyAtNotice) << closeRequest;
        // Qt keeps override cursors on a stack. Null shows that none is left over, so each one set
        // was also taken back.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << closeRequest;
    }
}

// From the keyboard: after a run that succeeded the next step is to look at the result;
// after one that failed, to run again.
TEST_F(MainWindow, FocusGoesToCompareAfterASuccessAndBackToOptimizeAfterAFailure)
{
    MakeImage(folder / "in.png", kPicture);
    WriteFile(folder / "broken.png", "not an image");
    Type(windows.form1->ui->edOutputFile, folder / "out.jpg");
    // The keys and the focus below are meant for an active window.
    windows.form1->activateWindow();
    struct Case {
        const char *source;
        QPushButton *focused;
    };
    // The third row repeats the first, to show that a success after a failure moves the focus to
    // the compare button again.
    for (const Case &c : {Case{"in.png", windows.form1->ui->btnCompare},
                          Case{"broken.png", windows.form1->ui->Button5},
                          Case{"in.png", windows.form1->ui->btnCompare}}) {
        Type(windows.form1->ui->edInputFile, folder / c.source);
        // Starts each round from the same button, so that the focus afterwards is the run's doing
        // and not left from the round before.
        windows.form1->ui->Button5->setFocus();
        QTest::keyClick(windows.form1->ui->Button5, Qt::Key_Space);
        // The window's focus, which it has again when the notice is gone.
        EXPECT_EQ(windows.form1->focusWidget(), c.focused) << c.source;
    }
    // Space there opens the view.
    QTest::keyClick(windows.form1->ui->btnCompare, Qt::Key_Space);
    EXPECT_TRUE(windows.form1->FrmCompare()->isVisible());
    // The space went to the button and not into a field: the name typed at the start is still
    // intact.
    EXPECT_EQ(windows.form1->ui->edOutputFile->text(), QString::fromStdString(folder / "out.jpg"));
}

TEST_F(MainWindow, HeaderPictureOpensItsPageFromTheKeyboard)
{
    FakeOpener opener;
    TPictureLink *picture = windows.form1->ui->imgFacebookLike;
    // StrongFocus takes the focus by Tab as well as by click; without it the picture could not be
    // reached from the keyboard.
    EXPECT_EQ(picture->focusPolicy(), Qt::StrongFocus);
    QTest::keyClick(picture, Qt::Key_Return);
    QTest::keyClick(picture, Qt::Key_Space);
    // The letter must open nothing, so the three keys are expected to give two entries.
    QTest::keyClick(picture, Qt::Key_A);
    EXPECT_EQ(opener.Opened(2), (std::vector<std::string>(2, SocialPageUrl)));
}

TEST(WindowPlace, TitleBarAndLeftEdgeStayOnTheScreen)
{
    struct Case {
        const char *name;
        QRect frame;
        QRect screen;
        QPoint place;
    };
    // Each row gives a frame, a screen and the expected top left corner. Off to the right: 1280 -
    // 700 = 580. Too wide: 1280 - 1388 = -108 would hide the left edge, so it stays at 0. The
    // second screen begins at x = 1280, so 1300 already lies on it and is kept.
    const Case cases[] = {
        {"fits", {100, 100, 700, 330}, {0, 0, 1280, 800}, {100, 100}},
        {"off to the right", {900, 100, 700, 330}, {0, 0, 1280, 800}, {580, 100}},
        {"off the top", {100, -40, 700, 330}, {0, 0, 1280, 800}, {100, 0}},
        // Twice the size on a 1280-pixel screen: wider than the screen, left edge kept.
        {"wider than the screen", {-54, 100, 1388, 660}, {0, 0, 1280, 800}, {0, 100}},
        {"a second screen", {1300, 50, 700, 330}, {1280, 0, 1920, 1080}, {1300, 50}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OnScreen(c.frame, c.screen), c.place) << c.name;
}

TEST_F(MainWindow, MissingConverterReportsFailureAtOnceAndSaysWhatIsMissing)
{
    MakeImage(folder / "in.png", kPicture);
    // No converter at all, and a link to an ImageMagick that was removed.
    fs::create_directories(folder / "removed");
    // A link without a target: the entry is in the folder, but there is nothing behind it to run.
    fs::create_symlink(folder / "gone/convert", folder / "removed/convert");
    // "library" is not created at this point, so the first round has no converter folder at all.
    for (const char *library : {"library", "removed"}) {
        windows.form1->SetConverterFolder(folder / library);
        auto start = std::chrono::steady_clock::now();
        Optimize(folder / "in.png", folder / "out.jpg");
        // A generous bound for a slow machine; it catches a wait for a converter that cannot
        // start.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(LastNotice(),
                  QStringLiteral("Failed to optimize the selected image file.\n"
                                 "The image converter (ImageMagick's convert) is missing: "
                                 "install the imagemagick package."))
            << library;
        // The failed run leaves no output and no temporary file, and does not create the converter
        // folder it was given.
        EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"in.png", "removed"})) << library;
    }
    // A converter that is there but fails says nothing of the kind.
    UseFakeConverter("exit 1");
    Optimize(folder / "in.png", folder / "out.jpg");
    EXPECT_EQ(LastNotice(), QStringLiteral("Failed to optimize the selected image file.\n"
                                           "The converter could not read the image."));
}

TEST(WorkerWait, ExceptionFromAHandlerInsideTheWaitLeavesNoStaleWait)
{
    WorkerWait wait;
    // Thrown from a handler that the wait's own event loop calls, 50 ms after the start.
    During(50, [] { throw std::runtime_error("a handler failed"); });
    // The work lasts 500 ms, so the handler fails while the wait is still on. Run then answers
    // false, as for a wait that did not see its work through.
    EXPECT_FALSE(wait.Run(
        [](std::stop_token) { std::this_thread::sleep_for(std::chrono::milliseconds(500)); }));
    EXPECT_FALSE(wait.Waiting());
    // A close request now reaches no loop that is gone.
    wait.Interrupt();
    // The same object must work again: neither the exception nor the interrupt without a wait may
    // end this run early.
    EXPECT_TRUE(wait.Run([](std::stop_token) {}));
}

TEST_F(MainWindow, FailureKeepsTheOutputAndADamagedSourceIsSaid)
{
    MakeImage(folder / "good.png", {"-size", "64x48", "gradient:red-blue"});
    Optimize(folder / "good.png", folder / "out.jpg");
    // Kept to compare byte for byte after the failure below.
    const std::string good = ReadFile(folder / "out.jpg");
    // The PNG signature is right and what follows it is not. The file therefore counts as a
    // damaged image, unlike the plain text in other tests, which counts as no image at all.
    WriteFile(folder / "broken.png", "\x89PNG\r\n\x1a\n but nothing after");
    Optimize(folder / "broken.png", folder / "out.jpg");
    EXPECT_EQ(LastNotice(),
              QStringLiteral("Failed to optimize the selected image file.\n"
                             "The image is damaged (insufficient image data in file)."));
    // The failed run wrote to the same name and must leave the earlier result as it was.
    EXPECT_EQ(ReadFile(folder / "out.jpg"), good);

    // Read from an installed test data folder, so the test needs that file on the machine.
    const std::string photo = ReadFile("/usr/share/libjxl-testdata/jxl/flower/flower_cropped.jpg");
    // The cut leaves the start of the file whole and ends its image data too soon. That still
    // converts, with a warning in the notice. The photograph must be longer than 20000 bytes for
    // the cut to do any damage.
    WriteFile(folder / "cut.jpg", photo.substr(0, 20000));
    Optimize(folder / "cut.jpg", folder / "out.jpg");
    EXPECT_EQ(LastNotice(), QStringLiteral("Image file optimized successfully.\n"
                                           "The source is damaged: Premature end of JPEG file."));
}

TEST_F(MainWindow, QtStillReadsAndWritesJpegsBesideTheProgramsEncoder)
{
    // The encoder's libjpeg is linked into the program; Qt's image plugin loads the
    // system's, and each must keep its own, in both directions and in one process.
    MakeImage(folder / "in.png", {"-size", "64x48", "xc:red"});
    Optimize(folder / "in.png", folder / "out.jpg");
    ASSERT_EQ(LastNotice(), QStringLiteral("Image file optimized successfully."));
    QImage read(QString::fromStdString(folder / "out.jpg"));
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.size(), QSize(64, 48));
    // JPEG does not keep colours exactly, so red is checked with some margin.
    EXPECT_GT(qRed(read.pixel(10, 10)), 230);
    EXPECT_LT(qGreen(read.pixel(10, 10)), 30);

    // The other direction: Qt writes the JPEG and the program has to read it.
    QImage blue(32, 16, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(QString::fromStdString(folder / "qt.jpg"), "JPEG", 90));
    Optimize(folder / "qt.jpg", folder / "again.jpg");
    EXPECT_EQ(LastNotice(), QStringLiteral("Image file optimized successfully."));
    // The fx expression gives 1 when the pixel at 5,5 is nearly pure blue, so size and colour are
    // checked in one text.
    EXPECT_EQ(Identify(folder / "again.jpg", "%wx%h %[fx:p{5,5}.b>0.9 && p{5,5}.r<0.1]"),
              "32x16 1");
}

// Needs the core's search of the smallest format. The name typed stays in the field; the
// line, and the compare view, go by the file written, whose extension follows its format.
TEST_F(MainWindow, TheSmallestThatLooksRightTellsTheFileItWrote)
{
    MakeImage(folder / "photo.png", {"-size", "320x240", "plasma:fractal", "-blur", "0x1"});
    // A folder of its own for the output, so that listing it shows exactly what the run wrote.
    fs::create_directory(folder / "out");
    Ui::TFrmFilters *filters = windows.frmFilters->Controls();
    // findText gives -1 for a caption that is not there, which would just clear the choice without
    // an error.
    filters->cbLookLevel->setCurrentIndex(
        filters->cbLookLevel->findText(QStringLiteral("Very close")));
    filters->cbOutputFormat->setCurrentIndex(
        filters->cbOutputFormat->findText(QStringLiteral("Smallest that looks right")));
    // Picking this format must also switch on the choice by look and allow every format. If it did
    // not, the rest would test an ordinary run.
    ASSERT_TRUE(windows.frmFilters->Options().chooseByLook);
    ASSERT_EQ(windows.frmFilters->Options().allowedFormats, kAllFormats);
    const std::string typed = folder / "out/photo.jpg";
    Optimize(folder / "photo.png", typed);
    ASSERT_EQ(LastNotice(), QStringLiteral("Image file optimized successfully."));
    EXPECT_EQ(windows.form1->ui->edOutputFile->text().toStdString(), typed);

    std::vector<fs::path> written;
    for (const auto &entry : fs::directory_iterator(folder / "out"))
        written.push_back(entry.path());
    // One file alone: the formats that lost the search leave nothing behind.
    ASSERT_EQ(written.size(), 1u);
    const auto format = FormatOfFile(written[0]);
    ASSERT_TRUE(format);
    // The extension follows the format that won, whatever the typed name ended in.
    EXPECT_EQ(written[0].extension().string(), RuleOf(*format).extension);
    EXPECT_EQ(written[0].stem().string(), "photo");
    const QString line = windows.form1->ui->lblResult->text();
    // The caption is passed with its length, so it need not end in a zero byte.
    const QString caption = QString::fromUtf8(
        RuleOf(*format).caption.data(), static_cast<qsizetype>(RuleOf(*format).caption.size()));
    EXPECT_TRUE(line.contains(QStringLiteral("(") + caption + QStringLiteral(", ")))
        << line.toStdString();
    // Holds both ways. If JPEG wins, the file has the typed name and the line must not repeat it;
    // if another format wins, the line must say, for example, ", written to photo.webp".
    EXPECT_EQ(line.contains(QStringLiteral(", written to photo") +
                            QString::fromStdString(written[0].extension().string())),
              written[0].string() != typed)
        << line.toStdString();

    // What the window remembers is the file written: the view reads it.
    QTest::mouseClick(windows.form1->ui->btnCompare, Qt::LeftButton);
    TFrmCompare *compare = windows.form1->FrmCompare();
    // The pictures may appear some time after the window opens, so the test waits up to 20 seconds
    // for them.
    EXPECT_TRUE(QTest::qWaitFor([&] { return compare->PicturesShown(); }, 20000));
}

// The look may give the output another format's name: a file there that the user did not
// name is replaced only when the user says so, and the source never is.
TEST_F(MainWindow, TheSmallestThatLooksRightReplacesNoFileUnasked)
{
    MakeImage(folder / "photo.png", {"-size", "160x120", "plasma:fractal", "-blur", "0x1"});
    // The content before any run; it is compared again after each run that succeeds.
    const std::string source = ReadFile(folder / "photo.png");
    Ui::TFrmFilters *filters = windows.frmFilters->Controls();
    filters->cbOutputFormat->setCurrentIndex(
        filters->cbOutputFormat->findText(QStringLiteral("Smallest that looks right")));
    // PNG alone: the output's name in PNG is the source's own.
    filters->chkAllowJpeg->setChecked(false);
    filters->chkAllowWebp->setChecked(false);
    filters->chkAllowAvif->setChecked(false);
    // With PNG alone allowed, photo.jpg would turn into photo.png, the source itself.
    Optimize(folder / "photo.png", folder / "photo.jpg");
    ASSERT_EQ(LastNotice(), QStringLiteral("Image file optimized successfully."));
    EXPECT_EQ(ReadFile(folder / "photo.png"), source);
    // To stay clear of the source, the extension is added to the whole typed name instead of
    // replacing its end.
    EXPECT_EQ(FormatOfFile(folder / "photo.jpg.png"), OutputFormat::Png);
    EXPECT_FALSE(fs::exists(folder / "photo.jpg"));

    // Another file at one of the names: asked, and left as it was on "No".
    filters->chkAllowWebp->setChecked(true);
    // With WebP allowed as well, photo.webp is a name the run might take, and a file the user did
    // not mention is now there.
    WriteFile(folder / "photo.webp", "the user's own");
    notices.seen.clear();
    notices.AnswerQuestionsWith(QMessageBox::No);
    Optimize(folder / "photo.png", folder / "photo.jpg");
    // The question is the one notice: after a "No" nothing is run or reported.
    ASSERT_EQ(notices.seen.size(), 1u);
    EXPECT_TRUE(notices.seen[0].text.contains(QString::fromStdString(folder / "photo.webp")))
        << notices.seen[0].text.toStdString();
    EXPECT_EQ(ReadFile(folder / "photo.webp"), "the user's own");
    notices.AnswerQuestionsWith(QMessageBox::Yes);
    Optimize(folder / "photo.png", folder / "photo.jpg");
    // Which of the two formats wins is left open, so just the success and the untouched source are
    // checked.
    EXPECT_EQ(LastNotice(), QStringLiteral("Image file optimized successfully."));
    EXPECT_EQ(ReadFile(folder / "photo.png"), source);
}

namespace {

// A BMP whose header claims this size, with a few bytes of pixels: the size is all it
// has, as a hostile or damaged download's.
std::string BmpClaiming(std::uint32_t width, std::uint32_t height)
{
    std::string bmp = "BM";
    // Appends a number with its lowest byte first, as BMP stores it: put(54, 4) adds the bytes 54,
    // 0, 0, 0. The order of the calls below is the layout of the header.
    const auto put = [&bmp](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            bmp += static_cast<char>(value >> (8 * i));
    };
    // The size of the whole file: 54 bytes of headers and the 64 bytes of pixels added at the end,
    // 118 in all.
    put(54 + 64, 4);
    put(0, 4);
    // Where the pixels begin: after the file header of 14 bytes and the picture header of 40.
    put(54, 4);
    put(40, 4);
    put(width, 4);
    put(height, 4);
    // One colour plane, then 24 bits per pixel, as two fields of two bytes.
    put(1, 2);
    put(24, 2);
    // The last six header fields may all be zero: compression (none), picture size, the two
    // resolutions and the two colour counts. They bring the picture header to its 40 bytes.
    for (int i = 0; i < 6; ++i)
        put(0, 4);
    return bmp + std::string(64, '\0');
}

// What the result line showed while the window waited, each text once, in its order, with
// when it first showed (seconds from the start).
class LineWatch {
public:
    // The clock starts here, before the caller types the names and starts the run, so the times
    // noted are no shorter than those since the run's start.
    explicit LineWatch(QLabel *line) : line_(line), start_(std::chrono::steady_clock::now())
    {
        // The lambda uses this object. The timer that calls it is a member, so the calls end when
        // the watch is destroyed.
        QObject::connect(&poll_, &QTimer::timeout, [this] { Look(); });
        // The timer fires only while an event loop runs, which here is the wait inside Optimize. A
        // text shown for less than 5 ms can be missed.
        poll_.start(5);
    }
    // Also once the run is over, which may come before the first poll.
    void Look()
    {
        const QString text = line_->text();
        // Compares with the last entry only: a text that stays is noted once, and one that comes
        // back after another is noted again. Empty lines are skipped, so an empty list means that
        // nothing was shown.
        if (!text.isEmpty() && (seen.empty() || seen.back().first != text))
            seen.emplace_back(
                text,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count());
    }
    // The text and the seconds until it was first seen.
    std::vector<std::pair<QString, double>> seen;

private:
    QLabel *line_;
    std::chrono::steady_clock::time_point start_;
    QTimer poll_;
};

} // namespace

// The line and "Compare..." belong to the source that ran: a new one, however it comes,
// leaves neither beside its name, also when it comes during the run.
TEST_F(MainWindow, ANewSourceForgetsTheLastResult)
{
    MakeImage(folder / "in.png", kPicture);
    MakeImage(folder / "other.png", {"-size", "32x32", "xc:green"});
    TForm1 *form = windows.form1;
    const std::string other = folder / "other.png";
    struct Case {
        const char *how;
        std::function<void()> choose;
    };
    // Three ways for a new source to arrive. They reach the field by different paths, and each
    // must clear the old result.
    const Case cases[] = {
        {"typed", [&] { Type(form->ui->edInputFile, other); }},
        // As the file dialog fills it.
        {"browsed", [&] { form->ui->edInputFile->setText(QString::fromStdString(other)); }},
        {"dropped",
         [&] { form->AcceptDroppedFiles({QUrl::fromLocalFile(QString::fromStdString(other))}); }},
    };
    for (const Case &c : cases) {
        // Each round begins with a success, so that there is a line and an enabled button to lose.
        Optimize(folder / "in.png", folder / "out.jpg");
        ASSERT_FALSE(form->ui->lblResult->text().isEmpty()) << c.how;
        ASSERT_TRUE(form->ui->btnCompare->isEnabled()) << c.how;
        c.choose();
        EXPECT_EQ(form->ui->edInputFile->text(), QString::fromStdString(other)) << c.how;
        EXPECT_TRUE(form->ui->lblResult->text().isEmpty()) << c.how;
        EXPECT_FALSE(form->ui->btnCompare->isEnabled()) << c.how;
    }

    // Typed while the converter runs: the run ends well, and shows nothing of it.
    const std::string converter = UseFakeConverter(std::string(kWaitForGo) + kOnePixelConverter);
    During(100, [&] {
        // By now the run has read its source name, so it finishes with in.png while the field
        // already names another file.
        form->ui->edInputFile->setText(QString::fromStdString(other));
        WriteFile(converter + "/go", "");
    });
    Optimize(folder / "in.png", folder / "during.jpg");
    EXPECT_EQ(LastNotice(), QStringLiteral("Image file optimized successfully."));
    // The output is written and announced, but its sizes would stand beside the wrong name, so the
    // line stays empty.
    EXPECT_TRUE(form->ui->lblResult->text().isEmpty()) << form->ui->lblResult->text().toStdString();
    EXPECT_FALSE(form->ui->btnCompare->isEnabled());
}

// A run that takes more than a second says what it is doing, so that a long look does not
// look stuck; a short one shows only its result.
TEST_F(MainWindow, TheResultLineTellsTheStageOfALongRun)
{
    QLabel *line = windows.form1->ui->lblResult;
    // Anchored at both ends, so that just a pure stage text matches; the group takes out the
    // number of the trial.
    const QRegularExpression trial(QStringLiteral("^Choosing the quality by look: trial (\\d+)$"));

    // A converter that takes its time: the source is being read.
    {
        // Long enough to pass the one second after which stages are shown. The script gives no
        // pixels, so the run fails and leaves no result.
        UseFakeConverter("sleep 1.6");
        LineWatch watch(line);
        Optimize(folder / "in.png", folder / "slow.jpg");
        ASSERT_EQ(watch.seen.size(), 1u);
        EXPECT_EQ(watch.seen[0].first, QStringLiteral("Reading the image"));
        // A little under one second, since Qt's ordinary timers may be off by about 5 %.
        EXPECT_GE(watch.seen[0].second, 0.95);
        EXPECT_TRUE(line->text().isEmpty()) << "failed: no result to show";
    }

    // The look's search counts its trials as they are made. The real converter, after a
    // second: the search's trials then all come after it.
    const fs::path real = RealConverterFolder();
    const fs::path late = folder / "late";
    fs::create_directory(late);
    // The copy holds links to everything in the real folder except convert, so that this one
    // program alone is exchanged.
    for (const auto &entry : fs::directory_iterator(real))
        if (entry.path().filename() != "convert")
            fs::create_symlink(entry.path(), late / entry.path().filename());
    // Sleeps and then becomes the real convert with the same arguments. The 1.1 s put reading past
    // the first second, so that even the first trial can be shown.
    MakeFakeConverter(late, "sleep 1.1\nexec \"" + (real / "convert").string() + "\" \"$@\"");
    windows.form1->SetConverterFolder(late);
    MakeImage(folder / "photo.png", {"-size", "1600x1200", "plasma:fractal", "-blur", "0x1"});
    Ui::TFrmFilters *filters = windows.frmFilters->Controls();
    filters->cbLookLevel->setCurrentIndex(
        filters->cbLookLevel->findText(QStringLiteral("Very close")));
    // Every format's search, AVIF's the slowest: several seconds.
    filters->cbOutputFormat->setCurrentIndex(
        filters->cbOutputFormat->findText(QStringLiteral("Smallest that looks right")));
    ASSERT_TRUE(windows.frmFilters->Options().chooseByLook);
    {
        LineWatch watch(line);
        Optimize(folder / "photo.png", folder / "looked.jpg");
        // The result is set at the end of the run, perhaps after the last poll, so one more look
        // makes sure it is in the list.
        watch.Look();
        ASSERT_EQ(LastNotice(), QStringLiteral("Image file optimized successfully."));
        std::vector<int> trials;
        ASSERT_FALSE(watch.seen.empty());
        EXPECT_EQ(watch.seen.back().first, line->text());
        // Before the result, only stages, and none within the first second.
        for (std::size_t i = 0; i + 1 < watch.seen.size(); ++i) {
            const auto &[text, at] = watch.seen[i];
            const auto match = trial.match(text);
            if (match.hasMatch())
                trials.push_back(match.captured(1).toInt());
            else
                EXPECT_TRUE(text == QStringLiteral("Reading the image") ||
                            text == QStringLiteral("Writing the file"))
                    << text.toStdString();
            EXPECT_GE(at, 0.95) << text.toStdString();
        }
        // With fewer than two trials the check of their order would prove nothing.
        ASSERT_GE(trials.size(), 2u) << "the search took under two seconds?";
        // The count must not go back. Gaps and repeats are allowed, since a trial may pass between
        // two polls.
        EXPECT_TRUE(std::is_sorted(trials.begin(), trials.end()));
        EXPECT_TRUE(QRegularExpression(QStringLiteral(", chosen by look\\)"))
                        .match(line->text())
                        .hasMatch())
            << line->text().toStdString();
    }

    // Done within the second: no stage ever shows.
    windows.form1->SetConverterFolder(real);
    MakeImage(folder / "small.png", kPicture);
    {
        LineWatch watch(line);
        Optimize(folder / "small.png", folder / "small.jpg");
        watch.Look();
        ASSERT_FALSE(watch.seen.empty());
        // Nothing but the final text was ever seen, so no stage flashed up in a short run.
        for (const auto &[text, at] : watch.seen)
            EXPECT_EQ(text, line->text());
    }
}

// Under 1 % left, whole percents would round to "−100 %", as if nothing were left.
TEST_F(MainWindow, ANearlyEmptyResultIsNotMinusAHundredPercent)
{
    // 6.25 million pixels of one colour, which JPEG packs into a tiny share of the BMP's size.
    MakeImage(folder / "white.bmp", {"-size", "2500x2500", "xc:white"});
    Optimize(folder / "white.bmp", folder / "white.jpg");
    ASSERT_EQ(LastNotice(), QStringLiteral("Image file optimized successfully."));
    const QString line = windows.form1->ui->lblResult->text();
    // One decimal is shown here, as in "−99.4 %", so that the little that remains is not rounded
    // away.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("\\(\u221299\\.\\d %\\)$")).match(line).hasMatch())
        << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("100 %"))) << line.toStdString();
}

// With only a size limit, the quality it came to differs from image to image: news.
TEST_F(MainWindow, ASizeLimitAloneNamesTheQualityItChose)
{
    MakeImage(folder / "photo.png", {"-size", "800x600", "plasma:fractal"});
    Ui::TFrmFilters *filters = windows.frmFilters->Controls();
    filters->cbLimitFileSize->setChecked(true);
    // A limit that the set quality exceeds for this picture, so that a lower one has to be found.
    filters->spFileSizeLimit->SetValue(15);
    ASSERT_FALSE(windows.frmFilters->Options().chooseByLook);
    Optimize(folder / "photo.png", folder / "limited.jpg");
    ASSERT_EQ(LastNotice(), QStringLiteral("Image file optimized successfully."));
    const QString line = windows.form1->ui->lblResult->text();
    const auto match =
        QRegularExpression(QStringLiteral("\\) \\(quality (\\d+), chosen by the size limit\\)$"))
            .match(line);
    ASSERT_TRUE(match.hasMatch()) << line.toStdString();
    // 65 is the quality set when no limit steps in, as the second half of the test shows; the
    // limit must have pushed it lower.
    EXPECT_LT(match.captured(1).toInt(), 65);
    // A KB is counted as 1000 bytes here, so 15 KB is 15000.
    EXPECT_LE(fs::file_size(folder / "limited.jpg"), 15000u);

    // A limit the set quality keeps within: that quality, set by the switch.
    filters->spFileSizeLimit->SetValue(5000);
    Optimize(folder / "photo.png", folder / "roomy.jpg");
    EXPECT_TRUE(windows.form1->ui->lblResult->text().endsWith(QStringLiteral(") (quality 65)")))
        << windows.form1->ui->lblResult->text().toStdString();
}

// A header claiming more pixels than the program converts is told by its size, before
// the converter would spend its memory on it and fail without a word.
TEST_F(MainWindow, AnImageTooLargeSaysItsSizeAndTheLimit)
{
    windows.form1->SetConverterFolder(RealConverterFolder());
    struct Case {
        const char *name;
        std::string content;
        const char *reason; // nothing: within the limit, for the converter to judge
    };
    // The product counts, not the sides: 12000 × 12000 is 144 million and too many, 11000 × 11000
    // is 121 million and allowed. 4000000 × 33 is 132 million, which is over 128 only if a
    // megapixel is a million, not 1048576. 100000 × 100000 no longer fits in 32 bits.
    const Case cases[] = {
        {"vast.bmp", BmpClaiming(100000, 100000),
         "100000 \u00d7 100000 pixels is more than the 128 megapixels this program converts."},
        {"wide.bmp", BmpClaiming(4000000, 33),
         "4000000 \u00d7 33 pixels is more than the 128 megapixels this program converts."},
        {"over.bmp", BmpClaiming(12000, 12000),
         "12000 \u00d7 12000 pixels is more than the 128 megapixels this program converts."},
        {"within.bmp", BmpClaiming(11000, 11000), nullptr},
    };
    for (const Case &c : cases) {
        WriteFile(folder / c.name, c.content);
        notices.seen.clear();
        Optimize(folder / c.name, folder / "out.jpg");
        ASSERT_EQ(notices.seen.size(), 1u) << c.name;
        const QString text = notices.seen[0].text;
        if (c.reason)
            EXPECT_EQ(text, QStringLiteral("Failed to optimize the selected image file.\n") +
                                QString::fromUtf8(c.reason))
                << c.name;
        else
            EXPECT_FALSE(text.contains(QStringLiteral("megapixels"))) << text.toStdString();
        // Holds for the last file too: its size is allowed, but 64 bytes of pixels are not enough
        // for a picture.
        EXPECT_FALSE(fs::exists(folder / "out.jpg")) << c.name;
    }
}

// Without an opener the click would do nothing at all: a notice says why, with the
// address.
TEST_F(MainWindow, LinksSayWhenNoProgramCanOpenThem)
{
    TempFolder empty;
    ScopedEnvironment environment;
    // With an empty folder as the whole search path, no opener can be found, whatever the machine
    // has installed.
    environment.Set("PATH", empty.Path().string());
    struct Case {
        const char *what;
        std::function<void()> click;
        QString notice;
    };
    // The middle part that the three notices share; each row puts its subject before it and its
    // address or folder after it.
    const QString none =
        QStringLiteral("cannot be opened: no program to open it is installed (xdg-open, of the "
                       "xdg-utils package).\n");
    TFrmBatch *batch = windows.form1->FrmBatch();
    QPushButton *openOutput = nullptr;
    // The button is looked up by its caption, & included, so a new caption or access key ends the
    // test at the check below.
    for (QPushButton *button : batch->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Open output fol&der"))
            openOutput = button;
    ASSERT_NE(openOutput, nullptr);
    fs::create_directory(folder / "outputs");
    const Case cases[] = {
        {"home page", [&] { windows.form1->ui->Homepage1->trigger(); },
         QStringLiteral("The page ") + none + QString::fromUtf8(HomepageUrl)},
        {"picture", [&] { QTest::keyClick(windows.form1->ui->imgFacebookLike, Qt::Key_Return); },
         QStringLiteral("The page ") + none + QString::fromUtf8(SocialPageUrl)},
        {"output folder",
         [&] {
             // findChild gives the first line edit it comes to, so this relies on that being the
             // output folder's field.
             batch->findChild<QLineEdit *>()->setText(QString::fromStdString(folder / "outputs"));
             // Enabled by a run that wrote there.
             openOutput->setEnabled(true);
             // A click on a disabled button would do nothing, which is why the button is enabled
             // by hand first.
             QTest::mouseClick(openOutput, Qt::LeftButton);
         },
         QStringLiteral("The folder ") + none + QString::fromStdString(folder / "outputs")},
    };
    for (const Case &c : cases) {
        notices.seen.clear();
        c.click();
        ASSERT_EQ(notices.seen.size(), 1u) << c.what;
        EXPECT_EQ(notices.seen[0].text, c.notice) << c.what;
        EXPECT_EQ(notices.seen[0].icon, QMessageBox::Warning) << c.what;
    }

    // With an opener there, nothing is said.
    FakeOpener opener;
    // Drops the last row's notice, so that the empty list below speaks for this click alone.
    notices.seen.clear();
    windows.form1->ui->Homepage1->trigger();
    EXPECT_EQ(opener.Opened(1), std::vector<std::string>{HomepageUrl});
    EXPECT_TRUE(notices.seen.empty());
}
