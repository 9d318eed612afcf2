#include "windows/uFrmBatch.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include "core/image/QualityChoice.h"
#include "core/image/SizeReport.h"
#include "core/platform/memory.h"
#include "core/platform/processors.h"
#include "core/uFunctions.h"
#include "windows/desktopservices.h"
#include "windows/filedialogs.h"
#include "windows/uFrmCompare.h"
#include "windows/uFrmFilters.h"

namespace fs = std::filesystem;

namespace {

// How often the list takes what the run reported: a few times a second, in batches, so a
// list of thousands never holds the window up.
constexpr int kPollMilliseconds = 100;

QString ParentFolder(const QString &path)
{
    return QString::fromStdString(fs::path(path.toStdString()).parent_path().string());
}

} // namespace

TFrmBatch::TFrmBatch(QWidget *parent, TFrmFilters &filters, TFrmCompare &compare,
                     std::string converterFolder)
    : QDialog(parent), filters_(filters), compare_(compare),
      converterFolder_(std::move(converterFolder)), model_(new BatchListModel(this)),
      sorted_(new QSortFilterProxyModel(this))
{
    setWindowTitle(QStringLiteral("Many images"));
    setSizeGripEnabled(true);
    setAcceptDrops(true);
    resize(820, 520);

    auto *addFiles = new QPushButton(QStringLiteral("Add &files..."), this);
    auto *addFolder = new QPushButton(QStringLiteral("Add f&older..."), this);
    subFolders_ = new QCheckBox(QStringLiteral("Include &sub-folders"), this);
    auto *filtersButton = new QPushButton(QStringLiteral("F&ilters..."), this);

    sorted_->setSourceModel(model_);
    sorted_->setSortRole(Qt::UserRole);
    list_ = new QTableView(this);
    list_->setModel(sorted_);
    list_->setAccessibleName(QStringLiteral("Images"));
    list_->setSortingEnabled(true);
    list_->sortByColumn(-1, Qt::AscendingOrder);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setSectionResizeMode(BatchListModel::Name, QHeaderView::Stretch);
    list_->horizontalHeader()->setSectionResizeMode(BatchListModel::Outcome, QHeaderView::Stretch);
    list_->setAcceptDrops(false);

    auto *outputLabel = new QLabel(QStringLiteral("O&utput folder:"), this);
    output_ = new QLineEdit(this);
    output_->setAccessibleName(QStringLiteral("Output folder"));
    outputLabel->setBuddy(output_);
    auto *browse = new QPushButton(QStringLiteral("&Browse..."), this);
    browse->setAccessibleName(QStringLiteral("Browse for the output folder"));
    replace_ = new QCheckBox(QStringLiteral("&Replace outputs that exist"), this);

    optimize_ = new QPushButton(QStringLiteral("O&ptimize"), this);
    stop_ = new QPushButton(QStringLiteral("S&top"), this);
    stop_->setEnabled(false);
    progress_ = new QProgressBar(this);
    progress_->setAccessibleName(QStringLiteral("Images done"));
    progress_->setFormat(QStringLiteral("%v / %m"));
    progress_->setValue(0);
    summary_ = new QLabel(this);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    openOutput_ = new QPushButton(QStringLiteral("Open output fol&der"), this);
    openOutput_->setEnabled(false);
    auto *closeButton = new QPushButton(QStringLiteral("Close"), this);

    auto *sources = new QHBoxLayout;
    sources->addWidget(addFiles);
    sources->addWidget(addFolder);
    sources->addWidget(subFolders_);
    sources->addStretch(1);
    sources->addWidget(filtersButton);
    auto *outputRow = new QHBoxLayout;
    outputRow->addWidget(outputLabel);
    outputRow->addWidget(output_, 1);
    outputRow->addWidget(browse);
    outputRow->addWidget(replace_);
    auto *runRow = new QHBoxLayout;
    runRow->addWidget(optimize_);
    runRow->addWidget(stop_);
    runRow->addWidget(progress_, 1);
    runRow->addWidget(openOutput_);
    runRow->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(sources);
    layout->addWidget(list_, 1);
    layout->addWidget(summary_);
    layout->addLayout(outputRow);
    layout->addLayout(runRow);

    connect(addFiles, &QPushButton::clicked, this, &TFrmBatch::AddFilesClick);
    connect(addFolder, &QPushButton::clicked, this, &TFrmBatch::AddFolderClick);
    connect(subFolders_, &QCheckBox::toggled, this, [this] { Relist(); });
    connect(replace_, &QCheckBox::toggled, this, [this] { Relist(); });
    connect(filtersButton, &QPushButton::clicked, this, [this] { filters_.ShowModal(); });
    connect(browse, &QPushButton::clicked, this, &TFrmBatch::BrowseClick);
    connect(output_, &QLineEdit::textEdited, this, [this] {
        outputChosen_ = true;
        Relist();
    });
    connect(optimize_, &QPushButton::clicked, this, &TFrmBatch::OptimizeClick);
    connect(stop_, &QPushButton::clicked, this, &TFrmBatch::StopClick);
    connect(openOutput_, &QPushButton::clicked, this, &TFrmBatch::OpenOutputClick);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    // Enter on a row, or a double click (a single one where the desktop says so).
    connect(list_, &QTableView::activated, this, &TFrmBatch::CompareRow);
    poll_.setInterval(kPollMilliseconds);
    connect(&poll_, &QTimer::timeout, this, &TFrmBatch::TakeReports);
    UpdateSummary();
}

TFrmBatch::~TFrmBatch()
{
    // Stopped, a run ends within a second and leaves nothing half-written.
    if (stopper_)
        stopper_->Stop();
    if (worker_.joinable())
        worker_.join();
    for (std::thread &lister : listers_)
        lister.join();
}

void TFrmBatch::AddSources(const QStringList &paths)
{
    if (running_)
        return;
    for (const QString &path : paths)
        if (!sources_.contains(path))
            sources_ << path;
    if (!outputChosen_ && !sources_.isEmpty()) {
        // A new folder beside the first source's folder: never that folder itself.
        const QString first = sources_.front();
        const QString folder =
            NamesExistingFolder(first.toStdString()) ? first : ParentFolder(first);
        const QString name = QString::fromStdString(fs::path(folder.toStdString()).filename());
        output_->setText(ParentFolder(folder) + QStringLiteral("/") + name +
                         QStringLiteral(" (smaller)"));
    }
    Relist();
}

void TFrmBatch::AcceptDrop(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls)
        if (url.isLocalFile())
            paths << url.toLocalFile();
    AddSources(paths);
}

void TFrmBatch::SetOptimizeAllowed(bool allowed)
{
    optimizeAllowed_ = allowed;
    optimize_->setEnabled(allowed && !running_);
}

std::string TFrmBatch::OutputFolderPath() const
{
    return output_->text().toStdString();
}

TFrmBatch::Listing TFrmBatch::WhatToList() const
{
    Listing what;
    for (const QString &source : sources_)
        what.sources.push_back(source.toStdString());
    what.output = OutputFolderPath();
    what.recursive = subFolders_->isChecked();
    what.overwrite = replace_->isChecked();
    const ConversionOptions options = filters_.Options();
    what.format = options.format;
    what.allowed = options.allowedFormats;
    return what;
}

BatchPlan TFrmBatch::PlanOf(const Listing &what)
{
    return PlanBatch(what.sources, what.output, what.recursive, what.overwrite, what.format,
                     what.allowed);
}

std::vector<BatchListModel::Row> TFrmBatch::RowsOf(const BatchPlan &plan, const Listing &what)
{
    // Each image by its place in what was added: a folder's images under its name.
    std::vector<fs::path> folders;
    for (const std::string &source : what.sources)
        if (NamesExistingFolder(source))
            folders.emplace_back(source);
    const auto nameOf = [&folders](const std::string &path) {
        for (const fs::path &added : folders) {
            const auto relative = fs::path(path).lexically_relative(added.parent_path());
            if (!relative.empty() && relative.begin()->string() == added.filename().string())
                return QString::fromStdString(relative.string());
        }
        return QString::fromStdString(fs::path(path).filename().string());
    };
    std::vector<BatchListModel::Row> rows;
    for (const BatchItem &item : plan.items)
        rows.push_back({item.source, item.output, nameOf(item.source), 0, 0, {}, {}, {}});
    for (const BatchResult &turnedDown : plan.turnedDown) {
        BatchListModel::Row row{turnedDown.source, {}, nameOf(turnedDown.source), 0, 0, {}, {}, {}};
        row.before = turnedDown.conversion.sourceBytes;
        row.state = turnedDown.outcome == BatchResult::Outcome::Failed
                        ? BatchListModel::State::Failed
                        : BatchListModel::State::Skipped;
        row.reason = BatchListModel::Reason(turnedDown.reason);
        rows.push_back(std::move(row));
    }
    for (BatchListModel::Row &row : rows) {
        std::error_code error;
        if (row.before == 0 && fs::is_regular_file(row.source, error))
            row.before = fs::file_size(row.source, error);
    }
    return rows;
}

void TFrmBatch::Relist()
{
    if (running_)
        return;
    // Walking thousands of files is for a worker; the list follows when it is done.
    const unsigned listing = ++listing_;
    summary_->setText(QStringLiteral("Listing the images..."));
    QPointer<TFrmBatch> self(this);
    listers_.emplace_back([what = WhatToList(), listing, self] {
        const BatchPlan plan = PlanOf(what);
        auto rows = RowsOf(plan, what);
        const int images = static_cast<int>(plan.items.size());
        QMetaObject::invokeMethod(
            qApp,
            [self, listing, images, rows = std::move(rows)]() mutable {
                if (self && self->listing_ == listing && !self->running_)
                    self->TakeRows(std::move(rows), images);
            },
            Qt::QueuedConnection);
    });
}

void TFrmBatch::TakeRows(std::vector<BatchListModel::Row> rows, int images)
{
    listed_ = listing_;
    model_->Reset(std::move(rows));
    progress_->setRange(0, images);
    progress_->setValue(0);
    UpdateSummary();
}

void TFrmBatch::AddFilesClick()
{
    const QStringList chosen =
        QFileDialog::getOpenFileNames(this, QStringLiteral("Add files"), rememberedFolder_,
                                      ToToolkitFilter(QString::fromUtf16(kSourceImageFilter)),
                                      nullptr, QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty())
        return;
    rememberedFolder_ = ParentFolder(chosen.front());
    AddSources(chosen);
}

void TFrmBatch::AddFolderClick()
{
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Add folder"), rememberedFolder_,
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty())
        return;
    rememberedFolder_ = ParentFolder(chosen);
    AddSources({chosen});
}

void TFrmBatch::BrowseClick()
{
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Output folder"), output_->text(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty())
        return;
    output_->setText(chosen);
    outputChosen_ = true;
    Relist();
}

void TFrmBatch::OptimizeClick()
{
    if (running_ || !optimizeAllowed_)
        return;
    running_ = true;
    ++listing_; // a listing under way is of no use now
    optimize_->setEnabled(false);
    stop_->setEnabled(true);
    openOutput_->setEnabled(false);
    summary_->setText(QStringLiteral("Listing the images..."));
    emit runningChanged(true);
    stopper_ = std::make_shared<ConverterStop>();
    reports_ = std::make_shared<Reports>();
    runOptions_ = filters_.Options();
    // As brevand-cli does: a JPEG whose result would be larger keeps its own picture.
    runOptions_.keepSmallerSource = true;
    // The plan is made afresh on the worker, and the list shows it before any result.
    worker_ = std::thread([what = WhatToList(), options = runOptions_, folder = converterFolder_,
                           stop = stopper_, reports = reports_] {
        // The window stays live however busy the cores are.
        YieldToOtherWork();
        const BatchPlan plan = PlanOf(what);
        const std::string problem = MakeOutputFolder(what.output);
        const bool made = plan.items.empty() || problem.empty();
        {
            std::lock_guard lock(reports->mutex);
            reports->rows = RowsOf(plan, what);
            reports->images = static_cast<int>(plan.items.size());
            reports->listed = true;
            if (!made)
                reports->problem = "The output folder cannot be made: " + problem;
        }
        if (made)
            RunBatch(
                plan, options, folder, DefaultBatchJobs(), *stop,
                [&reports](const BatchResult &result) {
                    std::lock_guard lock(reports->mutex);
                    reports->done.push_back(result);
                },
                [&reports](const BatchItem &item) {
                    std::lock_guard lock(reports->mutex);
                    reports->begun.push_back(item.source);
                });
        std::lock_guard lock(reports->mutex);
        reports->finished = true;
    });
    poll_.start();
}

void TFrmBatch::CompareRow(const QModelIndex &index)
{
    const BatchListModel::Row &row = model_->At(sorted_->mapToSource(index).row());
    if (row.state != BatchListModel::State::Converted || row.output.empty())
        return;
    CompareSubject subject;
    subject.output = row.output;
    subject.sourcePath = row.source;
    subject.options = runOptions_;
    // The converter's pixels as that format was given them: the smallest's choice differs
    // from image to image.
    subject.options.format = row.format;
    subject.converterFolder = converterFolder_;
    subject.line = QString::fromStdString(DescribeSizeChange(row.before, row.after, std::nullopt)) +
                   QStringLiteral(", quality ") + row.quality;
    compare_.ShowRun(std::move(subject));
}

void TFrmBatch::StopClick()
{
    if (stopper_)
        stopper_->Stop();
    stop_->setEnabled(false);
}

void TFrmBatch::TakeReports()
{
    std::vector<std::string> begun;
    std::vector<BatchResult> done;
    bool finished = false;
    std::optional<std::vector<BatchListModel::Row>> rows;
    int images = 0;
    std::string problem;
    {
        std::lock_guard lock(reports_->mutex);
        if (reports_->listed) {
            rows = std::move(reports_->rows);
            images = reports_->images;
            reports_->listed = false;
        }
        problem = reports_->problem;
        begun.swap(reports_->begun);
        done.swap(reports_->done);
        finished = reports_->finished;
    }
    if (rows)
        TakeRows(std::move(*rows), images);
    for (const std::string &source : begun)
        model_->Begun(source);
    for (const BatchResult &result : done)
        model_->Done(result);
    progress_->setValue(progress_->value() + static_cast<int>(done.size()));
    if (!done.empty())
        UpdateSummary();
    if (!finished)
        return;
    Finish();
    // Said once the run is over, over the summary.
    if (!problem.empty())
        summary_->setText(QString::fromStdString(problem));
}

void TFrmBatch::Finish()
{
    poll_.stop();
    worker_.join();
    ReturnFreedMemory(); // the workers' arenas, now that the last has ended
    running_ = false;
    stopper_.reset();
    stop_->setEnabled(false);
    optimize_->setEnabled(optimizeAllowed_);
    openOutput_->setEnabled(NamesExistingFolder(OutputFolderPath()));
    UpdateSummary();
    emit runningChanged(false);
}

void TFrmBatch::UpdateSummary()
{
    std::size_t converted = 0, skipped = 0, failed = 0;
    std::uintmax_t before = 0, after = 0;
    for (const BatchListModel::Row &row : model_->Rows()) {
        using State = BatchListModel::State;
        if (row.state == State::Converted) {
            ++converted;
            before += row.before;
            after += row.after;
        } else if (row.state == State::Skipped || row.state == State::KeptSource ||
                   row.state == State::Stopped) {
            ++skipped;
        } else if (row.state == State::Failed) {
            ++failed;
        }
    }
    std::string text = "converted " + std::to_string(converted) + ", skipped " +
                       std::to_string(skipped) + ", failed " + std::to_string(failed);
    if (converted > 0)
        text += "; " + DescribeSizeChange(before, after, std::nullopt);
    summary_->setText(QString::fromStdString(text));
}

void TFrmBatch::OpenOutputClick()
{
    OpenWithShell(QUrl::fromLocalFile(output_->text()).toString().toStdString());
}

std::vector<std::pair<QString, QString>> TFrmBatch::Rows() const
{
    std::vector<std::pair<QString, QString>> rows;
    for (int row = 0; row < sorted_->rowCount(); ++row)
        rows.emplace_back(sorted_->index(row, BatchListModel::Name).data().toString(),
                          sorted_->index(row, BatchListModel::Outcome).data().toString());
    return rows;
}

void TFrmBatch::closeEvent(QCloseEvent *event)
{
    // Asks nothing: the run stops, and the list shows how far it went.
    StopClick();
    QDialog::closeEvent(event);
}

void TFrmBatch::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls() && !running_)
        event->acceptProposedAction();
}

void TFrmBatch::dropEvent(QDropEvent *event)
{
    AcceptDrop(event->mimeData()->urls());
    event->acceptProposedAction();
}
