#include "windows/Unit1.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMetaObject>
#include <QMimeData>
#include <QMouseEvent>

#include "core/app/AppInfo.h"
#include "core/app/WebAddresses.h"
#include "core/image/Conversion.h"
#include "core/image/OutputFormat.h"
#include "core/image/SizeReport.h"
#include "core/platform/files.h"
#include "core/platform/memory.h"
#include "core/uFunctions.h"
#include "ui_Unit1.h"
#include "windows/DialogSupport.h"
#include "windows/desktopservices.h"
#include "windows/filedialogs.h"
#include "windows/localtexts.h"
#include "windows/noticebox.h"
#include "windows/picturelink.h"
#include "windows/uFrmBatch.h"
#include "windows/uFrmCompare.h"
#include "windows/uFrmFilters.h"
#include "windows/uFrmSettings.h"
#include "windows/uFrmUpdate.h"

int ClosingRequested = 0;

// The pictures are compiled into this library, which Qt does not register by itself.
static void LoadPictures()
{
    Q_INIT_RESOURCE(brevand);
}

TForm1::TForm1(std::vector<std::string> arguments)
    : QMainWindow(nullptr), ui(new Ui::TForm1), converterFolder_(ExecutableFolder() + "library"),
      startedWithArguments_(!arguments.empty())
{
    LoadPictures();
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Brevand v1.0 [%1]").arg(QString::fromUtf8(kMakerHost)));
    setWindowFlags(Qt::Window | kFixedWindowButtons);
    AutoSizeLabels(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(ui->Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(ui->Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(ui->btnCompare, &QPushButton::clicked, this, &TForm1::btnCompareClick);
    connect(ui->OptimizeMany1, &QAction::triggered, this, &TForm1::OptimizeMany1Click);
    connect(ui->Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
    connect(ui->Configure1, &QAction::triggered, this, &TForm1::Configure1Click);
    connect(ui->CheckforUpdates1, &QAction::triggered, this, &TForm1::CheckforUpdates1Click);
    connect(ui->Homepage1, &QAction::triggered, this, &TForm1::Homepage1Click);
    connect(ui->imgFacebookLike, &TPictureLink::Activated, this, &TForm1::imgFacebookLikeClick);
    // Typed, browsed, dropped or handed over: every new source comes through the field.
    connect(ui->edInputFile, &QLineEdit::textChanged, this, &TForm1::ForgetLastRun);

    progressDelay_.setSingleShot(true);
    progressDelay_.setInterval(1000);
    connect(&progressDelay_, &QTimer::timeout, this, [this] {
        progressShown_ = converting_ && !sourceChanged_;
        if (progressShown_)
            ui->lblResult->setText(progressText_);
    });

    FormCreate();
    // The picture leads the tab order, as the header does; typing starts in the source.
    ui->edInputFile->setFocus();
    // A file manager's "Open with" hands over one image, as a path or a file:// address.
    if (arguments.size() == 1)
        TakeSourceFromCommandLine(QString::fromLocal8Bit(arguments.front()));

    // The dialogs in the program's order: the settings load theirs, the update check
    // starts counting its five minutes.
    frmSettings_ = new TFrmSettings(this);
    frmUpdate_ = new TFrmUpdate(this, *frmSettings_);
    frmFilters_ = new TFrmFilters(this);
    frmCompare_ = new TFrmCompare(this);
    frmBatch_ = new TFrmBatch(this, *frmFilters_, *frmCompare_, converterFolder_);
    // One run at a time: the batch's, or this window's own.
    connect(frmBatch_, &TFrmBatch::runningChanged, this,
            [this](bool running) { ui->Button5->setEnabled(!running && !converting_); });

    // Started only now, so it first fires in the message loop and never inside a box the
    // settings may have shown while loading.
    Timer3.setObjectName(QStringLiteral("Timer3"));
    Timer3.setSingleShot(true);
    Timer3.setInterval(1);
    connect(&Timer3, &QTimer::timeout, this, &TForm1::Timer3Timer);
    Timer3.start();
}

void TForm1::ForgetLastRun()
{
    ui->lblResult->clear();
    ui->btnCompare->setEnabled(false);
    lastRun_ = {};
    if (converting_) {
        sourceChanged_ = true;
        progressShown_ = false;
    }
}

void TForm1::ShowProgress(const QString &text)
{
    // A stage that arrives after the run has ended is of no run any more.
    if (!converting_)
        return;
    progressText_ = text;
    if (progressShown_)
        ui->lblResult->setText(text);
}

void TForm1::TakeSourceFromCommandLine(const QString &argument)
{
    const QUrl url(argument);
    const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
    if (NamesExistingFile(path.toStdString()))
        ui->edInputFile->setText(path);
}

void TForm1::FormCreate()
{
    // The fields would take a drop as text; the window takes it as a file.
    ui->edInputFile->setAcceptDrops(false);
    ui->edOutputFile->setAcceptDrops(false);
    setAcceptDrops(true);
}

namespace {

// How long the program waits, as it ends, for a stopped run to remove what it made.
constexpr std::chrono::seconds kRunEndWait{5};

} // namespace

TForm1::~TForm1()
{
    // A run the close gave up on has been stopped; it ends at once and takes its
    // private folders with it, unless the work stands still.
    if (runEnded_.valid())
        runEnded_.wait_for(kRunEndWait);
    delete ui;
}

namespace {

// Runs the dialog from the remembered folder, which counts only while it still exists
// (the desktop otherwise). A confirmed choice fills the field and is remembered.
void ChooseFile(FileDialogRequest request, QString &remembered, QLineEdit *field)
{
    request.initialFolder =
        NamesExistingFolder(remembered.toStdString())
            ? remembered
            : QString::fromStdString(GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY));
    const QString chosen = RunFileDialog(request);
    if (chosen.isEmpty())
        return;
    remembered = QString::fromStdString(FolderPart(chosen.toStdString()));
    field->setText(chosen);
}

// The compare view's line: "2.4 MB → 311 KB (−87 %), quality 71, chosen by look,
// distance 1.12".
QString CompareLine(const ConversionResult &result)
{
    QString line = SizeChangeText(result.sourceBytes, result.outputBytes, std::nullopt);
    line += QStringLiteral(", ") +
            (result.keptSource ? TForm1::tr("the source's own picture")
                               : QualityChoiceText(result.quality, result.basis, result.colours));
    if (result.distance)
        line += TForm1::tr(", distance %1").arg(QLocale().toString(*result.distance, 'f', 2));
    return line;
}

// A reason or a warning as a line of a notice: "The source is damaged: …."
QString Sentence(const std::string &words)
{
    QString text = CoreText(words);
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text + QStringLiteral(".");
}

} // namespace

void TForm1::Button4Click()
{
    FileDialogRequest request;
    request.title = tr("Select image file...");
    request.filter =
        tr("Image File") + u'|' + QString::fromUtf16(kSourceImageFilter).section(u'|', 1);
    ChooseFile(request, LastSourceFolder, ui->edInputFile);
}

void TForm1::Button1Click()
{
    FileDialogRequest request;
    request.save = true;
    request.title = tr("Save file as...");
    // The format the run would write: the source's own decides for "Same as the source",
    // and for the smallest that looks right it is any of the four.
    const OutputFormat format =
        FormatFor(frmFilters_->Options().format, ui->edInputFile->text().toStdString());
    const OutputFormatRule &rule = RuleOf(format);
    const auto text = [](std::string_view part) {
        return QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size()));
    };
    const QString extension = text(rule.extension.substr(1));
    if (format == OutputFormat::Smallest) {
        request.filter = tr("Image File") + u'|';
        for (const OutputFormatRule &each : kOutputFormats) {
            request.filter += QStringLiteral("*") + text(each.extension) + QStringLiteral(";");
            if (each.format == OutputFormat::Jpeg)
                request.filter += QStringLiteral("*.jpeg;");
        }
    } else {
        request.filter = tr("%1 Image File").arg(text(rule.caption)) + QStringLiteral("|*.") +
                         extension + QStringLiteral(";");
        if (rule.format == OutputFormat::Jpeg)
            request.filter += QStringLiteral("*.jpeg;");
    }
    request.proposedName = tr("Optimized_Image");
    request.defaultExtension = extension;
    ChooseFile(request, LastOutputFolder, ui->edOutputFile);
}

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TForm1::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent *event)
{
    AcceptDroppedFiles(event->mimeData()->urls());
    event->acceptProposedAction();
}

void TForm1::AcceptDroppedFiles(const QList<QUrl> &files)
{
    const auto isFolder = [](const QUrl &url) {
        return url.isLocalFile() && NamesExistingFolder(url.toLocalFile().toStdString());
    };
    if (files.size() > 1 || (files.size() == 1 && isFolder(files.front()))) {
        frmBatch_->AcceptDrop(files);
        OptimizeMany1Click();
        return;
    }
    if (files.size() != 1 || !files.front().isLocalFile())
        return;
    const QString path = files.front().toLocalFile();
    if (NamesExistingFile(path.toStdString()))
        ui->edInputFile->setText(path);
}

bool TForm1::MayReplaceOtherFormats(const std::string &input, const std::string &output)
{
    const ConversionOptions options = frmFilters_->Options();
    if (options.format != OutputFormat::Smallest)
        return true;
    // The output's name in the format the look chooses: a file there that the user did
    // not name is replaced only when asked. The source itself never is.
    replaceOtherFormats_ = false;
    QString existing;
    for (const OutputFormatRule &rule : kOutputFormats) {
        const std::string name = WithExtensionOf(rule.format, output);
        if (Holds(options.allowedFormats, rule.format) && name != output &&
            NamesExistingFile(name) && !NameSameFile(name, input))
            existing += QStringLiteral("\n") + QString::fromStdString(name);
    }
    replaceOtherFormats_ =
        !existing.isEmpty() &&
        AskQuestion(tr("The optimized image may take one of these names, where a "
                       "file exists:") +
                    existing + u'\n' + tr("Replace it if so?"));
    return existing.isEmpty() || replaceOtherFormats_;
}

std::string SourceOfField(const std::string &text)
{
    const std::string trimmed = TrimText(text);
    return trimmed == text || NameSameFile(trimmed, text) ? trimmed : text;
}

void TForm1::Button5Click()
{
    const std::string input = SourceOfField(ui->edInputFile->text().toStdString());
    if (!NamesExistingFile(input)) {
        ShowNotice(tr("The source image file does not exist."), NoticeKind::Warning);
        return;
    }
    const std::string output = ui->edOutputFile->text().toStdString();
    if (TrimText(output).empty()) {
        ShowNotice(tr("You need to select the output image file."), NoticeKind::Warning);
        return;
    }

    if (frmBatch_->Running())
        return;
    // The source's picture would be gone for good: only when the user says so.
    if (NameSameFile(input, output) &&
        !AskQuestion(tr("The output file is the source image file itself.\n"
                        "Replace the source image with the optimized one?")))
        return;
    if (!MayReplaceOtherFormats(input, output))
        return;

    // Disabling the focused button would put the focus in the output field, where the
    // next Space would replace the path.
    const bool hadFocus = focusWidget() == ui->Button5;
    ui->Button5->setEnabled(false);
    frmBatch_->SetOptimizeAllowed(false);
    ui->lblResult->clear();
    // The view never shows one run's pixels with another's sizes.
    ui->btnCompare->setEnabled(false);
    lastRun_ = {};
    frmCompare_->Forget();
    converting_ = true;
    sourceChanged_ = false;
    progressShown_ = false;
    progressText_.clear();
    progressDelay_.start();
    ConversionResult result;
    QString sizeChange;
    {
        BusyCursor busy;
        ConversionOptions options = frmFilters_->Options();
        options.format = FormatFor(options.format, input);
        result = RunConverterAndWait(input, output, options);
        ReturnFreedMemory(); // what the run's worker freed
        if (result.Optimized()) {
            QString line = SizeChangeText(
                result.sourceBytes, result.outputBytes,
                options.limitFileSize ? std::optional(options.fileSizeLimitKb) : std::nullopt);
            // Chosen by look or by the size limit, the quality is news: it differs from
            // image to image, and so does the format the smallest that looks right chose.
            if (options.chooseByLook || options.limitFileSize)
                line +=
                    QStringLiteral(" (") +
                    (options.format == OutputFormat::Smallest
                         ? QString::fromUtf8(RuleOf(result.format).caption) + QStringLiteral(", ")
                         : QString()) +
                    QualityChoiceText(result.quality, result.basis, result.colours) + u')';
            if (result.firstPictureOnly)
                line += tr(", the first of several pictures");
            if (result.resize.outcome == ResizeOutcome::NotEnlarged)
                line += tr(", not enlarged: smaller than asked");
            // The file written, where its name is not the one typed: the smallest format's
            // extension, or the second name when another file took the first.
            const std::string written = result.output.empty() ? output : result.output;
            const std::string name = std::filesystem::path(written).filename().string();
            if (name != std::filesystem::path(output).filename().string())
                line += tr(", written to %1").arg(QString::fromStdString(name));
            sizeChange = line;
            lastRun_ = CompareSubject();
            lastRun_.source = result.pixels;
            lastRun_.sourceBytes = result.sourceBytes;
            lastRun_.output = written;
            lastRun_.line = CompareLine(result);
        }
    }
    converting_ = false;
    progressDelay_.stop();
    progressShown_ = false;
    ui->Button5->setEnabled(true);
    frmBatch_->SetOptimizeAllowed(true);
    if (hadFocus)
        ui->Button5->setFocus();
    // The line and the view are of the source that ran: not beside another one's name.
    if (sourceChanged_)
        lastRun_ = {};
    else
        ui->lblResult->setText(sizeChange);

    if (result.Optimized()) {
        QString text = tr("Image file optimized successfully.");
        for (const ConversionWarning &warning : result.warnings)
            text += QStringLiteral("\n") + Sentence(warning.text);
        if (result.firstPictureOnly)
            text += QStringLiteral("\n") + Sentence(kFirstPictureOnly);
        ui->btnCompare->setEnabled(lastRun_.source != nullptr);
        ShowNotice(text, NoticeKind::Information);
        // From the keyboard, the next step is to look at the result.
        if (hadFocus && ui->btnCompare->isEnabled())
            ui->btnCompare->setFocus();
    } else {
        QString text = tr("Failed to optimize the selected image file.");
        // Nothing else would tell the user why every image fails.
        if (result.outcome == ConversionResult::Outcome::Missing && !ClosingRequested)
            text += u'\n' + tr("The image converter (ImageMagick's convert) is missing: "
                               "install the imagemagick package.");
        else if (result.outcome != ConversionResult::Outcome::Interrupted && !result.reason.empty())
            text += QStringLiteral("\n") + Sentence(result.reason);
        ShowNotice(text, NoticeKind::Warning);
    }

    // A close that came during the run takes effect now that it has been reported.
    if (closeWhenIdle_)
        close();
}

ConversionResult TForm1::RunConverterAndWait(const std::string &input, const std::string &output,
                                             const ConversionOptions &options)
{
    if (ClosingRequested)
        return {};
    // The worker's result is read only after the wait saw it finish; a worker the wait
    // gave up on keeps its own copy of everything it uses.
    auto result = std::make_shared<ConversionResult>();
    auto stop = std::make_shared<ConverterStop>();
    auto ended = std::make_shared<std::promise<void>>();
    conversionStop_ = stop;
    runEnded_ = ended->get_future().share();
    // An output that is there now is replaced, as asked (for the smallest that looks right,
    // at its names in the other formats too); one that another program writes meanwhile is
    // kept.
    ConversionControl control;
    control.stop = stop.get();
    control.keepPixels = true;
    std::error_code error;
    control.replaceOutput =
        std::filesystem::exists(std::filesystem::symlink_status(output, error)) ||
        replaceOtherFormats_;
    // The stages reach the window through its event queue, only while it waits for this
    // run: a worker the wait gave up on tells no one.
    struct Relay {
        std::mutex mutex;
        TForm1 *window = nullptr;
    };
    auto relay = std::make_shared<Relay>();
    relay->window = this;
    control.progress = [relay](ConversionStage stage, int trial) {
        const QString text = StageText(stage, trial);
        const std::lock_guard lock(relay->mutex);
        if (TForm1 *window = relay->window)
            QMetaObject::invokeMethod(
                window, [window, text] { window->ShowProgress(text); }, Qt::QueuedConnection);
    };
    const bool finished = converterWait_.Run([input, output, options, folder = converterFolder_,
                                              result, stop, ended, control](std::stop_token asked) {
        const std::stop_callback stopping(asked, [&stop] { stop->Stop(); });
        *result = ConvertImage(input, output, options, folder, control);
        ended->set_value();
    });
    conversionStop_.reset();
    {
        const std::lock_guard lock(relay->mutex);
        relay->window = nullptr;
    }
    return finished ? *result : ConversionResult{};
}

void TForm1::btnCompareClick()
{
    if (lastRun_.source)
        frmCompare_->ShowRun(lastRun_);
}

void TForm1::SetConverterFolder(const std::string &folder)
{
    converterFolder_ = folder;
    frmBatch_->SetConverterFolder(folder);
}

void TForm1::OptimizeMany1Click()
{
    frmBatch_->show();
    frmBatch_->raise();
    frmBatch_->activateWindow();
}

void TForm1::Button2Click()
{
    frmFilters_->ShowModal();
}

void TForm1::Configure1Click()
{
    ShowModalCentred(frmSettings_);
}

void TForm1::CheckforUpdates1Click()
{
    // One check at a time: a second click would only add a second wait.
    ui->CheckforUpdates1->setEnabled(false);
    frmUpdate_->CheckForUpdatesByHand();
    ui->CheckforUpdates1->setEnabled(true);
}

void TForm1::Homepage1Click()
{
    OpenWithShell(HomepageUrl);
}

void TForm1::imgFacebookLikeClick()
{
    OpenWithShell(SocialPageUrl);
}

void TForm1::Exit1Click()
{
    close();
}

void TForm1::Timer3Timer()
{
    Timer3.stop();
    if (startedWithArguments_)
        return;
    if (frmSettings_->MinimizeAtStart())
        showMinimized();
}

void TForm1::WMSysCommand()
{
    ClosingRequested = -1;
    converterWait_.Interrupt();
    // The converter hands its pixels to this program alone: with no one left to take
    // them it is stopped, and the worker removes what the run had begun.
    if (conversionStop_)
        conversionStop_->Stop();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Only the window system's close (title-bar button, Alt+F4, window menu) arrives
    // as a spontaneous event; "Exit" closes from the program.
    if (event->spontaneous())
        WMSysCommand();
    // A check for updates has nothing left to tell once the window is gone.
    if (frmUpdate_->Checking())
        frmUpdate_->Abandon();
    if (converting_) {
        closeWhenIdle_ = true;
        event->ignore();
        return;
    }
    event->accept();
}
