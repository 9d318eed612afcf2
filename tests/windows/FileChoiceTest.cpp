/*
 * Drives the main window the way a user would and checks which file names end up in its source and
 * output fields. An application-wide event filter waits for a file dialog, records what it shows
 * and then answers it, so a simulated button click can run a whole dialog without anyone at the
 * keyboard. The fixture points the home and configuration folders into a temporary folder, which
 * makes the starting folder of each dialog predictable. Other tests send drop events, pass command
 * line arguments, or run the optimizer on a name that the dialog returned.
 */
#include <optional>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "core/uFunctions.h"
#include "support/TestSupport.h"
#include "ui_Unit1.h"
#include "ui_uFrmFilters.h"
#include "windows/desktopservices.h"
#include "windows/uFrmBatch.h"

namespace fs = std::filesystem;

namespace {

// Values copied out of the dialog while it is being shown, so the tests can compare them after the
// dialog has closed.
struct SeenDialog {
    QString title;
    QStringList filters;
    QString folder;
    QString proposed;
    QString defaultSuffix;
    QFileDialog::FileMode mode;
    QFileDialog::AcceptMode acceptMode;
};

// Answers the next file dialog: types name (or cancels when it is empty) and keeps
// what the dialog showed.
class FileDialogAnswer : public QObject {
public:
    explicit FileDialogAnswer(QString name) : name_(std::move(name))
    {
        // A filter on the application object sees the events of the widgets in this thread, so the
        // dialog can be caught although the test has no pointer to it. It works only while this
        // object lives, so the object has to exist before the click that opens the dialog.
        qApp->installEventFilter(this);
    }
    ~FileDialogAnswer() override { qApp->removeEventFilter(this); }
    // Empty until a file dialog appears. Once set, it also stops the filter from answering a
    // second one.
    std::optional<SeenDialog> seen;
    // Text of the last message box shown, or empty if there was none.
    QString question;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The dialog's own question before it replaces a file: answered "Yes".
        if (auto *box = qobject_cast<QMessageBox *>(watched);
            box && event->type() == QEvent::Show) {
            question = box->text();
            // The click is queued because the box is still handling its Show event; it runs once
            // the event loop turns again. With the box as context object, the call is dropped if
            // the box is destroyed first. Any message box shown meanwhile takes this path and
            // needs a Yes button.
            QMetaObject::invokeMethod(
                box, [box] { box->button(QMessageBox::Yes)->click(); }, Qt::QueuedConnection);
            return false;
        }
        auto *dialog = qobject_cast<QFileDialog *>(watched);
        if (!dialog || event->type() != QEvent::Show || seen)
            return false;
        // This is the object name of the name field in Qt's own widget dialog. If it isn't found,
        // the proposed name is recorded as empty.
        auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        seen = SeenDialog{dialog->windowTitle(),
                          dialog->nameFilters(),
                          dialog->directory().absolutePath(),
                          nameEdit ? nameEdit->text() : QString(),
                          dialog->defaultSuffix(),
                          dialog->fileMode(),
                          dialog->acceptMode()};
        // Answering has to wait until the Show event is over, so that the dialog is closed from
        // its running event loop. The name is captured by value, which keeps the call independent
        // of this filter object.
        QMetaObject::invokeMethod(
            dialog,
            [dialog, name = name_] {
                if (name.isEmpty()) {
                    dialog->reject();
                    return;
                }
                auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                edit->setText(name);
                // Clicking the real button, instead of closing the dialog from code, sends the
                // name through the dialog's normal acceptance: the default suffix is added and the
                // question about replacing a file is asked. The standard button present depends on
                // the accept mode.
                dialog->findChild<QDialogButtonBox *>()
                    ->button(dialog->acceptMode() == QFileDialog::AcceptSave
                                 ? QDialogButtonBox::Save
                                 : QDialogButtonBox::Open)
                    ->click();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    QString name_;
};

// The members are built in the order folder, environment, windows, and SetUp runs after that. HOME
// therefore changes when the windows already exist, and the expected desktop folder is reached
// only if it is looked up later than construction. Destruction runs in reverse, so the windows go
// before the folder.
class FileChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The Desktop folder must really exist for a dialog to open in it. The config folder is
        // only named here, not created, so no user-dirs.dirs is found and the desktop falls back
        // to HOME/Desktop.
        fs::create_directories(folder / "home/Desktop");
        environment.Set("HOME", folder / "home");
        environment.Set("XDG_CONFIG_HOME", folder / "config");
    }

    // Clicks the button and returns what the dialog showed; an empty answer cancels. The result is
    // read right after the click, so the dialog must have opened and closed inside it. If none
    // appeared, the expectation fails and an empty record is returned, letting the test go on
    // without reading a missing value.
    SeenDialog Browse(QPushButton *button, const std::string &answer, QString *question = nullptr)
    {
        FileDialogAnswer dialog(QString::fromStdString(answer));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(dialog.seen.has_value());
        if (question)
            *question = dialog.question;
        return dialog.seen.value_or(SeenDialog{});
    }

    // Sends the enter event and then the drop straight to the main window, as Qt does in a real
    // drag. The position lies over the output field, so the callers also check that a drop there
    // leaves that field alone. sendEvent returns after delivery, so the local mime data outlives
    // both events.
    void Drop(QList<QUrl> urls)
    {
        QMimeData data;
        data.setUrls(urls);
        QPoint at = windows.form1->ui->edOutputFile->geometry().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(windows.form1, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(windows.form1, &drop);
    }

    TempFolder folder;
    ScopedEnvironment environment;
    ProgramWindows windows;
};

QString Q(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

TEST_F(FileChoice, DesktopFolderFollowsTheUserDirectories)
{
    struct Case {
        const char *name;
        // No value means that user-dirs.dirs is absent; home set to false means that HOME is
        // removed from the environment.
        std::optional<std::string> dirs;
        bool home;
        std::string expected;
    };
    const std::string home = folder / "home";
    const Case cases[] = {
        {"another folder", "# comment\nXDG_DESKTOP_DIR=\"/srv/shared desk\"\n", true,
         "/srv/shared desk/"},
        {"under home", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
         true, home + "/Schreibtisch/"},
        {"no file", std::nullopt, true, home + "/Desktop/"},
        {"no HOME", std::nullopt, false, "/Desktop/"},
        {"no HOME, absolute entry", "XDG_DESKTOP_DIR=\"/desk\"\n", false, "/desk/"},
    };
    for (const auto &c : cases) {
        // Clears the file of the previous case; otherwise "no file" would still read the
        // Schreibtisch entry written just before it.
        fs::remove_all(folder / "config");
        if (c.dirs) {
            fs::create_directories(folder / "config");
            WriteFile(folder / "config/user-dirs.dirs", *c.dirs);
        }
        // Lives for one pass of the loop, so HOME is missing for that case only. XDG_CONFIG_HOME
        // stays set, which is why the entry "/desk" is still found without HOME and gives
        // "/desk/".
        ScopedEnvironment local;
        if (!c.home)
            local.Set("HOME", std::nullopt);
        EXPECT_EQ(GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY), c.expected) << c.name;
    }
}

TEST_F(FileChoice, SourceDialogRemembersItsFolderWhileItExists)
{
    fs::create_directory(folder / "photos");
    MakeImage(folder / "photos/one.png", {"-size", "4x4", "xc:red"});

    SeenDialog first = Browse(windows.form1->ui->Button4, folder / "photos/one.png");
    EXPECT_EQ(first.title, QStringLiteral("Select image file..."));
    EXPECT_EQ(first.filters,
              QStringList{QStringLiteral("Image File (*.jpg *.jpeg *.png *.bmp *.gif "
                                         "*.heic *.heif *.avif *.webp *.tif *.tiff)")});
    EXPECT_EQ(first.folder, Q(folder / "home/Desktop"));
    EXPECT_EQ(first.mode, QFileDialog::ExistingFile);
    EXPECT_EQ(first.acceptMode, QFileDialog::AcceptOpen);
    EXPECT_EQ(windows.form1->ui->edInputFile->text(), Q(folder / "photos/one.png"));
    // The remembered folder ends in a slash, while the folder read from the dialog has none; the
    // expected values differ for that reason.
    EXPECT_EQ(windows.form1->LastSourceFolder, Q(folder / "photos/"));

    // Cancel: nothing changes, and the next one still opens in the remembered folder.
    EXPECT_EQ(Browse(windows.form1->ui->Button4, "").folder, Q(folder / "photos"));
    EXPECT_EQ(windows.form1->ui->edInputFile->text(), Q(folder / "photos/one.png"));

    // The output dialog keeps a folder of its own.
    EXPECT_EQ(Browse(windows.form1->ui->Button1, "").folder, Q(folder / "home/Desktop"));

    // With the remembered folder gone, the dialog has to go back to the desktop folder.
    fs::remove_all(folder / "photos");
    EXPECT_EQ(Browse(windows.form1->ui->Button4, "").folder, Q(folder / "home/Desktop"));
}

// The formats the source label names are those the open dialogs show, in the main window
// and in the window for many images, and a phone's file chosen there is taken.
TEST_F(FileChoice, SourceDialogsShowEveryFormatTheLabelNames)
{
    fs::create_directory(folder / "phone");
    // The extension is in upper case while the dialog's patterns are in lower case; the difference
    // must not keep the file out of the field.
    MakeImage(folder / "phone/IMG_0001.HEIC", {"-size", "8x8", "xc:red"});
    SeenDialog main = Browse(windows.form1->ui->Button4, folder / "phone/IMG_0001.HEIC");
    EXPECT_EQ(windows.form1->ui->edInputFile->text(), Q(folder / "phone/IMG_0001.HEIC"));
    // Stops the test here if the list is empty, since front() below needs an element.
    ASSERT_EQ(main.filters.size(), 1);
    const QString label = windows.form1->ui->Label5->text();
    for (const char *format :
         {"PNG", "JPEG", "GIF", "BMP", "HEIC", "HEIF", "AVIF", "WebP", "TIFF"}) {
        SCOPED_TRACE(format);
        // The character after the name is checked too, so that a longer word starting the same way
        // doesn't count. In the filter, "*.webp" is followed by a space and "*.tiff", the last
        // one, by the closing bracket.
        EXPECT_TRUE(label.contains(QString::fromUtf8(format) + QStringLiteral(",")) ||
                    label.contains(QString::fromUtf8(format) + QStringLiteral(")")));
        const QString pattern = QStringLiteral("*.") + QString::fromUtf8(format).toLower();
        EXPECT_TRUE(main.filters.front().contains(pattern + QStringLiteral(" ")) ||
                    main.filters.front().contains(pattern + QStringLiteral(")")))
            << main.filters.front().toStdString();
    }

    TFrmBatch *batch = windows.form1->FrmBatch();
    windows.form1->ui->OptimizeMany1->trigger();
    QPushButton *addFiles = nullptr;
    // The button is found by its caption, and text() includes the ampersand that marks the
    // shortcut letter.
    for (QPushButton *button : batch->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Add &files..."))
            addFiles = button;
    ASSERT_TRUE(addFiles);
    EXPECT_EQ(Browse(addFiles, folder / "phone/IMG_0001.HEIC").filters, main.filters);
    // Listing may go on after the dialog has closed, so the rows are counted only when it has
    // ended, with ten seconds allowed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !batch->IsListing(); }, 10000));
    EXPECT_EQ(batch->Rows().size(), 1u);
    batch->hide();
}

TEST_F(FileChoice, SaveDialogProposesANameAndAddsTheExtension)
{
    fs::create_directory(folder / "out");
    // The name is typed without an extension; the default suffix "jpg" turns "out/small" into
    // "out/small.jpg".
    SeenDialog seen = Browse(windows.form1->ui->Button1, folder / "out/small");
    EXPECT_EQ(seen.title, QStringLiteral("Save file as..."));
    EXPECT_EQ(seen.filters, QStringList{QStringLiteral("JPEG Image File (*.jpg *.jpeg)")});
    EXPECT_EQ(seen.proposed, QStringLiteral("Optimized_Image"));
    EXPECT_EQ(seen.defaultSuffix, QStringLiteral("jpg"));
    EXPECT_EQ(seen.acceptMode, QFileDialog::AcceptSave);
    EXPECT_EQ(windows.form1->ui->edOutputFile->text(), Q(folder / "out/small.jpg"));
    EXPECT_EQ(windows.form1->LastOutputFolder, Q(folder / "out/"));
    // Choosing an output file must not touch the folder remembered for sources.
    EXPECT_TRUE(windows.form1->LastSourceFolder.isEmpty());

    // A name of a file that does not exist yet is the normal case.
    EXPECT_FALSE(fs::exists(folder / "out/small.jpg"));
    EXPECT_EQ(Browse(windows.form1->ui->Button1, "").folder, Q(folder / "out"));

    // An existing file is named only after the user agreed to replace it.
    WriteFile(folder / "out/old.jpg", "old");
    QString question;
    Browse(windows.form1->ui->Button1, folder / "out/old.jpg", &question);
    EXPECT_TRUE(question.contains(QStringLiteral("already exists"))) << question.toStdString();
    EXPECT_EQ(windows.form1->ui->edOutputFile->text(), Q(folder / "out/old.jpg"));
}

TEST_F(FileChoice, DropOfOneExistingFileFillsTheSourceFieldAndOfManyOpensTheBatch)
{
    MakeImage(folder / "photo.png", {"-size", "4x4", "xc:red"});
    // Plain text under a .txt name: a dropped file is accepted without regard to its type.
    WriteFile(folder / "notes.txt", "any type is taken");
    fs::create_directory(folder / "a folder");
    struct Case {
        const char *name;
        QList<QUrl> urls;
        // When both flags are false, the drop is expected to change nothing, as for a vanished
        // file or a web address.
        bool fills;
        bool many; // opens the window for many images instead
    };
    auto file = [&](const char *name) { return QUrl::fromLocalFile(Q(folder / name)); };
    const Case cases[] = {
        {"one image", {file("photo.png")}, true, false},
        {"another type", {file("notes.txt")}, true, false},
        {"two files", {file("photo.png"), file("notes.txt")}, false, true},
        {"a folder", {file("a folder")}, false, true},
        {"vanished", {file("gone.png")}, false, false},
        {"web address",
         {QUrl(QStringLiteral("https://www.tamarellabs.com/photo.png"))},
         false,
         false},
    };
    for (const auto &c : cases) {
        // Marker texts tell a field that was left alone from one that was cleared or filled.
        windows.form1->ui->edInputFile->setText(QStringLiteral("before"));
        windows.form1->ui->edOutputFile->setText(QStringLiteral("output before"));
        // Hides the window that an earlier case, such as "two files", may have opened, so that
        // visibility reflects this drop alone.
        windows.form1->FrmBatch()->hide();
        Drop(c.urls);
        EXPECT_EQ(windows.form1->FrmBatch()->isVisible(), c.many) << c.name;
        EXPECT_EQ(windows.form1->ui->edInputFile->text(),
                  c.fills ? c.urls.front().toLocalFile() : QStringLiteral("before"))
            << c.name;
        EXPECT_EQ(windows.form1->ui->edOutputFile->text(), QStringLiteral("output before"))
            << c.name;
    }
}

TEST(CommandLine, OneImageGivenFillsTheSourceField)
{
    TempFolder folder;
    // The space and the # become %20 and %23 in the encoded address, so the "a file address" case
    // passes only if they are decoded again.
    const std::string photo = folder / "holiday photo #1.png";
    WriteFile(photo, "an image");
    const std::string uri = QUrl::fromLocalFile(QString::fromStdString(photo))
                                .toString(QUrl::FullyEncoded)
                                .toStdString();
    struct Case {
        const char *name;
        std::vector<std::string> arguments;
        std::string shown;
    };
    // Only a single existing file fills the field. A folder, a missing file or two files leave it
    // empty, and "-style Fusion" must not be taken for file names.
    const Case cases[] = {
        {"a path", {photo}, photo},
        {"a file address", {uri}, photo},
        {"no such file", {folder / "missing.png"}, ""},
        {"a folder", {folder.Path().string()}, ""},
        {"two files", {photo, photo}, ""},
        {"the toolkit's options", {"-style", "Fusion"}, ""},
        {"nothing", {}, ""},
    };
    for (const auto &c : cases) {
        // Arguments are given when the windows are built, so each case gets a fresh set; this is
        // also why the test doesn't use the fixture.
        ProgramWindows windows(c.arguments);
        EXPECT_EQ(windows.form1->ui->edInputFile->text().toStdString(), c.shown) << c.name;
        EXPECT_TRUE(windows.form1->ui->edOutputFile->text().isEmpty()) << c.name;
    }
}

TEST_F(FileChoice, SaveDialogFollowsTheOutputFormat)
{
    fs::create_directory(folder / "out");
    MakeImage(folder / "in.webp", {"-size", "16x12", "xc:red"});
    // "Same as the source" needs a source to follow, so the field is filled before the formats are
    // tried.
    windows.form1->ui->edInputFile->setText(Q(folder / "in.webp"));
    struct Case {
        const char *choice;
        const char *filter;
        const char *suffix;
    };
    const Case cases[] = {
        {"JPEG", "JPEG Image File (*.jpg *.jpeg)", "jpg"},
        {"PNG", "PNG Image File (*.png)", "png"},
        {"WebP", "WebP Image File (*.webp)", "webp"},
        {"AVIF", "AVIF Image File (*.avif)", "avif"},
        // The source is a WebP.
        {"Same as the source", "WebP Image File (*.webp)", "webp"},
        // Any of the four may be written.
        {"Smallest that looks right", "Image File (*.jpg *.jpeg *.png *.webp *.avif)", "jpg"},
    };
    QComboBox *formats = windows.frmFilters->Controls()->cbOutputFormat;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.choice);
        formats->setCurrentIndex(formats->findText(QString::fromUtf8(c.choice)));
        // findText gives -1 for an unknown entry, which would clear the selection; this check ends
        // the test instead of trying the dialog with no format.
        ASSERT_EQ(formats->currentText(), QString::fromUtf8(c.choice));
        const SeenDialog seen = Browse(windows.form1->ui->Button1, folder / "out/small");
        EXPECT_EQ(seen.filters, QStringList{QString::fromUtf8(c.filter)});
        // From the second pass on, the output field already holds a name such as "small.jpg", yet
        // the proposal stays the same.
        EXPECT_EQ(seen.proposed, QStringLiteral("Optimized_Image"));
        EXPECT_EQ(seen.defaultSuffix, QString::fromUtf8(c.suffix));
        EXPECT_EQ(windows.form1->ui->edOutputFile->text(),
                  Q(folder / "out/small.") + QString::fromUtf8(c.suffix));
    }
    // A name the user typed in the field stays as typed whatever the format.
    windows.form1->ui->edOutputFile->setText(Q(folder / "out/mine.jpg"));
    // The loop ended on another entry, so this really changes the selection.
    formats->setCurrentIndex(formats->findText(QStringLiteral("PNG")));
    EXPECT_EQ(windows.form1->ui->edOutputFile->text(), Q(folder / "out/mine.jpg"));
}

TEST_F(FileChoice, ARunToPngWritesAPngUnderTheNameTheDialogGave)
{
    // Must exist before the run starts, since it collects the notice shown at its end.
    NoticeCatcher notices;
    fs::create_directory(folder / "out");
    MakeImage(folder / "in.jpg", {"-size", "64x48", "gradient:red-blue"});
    windows.form1->ui->edInputFile->setText(Q(folder / "in.jpg"));
    QComboBox *formats = windows.frmFilters->Controls()->cbOutputFormat;
    formats->setCurrentIndex(formats->findText(QStringLiteral("PNG")));
    Browse(windows.form1->ui->Button1, folder / "out/small");
    const std::string output = folder / "out/small.png";
    ASSERT_EQ(windows.form1->ui->edOutputFile->text(), Q(output));
    // The notice and the output are read straight after this click, so the run must be over when
    // it returns.
    QTest::mouseClick(windows.form1->ui->Button5, Qt::LeftButton);
    ASSERT_EQ(notices.seen.size(), 1u);
    EXPECT_EQ(notices.seen[0].text, QStringLiteral("Image file optimized successfully."));
    // The first 8 bytes are the PNG signature, which proves that the content changed format and
    // not just the extension.
    EXPECT_EQ(ReadFile(output).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // The 64x48 JPEG source must come out as a PNG of the same size.
    EXPECT_EQ(Identify(output, "%m %wx%h"), "PNG 64x48");
}
