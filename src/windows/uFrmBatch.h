#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <QDialog>
#include <QList>
#include <QTimer>
#include <QUrl>

#include "core/image/Batch.h"
#include "windows/batchlist.h"
#include "windows/keptpixels.h"
#include "windows/worker.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class TFrmCompare;
class TFrmFilters;

// Many images at once: the sources dropped or added, listed one image a row, converted
// by the batch the command line runs, with the Filters dialog's options, into one
// output folder.
class TFrmBatch : public QDialog {
    Q_OBJECT

public:
    TFrmBatch(QWidget *parent, TFrmFilters &filters, TFrmCompare &compare,
              std::string converterFolder);
    ~TFrmBatch() override;

    // Adds files and folders to the list; the list shows their images.
    void AddSources(const QStringList &paths);
    // Drops from the main window or onto the list: local files and folders.
    void AcceptDrop(const QList<QUrl> &urls);

    // True while the list is being made afresh, on a worker.
    bool IsListing() const { return listing_; }

    // While it runs, the main window's own run waits, and the other way round.
    bool Running() const { return running_; }
    void SetOptimizeAllowed(bool allowed);
    void SetConverterFolder(std::string folder) { converterFolder_ = std::move(folder); }

    // For tests: the list, the controls.
    QTableView *List() const { return list_; }
    QLineEdit *OutputFolder() const { return output_; }
    QCheckBox *SubFolders() const { return subFolders_; }
    QCheckBox *Replace() const { return replace_; }
    QCheckBox *BesideSource() const { return besideSource_; }
    QComboBox *Naming() const { return naming_; }
    QLineEdit *NamingText() const { return namingText_; }
    QPushButton *RemoveButton() const { return remove_; }
    QPushButton *ClearButton() const { return clear_; }
    QPushButton *FiltersButton() const { return filtersButton_; }
    QPushButton *OptimizeButton() const { return optimize_; }
    QPushButton *StopButton() const { return stop_; }
    QLabel *Summary() const { return summary_; }
    QProgressBar *Progress() const { return progress_; }
    // For tests: how much of the converter's pixels the list keeps for its rows, and what
    // it keeps now.
    void SetKeptPixelsBudget(std::uint64_t bytes) { kept_.SetBudget(bytes); }
    std::uint64_t KeptPixelsBytes() const { return kept_.Bytes(); }
    // The rows as the list shows them, in the list's order: name, result.
    std::vector<std::pair<QString, QString>> Rows() const;

signals:
    void runningChanged(bool running);

public slots:
    // Escape, "Close" and the title bar's button: the run stops, and the list shows how
    // far it went.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void AddFilesClick();
    void AddFolderClick();
    void BrowseClick();
    void OptimizeClick();
    void StopClick();
    void RemoveClick();
    void ClearClick();
    void FiltersClick();
    // A converted row, double-clicked or with Enter: the compare view on it.
    void CompareRow(const QModelIndex &index);
    void OpenOutputClick();
    // What the list is made of, its plan, and the rows that show the plan: on any thread.
    // The sources and choices as the window holds them, the rows taken out of the list
    // left out.
    using Listing = BatchRequest;
    // A listing as the list shows it.
    struct Listed {
        std::vector<BatchListModel::Row> rows;
        int images = 0;
        std::size_t otherFiles = 0;   // files in the folders that are not images
        std::size_t otherEntries = 0; // pipes, sockets, devices, broken links
    };
    Listing WhatToList() const;
    static BatchPlan PlanOf(const Listing &what);
    static Listed ListedOf(const BatchPlan &plan, const Listing &what);
    void Relist();
    void TakeRows(Listed listed);
    void UpdateButtons();
    void UpdateProgress();
    void TakeReports();
    void Finish();
    void UpdateSummary();
    std::string OutputFolderPath() const;
    OutputNaming NamingOf() const;
    // The naming's text field, and the output folder's, wait while they do not count.
    void FollowNaming();

    TFrmFilters &filters_;
    TFrmCompare &compare_;
    ConversionOptions runOptions_; // of the last run
    std::string converterFolder_;
    QStringList sources_;
    std::set<std::string> removed_; // images of the folders added that were removed
    bool runShown_ = false;         // the list shows a run's results: a new source starts anew
    std::size_t otherFiles_ = 0;
    std::size_t otherEntries_ = 0;
    int images_ = 0; // those the bar counts
    int done_ = 0;   // of those, the ones the run has done, stopped ones not counted
    QString rememberedFolder_;
    bool outputChosen_ = false;

    BatchListModel *model_;
    QSortFilterProxyModel *sorted_;
    QTableView *list_;
    QLineEdit *output_;
    QCheckBox *subFolders_;
    QCheckBox *replace_;
    QCheckBox *besideSource_;
    QComboBox *naming_;
    QLineEdit *namingText_;
    QPushButton *remove_;
    QPushButton *clear_;
    QAction *removeAction_; // the list's own menu
    QAction *clearAction_;
    QPushButton *filtersButton_;
    QPushButton *optimize_;
    QPushButton *stop_;
    QPushButton *openOutput_;
    QProgressBar *progress_;
    QLabel *summary_;
    KeptPixels kept_; // the converter's pixels of the rows converted last

    // The run: its worker, and what it reports, taken in batches by the timer.
    bool running_ = false;
    bool optimizeAllowed_ = true;
    std::shared_ptr<ConverterStop> stopper_;
    bool listing_ = false; // a listing was asked for and has not come yet
    struct Reports {
        std::mutex mutex;
        bool listed = false; // the run's own plan, shown before its results
        Listed listing;
        std::string problem;
        std::vector<std::string> begun;
        std::vector<BatchResult> done;
    };
    std::shared_ptr<Reports> reports_;
    QTimer poll_;
    // Last, so that they are stopped and gone before what their results reach.
    Worker lister_; // the newest listing
    Worker runner_; // the run
};
