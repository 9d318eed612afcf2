// The compare view on a 12-megapixel photo: how long it takes to show after the run, how
// long the first map of the differences and the whole follow (opened from the main window,
// with the converter's pixels at hand, and from a row of the batch window: one whose
// pixels the list kept, and one whose pixels it let go, the source converted again), how
// the program's memory grows while it is open and
// whether it drops back when it closes, and the longest the user-interface thread was
// kept from its events meanwhile.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "support/TestSupport.h"
#include "ui_Unit1.h"
#include "window_bench_support.h"
#include "windows/WindowTestSupport.h"
#include "windows/uFrmBatch.h"
#include "windows/uFrmCompare.h"
#include "windows/uFrmFilters.h"

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: compare_bench PHOTO (of about 12 megapixels)\n");
        return 2;
    }
    QApplication application(argc, argv);
    TempFolder folder;
    ProgramWindows windows;
    NoticeCatcher notices;
    TForm1 *form = windows.form1;
    form->ui->edInputFile->setText(QString::fromLocal8Bit(argv[1]));
    form->ui->edOutputFile->setText(QString::fromStdString(folder / "out.jpg"));
    QTest::mouseClick(form->ui->Button5, Qt::LeftButton);
    if (!form->ui->btnCompare->isEnabled()) {
        std::fprintf(stderr, "the run failed\n");
        return 1;
    }
    TFrmCompare *compare = form->FrmCompare();
    QApplication::processEvents();
    const double before = ResidentMb();
    double most = before;
    Stalls stalls;
    const double start = Now();
    QTest::mouseClick(form->ui->btnCompare, Qt::LeftButton);
    // The click's own handler: the window made and shown, the worker started.
    const double clicked = Now() - start;
    const auto waitFor = [&](auto ready) {
        while (!ready()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            most = std::max(most, ResidentMb());
        }
        return Now() - start;
    };
    const double shown = waitFor([&] { return compare->PicturesShown(); });
    compare->DifferencesSwitch()->setChecked(true);
    const double first = waitFor([&] { return compare->FirstDifferencesReady(); });
    const double differences = waitFor([&] { return compare->DifferencesReady(); });
    const double longestStretch = stalls.Longest();
    // Zoom and pan, as a user looks around.
    double longestFrame = 0;
    for (const int key :
         {Qt::Key_1, Qt::Key_Right, Qt::Key_2, Qt::Key_Left, Qt::Key_4, Qt::Key_Right, Qt::Key_0}) {
        const double from = Now();
        QTest::keyClick(compare->View(), static_cast<Qt::Key>(key),
                        key == Qt::Key_Right || key == Qt::Key_Left ? Qt::ShiftModifier
                                                                    : Qt::NoModifier);
        compare->View()->repaint();
        longestFrame = std::max(longestFrame, Now() - from);
    }
    const double open = ResidentMb();
    compare->close();
    for (int i = 0; i < 50; ++i)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double after = ResidentMb();

    // The photo converted by the batch window, and its row opened: with the pixels the
    // list kept, then with none kept, as a row beyond the list's budget.
    TFrmBatch *batch = form->FrmBatch();
    batch->AddSources({QString::fromLocal8Bit(argv[1])});
    while (batch->IsListing())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    batch->OutputFolder()->setText(QString::fromStdString(folder / "batch"));
    QTest::mouseClick(batch->OptimizeButton(), Qt::LeftButton);
    while (batch->Running())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    struct RowTimes {
        bool kept = false;
        double shown = 0, first = 0, whole = 0;
    };
    const auto openRow = [&] {
        RowTimes times;
        times.kept = batch->KeptPixelsBytes() > 0;
        batch->List()->setCurrentIndex(batch->List()->model()->index(0, 0));
        const double rowStart = Now();
        emit batch->List()->activated(batch->List()->currentIndex());
        const auto since = [&](auto ready) {
            while (!ready())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            return Now() - rowStart;
        };
        times.shown = since([&] { return compare->PicturesShown(); });
        times.first = since([&] { return compare->FirstDifferencesReady(); });
        times.whole = since([&] { return compare->DifferencesReady(); });
        compare->close();
        while (compare->Working())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return times;
    };
    const RowTimes keptRow = openRow();
    batch->SetKeptPixelsBudget(0);
    const RowTimes convertedRow = openRow();
    batch->close();

    std::printf("view shown %.2f s after the click (target <= 1), first map of the "
                "differences at %.2f s (target <= 1.5), the whole at %.2f s (target <= 3)\n",
                shown, first, differences);
    for (const RowTimes &row : {keptRow, convertedRow})
        std::printf("from a batch's row, %s: shown at %.2f s, first map at %.2f s, the whole "
                    "at %.2f s\n",
                    row.kept ? "its pixels kept" : "no pixels kept, the source converted again",
                    row.shown, row.first, row.whole);
    std::printf("memory: %.0f MB before, at most %.0f MB open (+%.0f MB, target <= 150), "
                "%.0f MB open at the end, %.0f MB after closing\n",
                before, most, most - before, open, after);
    std::printf("user-interface thread: the click's handler %.0f ms, longest stretch %.0f ms "
                "while opening; slowest zoom or pan drawn in %.0f ms\n",
                clicked * 1000, longestStretch * 1000, longestFrame * 1000);
    return 0;
}
