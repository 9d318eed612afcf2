/*
 * Runs the update check through the program's own windows and judges it by what the user would
 * see: the notices caught, the text in the dialog, the pages opened and the requests a local
 * server received. Tests point the dialog's probe at that server, then trigger the menu item or
 * restart Timer1 with a short interval. The menu check does not return until it has ended, so
 * whatever has to happen meanwhile is arranged beforehand, either with During or with an
 * UpdateDialogAnswer that waits for the dialog to show.
 */
#include <chrono>
#include <filesystem>
#include <thread>

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "core/app/WebAddresses.h"
#include "support/TestSupport.h"
#include "ui_Unit1.h"
#include "ui_uFrmSettings.h"
#include "ui_uFrmUpdate.h"
#include "windows/DialogSupport.h"

namespace fs = std::filesystem;

namespace {

// Answers the update dialog when it shows, and keeps what it announced.
class UpdateDialogAnswer : public QObject {
public:
    // Answers from construction to destruction: Qt drops an event filter when its object dies. Two
    // living answers on one dialog would both click, so keep their scopes apart.
    UpdateDialogAnswer(TFrmUpdate *dialog, bool yes) : dialog_(dialog), yes_(yes)
    {
        dialog->installEventFilter(this);
    }
    std::vector<QString> announced;
    bool modal = false;

protected:
    // The text is taken at the Show event itself, but the click is queued. Show arrives while the
    // dialog is still being opened; the queued call runs once events are processed again, when the
    // modal state can be read and a click can close the dialog. The lambda uses this, so the
    // answer has to outlive it.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            announced.push_back(dialog_->Controls()->Label2->text());
            QMetaObject::invokeMethod(
                dialog_,
                [this] {
                    modal = QApplication::activeModalWidget() == dialog_;
                    QTest::mouseClick(yes_ ? dialog_->Controls()->btnYes
                                           : dialog_->Controls()->btnNo,
                                      Qt::LeftButton);
                },
                Qt::QueuedConnection);
        }
        // False lets the dialog handle the event as usual; the filter only watches.
        return false;
    }

private:
    TFrmUpdate *dialog_;
    bool yes_;
};

class UpdateDialog : public ::testing::Test {
protected:
    // Leaves the probe's wait limit at its default; a test that needs a shorter one calls SetProbe
    // itself.
    void PointAt(const std::string &url) { windows.frmUpdate->SetProbe({url, ProgramPath()}); }

    ProgramWindows windows;
    NoticeCatcher notices;
};

} // namespace

TEST_F(UpdateDialog, Layout)
{
    TFrmUpdate *dialog = windows.frmUpdate;
    Ui::TFrmUpdate *ui = dialog->Controls();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Brevand"));
    EXPECT_EQ(dialog->size(), QSize(541, 231));
    EXPECT_EQ(dialog->palette().color(QPalette::Window), QColor(255, 255, 255));
    EXPECT_EQ(ui->Label2->text(),
              QStringLiteral("The new version v1.0.0.0 is available for download."));
    EXPECT_TRUE(ui->Label2->font().bold());
    EXPECT_EQ(ui->Label3->text(),
              QStringLiteral("Would you like to visit the website to download it (recommended) ?"));
    EXPECT_EQ(ui->Label4->text(),
              QStringLiteral("Make sure to close the application before install the new version."));
    EXPECT_EQ(ui->Label4->palette().color(QPalette::WindowText), QColor(210, 105, 0));
    EXPECT_EQ(ui->Bevel1->geometry(), QRect(0, 164, 541, 2));
    EXPECT_EQ(ui->Panel1->geometry(), QRect(0, 166, 541, 65));
    EXPECT_EQ(ui->Panel1->palette().color(QPalette::Window), QColor(239, 239, 239));
    EXPECT_EQ(ui->btnYes->geometry(), QRect(24, 20, 105, 25));
    EXPECT_EQ(ui->btnNo->geometry(), QRect(135, 20, 105, 25));
    EXPECT_EQ(ui->btnYes->text(), QStringLiteral("Yes"));
    EXPECT_EQ(ui->btnNo->text(), QStringLiteral("No"));
    // The timer already runs in a window nobody has touched: one shot after 300000 ms, which is
    // five minutes. Tests of the automatic check restart it with 10 ms instead.
    EXPECT_TRUE(dialog->Timer1.isActive());
    EXPECT_EQ(dialog->Timer1.interval(), 300000);
    EXPECT_TRUE(dialog->Timer1.isSingleShot());
}

TEST_F(UpdateDialog, MenuCheckReportsEveryOutcome)
{
    struct Case {
        const char *name;
        std::vector<std::string> server; // empty: no server at all
        const char *notice;
        QMessageBox::Icon icon;
    };
    const char *unable = "Unable to connect to the remote website...";
    const Case cases[] = {
        {"same version",
         {"--body", "Version=1.0.0.0"},
         "You already have the latest version.",
         QMessageBox::Information},
        {"not found", {"--status", "404"}, unable, QMessageBox::Warning},
        {"redirect",
         {"--status", "302", "--location", "http://127.0.0.1:1/"},
         unable,
         QMessageBox::Warning},
        {"no server", {}, unable, QMessageBox::Warning},
        {"no announcement", {"--body", "Hello"}, unable, QMessageBox::Warning},
    };
    for (const auto &c : cases) {
        // Lives for one round of the loop, so each case gets its own server, or none at all when
        // the list is empty.
        std::optional<UpdateServer> server;
        if (c.server.empty()) {
            PointAt("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/");
        } else {
            server.emplace(c.server);
            PointAt(server->Url());
        }
        // The same windows and catcher serve all the cases, so notices left from the previous case
        // would spoil the count of one.
        notices.seen.clear();
        windows.form1->ui->CheckforUpdates1->trigger();
        ASSERT_EQ(notices.seen.size(), 1u) << c.name;
        EXPECT_EQ(notices.seen[0].text, QString::fromUtf8(c.notice)) << c.name;
        EXPECT_EQ(notices.seen[0].icon, c.icon) << c.name;
        EXPECT_FALSE(windows.frmUpdate->isVisible()) << c.name;
    }
}

TEST_F(UpdateDialog, MenuCheckAnnouncesANewVersionAndYesOpensTheDownloadPage)
{
    FakeOpener opener;
    UpdateServer server({"--body", "Version=1.0.0.1"});
    PointAt(server.Url());
    {
        // The block ends this answer before the one that clicks No is made; otherwise the second
        // dialog would get a click on Yes as well.
        UpdateDialogAnswer answer(windows.frmUpdate, /*yes=*/true);
        windows.form1->ui->CheckforUpdates1->trigger();
        ASSERT_EQ(answer.announced.size(), 1u);
        EXPECT_EQ(answer.announced[0],
                  QStringLiteral("The new version v1.0.0.1 is available for download."));
        EXPECT_TRUE(answer.modal);
    }
    EXPECT_FALSE(windows.frmUpdate->isVisible());
    EXPECT_TRUE(notices.seen.empty());
    EXPECT_EQ(opener.Opened(1), std::vector<std::string>{DownloadPageUrl});

    UpdateDialogAnswer no(windows.frmUpdate, /*yes=*/false);
    windows.form1->ui->CheckforUpdates1->trigger();
    EXPECT_EQ(no.announced.size(), 1u);
    EXPECT_FALSE(windows.frmUpdate->isVisible());
    // Gives a page opened by mistake time to be recorded. The count then still has to be the one
    // from the Yes above.
    QTest::qWait(200);
    EXPECT_EQ(opener.Opened(1).size(), 1u);
}

TEST_F(UpdateDialog, AnnouncementIsShownAsPlainText)
{
    UpdateServer server({"--body", "Version=<i>1.</i>"});
    PointAt(server.Url());
    UpdateDialogAnswer answer(windows.frmUpdate, /*yes=*/false);
    windows.form1->ui->CheckforUpdates1->trigger();
    ASSERT_EQ(answer.announced.size(), 1u);
    EXPECT_EQ(answer.announced[0],
              QStringLiteral("The new version v<i>1.</ is available for download."));
    EXPECT_EQ(windows.frmUpdate->Controls()->Label2->textFormat(), Qt::PlainText);
}

TEST_F(UpdateDialog, ServerSlowerThanTheWaitLimitIsNotReportedAsUpToDate)
{
    // The window waits as long as its probe may take (eight seconds unless told).
    UpdateServer server({"--delay", "12", "--body", "Version=1.0.0.0"});
    // The server would answer with the current version, but only long after the 1500 ms allowed
    // here. The elapsed time must lie between 1400 and 4500 ms, which shows that the limit ended
    // the wait and not an early failure or the default limit.
    windows.frmUpdate->SetProbe({server.Url(), ProgramPath(), std::chrono::milliseconds(1500)});
    auto start = std::chrono::steady_clock::now();
    windows.form1->ui->CheckforUpdates1->trigger();
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(1400));
    EXPECT_LT(waited, std::chrono::milliseconds(4500));
    ASSERT_EQ(notices.seen.size(), 1u);
    EXPECT_EQ(notices.seen[0].text, QStringLiteral("Unable to connect to the remote website..."));
}

TEST_F(UpdateDialog, AutomaticCheckShowsOnlyAnAnnouncedVersion)
{
    struct Case {
        std::vector<std::string> server;
        bool dialog;
    };
    for (const auto &c :
         {Case{{"--body", "Version=1.0.0.1"}, true}, Case{{"--body", "Version=1.0.0.0"}, false},
          Case{{"--status", "500"}, false}, Case{{"--body", "Hello"}, false}}) {
        // New windows for each case, so that every round starts with a Timer1 that has not fired
        // yet.
        ProgramWindows fresh;
        UpdateServer server(c.server);
        fresh.frmUpdate->SetProbe({server.Url(), ProgramPath()});
        UpdateDialogAnswer answer(fresh.frmUpdate, /*yes=*/false);
        notices.seen.clear();
        fresh.frmUpdate->Timer1.start(10);
        QTest::qWait(100);
        // Waits up to 100 × 20 ms, about two seconds, for the request to arrive. The 300 ms after
        // it leave time for the reply to be handled and for a dialog or notice to appear.
        for (int i = 0; i < 100 && server.Requests().empty(); ++i)
            QTest::qWait(20);
        QTest::qWait(300);
        // The second argument, the body or the status, names the case in a failure message.
        EXPECT_EQ(server.Requests().size(), 1u) << c.server[1];
        EXPECT_EQ(answer.announced.size(), c.dialog ? 1u : 0u) << c.server[1];
        EXPECT_TRUE(notices.seen.empty()) << c.server[1];
        EXPECT_FALSE(fresh.frmUpdate->Timer1.isActive());
    }
}

TEST_F(UpdateDialog, AutomaticCheckUntickedWhenItIsDueNeverRuns)
{
    UpdateServer server({"--body", "Version=1.0.0.1"});
    PointAt(server.Url());
    // The box is unticked while the 10 ms timer runs out and ticked again 200 ms later. The
    // setting therefore counts at the moment the check is due, and ticking it afterwards does not
    // make up for the missed one.
    windows.frmSettings->ui->cbxNotifyOnNewVersion->setChecked(false);
    windows.frmUpdate->Timer1.start(10);
    QTest::qWait(200);
    windows.frmSettings->ui->cbxNotifyOnNewVersion->setChecked(true);
    QTest::qWait(300);
    EXPECT_FALSE(windows.frmUpdate->Timer1.isActive());
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(UpdateDialog, HomepageAndHeaderPictureOpenTheirPagesEveryTime)
{
    FakeOpener opener;
    windows.form1->ui->Homepage1->trigger();
    QTest::mouseClick(windows.form1->ui->imgFacebookLike, Qt::LeftButton);
    QTest::mouseClick(windows.form1->ui->imgFacebookLike, Qt::LeftButton);
    windows.form1->ui->Homepage1->trigger();
    auto opened = opener.Opened(4);
    // The openers are separate programs and may record their pages in any order, so the list is
    // compared sorted.
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened,
              (std::vector<std::string>{SocialPageUrl, SocialPageUrl, HomepageUrl, HomepageUrl}));
}

namespace {

// Linux lists one entry per thread of the process in this folder.
std::size_t ThreadCount()
{
    return TempFolderEntries("/proc/self/task").size();
}

} // namespace

TEST_F(UpdateDialog, ClosingDuringAMenuCheckEndsItSilentlyAndLeavesNoProbeRunning)
{
    UpdateServer server({"--delay", "30", "--body", "Version=1.0.0.1"});
    // Counted with the server and the fixture's windows already there, so that any surplus later
    // comes from the program made in the loop.
    const std::size_t threadsBefore = ThreadCount();
    for (bool byExit : {false, true}) {
        auto program = std::make_unique<ProgramWindows>();
        program->frmUpdate->SetProbe({server.Url(), ProgramPath()});
        // Arranged before the trigger below, which blocks: the window is closed 300 ms into the
        // check, while the server is still holding back its answer.
        During(300, [&] {
            if (byExit)
                program->form1->ui->Exit1->trigger();
            else
                WindowSystemClose(program->form1);
        });
        auto start = std::chrono::steady_clock::now();
        program->form1->ui->CheckforUpdates1->trigger();
        // Three seconds is well under the probe's default limit, so a pass means that closing
        // ended the check, not the time running out.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << byExit;
        EXPECT_FALSE(program->form1->isVisible()) << byExit;
        EXPECT_TRUE(notices.seen.empty()) << byExit;
        program.reset();
        // The probe's thread has left libcurl and ended.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        // The thread may end a little after the windows are gone, so the count is polled for up to
        // three seconds before it is compared.
        while (ThreadCount() > threadsBefore && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(ThreadCount(), threadsBefore) << byExit;
    }
    // A global that outlives this test, put back by hand for the tests that run after it in the
    // same process.
    ClosingRequested = 0;
}

TEST_F(UpdateDialog, ProgramsStartedDuringACheckGetOnlyTheStandardStreams)
{
    UpdateServer server({"--delay", "30", "--body", "Version=1.0.0.1"});
    PointAt(server.Url());
    TempFolder folder;
    ScopedEnvironment environment;
    fs::create_directory(folder / "bin");
    // The script writes its process id and then turns into sleep by exec, which keeps that id. Its
    // open descriptors can so be read under /proc for three seconds. The fake converter below
    // works the same way.
    WriteFile(folder / "bin/xdg-open",
              "#!/bin/sh\necho $$ > \"" + (folder / "opener") + "\"\nexec sleep 3\n");
    fs::permissions(folder / "bin/xdg-open", fs::perms::owner_all);
    environment.Set("PATH", (folder / "bin") + ":" + std::getenv("PATH"));
    MakeFakeConverter(folder / "library", "echo $$ > \"$HERE/converter\"\nexec sleep 3");
    MakeImage(folder / "in.png", {"-size", "8x8", "xc:red"});
    windows.form1->SetConverterFolder(folder / "library");
    windows.form1->ui->edInputFile->setText(QString::fromStdString(folder / "in.png"));
    windows.form1->ui->edOutputFile->setText(QString::fromStdString(folder / "out.jpg"));

    // The pause after the file appears lets the script close it and reach exec, so that the
    // script's own files are not counted. The line break is cut from the id before it becomes part
    // of a path.
    auto descriptors = [](const std::string &pidFile) {
        EXPECT_TRUE(WaitForFile(pidFile, 5));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::string pid = ReadFile(pidFile);
        pid.erase(pid.find_last_not_of('\n') + 1);
        return TempFolderEntries("/proc/" + pid + "/fd");
    };
    std::vector<std::string> opener, converter;
    During(500, [&] {
        windows.form1->ui->Homepage1->trigger();
        opener = descriptors(folder / "opener");
        QTest::mouseClick(windows.form1->ui->Button5, Qt::LeftButton);
    });
    During(700, [&] { converter = descriptors(folder / "library/converter"); });
    // Ends the check, which the slow server would otherwise hold until the probe's limit. It comes
    // late enough for both programs to have been started and inspected while the probe was
    // running.
    During(4500, [&] { windows.frmUpdate->Abandon(); });
    windows.form1->ui->CheckforUpdates1->trigger();

    const std::vector<std::string> standard = {"0", "1", "2"};
    EXPECT_EQ(opener, standard);
    EXPECT_EQ(converter, standard);
}

TEST_F(UpdateDialog, MenuCheckShowsItIsBusyAndTakesNoSecondClick)
{
    UpdateServer server({"--delay", "1", "--body", "Version=1.0.0.0"});
    PointAt(server.Url());
    // These flags, and busyAtNotice below, start with the value that fails, so a callback that
    // never runs cannot pass unnoticed.
    bool enabled = true;
    bool busy = false;
    During(300, [&] {
        enabled = windows.form1->ui->CheckforUpdates1->isEnabled();
        const QCursor *cursor = QApplication::overrideCursor();
        busy = cursor && cursor->shape() == Qt::BusyCursor;
        // A second click while it waits starts nothing.
        windows.form1->ui->CheckforUpdates1->trigger();
    });
    bool busyAtNotice = true;
    // The busy cursor has to be gone before the notice appears, not merely after the user has
    // dismissed it.
    notices.onNotice = [&](const SeenNotice &) {
        busyAtNotice = QApplication::overrideCursor() != nullptr;
    };
    windows.form1->ui->CheckforUpdates1->trigger();
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(busy);
    EXPECT_FALSE(busyAtNotice);
    EXPECT_TRUE(windows.form1->ui->CheckforUpdates1->isEnabled());
    ASSERT_EQ(notices.seen.size(), 1u);
    EXPECT_EQ(notices.seen[0].text, QStringLiteral("You already have the latest version."));
    // One request for two triggers: the second, made while the action was disabled, had no effect.
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(UpdateDialog, EscapeClosesEveryDialog)
{
    windows.frmUpdate->Announce("1.0.0.1");
    windows.frmFilters->Controls();
    for (QDialog *dialog :
         {static_cast<QDialog *>(windows.frmSettings), static_cast<QDialog *>(windows.frmFilters),
          static_cast<QDialog *>(windows.frmUpdate)}) {
        bool shown = false;
        // Arranged before the modal call below, which holds the test until the dialog closes. The
        // key goes to the widget with the focus, as a real key press would, and to the dialog
        // itself if there is none.
        During(50, [&] {
            shown = dialog->isVisible();
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog,
                            Qt::Key_Escape);
        });
        ShowModalCentred(dialog);
        // Without this a dialog that never opened would pass the check for being closed.
        EXPECT_TRUE(shown) << dialog->windowTitle().toStdString();
        EXPECT_FALSE(dialog->isVisible()) << dialog->windowTitle().toStdString();
    }
}
