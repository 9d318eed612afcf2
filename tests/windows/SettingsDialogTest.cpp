/*
 * Checks how the two settings boxes and their store, a text file in registry-export form, keep in
 * step. The store is read while ProgramWindows is being built, so a test writes the file first and
 * makes the windows afterwards; a changed box is written back at once. Failures show up as error
 * boxes, which the fixture collects. The tests also cover starting minimized, the wording of error
 * boxes, and the program started as a process of its own.
 */
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include <sys/mount.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "core/app/uRegistryFunctions.h"
#include "core/platform/childprocess.h"
#include "support/TestSupport.h"
#include "ui_Unit1.h"
#include "ui_uFrmSettings.h"
#include "windows/errorbox.h"

namespace fs = std::filesystem;

namespace {

// The head of a store file down to the program's own key. Tests append value lines to it, so it
// must end with a newline.
const std::string kSection = "Windows Registry Editor Version 5.00\n\n"
                             "[HKEY_LOCAL_MACHINE\\Software\\TamarelLabs\\Brevand]\n";

// Every test begins and ends without a store. The whole folder is removed, not just the file, and
// SetUp does it too because a run that was aborted never reached its TearDown.
class SettingsDialog : public ::testing::Test {
protected:
    void SetUp() override { fs::remove_all(fs::path(Store()).parent_path()); }
    void TearDown() override { fs::remove_all(fs::path(Store()).parent_path()); }

    // Asks the registry code for the path, so the tests look at the same file the program uses.
    static std::string Store() { return TRegistry::StorePath(HKEY_LOCAL_MACHINE); }

    // Being a member, it exists before a test makes its windows, so it catches errors raised while
    // the settings load.
    NoticeCatcher boxes;
};

} // namespace

TEST_F(SettingsDialog, LayoutAndDefaults)
{
    ProgramWindows windows;
    TFrmSettings *dialog = windows.frmSettings;
    Ui::TFrmSettings *ui = dialog->ui;
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(dialog->size(), QSize(476, 301));
    EXPECT_EQ(dialog->palette().color(QPalette::Window), QColor(252, 252, 252));
    EXPECT_EQ(dialog->font().family(), QStringLiteral("Verdana"));
    EXPECT_EQ(ui->cbxNotifyOnNewVersion->text(),
              QStringLiteral("Notify me when a new version is available"));
    EXPECT_EQ(ui->cbxNotifyOnNewVersion->geometry(), QRect(24, 32, 409, 17));
    EXPECT_EQ(ui->cbMinimize->text(),
              QStringLiteral("Minimize the application when started manually"));
    EXPECT_EQ(ui->cbMinimize->geometry(), QRect(24, 55, 409, 17));
    EXPECT_EQ(ui->Bevel2->geometry(), QRect(0, 242, 476, 2));
    EXPECT_EQ(ui->Panel1->geometry(), QRect(0, 244, 476, 57));
    EXPECT_EQ(ui->Panel1->palette().color(QPalette::Window), QColor(238, 238, 238));
    EXPECT_EQ(ui->btnOK->parentWidget(), ui->Panel1);
    EXPECT_EQ(ui->btnOK->geometry(), QRect(24, 16, 97, 25));
    EXPECT_EQ(ui->btnOK->text(), QStringLiteral("OK"));
    EXPECT_EQ(TabStops(ui->btnOK),
              (std::vector<QWidget *>{ui->btnOK, ui->cbxNotifyOnNewVersion, ui->cbMinimize}));

    // First start: the defaults, and nothing is written until a box changes.
    EXPECT_TRUE(ui->cbxNotifyOnNewVersion->isChecked());
    // The stored-state tests build on these defaults: notify ticked, minimize not.
    EXPECT_FALSE(ui->cbMinimize->isChecked());
    EXPECT_FALSE(fs::exists(Store()));
    EXPECT_TRUE(boxes.seen.empty());
}

TEST_F(SettingsDialog, StoredStatesLoadAsTheBoxesShow)
{
    struct Case {
        const char *name;
        std::optional<std::string> file;
        bool notify, minimize;
        const char *error;
        std::optional<std::string> fileAfter; // the file unchanged when not given
    };
    // Loading stops at the first bad value. In "string" the stored 1 for cbMinimize is never
    // reached, so that box keeps its default. Type 4 is the 32-bit number: two bytes, 01,00, still
    // read as 1 and are written back in full, while eight bytes are too many and give an error
    // with the file left alone.
    const Case cases[] = {
        {"no file", std::nullopt, true, false, nullptr, std::nullopt},
        {"no key", "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software]\n", true,
         false, nullptr, std::nullopt},
        {"no values", kSection, true, false, nullptr, std::nullopt},
        {"0 and 1",
         kSection + "\"cbxNotifyOnNewVersion\"=dword:00000000\n\"cbMinimize\"=dword:00000001\n",
         false, true, nullptr, std::nullopt},
        // The load's own change is stored: 2 comes back as 1.
        {"2", kSection + "\"cbMinimize\"=dword:00000002\n", true, true, nullptr,
         kSection + "\"cbMinimize\"=dword:00000001\n"},
        {"string", kSection + "\"cbxNotifyOnNewVersion\"=\"no\"\n\"cbMinimize\"=dword:00000001\n",
         true, false, "Invalid data type for 'cbxNotifyOnNewVersion'", std::nullopt},
        {"two bytes", kSection + "\"cbMinimize\"=hex(4):01,00\n", true, true, nullptr,
         kSection + "\"cbMinimize\"=dword:00000001\n"},
        {"eight bytes", kSection + "\"cbMinimize\"=hex(4):01,00,00,00,00,00,00,00\n", true, false,
         "Failed to get data for 'cbMinimize'", std::nullopt},
    };
    for (const auto &c : cases) {
        // The fixture clears the store once per test, so the loop has to do it for each row.
        fs::remove_all(fs::path(Store()).parent_path());
        if (c.file)
            WriteStore(*c.file);
        boxes.seen.clear();
        // Made after the store is written, since building the windows loads it, and destroyed at
        // the end of the row.
        ProgramWindows windows;
        EXPECT_EQ(windows.frmSettings->ui->cbxNotifyOnNewVersion->isChecked(), c.notify) << c.name;
        EXPECT_EQ(windows.frmSettings->ui->cbMinimize->isChecked(), c.minimize) << c.name;
        if (c.error) {
            ASSERT_EQ(boxes.seen.size(), 1u) << c.name;
            EXPECT_EQ(boxes.seen[0].kind, QStringLiteral("ErrorBox"));
            EXPECT_EQ(boxes.seen[0].text, QString::fromUtf8(c.error));
            EXPECT_EQ(boxes.seen[0].caption, QStringLiteral("Brevand"));
            EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Critical);
        } else {
            EXPECT_TRUE(boxes.seen.empty()) << c.name;
        }
        // Three outcomes: the file was rewritten as given, it kept its bytes, or, where there was
        // none, loading did not create one.
        if (c.fileAfter)
            EXPECT_EQ(ReadFile(Store()), *c.fileAfter) << c.name;
        else if (c.file)
            EXPECT_EQ(ReadFile(Store()), *c.file) << c.name;
        else
            EXPECT_FALSE(fs::exists(Store())) << c.name;
    }
}

TEST_F(SettingsDialog, EveryChangeIsStoredAtOnceHoweverTheDialogCloses)
{
    ProgramWindows windows;
    bool modal = false;
    // The dialog blocks its caller while it is open, so the steps taken inside it are scheduled
    // before the menu entry is triggered.
    During(50, [&] {
        modal = QApplication::activeModalWidget() == windows.frmSettings;
        QTest::mouseClick(windows.frmSettings->ui->cbxNotifyOnNewVersion, Qt::LeftButton);
        // Read while the dialog is still open, which proves that the click itself stored the
        // value. The first write creates the parent keys too. The heading and the blank line after
        // it take 38 characters, so substr(38) begins at the bracket of the program's key.
        EXPECT_EQ(ReadFile(Store()),
                  "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE]\n\n"
                  "[HKEY_LOCAL_MACHINE\\Software]\n\n"
                  "[HKEY_LOCAL_MACHINE\\Software\\TamarelLabs]\n\n" +
                      kSection.substr(38) + "\"cbxNotifyOnNewVersion\"=dword:00000000\n");
        windows.frmSettings->close(); // the title-bar button, not "OK"
    });
    windows.form1->ui->Configure1->trigger();
    EXPECT_TRUE(modal);
    EXPECT_FALSE(windows.frmSettings->isVisible());
    EXPECT_FALSE(RegReadBool(HKEY_LOCAL_MACHINE, SettingsKeyPath, "cbxNotifyOnNewVersion"));

    During(50, [&] {
        windows.frmSettings->ui->cbMinimize->setChecked(true);
        QTest::mouseClick(windows.frmSettings->ui->btnOK, Qt::LeftButton);
    });
    windows.form1->ui->Configure1->trigger();
    EXPECT_FALSE(windows.frmSettings->isVisible());
    EXPECT_TRUE(RegReadBool(HKEY_LOCAL_MACHINE, SettingsKeyPath, "cbMinimize"));

    // A second set of windows loads from the file and so shows what a restart would find.
    ProgramWindows nextStart;
    EXPECT_FALSE(nextStart.frmSettings->ui->cbxNotifyOnNewVersion->isChecked());
    EXPECT_TRUE(nextStart.frmSettings->ui->cbMinimize->isChecked());
}

TEST_F(SettingsDialog, FailedWriteShowsTheErrorAndKeepsTheBoxTicked)
{
    const std::string damaged = "not a registry file\n";
    // The damaged file loads silently with the defaults. Trouble is reported when a write is
    // tried, and the file must come out of it unchanged.
    WriteStore(damaged);
    ProgramWindows windows;
    EXPECT_TRUE(boxes.seen.empty());
    windows.frmSettings->ui->cbMinimize->setChecked(true);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, QStringLiteral("Failed to set data for 'cbMinimize'"));
    EXPECT_TRUE(windows.frmSettings->ui->cbMinimize->isChecked());
    EXPECT_EQ(ReadFile(Store()), damaged);
}

TEST_F(SettingsDialog, ErrorTextGetsAFullStopUnlessItEndsInPunctuation)
{
    // The rows place the boundary between 46, the full stop, and 47, the slash: texts ending in
    // 39, 41, 45 or 46 stay as they are, and one ending in 47 gets a stop. An empty text stays
    // empty.
    const std::pair<const char *, const char *> cases[] = {
        {"Failed to set data for 'x'", "Failed to set data for 'x'"}, // a quote is 39
        {"Ends with a stop.", "Ends with a stop."},
        {"Ends with a slash/", "Ends with a slash/."}, // '/' is 47
        {"Ends with a dash-", "Ends with a dash-"},    // '-' is 45
        {"Ends with a paren)", "Ends with a paren)"},
        {"", ""},
    };
    for (const auto &[message, shown] : cases)
        EXPECT_EQ(ErrorBoxText(QString::fromUtf8(message)), QString::fromUtf8(shown)) << message;
}

TEST_F(SettingsDialog, StartsMinimizedOnlyWithoutArguments)
{
    WriteStore(kSection + "\"cbMinimize\"=dword:00000001\n");
    // Any argument counts, the toolkit's own options too.
    const std::vector<std::string> cases[] = {
        {}, {"-style", "Fusion"}, {"-reverse"}, {"-platform", "xcb"}, {"photo.png"}};
    for (const auto &arguments : cases) {
        ProgramWindows windows(arguments);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(windows.form1));
        // Lets the event loop run on, so that a minimize following the first showing is not
        // missed.
        QTest::qWait(20);
        EXPECT_EQ(windows.form1->isMinimized(), arguments.empty()) << arguments.size();
    }
    WriteStore(kSection + "\"cbMinimize\"=dword:00000000\n");
    ProgramWindows windows;
    QTest::qWait(20);
    EXPECT_FALSE(windows.form1->isMinimized());
}

TEST_F(SettingsDialog, ValueThatOnceEndedTheProgramShowsTheErrorBoxAndTheWindow)
{
    // The type number in brackets is far too large for 32 bits. Though it ends in 4, it must not
    // pass for type 4, and the result is the ordinary wrong-type error.
    WriteStore(kSection + "\"cbxNotifyOnNewVersion\"=hex(10000000000000004):01,00,00,00\n"
                          "\"cbMinimize\"=dword:00000001\n");
    ProgramWindows windows;
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].kind, QStringLiteral("ErrorBox"));
    EXPECT_EQ(boxes.seen[0].text, QStringLiteral("Invalid data type for 'cbxNotifyOnNewVersion'"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(windows.form1));
    // The loading stopped at the failing value, so the minimize keeps its default.
    QTest::qWait(20);
    EXPECT_FALSE(windows.form1->isMinimized());

    // The program itself: it shows the box and waits, where it once ended at once.
    ScopedEnvironment environment;
    // Set before the start, so the child inherits it and needs no display.
    environment.Set("QT_QPA_PLATFORM", "offscreen");
    ChildProcess program = ChildProcess::Start({ProgramPath(), {}, {}, {}});
    ASSERT_TRUE(program.Started());
    // Two seconds are enough for a program that fails at loading to be gone. Signal 0 then asks
    // whether the process still exists, and the Killed result below confirms that it did not end
    // by itself.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(::kill(static_cast<pid_t>(program.Id()), 0), 0) << "the program ended";
    program.Kill();
    EXPECT_EQ(program.Wait().kind, ChildExit::Kind::Killed);
}

TEST_F(SettingsDialog, StoreTheUserMayNotWriteShowsNoErrorAndKeepsTheMinimize)
{
    WriteStore(kSection + "\"cbMinimize\"=dword:00000001\n");
    const std::string folder = fs::path(Store()).parent_path().string();
    // Root ignores permission bits, so for root the folder is bound onto itself and remounted
    // read-only. That takes two calls, because Linux ignores the read-only flag in the call that
    // makes the binding.
    const bool readOnlyMount =
        ::getuid() == 0 &&
        ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0 &&
        ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    // Root without the right to mount, as in many containers, has no way to make the folder
    // unwritable.
    if (!readOnlyMount && ::getuid() == 0)
        GTEST_SKIP() << "no read-only mount for root here";
    if (!readOnlyMount)
        fs::permissions(folder, fs::perms(0555));
    {
        // The windows live in a block of their own, so they are gone before the folder becomes
        // writable again.
        ProgramWindows windows;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(windows.form1));
        QTest::qWait(20);
        // Loading the 1 ticks the box, and that change would normally be stored. Here the write
        // cannot succeed, yet it must neither raise an error box nor stop the minimize.
        EXPECT_TRUE(boxes.seen.empty());
        EXPECT_TRUE(windows.form1->isMinimized());
        // A change the user makes now is kept for this run only, silently.
        windows.frmSettings->ui->cbMinimize->setChecked(false);
        EXPECT_TRUE(boxes.seen.empty());
    }
    // Undone before the fixture's clean-up, which could not remove the folder otherwise.
    if (readOnlyMount)
        ::umount(folder.c_str());
    else
        fs::permissions(folder, fs::perms(0755));
    // The file still holds 1, although the box was unticked while the store could not be written.
    EXPECT_NE(ReadFile(Store()).find("\"cbMinimize\"=dword:00000001"), std::string::npos);
}
