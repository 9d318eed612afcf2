#include "windows/uFrmBatch.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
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
#include "windows/localtexts.h"
#include "windows/uFrmCompare.h"
#include "windows/uFrmFilters.h"

namespace fs = std::filesystem;

namespace {

// How often the list takes what the run reported: a few times a second, in batches, so a
// list of thousands never holds the window up.
constexpr int kPollMilliseconds = 100;

// The converter's pixels the list keeps for its rows' compare view: about seven
// 12-megapixel photos, the rows converted last, which are the ones most often looked at;
// on a small machine, a sixteenth of its memory, so that the batch's own conversions
// keep the rest.
constexpr std::uint64_t kKeptPixelsMost = std::uint64_t{256} * 1024 * 1024;
constexpr std::uint64_t kKeptPixelsShareOfMemory = 16;

std::uint64_t KeptPixelsBudget()
{
    const std::optional<std::uint64_t> memory = PhysicalMemory();
    return memory ? std::min(kKeptPixelsMost, *memory / kKeptPixelsShareOfMemory) : kKeptPixelsMost;
}

QString ParentFolder(const QString &path)
{
    return QString::fromStdString(fs::path(path.toStdString()).parent_path().string());
}

// "3 files that are not images left out", as brevand-cli counts what it left out.
QString LeftOut(std::size_t count, const QString &one, const QString &many)
{
    return TFrmBatch::tr("; %1 %2 left out").arg(count).arg(count == 1 ? one : many);
}

} // namespace

TFrmBatch::TFrmBatch(QWidget *parent, TFrmFilters &filters, TFrmCompare &compare,
                     std::string converterFolder)
    : QDialog(parent), filters_(filters), compare_(compare),
      converterFolder_(std::move(converterFolder)), model_(new BatchListModel(this)),
      sorted_(new QSortFilterProxyModel(this)), kept_(KeptPixelsBudget())
{
    setWindowTitle(tr("Many images"));
    // A window of its own beside the main window, not a dialog held above it: each comes
    // to the front when activated. The main window still owns it.
    setWindowFlags(Qt::Window);
    setSizeGripEnabled(true);
    setAcceptDrops(true);
    resize(820, 520);

    auto *addFiles = new QPushButton(tr("Add &files..."), this);
    auto *addFolder = new QPushButton(tr("Add f&older..."), this);
    subFolders_ = new QCheckBox(tr("Include &sub-folders"), this);
    remove_ = new QPushButton(tr("Re&move"), this);
    clear_ = new QPushButton(tr("&Clear list"), this);
    filtersButton_ = new QPushButton(tr("F&ilters..."), this);

    sorted_->setSourceModel(model_);
    sorted_->setSortRole(Qt::UserRole);
    list_ = new QTableView(this);
    list_->setModel(sorted_);
    list_->setAccessibleName(tr("Images"));
    list_->setSortingEnabled(true);
    list_->sortByColumn(-1, Qt::AscendingOrder);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setSectionResizeMode(BatchListModel::Name, QHeaderView::Stretch);
    list_->horizontalHeader()->setSectionResizeMode(BatchListModel::Outcome, QHeaderView::Stretch);
    list_->setAcceptDrops(false);
    // Tab goes on to the next control; the arrows move within the list.
    list_->setTabKeyNavigation(false);
    // Enter and Delete are the list's own: the window's default button never sees Enter.
    list_->installEventFilter(this);
    removeAction_ = new QAction(tr("Remove"), list_);
    list_->addAction(removeAction_);
    clearAction_ = new QAction(tr("Clear list"), list_);
    list_->addAction(clearAction_);
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto *outputLabel = new QLabel(tr("O&utput folder:"), this);
    output_ = new QLineEdit(this);
    output_->setAccessibleName(tr("Output folder"));
    outputLabel->setBuddy(output_);
    auto *browse = new QPushButton(tr("&Browse..."), this);
    browse->setAccessibleName(tr("Browse for the output folder"));
    besideSource_ = new QCheckBox(tr("Beside each sourc&e"), this);
    besideSource_->setToolTip(tr("Each output goes into its source's own folder"));
    replace_ = new QCheckBox(tr("&Replace outputs that exist"), this);
    auto *namingLabel = new QLabel(tr("&Names:"), this);
    naming_ = new QComboBox(this);
    naming_->addItems(
        {tr("The source's name"), tr("With a prefix"), tr("With a suffix"), tr("By a pattern")});
    namingLabel->setBuddy(naming_);
    namingText_ = new QLineEdit(this);
    namingText_->setAccessibleName(tr("Name's prefix, suffix or pattern"));
    namingText_->setToolTip(tr("A pattern's fields: {name} the source's name, {date} the date "
                               "taken (else the file's date), {n} a counter"));

    optimize_ = new QPushButton(tr("O&ptimize"), this);
    stop_ = new QPushButton(tr("S&top"), this);
    stop_->setEnabled(false);
    progress_ = new QProgressBar(this);
    progress_->setAccessibleName(tr("Images done"));
    progress_->setFormat(QStringLiteral("%v / %m"));
    summary_ = new QLabel(this);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    openOutput_ = new QPushButton(tr("Open output fol&der"), this);
    openOutput_->setEnabled(false);
    auto *closeButton = new QPushButton(tr("Close"), this);

    auto *sources = new QHBoxLayout;
    sources->addWidget(addFiles);
    sources->addWidget(addFolder);
    sources->addWidget(subFolders_);
    sources->addSpacing(12);
    sources->addWidget(remove_);
    sources->addWidget(clear_);
    sources->addStretch(1);
    sources->addWidget(filtersButton_);
    auto *outputRow = new QHBoxLayout;
    outputRow->addWidget(outputLabel);
    outputRow->addWidget(output_, 1);
    outputRow->addWidget(browse);
    outputRow->addWidget(besideSource_);
    outputRow->addWidget(replace_);
    auto *namingRow = new QHBoxLayout;
    namingRow->addWidget(namingLabel);
    namingRow->addWidget(naming_);
    namingRow->addWidget(namingText_, 1);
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
    layout->addLayout(namingRow);
    layout->addLayout(runRow);

    connect(addFiles, &QPushButton::clicked, this, &TFrmBatch::AddFilesClick);
    connect(addFolder, &QPushButton::clicked, this, &TFrmBatch::AddFolderClick);
    connect(subFolders_, &QCheckBox::toggled, this, [this] { Relist(); });
    connect(replace_, &QCheckBox::toggled, this, [this] { Relist(); });
    connect(besideSource_, &QCheckBox::toggled, this, [this] {
        FollowNaming();
        Relist();
    });
    connect(naming_, &QComboBox::currentIndexChanged, this, [this] {
        FollowNaming();
        Relist();
    });
    connect(namingText_, &QLineEdit::textEdited, this, [this] { Relist(); });
    FollowNaming();
    connect(remove_, &QPushButton::clicked, this, &TFrmBatch::RemoveClick);
    connect(removeAction_, &QAction::triggered, this, &TFrmBatch::RemoveClick);
    connect(clear_, &QPushButton::clicked, this, &TFrmBatch::ClearClick);
    connect(clearAction_, &QAction::triggered, this, &TFrmBatch::ClearClick);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFrmBatch::UpdateButtons);
    connect(filtersButton_, &QPushButton::clicked, this, &TFrmBatch::FiltersClick);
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
    UpdateProgress();
    UpdateButtons();
}

// Stopped by its worker's end, a run ends within a second and leaves nothing half-written.
TFrmBatch::~TFrmBatch() = default;

void TFrmBatch::AddSources(const QStringList &paths)
{
    if (running_)
        return;
    if (runShown_ && !paths.isEmpty()) {
        // What a run did stays as it was; the new sources make a new list.
        runShown_ = false;
        sources_.clear();
        removed_.clear();
    }
    for (const QString &path : paths) {
        if (!sources_.contains(path))
            sources_ << path;
        // Added again, its removed images are back.
        const fs::path added(path.toStdString());
        std::erase_if(removed_, [&added](const std::string &removed) {
            const auto relative = fs::path(removed).lexically_relative(added);
            return !relative.empty() && *relative.begin() != "..";
        });
    }
    if (!outputChosen_ && !sources_.isEmpty()) {
        // A new folder beside the first source's folder: never that folder itself.
        const QString first = sources_.front();
        const QString folder =
            NamesExistingFolder(first.toStdString()) ? first : ParentFolder(first);
        const QString name = QString::fromStdString(fs::path(folder.toStdString()).filename());
        output_->setText(ParentFolder(folder) + QStringLiteral("/") + name + tr(" (smaller)"));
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
    UpdateButtons();
}

void TFrmBatch::UpdateButtons()
{
    const bool listed = model_->rowCount() > 0;
    optimize_->setEnabled(optimizeAllowed_ && !running_ && listed);
    // The rows of a run are the run's until it ends.
    const bool selected = list_->selectionModel()->hasSelection();
    remove_->setEnabled(!running_ && selected);
    removeAction_->setEnabled(!running_ && selected);
    clear_->setEnabled(!running_ && listed);
    clearAction_->setEnabled(!running_ && listed);
}

std::string TFrmBatch::OutputFolderPath() const
{
    return output_->text().toStdString();
}

OutputNaming TFrmBatch::NamingOf() const
{
    OutputNaming naming;
    naming.besideSource = besideSource_->isChecked();
    const std::string text = namingText_->text().toStdString();
    switch (naming_->currentIndex()) {
    case 1:
        naming.prefix = text;
        break;
    case 2:
        naming.suffix = text;
        break;
    case 3:
        naming.pattern = text;
        break;
    default:
        break;
    }
    return naming;
}

void TFrmBatch::FollowNaming()
{
    const int choice = naming_->currentIndex();
    namingText_->setEnabled(choice > 0);
    const QString examples[] = {QString(), QStringLiteral("small-"), QStringLiteral("-small"),
                                QStringLiteral("{name}-{date}-{n}")};
    namingText_->setPlaceholderText(examples[std::clamp(choice, 0, 3)]);
    output_->setEnabled(!besideSource_->isChecked());
}

TFrmBatch::Listing TFrmBatch::WhatToList() const
{
    Listing what;
    for (const QString &source : sources_)
        what.sources.push_back(source.toStdString());
    what.outputFolder = OutputFolderPath();
    what.recursive = subFolders_->isChecked();
    what.overwrite = replace_->isChecked();
    const ConversionOptions options = filters_.Options();
    what.format = options.format;
    what.allowed = options.allowedFormats;
    what.leftOut = removed_;
    what.naming = NamingOf();
    return what;
}

BatchPlan TFrmBatch::PlanOf(const Listing &what)
{
    return PlanBatch(what);
}

TFrmBatch::Listed TFrmBatch::ListedOf(const BatchPlan &plan, const Listing &what)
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
        row.result = turnedDown;
        rows.push_back(std::move(row));
    }
    for (BatchListModel::Row &row : rows) {
        std::error_code error;
        if (row.before == 0 && fs::is_regular_file(row.source, error))
            row.before = fs::file_size(row.source, error);
    }
    return {std::move(rows), static_cast<int>(plan.items.size()), plan.otherFilesLeftOut,
            plan.otherEntriesLeftOut};
}

void TFrmBatch::Relist()
{
    if (running_)
        return;
    // Walking thousands of files is for a worker; the list follows when it is done. A
    // listing under way knew nothing of what changed since: the newest replaces it.
    summary_->setText(tr("Listing the images..."));
    listing_ = lister_.Start([this, what = WhatToList()](const Worker::Job &job) {
        Listed listed = ListedOf(PlanOf(what), what);
        job.Deliver([this, listed = std::move(listed)]() mutable { TakeRows(std::move(listed)); });
    });
    if (!listing_)
        UpdateSummary();
}

void TFrmBatch::TakeRows(Listed listed)
{
    listing_ = false;
    runShown_ = false; // listed afresh, the rows wait again
    kept_.Clear();
    model_->Reset(std::move(listed.rows));
    images_ = listed.images;
    done_ = 0;
    otherFiles_ = listed.otherFiles;
    otherEntries_ = listed.otherEntries;
    UpdateProgress();
    UpdateSummary();
    UpdateButtons();
}

void TFrmBatch::UpdateProgress()
{
    // Nothing to convert: an idle bar, neither a count of nothing nor a busy stripe.
    progress_->setTextVisible(images_ > 0);
    progress_->setRange(0, std::max(images_, 1));
    progress_->setValue(done_);
}

void TFrmBatch::RemoveClick()
{
    if (running_)
        return;
    std::set<int> rows;
    for (const QModelIndex &index : list_->selectionModel()->selectedRows())
        rows.insert(sorted_->mapToSource(index).row());
    if (rows.empty())
        return;
    for (const int row : rows) {
        const std::string &source = model_->At(row).source;
        // Left out of the folders added too, in case one of them holds it.
        sources_.removeOne(QString::fromStdString(source));
        removed_.insert(source);
        kept_.Drop(source);
    }
    model_->Remove(rows);
    if (!runShown_) {
        // The bar counts the images left to convert; after a run, what the run did.
        images_ = static_cast<int>(std::count_if(
            model_->Rows().begin(), model_->Rows().end(), [](const BatchListModel::Row &row) {
                return row.state == BatchListModel::State::Waiting;
            }));
    }
    // A listing under way knew nothing of the removal.
    if (IsListing())
        Relist();
    UpdateProgress();
    UpdateSummary();
    UpdateButtons();
}

void TFrmBatch::ClearClick()
{
    if (running_)
        return;
    lister_.Stop(); // a listing under way is of no use now
    sources_.clear();
    removed_.clear();
    TakeRows({});
}

void TFrmBatch::FiltersClick()
{
    // Opened from here, the dialog stands over this window and gives the focus back to
    // it: over the main window it would bring that one to the front.
    QWidget *owner = filters_.parentWidget();
    filters_.setParent(this, filters_.windowFlags());
    filters_.ShowModal();
    filters_.setParent(owner, filters_.windowFlags());
    activateWindow();
}

void TFrmBatch::AddFilesClick()
{
    const QStringList chosen =
        QFileDialog::getOpenFileNames(this, tr("Add files"), rememberedFolder_,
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
        this, tr("Add folder"), rememberedFolder_,
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty())
        return;
    rememberedFolder_ = ParentFolder(chosen);
    AddSources({chosen});
}

void TFrmBatch::BrowseClick()
{
    const QString chosen = QFileDialog::getExistingDirectory(
        this, tr("Output folder"), output_->text(),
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
    lister_.Stop(); // a listing under way is of no use now
    listing_ = false;
    UpdateButtons();
    stop_->setEnabled(true);
    openOutput_->setEnabled(false);
    summary_->setText(tr("Listing the images..."));
    emit runningChanged(true);
    stopper_ = std::make_shared<ConverterStop>();
    reports_ = std::make_shared<Reports>();
    kept_.Clear(); // of the previous list
    runOptions_ = filters_.Options();
    // As brevand-cli does: a JPEG whose result would be larger keeps its own picture.
    runOptions_.keepSmallerSource = true;
    Listing what = WhatToList();
    // For the rows' compare view: the converter's pixels come with each result.
    what.keepPixels = true;
    // The plan is made afresh on the worker, and the list shows it before any result.
    const auto run = [this, what = std::move(what), options = runOptions_,
                      folder = converterFolder_, stop = stopper_,
                      reports = reports_](const Worker::Job &job) {
        const std::stop_callback stopping(job.StopToken(), [&stop] { stop->Stop(); });
        // The window stays live however busy the cores are.
        YieldToOtherWork();
        // The images turned down are told first; the list shows them from the plan already.
        std::size_t turnedDown = 0;
        const BatchReports told{[&](const BatchPlan &plan) {
                                    turnedDown = plan.turnedDown.size();
                                    std::lock_guard lock(reports->mutex);
                                    reports->listing = ListedOf(plan, what);
                                    reports->listed = true;
                                },
                                [&](const BatchResult &result, const BatchTally &tally) {
                                    if (tally.done <= turnedDown)
                                        return;
                                    std::lock_guard lock(reports->mutex);
                                    reports->done.push_back(result);
                                },
                                [&reports](const BatchItem &item) {
                                    std::lock_guard lock(reports->mutex);
                                    reports->begun.push_back(item.source);
                                }};
        const BatchRun batch = RunBatch(what, options, folder, DefaultBatchJobs(), *stop, told);
        // With nothing to convert, a folder that cannot be made stands in no one's way.
        if (!batch.folder && !batch.plan.items.empty()) {
            std::lock_guard lock(reports->mutex);
            reports->problem =
                tr("The output folder cannot be made: ").toStdString() + batch.folder.Reason();
        }
        job.Deliver([this] { Finish(); });
    };
    if (runner_.Start(run))
        poll_.start();
    else
        Finish();
}

void TFrmBatch::CompareRow(const QModelIndex &index)
{
    const BatchListModel::Row &row = model_->At(sorted_->mapToSource(index).row());
    if (row.state != BatchListModel::State::Converted || row.output.empty())
        return;
    CompareSubject subject;
    // Where the list still keeps them, the pixels the output was written from: no second
    // conversion, and the source's file is no longer needed.
    subject.source = kept_.Of(row.source);
    subject.sourceBytes = row.before;
    subject.output = row.output;
    subject.sourcePath = row.source;
    subject.options = runOptions_;
    // The converter's pixels as that format was given them: the smallest's choice differs
    // from image to image.
    subject.options.format = row.format;
    subject.converterFolder = converterFolder_;
    subject.line =
        SizeChangeText(row.before, row.after, std::nullopt) + tr(", quality %1").arg(row.quality);
    compare_.ShowRun(std::move(subject));
}

// Only asks for the end: running_ stays true until TakeReports sees the worker finish. Without a
// run there is no stopper to ask.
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
    std::optional<Listed> listed;
    {
        std::lock_guard lock(reports_->mutex);
        if (reports_->listed) {
            listed = std::move(reports_->listing);
            reports_->listed = false;
        }
        begun.swap(reports_->begun);
        done.swap(reports_->done);
    }
    if (listed)
        TakeRows(std::move(*listed));
    for (const std::string &source : begun)
        model_->Begun(source);
    for (BatchResult &result : done) {
        // The row keeps its result; the pixels stay only as far as the budget lets them.
        if (result.conversion.pixels)
            kept_.Keep(result.source, std::move(result.conversion.pixels));
        result.conversion.pixels.reset();
        model_->Done(result);
        if (!BatchListModel::Stopped(result))
            ++done_;
    }
    if (!done.empty()) {
        UpdateProgress();
        UpdateSummary();
    }
}

void TFrmBatch::Finish()
{
    poll_.stop();
    // What the run reported last, then its end.
    TakeReports();
    ReturnFreedMemory(); // the workers' arenas, now that the last has ended
    running_ = false;
    runShown_ = true;
    stopper_.reset();
    stop_->setEnabled(false);
    UpdateButtons();
    // Beside their sources, the outputs have no one folder to open.
    openOutput_->setEnabled(!besideSource_->isChecked() && NamesExistingFolder(OutputFolderPath()));
    UpdateSummary();
    emit runningChanged(false);
    std::string problem;
    {
        std::lock_guard lock(reports_->mutex);
        problem = reports_->problem;
    }
    // Said once the run is over, over the summary.
    if (!problem.empty())
        summary_->setText(QString::fromStdString(problem));
}

void TFrmBatch::UpdateSummary()
{
    const BatchTally tally = model_->Tally();
    // The window names the stopped apart from the skipped.
    QString text = tr("converted %1, skipped %2, failed %3")
                       .arg(tally.converted)
                       .arg(tally.skipped - tally.stopped)
                       .arg(tally.failed);
    if (tally.stopped > 0)
        text += tr(", stopped %1").arg(tally.stopped);
    if (tally.converted > 0)
        text += QStringLiteral("; ") + SizeChangeText(tally.before, tally.after, std::nullopt);
    if (otherFiles_ > 0)
        text +=
            LeftOut(otherFiles_, tr("file that is not an image"), tr("files that are not images"));
    if (otherEntries_ > 0)
        text += LeftOut(otherEntries_, tr("pipe, socket, device or broken link"),
                        tr("pipes, sockets, devices or broken links"));
    summary_->setText(text);
}

void TFrmBatch::OpenOutputClick()
{
    OpenWithShell(QUrl::fromLocalFile(output_->text()).toString().toStdString());
}

// Gives names and outcomes as displayed, in the order the view has them sorted.
std::vector<std::pair<QString, QString>> TFrmBatch::Rows() const
{
    std::vector<std::pair<QString, QString>> rows;
    for (int row = 0; row < sorted_->rowCount(); ++row)
        rows.emplace_back(sorted_->index(row, BatchListModel::Name).data().toString(),
                          sorted_->index(row, BatchListModel::Outcome).data().toString());
    return rows;
}

void TFrmBatch::reject()
{
    // Asks nothing: hidden, the run would go on unseen.
    StopClick();
    QDialog::reject();
}

bool TFrmBatch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (list_->currentIndex().isValid())
                CompareRow(list_->currentIndex());
            return true;
        }
        if (key == Qt::Key_Delete) {
            RemoveClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmBatch::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls() && !running_)
        event->acceptProposedAction();
}

void TFrmBatch::dropEvent(QDropEvent *event)
{
    // AddSources checks running_ itself, should a run have begun since the drag came in.
    AcceptDrop(event->mimeData()->urls());
    event->acceptProposedAction();
}
