// The window for many images: what a drop lists, what a run leaves on disk, a stop.
#include <algorithm>
#include <filesystem>
#include <functional>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "core/app/registry.h"
#include "support/TestSupport.h"
#include "ui_Unit1.h"
#include "ui_uFrmFilters.h"
#include "windows/batchlist.h"
#include "windows/keptpixels.h"
#include "windows/uFrmBatch.h"
#include "windows/uFrmCompare.h"

namespace fs = std::filesystem;

namespace {

using Rows = std::vector<std::pair<QString, QString>>;

// A fresh fixture serves each test: the program's windows, a notice catcher and a temporary
// folder. The helpers drive the batch window as a user would and then wait, because listing and
// converting go on after the event or click has returned. A test that drops files, presses buttons
// and reads Rows() therefore goes Drop, then Run, then compares, and uses Sorted where the list's
// order is not what it checks.
class BatchWindow : public ::testing::Test {
protected:
    // A drop onto the main window, or onto another.
    void Drop(const std::vector<std::string> &paths, QWidget *onto = nullptr)
    {
        if (!onto)
            onto = windows.form1;
        QList<QUrl> urls;
        for (const std::string &path : paths)
            urls << QUrl::fromLocalFile(QString::fromStdString(path));
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = onto->rect().center();
        // A drop is sent as two events, enter first and then drop, as Qt delivers a real one.
        // sendEvent returns after the handler has run, so the mime data on the stack outlives both
        // uses of its pointer.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(onto, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(onto, &drop);
        WaitForTheList();
    }

    // The list is made on a worker.
    void WaitForTheList()
    {
        // qWaitFor keeps processing events while it polls, so results that a worker hands to the
        // window's thread can arrive. ASSERT_TRUE returns from this helper only: after a timeout
        // the test is marked failed but its caller goes on with the next line.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Batch()->IsListing(); }, 10000));
    }

    TFrmBatch *Batch() const { return windows.form1->FrmBatch(); }

    // The window's button of this text, access key and all.
    QPushButton *Button(const QString &text) const
    {
        // The text is compared whole, so a caller writes the ampersand of the access key, as in
        // "Re&move". With no match the result is null, and the tests that depend on the button
        // assert it first.
        for (QPushButton *button : Batch()->findChildren<QPushButton *>())
            if (button->text() == text)
                return button;
        return nullptr;
    }

    // Selects the row of this name.
    void Select(const QString &name)
    {
        // Sets the current index as well as the selection, because the tests pass currentIndex()
        // to activated() and send keys to the list, while the Remove button depends on what is
        // selected. The name is matched against column 0. A name that is not listed adds a failure
        // without ending the test, and the earlier selection stays.
        QTableView *list = Batch()->List();
        for (int row = 0; row < list->model()->rowCount(); ++row)
            if (list->model()->index(row, 0).data().toString() == name) {
                list->setCurrentIndex(list->model()->index(row, 0));
                list->selectRow(row);
                return;
            }
        ADD_FAILURE() << "no row " << name.toStdString();
    }

    static Rows Names(const Rows &rows, const QString &result)
    {
        // Builds the expected rows from the actual ones: the names and their order stay and each
        // result is replaced. Comparing the list with this checks all results at once, whatever
        // order the rows are in.
        Rows named;
        for (const auto &row : rows)
            named.emplace_back(row.first, result);
        return named;
    }

    // Presses "Optimize" and waits for the run to end.
    void Run()
    {
        // The wait ends as soon as Running() is false, so this relies on the click having started
        // the run before it returns. When the window refuses to start, as with an output folder
        // that cannot be made, it returns at once. Tests that must act during a run click the
        // button themselves.
        QTest::mouseClick(Batch()->OptimizeButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Batch()->Running(); }, 60000));
    }

    static Rows Sorted(Rows rows)
    {
        // Pairs compare by name first and by result second, so the expected rows in the tests are
        // written in that order.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    std::vector<std::string> Entries(const std::string &folder) const
    {
        // Lists what is on disk below the folder, with sub-folders as entries of their own and
        // paths relative to the folder, such as "photos" and "photos/a.png". The iterator throws
        // when the folder does not exist, so comparing with an empty list also requires that the
        // folder was made.
        std::vector<std::string> names;
        for (const auto &entry : fs::recursive_directory_iterator(folder))
            names.push_back(fs::relative(entry.path(), folder).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Members are destroyed in reverse order, so the temporary folder goes before the windows do.
    // A test should let its run end before it returns, or the run's files go while the windows
    // still exist.
    ProgramWindows windows;
    NoticeCatcher notices;
    TempFolder folder;
};

// Turns down every file dialog as it shows, and keeps their titles.
class FileDialogWatch : public QObject {
public:
    // Installed on the application object, the filter sees the events of its widgets wherever they
    // were created, so a dialog needs no registration of its own.
    FileDialogWatch() { qApp->installEventFilter(this); }
    ~FileDialogWatch() override { qApp->removeEventFilter(this); }
    QStringList shown;

protected:
    // The dialog is rejected from a zero timer and not inside its show event, so that it finishes
    // showing first and the rejection runs in the event loop it waits in. With the dialog as the
    // timer's context, nothing fires if it is destroyed before. Returning false lets the event go
    // on to the dialog.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (auto *dialog = qobject_cast<QFileDialog *>(watched);
            dialog && event->type() == QEvent::Show) {
            shown << dialog->windowTitle();
            QTimer::singleShot(0, dialog, &QDialog::reject);
        }
        return false;
    }
};

// A fake converter that hands back its pixel at once for the first two images it is given,
// and for the others waits for $HERE/go.
std::string TwoQuicklyConverter()
{
    // mkdir either creates a folder or fails, in one step, so of several converters running side
    // by side exactly one gets quick1 and one gets quick2. A later one fails at both and enters
    // the braces, where it waits for go. The markers stay in the converter's folder, so a second
    // use needs a new folder.
    return std::string(
               "mkdir \"$HERE/quick1\" 2>/dev/null || mkdir \"$HERE/quick2\" 2>/dev/null || "
               "{\n") +
           kWaitForGo + "}\n" + kOnePixelConverter;
}

} // namespace

TEST_F(BatchWindow, ADropOfFilesAndAFolderListsTheirImages)
{
    fs::create_directories(folder / "trip/day 2");
    for (const char *name : {"a.png", "b.gif", "trip/c.png", "trip/day 2/d.jpg"})
        MakeImage(folder / name, {"-size", "8x8", "xc:red"});
    WriteFile(folder / "trip/notes.txt", "not an image");
    // The two files are named directly and the folder brings its own. Its rows carry the folder's
    // name, as in "trip/c.png". The image in "day 2" is missing until sub-folders are included,
    // and notes.txt is left out.
    Drop({folder / "a.png", folder / "b.gif", folder / "trip"});
    TFrmBatch *batch = Batch();
    ASSERT_TRUE(batch->isVisible());
    EXPECT_EQ(batch->windowTitle(), QStringLiteral("Many images"));
    const auto waiting = QStringLiteral("waiting");
    EXPECT_EQ(Sorted(batch->Rows()), (Rows{{QStringLiteral("a.png"), waiting},
                                           {QStringLiteral("b.gif"), waiting},
                                           {QStringLiteral("trip/c.png"), waiting}}));
    // A new folder beside the first source's: never the source folder itself.
    const std::string parent = folder.Path().parent_path();
    // The first source is a.png, so its folder is the temporary folder itself. For /tmp/x/a.png
    // the proposed output folder is "/tmp/x (smaller)", beside /tmp/x and not inside it.
    const std::string name = folder.Path().filename();
    EXPECT_EQ(batch->OutputFolder()->text().toStdString(), parent + "/" + name + " (smaller)");
    batch->SubFolders()->setChecked(true);
    WaitForTheList();
    // "trip/day 2/d.jpg" sorts after "trip/c.png" because d follows c, so the newly listed image
    // is the last of the four sorted rows.
    EXPECT_EQ(Sorted(batch->Rows()).back(),
              (std::pair{QStringLiteral("trip/day 2/d.jpg"), waiting}));
    EXPECT_EQ(batch->Rows().size(), 4u);
    // A drop of one file still fills the main window's source field.
    batch->hide();
    // The window was hidden just before, so its staying hidden shows that a single file dropped on
    // the main window does not bring it up again.
    Drop({folder / "a.png"});
    EXPECT_FALSE(batch->isVisible());
    EXPECT_EQ(windows.form1->ui->edInputFile->text().toStdString(), folder / "a.png");
    // The File menu opens it too.
    windows.form1->ui->OptimizeMany1->trigger();
    EXPECT_TRUE(batch->isVisible());
    // Each button and switch has its access key; Tab goes from the sources to the list,
    // the options and the run.
    QStringList keyless;
    // Buttons without a text are passed over and "Close" is exempt. The others are collected and
    // reported together, so one failure names all the buttons that lack a key.
    for (QAbstractButton *button : batch->findChildren<QAbstractButton *>())
        if (!button->text().isEmpty() && !button->text().contains(QLatin1Char('&')) &&
            button->text() != QStringLiteral("Close"))
            keyless << button->text();
    EXPECT_TRUE(keyless.isEmpty()) << keyless.join(QStringLiteral(", ")).toStdString();
    QStringList order;
    // Each stop is written as its button text, or as its class name when it is not a button, so
    // the order can be compared as plain strings. Adding, moving or renaming a control in the
    // window means changing the list below.
    for (QWidget *stop : TabStops(batch->findChild<QPushButton *>()))
        order << (qobject_cast<QAbstractButton *>(stop)
                      ? qobject_cast<QAbstractButton *>(stop)->text()
                      : QString::fromUtf8(stop->metaObject()->className()));
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("Add &files..."), QStringLiteral("Add f&older..."),
                           QStringLiteral("Include &sub-folders"), QStringLiteral("Re&move"),
                           QStringLiteral("&Clear list"), QStringLiteral("F&ilters..."),
                           QStringLiteral("QTableView"), QStringLiteral("QLineEdit"),
                           QStringLiteral("&Browse..."), QStringLiteral("Beside each sourc&e"),
                           QStringLiteral("&Replace outputs that exist"),
                           QStringLiteral("QComboBox"), QStringLiteral("QLineEdit"),
                           QStringLiteral("O&ptimize"), QStringLiteral("S&top"),
                           QStringLiteral("Open output fol&der"), QStringLiteral("Close")}))
        << order.join(QStringLiteral(" | ")).toStdString();
}

// Phones' and the web's formats count as pictures of a folder, in any case; a file of
// several pages says that only its first was converted.
TEST_F(BatchWindow, AFolderOfPhoneAndWebPicturesIsConverted)
{
    fs::create_directories(folder / "phone");
    const std::vector<std::string> one = {"-size", "16x12", "xc:red"};
    // A "HEIC:" prefix tells the converter which format to write, whatever the extension is. It
    // has to stand before the whole path, so name + 5 skips its five characters and
    // "HEIC:phone/b.heif" becomes "HEIC:" followed by the path of phone/b.heif in the temporary
    // folder.
    for (const char *name : {"HEIC:phone/IMG_0001.HEIC", "HEIC:phone/b.heif", "phone/c.avif",
                             "phone/d.webp", "phone/e.tif"})
        MakeImage(std::string(name).starts_with("HEIC:") ? "HEIC:" + folder / (name + 5)
                                                         : folder / name,
                  one);
    // Two drawings given in one command end up as two pages of one TIFF, of different size and
    // colour.
    MakeImage(folder / "phone/pages.tiff", {"-size", "16x12", "xc:red", "-size", "8x8", "xc:blue"});
    WriteFile(folder / "phone/notes.txt", "not an image");
    Drop({folder / "phone"});
    TFrmBatch *batch = Batch();
    // Five single pictures and the one with two pages make six rows; notes.txt is not among them.
    EXPECT_EQ(batch->Rows().size(), 6u);
    Run();
    const auto converted = QStringLiteral("converted");
    // Upper case sorts before lower case in this comparison, so IMG_0001.HEIC comes ahead of
    // b.heif.
    EXPECT_EQ(Sorted(batch->Rows()),
              (Rows{{QStringLiteral("phone/IMG_0001.HEIC"), converted},
                    {QStringLiteral("phone/b.heif"), converted},
                    {QStringLiteral("phone/c.avif"), converted},
                    {QStringLiteral("phone/d.webp"), converted},
                    {QStringLiteral("phone/e.tif"), converted},
                    {QStringLiteral("phone/pages.tiff"),
                     QStringLiteral("converted: the source holds several pictures: only the "
                                    "first was converted")}}));
}

TEST_F(BatchWindow, TheListAfterARunIsWhatIsOnDiskAndASecondRunChangesNothing)
{
    fs::create_directories(folder / "photos/locked");
    for (const char *name : {"a.png", "a.gif", "good.png", "locked/hidden.png"})
        MakeImage(folder / (std::string("photos/") + name), {"-size", "40x30", "plasma:"});
    WriteFile(folder / "photos/broken.png", "not an image");
    // The permissions are taken away after the images are made, since nothing could be written
    // into the folder afterwards.
    fs::permissions(folder / "photos/locked", fs::perms::none);
    // Root would otherwise read the locked folder all the same, and the row that reports
    // "Permission denied" would not appear when the tests run as root.
    const PermissionsHold permissions;
    Drop({folder / "photos"});
    TFrmBatch *batch = Batch();
    batch->SubFolders()->setChecked(true);
    WaitForTheList();
    const std::string output = folder / "small";
    batch->OutputFolder()->setText(QString::fromStdString(output));
    Run();
    const auto converted = QStringLiteral("converted");
    // The unreadable folder has a row of its own, as a source that failed, and hidden.png inside
    // it has none. A broken file and a locked folder leave the other images to be converted.
    EXPECT_EQ(Sorted(batch->Rows()),
              (Rows{{QStringLiteral("photos/a.gif"), converted},
                    {QStringLiteral("photos/a.png"), converted},
                    {QStringLiteral("photos/broken.png"),
                     QStringLiteral("failed: the file is not an image the converter reads "
                                    "(improper image header)")},
                    {QStringLiteral("photos/good.png"), converted},
                    {QStringLiteral("photos/locked"),
                     QStringLiteral("failed: the folder cannot be read: Permission denied")}}));
    // Two sources that meet on one name each have their own.
    EXPECT_EQ(Entries(output), (std::vector<std::string>{"a.jpg", "a.png.jpg", "good.jpg"}));
    // The beginning alone is compared, up to the counts. What follows them is left open, as the
    // plasma images are random and differ from one run of the test to the next.
    EXPECT_TRUE(
        batch->Summary()->text().startsWith(QStringLiteral("converted 3, skipped 0, failed 2; ")))
        << batch->Summary()->text().toStdString();
    // The bar counts images; the folder it could not read holds none it knows of.
    EXPECT_EQ(batch->Progress()->value(), 4);
    EXPECT_EQ(batch->Progress()->maximum(), 4);

    // A converted row opens the compare view on its result (Enter, or a double click).
    int good = 0;
    // The test does not rely on the order of the list, so it looks for the row. The position in
    // Rows() is also the row number in the model.
    while (batch->Rows()[static_cast<std::size_t>(good)].first != QStringLiteral("photos/good.png"))
        ++good;
    QTableView *list = batch->List();
    list->setCurrentIndex(list->model()->index(good, 0));
    QTest::keyClick(list, Qt::Key_Return);
    TFrmCompare *compare = windows.form1->FrmCompare();
    ASSERT_TRUE(QTest::qWaitFor([&] { return compare->PicturesShown(); }, 10000));
    // The size is that of the drawn image, 40 by 30, so the view is showing a picture that was
    // really read and not an empty frame.
    EXPECT_EQ(compare->View()->PictureRect().size(), QSizeF(40, 30));
    compare->close();

    const auto before = fs::last_write_time(output + "/a.jpg");
    Rows again;
    // Builds what the second run should say from what the first one said: a failed row is tried
    // again and fails with the same words, and a converted one is now skipped because its output
    // exists.
    for (const auto &[name, result] : batch->Rows())
        again.emplace_back(name, result.startsWith(QStringLiteral("failed"))
                                     ? result
                                     : QStringLiteral("skipped: the output exists (\"Replace "
                                                      "outputs that exist\" replaces it)"));
    Run();
    EXPECT_EQ(Sorted(batch->Rows()), Sorted(again));
    // An unchanged write time shows that the output was not written again, which an equal list of
    // names would not tell.
    EXPECT_EQ(fs::last_write_time(output + "/a.jpg"), before);
    EXPECT_EQ(Entries(output), (std::vector<std::string>{"a.jpg", "a.png.jpg", "good.jpg"}));
    // Gives the folder its permissions back, so that the temporary folder and everything in it can
    // be removed when the test ends.
    fs::permissions(folder / "photos/locked", fs::perms::owner_all);
}

TEST_F(BatchWindow, OutputsNamedBesideTheirSourcesAreKnownOnTheNextRun)
{
    fs::create_directories(folder / "photos");
    for (const char *name : {"a.png", "b.jpg"})
        MakeImage(folder / (std::string("photos/") + name), {"-size", "40x30", "plasma:"});
    Drop({folder / "photos"});
    TFrmBatch *batch = Batch();
    EXPECT_FALSE(batch->NamingText()->isEnabled());
    EXPECT_EQ(batch->Naming()->currentText(), QStringLiteral("The source's name"));
    batch->BesideSource()->setChecked(true);
    EXPECT_FALSE(batch->OutputFolder()->isEnabled());
    // Choosing "With a suffix" is what makes the text field usable; with the source's name there
    // is nothing to type. The suffix is then entered through key events, as a user would do it.
    batch->Naming()->setCurrentIndex(batch->Naming()->findText(QStringLiteral("With a suffix")));
    ASSERT_TRUE(batch->NamingText()->isEnabled());
    QTest::keyClicks(batch->NamingText(), QStringLiteral("-small"));
    WaitForTheList();
    Run();
    const auto converted = QStringLiteral("converted");
    EXPECT_EQ(Sorted(batch->Rows()), (Rows{{QStringLiteral("photos/a.png"), converted},
                                           {QStringLiteral("photos/b.jpg"), converted}}));
    // The suffix goes between the stem and the new extension, so a.png gives a-small.jpg. This
    // also keeps b.jpg apart from its own output in the same folder. In the sorted list
    // "a-small.jpg" precedes "a.png" because the hyphen sorts before the dot.
    EXPECT_EQ(Entries(folder / "photos"),
              (std::vector<std::string>{"a-small.jpg", "a.png", "b-small.jpg", "b.jpg"}));
    // With the outputs beside their sources there is no single output folder that the button could
    // open.
    for (QPushButton *button : batch->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Open output fol&der"))
            EXPECT_FALSE(button->isEnabled());
    // The outputs are outputs that exist, not sources of their own.
    Run();
    // The folder now holds four images, yet the list still has two rows, and both report that
    // their output exists.
    const auto exists =
        QStringLiteral("skipped: the output exists (\"Replace outputs that exist\" replaces it)");
    EXPECT_EQ(Sorted(batch->Rows()), (Rows{{QStringLiteral("photos/a.png"), exists},
                                           {QStringLiteral("photos/b.jpg"), exists}}));
    // A pattern that would leave the folder turns every image down, and writes nothing.
    batch->Naming()->setCurrentIndex(batch->Naming()->findText(QStringLiteral("By a pattern")));
    batch->NamingText()->clear();
    QTest::keyClicks(batch->NamingText(), QStringLiteral("../{name}"));
    WaitForTheList();
    // No run was started here. The rows already read "failed" once the list was made again with
    // the new pattern, so a bad pattern shows before the button is pressed.
    for (const auto &[name, result] : batch->Rows())
        EXPECT_EQ(result, QStringLiteral("failed: the name's pattern holds a /: every name stays "
                                         "inside its folder"))
            << name.toStdString();
    EXPECT_EQ(Entries(folder.Path()),
              (std::vector<std::string>{"photos", "photos/a-small.jpg", "photos/a.png",
                                        "photos/b-small.jpg", "photos/b.jpg"}));
}

TEST_F(BatchWindow, AnOutputThatAnotherProgramWritesMeanwhileIsKept)
{
    const std::string converter = folder / "library";
    // The fake converter holds back its pixel until go exists, which leaves a gap between the
    // start of the run and the writing of the output.
    MakeFakeConverter(converter, std::string(kWaitForGo) + kOnePixelConverter);
    windows.form1->SetConverterFolder(converter);
    fs::create_directories(folder / "photos");
    MakeImage(folder / "photos/a.png", {"-size", "8x8", "xc:red"});
    Drop({folder / "photos"});
    TFrmBatch *batch = Batch();
    const std::string output = folder / "small";
    batch->OutputFolder()->setText(QString::fromStdString(output));
    // This is arranged before Run because Run does not return until the run has ended. Inside, the
    // other program's file is written first and go second: the other way round, the conversion
    // could finish before the name was taken.
    During(200, [&] {
        WriteFile(output + "/a.jpg", "written meanwhile by another program");
        WriteFile(converter + "/go", "");
    });
    Run();
    EXPECT_EQ(ReadFile(output + "/a.jpg"), "written meanwhile by another program");
    EXPECT_EQ(batch->Rows(),
              (Rows{{QStringLiteral("photos/a.png"),
                     QStringLiteral("converted: another file took the output's name: written "
                                    "as ") +
                         QString::fromStdString(output + "/a.png.jpg")}}));
    // The source is 8 by 8 and the fake converter's picture is 1 by 1, so the size shows that this
    // file came from the conversion.
    EXPECT_EQ(Identify(output + "/a.png.jpg", "%m %wx%h"), "JPEG 1x1");
}

TEST_F(BatchWindow, AnOutputFolderThatCannotBeMadeSaysWhy)
{
    fs::create_directories(folder / "photos");
    MakeImage(folder / "photos/a.png", {"-size", "8x8", "xc:red"});
    WriteFile(folder / "taken", "a file where the folder would be");
    Drop({folder / "photos"});
    TFrmBatch *batch = Batch();
    // Two ways for a file to be in the way: the chosen folder is itself a file, or it lies below
    // one. The first gives the window's own words and the second the system's reason. Each is
    // appended to the path in the expected summary.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {folder / "taken", " is a file, not a folder"},
        {folder / "taken/small", ": Not a directory"},
    };
    for (const auto &[output, why] : cases) {
        batch->OutputFolder()->setText(QString::fromStdString(output));
        Run();
        EXPECT_EQ(batch->Summary()->text().toStdString(),
                  "The output folder cannot be made: " + output + why);
    }
}

TEST_F(BatchWindow, AJpegWhoseResultWouldBeLargerKeepsItsOwnPicture)
{
    fs::create_directories(folder / "photos");
    // At quality 30 the JPEG is already small for its detail, so converting it again with the
    // default options gives a larger file, which is the case under test.
    MakeImage(folder / "photos/rough.jpg", {"-size", "400x304", "plasma:", "-quality", "30"});
    Drop({folder / "photos"});
    TFrmBatch *batch = Batch();
    const std::string output = folder / "small";
    batch->OutputFolder()->setText(QString::fromStdString(output));
    Run();
    EXPECT_EQ(batch->Rows(), (Rows{{QStringLiteral("photos/rough.jpg"),
                                    QStringLiteral("kept the source's picture")}}));
    // "%#" is the converter's signature over the pixels. Equal signatures mean the same picture,
    // even if other parts of the file differ.
    EXPECT_EQ(Identify(output + "/rough.jpg", "%#"), Identify(folder / "photos/rough.jpg", "%#"));
}

TEST_F(BatchWindow, StopEndsTheRunAndLeavesNothingHalfWritten)
{
    const std::string converter = folder / "library";
    // No go is ever created in this test, so a converter left to itself would wait about 20
    // seconds: 400 rounds of 0.05 s.
    MakeFakeConverter(converter, std::string(kWaitForGo) + kOnePixelConverter);
    windows.form1->SetConverterFolder(converter);
    fs::create_directories(folder / "photos");
    for (int i = 0; i < 6; ++i)
        MakeImage(folder / ("photos/" + std::to_string(i) + ".png"), {"-size", "8x8", "xc:red"});
    Drop({folder / "photos"});
    TFrmBatch *batch = Batch();
    const std::string output = folder / "small";
    batch->OutputFolder()->setText(QString::fromStdString(output));
    // The button is clicked directly, since Run would wait for an end that does not come before
    // Stop is pressed.
    QTest::mouseClick(batch->OptimizeButton(), Qt::LeftButton);
    ASSERT_TRUE(batch->Running());
    // One run at a time.
    EXPECT_FALSE(windows.form1->ui->Button5->isEnabled());
    // Stop is pressed only after a row reads "converting", so that it meets converters at work and
    // not a run that has yet to begin.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const Rows rows = batch->Rows();
            return std::any_of(rows.begin(), rows.end(), [](const auto &row) {
                return row.second == QStringLiteral("converting");
            });
        },
        10000));
    const auto stopped = std::chrono::steady_clock::now();
    QTest::mouseClick(batch->StopButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !batch->Running(); }, 10000));
    // The two seconds are far below the time the fake converter would wait, so a quick end shows
    // that Stop does not sit the converter out.
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(2));
    for (const auto &[name, result] : batch->Rows())
        EXPECT_EQ(result, QStringLiteral("stopped")) << name.toStdString();
    // An empty list here means that the output folder exists and holds nothing: no finished output
    // and no partly written one.
    EXPECT_EQ(Entries(output), std::vector<std::string>{});
    EXPECT_TRUE(windows.form1->ui->Button5->isEnabled());
}

TEST_F(BatchWindow, OutputsTakeTheFormatChosenInFilters)
{
    // The choice is stored; the next test starts from JPEG again.
    struct StoreRemoved {
        // The cleanup sits in a destructor so that it also runs when an ASSERT leaves the test
        // early. It removes the folder that holds the settings store, and with it the format
        // chosen here.
        ~StoreRemoved()
        {
            fs::remove_all(fs::path(TRegistry::StorePath(HKEY_LOCAL_MACHINE)).parent_path());
        }
    } storeRemoved;
    fs::create_directories(folder / "photos");
    for (const char *name : {"a.png", "b.jpg", "c.gif"})
        MakeImage(folder / (std::string("photos/") + name),
                  {"-size", "40x30", "gradient:red-blue"});
    QComboBox *formats = windows.frmFilters->Controls()->cbOutputFormat;
    // findText gives -1 for an entry that does not exist, which would leave the box without a
    // current text. The check that follows stops the test there, before it converts to a format
    // nobody chose.
    formats->setCurrentIndex(formats->findText(QStringLiteral("WebP")));
    ASSERT_EQ(formats->currentText(), QStringLiteral("WebP"));
    Drop({folder / "photos"});
    const std::string output = folder / "small";
    Batch()->OutputFolder()->setText(QString::fromStdString(output));
    Run();
    const auto converted = QStringLiteral("converted");
    EXPECT_EQ(Sorted(Batch()->Rows()), (Rows{{QStringLiteral("photos/a.png"), converted},
                                             {QStringLiteral("photos/b.jpg"), converted},
                                             {QStringLiteral("photos/c.gif"), converted}}));
    // The extension follows the chosen format for each kind of source, so b.jpg also becomes
    // b.webp.
    EXPECT_EQ(Entries(output), (std::vector<std::string>{"a.webp", "b.webp", "c.webp"}));
    for (const char *name : {"a.webp", "b.webp", "c.webp"}) {
        // A WebP file is a RIFF container: bytes 0 to 3 read "RIFF", the next four hold a size,
        // and bytes 8 to 11 read "WEBP". This shows the format from the contents, independently of
        // the name.
        const std::string bytes = ReadFile(output + "/" + name);
        EXPECT_EQ(bytes.substr(0, 4), "RIFF") << name;
        EXPECT_EQ(bytes.substr(8, 4), "WEBP") << name;
        EXPECT_EQ(Identify(output + "/" + name, "%m %wx%h"), "WEBP 40x30") << name;
    }
}

TEST(BatchList, AConvertedRowShowsTheFileWrittenNotTheNamePlanned)
{
    struct Case {
        const char *name;
        const char *written;
        const char *outcome;
    };
    // The smallest that looks right is planned as a JPEG and may write another format.
    const Case cases[] = {
        {"as planned", "/out/a.jpg", "converted"},
        {"another format", "/out/a.avif", "converted: written as a.avif"},
        {"another folder's name", "/out/b/a.webp", "converted: written as a.webp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BatchListModel list;
        BatchListModel::Row planned;
        planned.source = "/in/a.png";
        planned.output = "/out/a.jpg";
        planned.name = QStringLiteral("a.png");
        list.Reset({planned});
        // Before a result arrives the name has no tooltip, so the planned path is not shown as if
        // it had been written.
        EXPECT_FALSE(list.index(0, BatchListModel::Name).data(Qt::ToolTipRole).isValid());
        BatchResult result;
        result.source = "/in/a.png";
        result.output = c.written;
        result.outcome = BatchResult::Outcome::Done;
        result.conversion.outcome = ConversionResult::Outcome::Done;
        result.conversion.output = c.written;
        // Takes the format from the extension without its dot, ".avif" giving "avif", and falls
        // back to JPEG for a name FormatNamed does not know. The row must take over this format as
        // well as the path.
        result.conversion.format = FormatNamed(fs::path(c.written).extension().string().substr(1))
                                       .value_or(OutputFormat::Jpeg);
        list.Done(result);
        EXPECT_EQ(list.index(0, BatchListModel::Outcome).data().toString(),
                  QString::fromUtf8(c.outcome));
        EXPECT_EQ(list.index(0, BatchListModel::Name).data(Qt::ToolTipRole).toString(),
                  QStringLiteral("Written to ") + QString::fromUtf8(c.written));
        EXPECT_EQ(list.At(0).output, c.written);
        EXPECT_EQ(list.At(0).format, result.conversion.format);
    }
}

// Needs the core's search of the smallest format: planned as JPEGs, each image is written
// in the format that came out smallest, and the list names what was written.
TEST_F(BatchWindow, TheSmallestThatLooksRightNamesEachFileAsWritten)
{
    // Removes the stored settings however the test is left, so that "Smallest that looks right"
    // does not carry over into later tests.
    struct StoreRemoved {
        ~StoreRemoved()
        {
            fs::remove_all(fs::path(TRegistry::StorePath(HKEY_LOCAL_MACHINE)).parent_path());
        }
    } storeRemoved;
    fs::create_directories(folder / "photos");
    // Two very different contents, a soft random pattern and one flat colour. The test does not
    // fix which format wins for either; it only requires that list and disk agree.
    MakeImage(folder / "photos/plasma.png", {"-size", "160x120", "plasma:", "-blur", "0x1"});
    MakeImage(folder / "photos/flat.png", {"-size", "160x120", "xc:rgb(40,90,200)"});
    Ui::TFrmFilters *filters = windows.frmFilters->Controls();
    filters->cbOutputFormat->setCurrentIndex(
        filters->cbOutputFormat->findText(QStringLiteral("Smallest that looks right")));
    // Makes sure that the choice in the box has reached the options, since without it the rest
    // could pass with plain JPEGs.
    ASSERT_TRUE(windows.frmFilters->Options().chooseByLook);
    Drop({folder / "photos"});
    const std::string output = folder / "small";
    Batch()->OutputFolder()->setText(QString::fromStdString(output));
    Run();
    std::vector<std::string> named;
    for (const auto &[name, outcome] : Batch()->Rows()) {
        SCOPED_TRACE(name.toStdString());
        const QString stem = QString::fromStdString(fs::path(name.toStdString()).stem());
        // A plain "converted" means the planned name was kept, so plasma.png should have become
        // plasma.jpg. Otherwise the name is what follows "written as " in the outcome.
        const QString written = outcome == QStringLiteral("converted")
                                    ? stem + QStringLiteral(".jpg")
                                    : outcome.section(QStringLiteral("written as "), 1);
        ASSERT_TRUE(outcome == QStringLiteral("converted") ||
                    outcome.startsWith(QStringLiteral("converted: written as ")))
            << outcome.toStdString();
        const std::string path = output + "/" + written.toStdString();
        const auto format = FormatOfFile(path);
        ASSERT_TRUE(format) << path;
        // The format found for the file must be the one its extension stands for, so a file of one
        // format under another's extension would fail here.
        EXPECT_EQ(fs::path(path).extension().string(), RuleOf(*format).extension);
        named.push_back(written.toStdString());
    }
    std::sort(named.begin(), named.end());
    // The names collected from the rows must be all there is in the folder, so a file left over
    // from trying out formats would show up as a difference.
    EXPECT_EQ(Entries(output), named);
    // The compare view opens on the file written.
    Batch()->List()->setCurrentIndex(Batch()->List()->model()->index(0, 0));
    emit Batch()->List()->activated(Batch()->List()->currentIndex());
    TFrmCompare *compare = windows.form1->FrmCompare();
    EXPECT_TRUE(QTest::qWaitFor([&] { return compare->PicturesShown(); }, 20000));
}

// A row opens its compare view on the converter's pixels the run kept, as many of the
// newest as the list's budget holds: with the sources moved away, those rows still show
// the source and the differences, the others cannot be read. With the sources back, every
// row converts its source again.
TEST_F(BatchWindow, ARowComparesThePixelsTheRunKeptAndTheOthersConvertAgain)
{
    const std::vector<std::string> names = {"a.png", "b.png", "c.png"};
    fs::create_directories(folder / "photos");
    for (const std::string &name : names)
        MakeImage(folder / ("photos/" + name), {"-size", "120x90", "plasma:"});
    // Three bytes for each pixel: 120 * 90 * 3 = 32400 bytes for one picture.
    const std::uint64_t picture = 120 * 90 * 3;
    Drop({folder / "photos"});
    TFrmBatch *batch = Batch();
    TFrmCompare *compare = windows.form1->FrmCompare();
    compare->DifferencesSwitch()->setChecked(true);
    const QString unreadable = QStringLiteral("The result could not be read");
    // Opens each row's compare view: how many showed the differences.
    const auto compared = [&] {
        // For each row, opens the view and waits until it has either the differences or its note
        // that the result is unreadable. Waiting for the differences alone would run into the
        // timeout for rows expected to fail. After closing, it waits until the view has stopped
        // working, so one row's work does not run into the next.
        int shown = 0;
        for (const std::string &name : names) {
            SCOPED_TRACE(name);
            Select(QString::fromStdString("photos/" + name));
            emit batch->List()->activated(batch->List()->currentIndex());
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return compare->DifferencesReady() ||
                           compare->View()->Note().startsWith(unreadable);
                },
                20000));
            shown += compare->DifferencesReady() && compare->PicturesShown() ? 1 : 0;
            compare->close();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !compare->Working(); }, 20000));
        }
        return shown;
    };
    struct Case {
        const char *budget;
        std::uint64_t bytes;
        int kept;
    };
    // In bytes the budgets are 97200, 48600 and 32399. The first holds exactly three pictures of
    // 32400, the second one and a half and so one whole picture, and the third is one byte short
    // of a single picture.
    const Case cases[] = {
        {"all three", 3 * picture, 3},
        {"one", picture + picture / 2, 1},
        {"none", picture - 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.budget);
        batch->SetKeptPixelsBudget(c.bytes);
        // Each case has its own output folder. With a shared one, the second case would find its
        // outputs there and skip the images, and nothing would be converted to be kept.
        batch->OutputFolder()->setText(
            QString::fromStdString(folder / ("small " + std::string(c.budget))));
        Run();
        EXPECT_EQ(batch->Rows(), Names(batch->Rows(), QStringLiteral("converted")));
        EXPECT_EQ(batch->KeptPixelsBytes(), c.kept * picture);
        // With the sources renamed away, the source side can come only from the kept pixels. The
        // outputs lie in another folder and stay readable, so the number of rows shown is the
        // number kept.
        fs::rename(folder / "photos", folder / "moved");
        EXPECT_EQ(compared(), c.kept) << "the sources moved away";
        fs::rename(folder / "moved", folder / "photos");
        EXPECT_EQ(compared(), 3) << "the sources back";
    }
}

// What the list keeps goes with the rows: a row removed, the list cleared, a new run.
TEST_F(BatchWindow, TheKeptPixelsGoWithTheirRows)
{
    fs::create_directories(folder / "photos");
    for (const char *name : {"photos/a.png", "photos/b.png"})
        MakeImage(folder / name, {"-size", "40x30", "plasma:"});
    const std::uint64_t picture = 40 * 30 * 3;
    TFrmBatch *batch = Batch();
    struct Case {
        const char *way;
        std::function<void()> act;
        std::uint64_t left;
    };
    // Each case starts with two converted images, 3600 bytes each, and names what its action
    // should leave: one picture after a row is removed, none after the other two.
    const Case cases[] = {
        {"a row removed",
         [&] {
             Select(QStringLiteral("photos/a.png"));
             QTest::mouseClick(batch->RemoveButton(), Qt::LeftButton);
         },
         picture},
        {"the list cleared", [&] { QTest::mouseClick(batch->ClearButton(), Qt::LeftButton); }, 0},
        // Its outputs are there: nothing is converted again.
        {"a new run", [&] { Run(); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.way);
        Drop({folder / "photos"});
        batch->OutputFolder()->setText(
            QString::fromStdString(folder / ("small " + std::string(c.way))));
        Run();
        ASSERT_EQ(batch->KeptPixelsBytes(), 2 * picture);
        c.act();
        EXPECT_EQ(batch->KeptPixelsBytes(), c.left);
        // Empties the list before the next case, so that its drop starts from nothing and brings
        // back the row that the first case removed.
        QTest::mouseClick(batch->ClearButton(), Qt::LeftButton);
    }
}

// The newest are kept; the oldest go first, and pixels larger than the budget are not kept.
TEST(KeptPixels, TheNewestStayWithinTheBudget)
{
    // One row of three-byte pixels, so the size in bytes is three times the width.
    const auto pixels = [](int width) {
        return std::make_shared<const PixelImage>(
            PixelImage{width, 1, 3, std::string(static_cast<std::size_t>(width) * 3, '\0')});
    };
    // The budget is 29 so that two pictures of 12 bytes fit with 5 to spare. The third, of 6
    // bytes, would make 30, one byte over, which pushes out a and leaves 12 + 6 = 18.
    KeptPixels kept(29);
    kept.Keep("a", pixels(4)); // 12 bytes
    kept.Keep("b", pixels(4));
    EXPECT_EQ(kept.Bytes(), 24u);
    kept.Keep("c", pixels(2)); // a goes
    EXPECT_EQ(kept.Of("a"), nullptr);
    EXPECT_NE(kept.Of("b"), nullptr);
    EXPECT_NE(kept.Of("c"), nullptr);
    EXPECT_EQ(kept.Bytes(), 18u);
    // The old 12 bytes of b are given up for 3 new ones, leaving 6 + 3 = 9. Keeping it again also
    // makes b newer than c, which the smaller budget below depends on.
    kept.Keep("b", pixels(1)); // in place of its own, now the newest
    EXPECT_EQ(kept.Bytes(), 9u);
    EXPECT_EQ(kept.Of("b")->width, 1);
    // At 33 bytes this exceeds the whole budget of 29. It is turned away without pushing anything
    // out, so the total stays at 9.
    kept.Keep("large", pixels(11));
    EXPECT_EQ(kept.Of("large"), nullptr);
    EXPECT_EQ(kept.Bytes(), 9u);
    // Lowering the budget takes effect at once: 9 bytes are over 4, so the older c with its 6
    // bytes goes and the 3 bytes of b remain. If b had kept its old place in the order, it would
    // have gone first.
    kept.SetBudget(4); // c is older than b
    EXPECT_EQ(kept.Of("c"), nullptr);
    EXPECT_NE(kept.Of("b"), nullptr);
    kept.Clear();
    EXPECT_EQ(kept.Bytes(), 0u);
    EXPECT_EQ(kept.Of("b"), nullptr);
}

// Enter belongs to the list: on a converted row it opens the compare view, on any other
// it does nothing, and never presses a button of the window.
TEST_F(BatchWindow, EnterOnARowOnlyComparesAConvertedRow)
{
    fs::create_directories(folder / "photos");
    MakeImage(folder / "photos/good.png", {"-size", "40x30", "plasma:"});
    WriteFile(folder / "photos/broken.png", "not an image");
    Drop({folder / "photos"});
    TFrmBatch *batch = Batch();
    batch->OutputFolder()->setText(QString::fromStdString(folder / "small"));
    TFrmCompare *compare = windows.form1->FrmCompare();
    // Should Enter reach one of the window's buttons, a file dialog might open and hold up the
    // test. The watch closes it and notes its title, so the slip shows as a failure at the end.
    FileDialogWatch dialogs;
    QTableView *list = batch->List();
    list->setFocus();
    Select(QStringLiteral("photos/good.png"));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(compare->isVisible()) << "a row still waiting";
    Run();
    struct Case {
        const char *row;
        Qt::Key key;
        bool compared;
    };
    // Qt has two keys for this, Key_Return on the main keyboard and Key_Enter on the keypad, and
    // both have to behave alike on a converted and on a failed row.
    const Case cases[] = {
        {"photos/good.png", Qt::Key_Return, true},
        {"photos/good.png", Qt::Key_Enter, true},
        {"photos/broken.png", Qt::Key_Return, false},
        {"photos/broken.png", Qt::Key_Enter, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.row) + (c.key == Qt::Key_Enter ? ", Enter" : ", Return"));
        Select(QString::fromUtf8(c.row));
        QTest::keyClick(list, c.key);
        EXPECT_EQ(compare->isVisible(), c.compared);
        compare->close();
    }
    EXPECT_EQ(dialogs.shown, QStringList{});
    EXPECT_TRUE(batch->isVisible());
}

// The Filters dialog opened from this window gives the focus back to it, not to the main
// window behind it.
TEST_F(BatchWindow, FiltersGiveTheFocusBackToThisWindow)
{
    windows.form1->ui->OptimizeMany1->trigger();
    TFrmBatch *batch = Batch();
    ASSERT_TRUE(QTest::qWaitForWindowActive(batch));
    QPushButton *filtersButton = Button(QStringLiteral("F&ilters..."));
    ASSERT_TRUE(filtersButton);
    filtersButton->setFocus();
    QWidget *shownOver = nullptr;
    // Checks every 20 ms until the dialog is visible, then notes its parent and rejects it. It has
    // to be scheduled before the key press, which may not return while the dialog is open. It is a
    // std::function and not a plain lambda because it passes itself to the next timer.
    std::function<void()> closeFilters = [&] {
        if (!windows.frmFilters->isVisible())
            return QTimer::singleShot(20, closeFilters);
        // The parent is read while the dialog is open, because afterwards it is the main window
        // again, as the last check shows.
        shownOver = windows.frmFilters->parentWidget();
        windows.frmFilters->reject();
    };
    QTimer::singleShot(20, closeFilters);
    QTest::keyClick(filtersButton, Qt::Key_Space);
    EXPECT_EQ(shownOver, batch);
    // The window system activates windows in its own time, so this is waited for. The focus widget
    // is checked after that, as it depends on the active window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == batch; }, 2000))
        << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString()
                                         : std::string("none"));
    EXPECT_EQ(QApplication::focusWidget(), filtersButton);
    // The dialog is the main window's again.
    EXPECT_EQ(windows.frmFilters->parentWidget(), windows.form1);
}

TEST_F(BatchWindow, RowsAreRemovedAndTheListCleared)
{
    const std::string converter = folder / "library";
    MakeFakeConverter(converter, std::string(kWaitForGo) + kOnePixelConverter);
    windows.form1->SetConverterFolder(converter);
    fs::create_directories(folder / "photos");
    for (const char *name : {"photos/a.png", "photos/b.png", "photos/slow.png", "d.png", "e.png"})
        MakeImage(folder / name, {"-size", "8x8", "xc:red"});
    TFrmBatch *batch = Batch();
    QPushButton *remove = Button(QStringLiteral("Re&move"));
    QPushButton *clear = Button(QStringLiteral("&Clear list"));
    ASSERT_TRUE(remove && clear);
    EXPECT_EQ(remove->text().remove(QLatin1Char('&')), QStringLiteral("Remove"));
    EXPECT_EQ(clear->text().remove(QLatin1Char('&')), QStringLiteral("Clear list"));
    Drop({folder / "photos", folder / "d.png"});
    batch->OutputFolder()->setText(QString::fromStdString(folder / "small"));
    const auto waiting = QStringLiteral("waiting");
    QTableView *list = batch->List();
    // Starts from no selection, so that the state of Remove does not depend on what the list
    // selected by itself.
    list->clearSelection();
    EXPECT_FALSE(remove->isEnabled()) << "nothing selected";
    EXPECT_TRUE(clear->isEnabled());

    // The button, the Delete key, the list's menu: an image of a folder added, a file added.
    Select(QStringLiteral("photos/b.png"));
    ASSERT_TRUE(remove->isEnabled());
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(Sorted(batch->Rows()), (Rows{{QStringLiteral("d.png"), waiting},
                                           {QStringLiteral("photos/a.png"), waiting},
                                           {QStringLiteral("photos/slow.png"), waiting}}));
    Select(QStringLiteral("d.png"));
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(Sorted(batch->Rows()), (Rows{{QStringLiteral("photos/a.png"), waiting},
                                           {QStringLiteral("photos/slow.png"), waiting}}));
    // With this policy Qt builds the context menu from the list's own actions. Finding "Remove"
    // among them and triggering it therefore does what choosing it in the menu would do.
    EXPECT_EQ(list->contextMenuPolicy(), Qt::ActionsContextMenu);
    QAction *menuRemove = nullptr;
    for (QAction *action : list->actions())
        if (action->text() == QStringLiteral("Remove"))
            menuRemove = action;
    ASSERT_TRUE(menuRemove);
    Select(QStringLiteral("photos/a.png"));
    menuRemove->trigger();
    EXPECT_EQ(batch->Rows(), (Rows{{QStringLiteral("photos/slow.png"), waiting}}));
    // Listed again, what was removed stays out; added again, it is back.
    batch->SubFolders()->setChecked(true);
    WaitForTheList();
    EXPECT_EQ(batch->Rows(), (Rows{{QStringLiteral("photos/slow.png"), waiting}}));
    Drop({folder / "d.png"}, batch);
    EXPECT_EQ(Sorted(batch->Rows()), (Rows{{QStringLiteral("d.png"), waiting},
                                           {QStringLiteral("photos/slow.png"), waiting}}));
    EXPECT_EQ(batch->Progress()->maximum(), 2);

    // A run converts only what the list shows, and its rows stay as they are until it ends.
    batch->OutputFolder()->setText(QString::fromStdString(folder / "small"));
    QTest::mouseClick(batch->OptimizeButton(), Qt::LeftButton);
    ASSERT_TRUE(batch->Running());
    // The fake converter still waits for go, so the run cannot end while the locked buttons, the
    // menu and the Delete key are tried.
    ASSERT_TRUE(QTest::qWaitFor([&] { return batch->Rows().size() == 2; }, 10000));
    Select(QStringLiteral("d.png"));
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_FALSE(clear->isEnabled());
    EXPECT_FALSE(menuRemove->isEnabled());
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(batch->Rows().size(), 2u);
    WriteFile(converter + "/go", "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !batch->Running(); }, 20000));
    const auto converted = QStringLiteral("converted");
    EXPECT_EQ(Sorted(batch->Rows()), (Rows{{QStringLiteral("d.png"), converted},
                                           {QStringLiteral("photos/slow.png"), converted}}));
    // a.png and b.png were removed before the run and have no output, though both still lie in the
    // dropped folder.
    EXPECT_EQ(Entries(folder / "small"), (std::vector<std::string>{"d.jpg", "slow.jpg"}));

    // Removed after the run, the others keep their results.
    Select(QStringLiteral("d.png"));
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(batch->Rows(), (Rows{{QStringLiteral("photos/slow.png"), converted}}));
    // A drop after a run starts a new list.
    Drop({folder / "e.png"}, batch);
    EXPECT_EQ(batch->Rows(), (Rows{{QStringLiteral("e.png"), waiting}}));
    // The list that the previous drop started has not been run yet, so this drop is added to it
    // and does not replace it.
    Drop({folder / "d.png"}, batch);
    EXPECT_EQ(Sorted(batch->Rows()),
              (Rows{{QStringLiteral("d.png"), waiting}, {QStringLiteral("e.png"), waiting}}));

    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(batch->Rows(), Rows{});
    EXPECT_FALSE(clear->isEnabled());
    EXPECT_FALSE(batch->OptimizeButton()->isEnabled());
    EXPECT_EQ(batch->Summary()->text(), QStringLiteral("converted 0, skipped 0, failed 0"));
    Drop({folder / "e.png"}, batch);
    EXPECT_EQ(batch->Rows(), (Rows{{QStringLiteral("e.png"), waiting}}));
}

// However the run ends early, what it did stays, the rest reads "stopped" and counts so,
// and the bar shows what was done.
TEST_F(BatchWindow, ARunEndedMidwayShowsWhatWasDoneAndWhatWasStopped)
{
    fs::create_directories(folder / "photos");
    for (int i = 0; i < 6; ++i)
        MakeImage(folder / ("photos/" + std::to_string(i) + ".png"), {"-size", "8x8", "xc:red"});
    // Three ways to end a run early, each as a function on the window so that the same checks
    // follow all of them.
    const std::vector<std::pair<std::string, std::function<void(TFrmBatch *)>>> ways = {
        {"Stop", [](TFrmBatch *batch) { QTest::mouseClick(batch->StopButton(), Qt::LeftButton); }},
        {"Escape", [](TFrmBatch *batch) { QTest::keyClick(batch->List(), Qt::Key_Escape); }},
        {"closed", [](TFrmBatch *batch) { WindowSystemClose(batch); }},
    };
    for (const auto &[way, end] : ways) {
        SCOPED_TRACE(way);
        // A folder for each way, because quick1 and quick2 remain after a run: with the same
        // folder no converter would be quick the second time.
        const std::string converter = folder / ("library " + way);
        MakeFakeConverter(converter, TwoQuicklyConverter());
        windows.form1->SetConverterFolder(converter);
        const std::string output = folder / ("small " + way);
        // The way before may have closed the window, so it is opened again from the menu, and the
        // rows left in it are cleared.
        windows.form1->ui->OptimizeMany1->trigger();
        TFrmBatch *batch = Batch();
        if (QPushButton *clear = Button(QStringLiteral("&Clear list")))
            QTest::mouseClick(clear, Qt::LeftButton);
        Drop({folder / "photos"});
        batch->OutputFolder()->setText(QString::fromStdString(output));
        QTest::mouseClick(batch->OptimizeButton(), Qt::LeftButton);
        // The rows are copied into a local first, so that begin and end belong to the same
        // container. Rows are counted and not named, as which two images get the quick converters
        // is not fixed.
        const auto count = [batch](const QString &result) {
            const Rows rows = batch->Rows();
            return std::count_if(rows.begin(), rows.end(),
                                 [&](const auto &row) { return row.second == result; });
        };
        const auto converted = QStringLiteral("converted");
        // Two is as far as the run can get, as the other converters wait for a go that is not
        // created here. Once two are done, the run is known to be midway.
        ASSERT_TRUE(QTest::qWaitFor([&] { return count(converted) == 2; }, 10000));
        end(batch);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !batch->Running(); }, 10000));
        EXPECT_EQ(count(converted), 2);
        EXPECT_EQ(count(QStringLiteral("stopped")), 4);
        EXPECT_TRUE(batch->Summary()->text().startsWith(
            QStringLiteral("converted 2, skipped 0, failed 0, stopped 4; ")))
            << batch->Summary()->text().toStdString();
        // The bar stays at the two images done out of six; the four stopped ones do not move it to
        // its end.
        EXPECT_EQ(batch->Progress()->value(), 2);
        EXPECT_EQ(batch->Progress()->maximum(), 6);
        EXPECT_EQ(Entries(output).size(), 2u);
    }
}

TEST_F(BatchWindow, AnEmptyListHasNothingToRunAndSaysWhatWasLeftOut)
{
    windows.form1->ui->OptimizeMany1->trigger();
    TFrmBatch *batch = Batch();
    // Idle: no count of nothing, no busy stripe.
    const auto idle = [batch] {
        QProgressBar *progress = batch->Progress();
        return progress->maximum() > progress->minimum() && progress->value() == 0 &&
               !progress->isTextVisible();
    };
    EXPECT_FALSE(batch->OptimizeButton()->isEnabled());
    EXPECT_TRUE(idle()) << batch->Progress()->text().toStdString();

    fs::create_directories(folder / "notes");
    WriteFile(folder / "notes/a.txt", "not an image");
    // The link has an image's extension but points to nothing. It is counted apart from files that
    // are not images, so its name alone does not make it a row.
    fs::create_symlink(folder / "nowhere", folder / "notes/broken link.png");
    Drop({folder / "notes"});
    EXPECT_EQ(batch->Rows(), Rows{});
    EXPECT_FALSE(batch->OptimizeButton()->isEnabled());
    EXPECT_TRUE(idle()) << batch->Progress()->text().toStdString();
    EXPECT_EQ(batch->Summary()->text(),
              QStringLiteral("converted 0, skipped 0, failed 0; 1 file that is not an image left "
                             "out; 1 pipe, socket, device or broken link left out"));

    WriteFile(folder / "notes/b.txt", "not an image either");
    MakeImage(folder / "notes/c.png", {"-size", "8x8", "xc:red"});
    MakeImage(folder / "notes/d.png", {"-size", "8x8", "xc:red"});
    // There are no sub-folders here. The switch serves to have the folder read again, which finds
    // the files added since.
    batch->SubFolders()->setChecked(true);
    WaitForTheList();
    EXPECT_TRUE(batch->OptimizeButton()->isEnabled());
    EXPECT_EQ(batch->Progress()->text(), QStringLiteral("0 / 2"));
    // The count of two changes the wording to "2 files that are not images", while the single link
    // keeps the singular.
    EXPECT_EQ(batch->Summary()->text(),
              QStringLiteral("converted 0, skipped 0, failed 0; 2 files that are not images left "
                             "out; 1 pipe, socket, device or broken link left out"));

    // Tab leaves the list in one step; the arrows move within it.
    QTableView *list = batch->List();
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Right);
    EXPECT_EQ(list->currentIndex().column(), 1);
    // A table view by default uses Tab to step through its cells, which would trap keyboard users
    // in a long list. Here Tab has to go straight on to the output folder.
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), batch->OutputFolder());
}

TEST(BatchList, TheResultShowsWholeInItsTooltip)
{
    const QString longReason =
        QStringLiteral("the file is not an image the converter reads (improper image header: "
                       "a reason long enough to be cut to the column's width)");
    struct Case {
        const char *name;
        BatchListModel::State state;
        const char *output;
        QString tooltip;
    };
    // The same reason is given to all three rows. A waiting row leaves it out, a failed one shows
    // it without a path since it has no output, and a converted one shows it with the path on a
    // second line.
    const Case cases[] = {
        {"waiting", BatchListModel::State::Waiting, "/out/a.jpg", QStringLiteral("waiting")},
        {"failed", BatchListModel::State::Failed, "", QStringLiteral("failed: ") + longReason},
        {"converted", BatchListModel::State::Converted, "/out/a.jpg",
         QStringLiteral("converted: ") + longReason + QStringLiteral("\nWritten to /out/a.jpg")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BatchListModel list;
        BatchListModel::Row row;
        row.source = "/in/a.png";
        row.output = c.output;
        row.name = QStringLiteral("a.png");
        // The state is set in the row itself and passed to Reset, without a result going through
        // Done, so the tooltip has to come from what the row holds.
        row.state = c.state;
        row.reason = longReason;
        list.Reset({row});
        EXPECT_EQ(list.index(0, BatchListModel::Outcome).data(Qt::ToolTipRole).toString(),
                  c.tooltip);
    }
}
