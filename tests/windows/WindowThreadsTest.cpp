// The windows' workers: a newer job supersedes the one under way, and what a window starts
// ends with it, threads and their memory alike.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "core/platform/files.h"
#include "support/TestSupport.h"
#include "ui_Unit1.h"
#include "windows/uFrmBatch.h"
#include "windows/uFrmCompare.h"
#include "windows/worker.h"
#include "windows/workerwait.h"

namespace {

// The process's threads and mapped memory, as the system counts them.
struct Footprint {
    long threads = 0;
    long mappedKb = 0;
};

Footprint Now()
{
    Footprint now;
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "Threads:" && status >> value)
            now.threads = value;
        else if (key == "VmSize:" && status >> value)
            now.mappedKb = value;
    }
    return now;
}

std::ostream &operator<<(std::ostream &out, const Footprint &footprint)
{
    return out << footprint.threads << " threads, " << footprint.mappedKb / 1024 << " MB mapped";
}

// Waits for the stop it is given, for at most a while.
void WaitForTheStop(const Worker::Job &job)
{
    for (int waited = 0; waited < 10000 && !job.Stopped(); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

TEST(Worker, ANewerJobSupersedesTheOneUnderWayWhichDeliversNothing)
{
    Worker worker;
    std::vector<std::string> delivered;
    std::atomic<bool> firstStopped = false;
    std::atomic<bool> firstBegun = false;
    ASSERT_TRUE(worker.Start([&](const Worker::Job &job) {
        job.Deliver([&] { delivered.push_back("first, begun"); });
        firstBegun = true;
        WaitForTheStop(job);
        firstStopped = job.Stopped();
        job.Deliver([&] { delivered.push_back("first, at its end"); });
    }));
    // Waited for without taking events: the first's early delivery stays on its way.
    while (!firstBegun)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Asked for while the first runs, and again before it ends: only the last one runs.
    ASSERT_TRUE(worker.Start(
        [&](const Worker::Job &job) { job.Deliver([&] { delivered.push_back("second"); }); }));
    ASSERT_TRUE(worker.Start(
        [&](const Worker::Job &job) { job.Deliver([&] { delivered.push_back("third"); }); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !worker.Busy(); }, 10000));
    QApplication::processEvents();
    EXPECT_TRUE(firstStopped);
    EXPECT_EQ(delivered, std::vector<std::string>{"third"});
}

TEST(Worker, ItsEndStopsTheJobAndWaitsForItsThread)
{
    std::atomic<bool> ended = false;
    bool delivered = false;
    {
        Worker worker;
        std::atomic<bool> begun = false;
        ASSERT_TRUE(worker.Start([&](const Worker::Job &job) {
            begun = true;
            WaitForTheStop(job);
            job.Deliver([&] { delivered = true; });
            ended = true;
        }));
        while (!begun)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(ended);
    QApplication::processEvents();
    EXPECT_FALSE(delivered);
}

// A wait begun by a handler inside another has a worker of its own: the outer job goes on.
TEST(WorkerWait, AWaitInsideAnotherLeavesTheOuterJobRunning)
{
    WorkerWait wait;
    bool inner = false;
    During(50, [&] { inner = wait.Run([](std::stop_token) {}); });
    EXPECT_TRUE(wait.Run(
        [](std::stop_token) { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }));
    EXPECT_TRUE(inner);
}

TEST(WorkerWait, AtTheTimeLimitTheJobIsAskedToStop)
{
    WorkerWait wait;
    std::atomic<bool> stopped = false;
    EXPECT_FALSE(wait.Run(
        [&](std::stop_token stop) {
            for (int waited = 0; waited < 10000 && !stop.stop_requested(); ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            stopped = stop.stop_requested();
        },
        std::chrono::milliseconds(50)));
    EXPECT_FALSE(wait.Waiting());
    // Its end waits for the job, which has seen the stop by then.
    for (int waited = 0; waited < 10000 && !stopped; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(stopped);
}

// Typing into the output field lists the images afresh at each character; the compare view
// opened and closed again and again reads its pictures and runs the converter each time.
// Once each has been opened once, the threads and the memory they map stay where they were.
TEST(WindowThreads, ListingsAndCompareViewsLeaveNoThreadsNorTheirMemoryBehind)
{
    ProgramWindows windows;
    NoticeCatcher notices;
    TempFolder folder;
    std::filesystem::create_directory(folder / "many");
    for (int i = 0; i < 12; ++i)
        MakeImage(folder / ("many/image " + std::to_string(i) + ".png"),
                  {"-size", "16x16", "xc:red"});
    MakeImage(folder / "large.png", {"-size", "1600x1200", "plasma:red-blue", "-blur", "0x1"});
    TForm1 *form = windows.form1;
    form->ui->edInputFile->setText(QString::fromStdString(folder / "large.png"));
    form->ui->edOutputFile->setText(QString::fromStdString(folder / "large.jpg"));
    QTest::mouseClick(form->ui->Button5, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->ui->btnCompare->isEnabled(); }, 60000));

    TFrmBatch *batch = form->FrmBatch();
    TFrmCompare *compare = form->FrmCompare();
    // As a batch's row opens it: the converter gives the source's pixels again.
    CompareSubject row;
    row.output = folder / "large.jpg";
    row.sourcePath = folder / "large.png";
    row.options = windows.frmFilters->Options();
    row.converterFolder = ExecutableFolder() + "library";
    const auto round = [&] {
        form->ui->OptimizeMany1->trigger();
        batch->AddSources({QString::fromStdString(folder / "many")});
        for (int i = 0; i < 2; ++i) {
            QTest::keyClicks(batch->OutputFolder(), QStringLiteral("abcdefghijklmnopqrstuvwxy"));
            for (int back = 0; back < 25; ++back)
                QTest::keyClick(batch->OutputFolder(), Qt::Key_Backspace);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !batch->IsListing(); }, 30000));
        EXPECT_EQ(batch->Rows().size(), 12u);
        batch->close();
        for (int i = 0; i < 4; ++i) {
            // Closed at once, while the converter runs, then once the pictures are shown.
            compare->ShowRun(row);
            compare->close();
            compare->ShowRun(row);
            EXPECT_TRUE(QTest::qWaitFor([&] { return compare->PicturesShown(); }, 30000));
            compare->close();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !compare->Working(); }, 30000));
        QApplication::processEvents();
    };
    round();
    // The measure's threads start with its first whole map; a view closed as soon as its
    // pictures show may have made none yet.
    compare->ShowRun(row);
    EXPECT_TRUE(QTest::qWaitFor([&] { return compare->DifferencesReady(); }, 60000));
    compare->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !compare->Working(); }, 30000));
    QApplication::processEvents();
    const Footprint before = Now();
    for (int i = 0; i < 4; ++i)
        round();
    const Footprint after = Now();
    std::cout << "after one round: " << before << "; after four more: " << after << "\n";
    // A listing's thread alone maps 8 MB for its stack while it is not joined, some hundreds
    // a round; the allocator's arenas, 64 MB each, stay mapped once threads that ran side by
    // side have made them, however they were joined.
    EXPECT_LE(after.threads, before.threads + 2);
    EXPECT_LE(after.mappedKb, before.mappedKb + 256 * 1024);
}
