// The program's idle memory over a stretch of mixed use: each round converts every photo
// in the main window (the look choice on for every other one) and opens and closes the
// compare view on each, then runs the whole folder in the window for many images. After
// each round the windows sit idle a moment and the resident memory is read: what the
// round freed must have gone back to the system.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/platform/memory.h"
#include "support/TestSupport.h"
#include "ui_Unit1.h"
#include "ui_uFrmFilters.h"
#include "window_bench_support.h"
#include "windows/WindowTestSupport.h"
#include "windows/uFrmBatch.h"
#include "windows/uFrmCompare.h"

namespace fs = std::filesystem;

namespace {

// A target over its own start, not a figure from elsewhere: the windows' own pictures and
// the libraries loaded on first use (the converter's pipe, libjxl) stay.
constexpr double kTargetMb = 40;

void Spin(double seconds)
{
    const double until = Now() + seconds;
    while (Now() < until)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Resident memory once the windows have sat idle: deferred deletes and queued deliveries
// have run.
double IdleMb()
{
    Spin(1.5);
    return ResidentMb();
}

template <typename Ready> void WaitFor(Ready ready)
{
    while (!ready())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

struct Round {
    double most = 0; // the highest resident memory seen while it ran
    int failed = 0;
};

void ConvertAndCompare(TForm1 *form, TFrmFilters *filters, const std::string &photo,
                       const std::string &output, bool byLook, Round &round)
{
    filters->Controls()->cbLook->setChecked(byLook);
    form->ui->edInputFile->setText(QString::fromStdString(photo));
    form->ui->edOutputFile->setText(QString::fromStdString(output));
    QTest::mouseClick(form->ui->Button5, Qt::LeftButton);
    round.most = std::max(round.most, ResidentMb());
    if (!form->ui->btnCompare->isEnabled()) {
        ++round.failed;
        return;
    }
    TFrmCompare *compare = form->FrmCompare();
    compare->DifferencesSwitch()->setChecked(true);
    QTest::mouseClick(form->ui->btnCompare, Qt::LeftButton);
    WaitFor([&] {
        round.most = std::max(round.most, ResidentMb());
        return compare->DifferencesReady();
    });
    compare->close();
}

void RunBatchWindow(TFrmBatch *batch, const std::string &photos, const std::string &output,
                    Round &round)
{
    batch->show();
    batch->AddSources({QString::fromStdString(photos)});
    batch->OutputFolder()->setText(QString::fromStdString(output));
    WaitFor([&] { return !batch->IsListing(); });
    QTest::mouseClick(batch->OptimizeButton(), Qt::LeftButton);
    WaitFor([&] {
        round.most = std::max(round.most, ResidentMb());
        return !batch->Running();
    });
    batch->close();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: memory_bench FOLDER_OF_PHOTOS [ROUNDS]\n");
        return 2;
    }
    const std::string photos = argv[1];
    const int rounds = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 100) : 5;
    std::vector<std::string> files;
    for (const auto &entry : fs::directory_iterator(photos))
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "no photos in %s\n", photos.c_str());
        return 2;
    }

    // As the program's own start does.
    ReturnFreedMemory();
    QApplication application(argc, argv);
    TempFolder folder;
    ProgramWindows windows;
    NoticeCatcher notices;
    TForm1 *form = windows.form1;
    TFrmBatch *batch = form->FrmBatch();

    const double start = IdleMb();
    std::printf("idle at the start: %.0f MB (%zu photos, %d rounds)\n", start, files.size(),
                rounds);
    double last = start;
    for (int r = 0; r < rounds; ++r) {
        Round round;
        const std::string name = std::to_string(r);
        const double began = Now();
        for (std::size_t i = 0; i < files.size(); ++i)
            ConvertAndCompare(form, windows.frmFilters, files[i],
                              folder / ("single" + name + "_" + std::to_string(i) + ".jpg"),
                              (i + r) % 2 == 0, round);
        windows.frmFilters->Controls()->cbLook->setChecked(r % 2 == 1);
        RunBatchWindow(batch, photos, folder / ("batch" + name), round);
        last = IdleMb();
        std::printf("round %d: %.0f s, at most %.0f MB while working, idle %.0f MB (%+.0f MB "
                    "over the start)%s\n",
                    r + 1, Now() - began, round.most, last, last - start,
                    round.failed ? " (some conversions failed)" : "");
        std::fflush(stdout);
        // Each round's files go, so the disk does not fill over many rounds.
        std::error_code ignored;
        for (const auto &entry : fs::directory_iterator(folder.Path(), ignored))
            fs::remove_all(entry.path(), ignored);
    }
    std::printf("idle after %d rounds: %.0f MB, %+.0f MB over the start (target <= %.0f)\n", rounds,
                last, last - start, kTargetMb);
    return 0;
}
