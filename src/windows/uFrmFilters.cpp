#include "windows/uFrmFilters.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "ui_uFrmFilters.h"
#include "windows/DialogSupport.h"

// The core's captions of the look's levels, the formats and the ways of resizing, for
// lupdate; JPEG, PNG, WebP and AVIF are the same in every language.
[[maybe_unused]] constexpr const char *kCaptions[] = {
    QT_TRANSLATE_NOOP("TFrmFilters", "Indistinguishable"),
    QT_TRANSLATE_NOOP("TFrmFilters", "Very close"),
    QT_TRANSLATE_NOOP("TFrmFilters", "Close"),
    QT_TRANSLATE_NOOP("TFrmFilters", "Same as the source"),
    QT_TRANSLATE_NOOP("TFrmFilters", "Smallest that looks right"),
    QT_TRANSLATE_NOOP("TFrmFilters", "Width"),
    QT_TRANSLATE_NOOP("TFrmFilters", "Height"),
    QT_TRANSLATE_NOOP("TFrmFilters", "Long edge"),
    QT_TRANSLATE_NOOP("TFrmFilters", "Short edge"),
    QT_TRANSLATE_NOOP("TFrmFilters", "Percentage"),
    QT_TRANSLATE_NOOP("TFrmFilters", "Fit within a box"),
};

namespace {

// Where the value fields begin, the room between a field and its unit, and where
// "Never enlarge" ends.
constexpr int kFieldLeft = 38;
constexpr int kUnitGap = 8;
constexpr int kRowRight = 340;

} // namespace

TFrmFilters::TFrmFilters(QWidget *owner) : QDialog(owner) {}

Ui::TFrmFilters *TFrmFilters::Controls()
{
    if (ui)
        return ui;
    ui = new Ui::TFrmFilters;
    SetUpDialog(this, ui);

    const std::pair<TSpinEdit *, NumberRule> fields[] = {
        {ui->spQuality, kQualityRule},       {ui->spFileSizeLimit, kFileSizeLimitRule},
        {ui->spImageWidth, kImageWidthRule}, {ui->spImageHeight, kImageHeightRule},
        {ui->spEdgeLength, kEdgeLengthRule}, {ui->spResizePercent, kResizePercentRule}};
    for (const auto &[field, rule] : fields) {
        field->SetRange(rule.minimum, rule.maximum);
        field->SetValue(rule.initial);
    }
    const auto text = [](std::string_view name) {
        return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    };
    for (std::string_view name : kFilterNames)
        ui->cbFilterName->addItem(text(name));
    ui->cbFilterName->setCurrentIndex(kDefaultFilterIndex);
    for (const ResizeModeRule &mode : kResizeModes)
        ui->cbResizeMode->addItem(tr(std::string(mode.caption).c_str()));
    ui->cbResizeMode->setCurrentIndex(static_cast<int>(ResizeMode::Width));
    FollowResizeMode();
    // Each way of resizing brings its own value fields, and its own word on enlarging;
    // the user may change that word afterwards.
    connect(ui->cbResizeMode, &QComboBox::currentIndexChanged, this, [this] {
        FollowResizeMode();
        ui->cbNeverEnlarge->setChecked(RuleOf(ChosenResizeMode()).neverEnlarges);
    });
    for (const LookLevel &level : kLookLevels)
        ui->cbLookLevel->addItem(tr(text(level.caption).toUtf8().constData()));
    ui->cbLookLevel->setCurrentIndex(kDefaultLookLevel);
    for (const FormatChoice &choice : kFormatChoices)
        ui->cbOutputFormat->addItem(tr(text(choice.caption).toUtf8().constData()));
    ui->cbOutputFormat->setCurrentIndex(formatChoice_);
    FollowFormat();
    connect(ui->cbOutputFormat, &QComboBox::currentIndexChanged, this, [this](int index) {
        formatChoice_ = index;
        FollowFormat();
    });
    // The smallest that looks right is found by the look alone: without it, JPEG again.
    connect(ui->cbLook, &QCheckBox::toggled, this, [this](bool checked) {
        if (!checked && ChosenFormat() == OutputFormat::Smallest)
            ui->cbOutputFormat->setCurrentIndex(0);
    });
    for (QCheckBox *box : AllowedBoxes()) {
        box->setAccessibleDescription(ui->lblAllowedFormats->text());
        // Nothing to choose among is no choice: the last one ticked stays ticked.
        connect(box, &QCheckBox::toggled, this, [this, box](bool checked) {
            if (!checked && AllowedFormats() == 0)
                box->setChecked(true);
        });
    }
    // A screen reader names a list by what it is for, not by the name it holds: its
    // switch's caption, as the label of a label relation. Drawn by the switch, so it has
    // no room of its own on the screen.
    const std::pair<QCheckBox *, QComboBox *> lists[] = {{ui->cbFilter, ui->cbFilterName},
                                                         {ui->cbLook, ui->cbLookLevel},
                                                         {ui->cbResizeWidth, ui->cbResizeMode}};
    for (const auto &[toggle, list] : lists) {
        auto *caption = new QLabel(toggle->text(), this);
        caption->setObjectName(QStringLiteral("lbl") + list->objectName().mid(2));
        caption->setBuddy(list);
        caption->setGeometry(toggle->x(), toggle->y(), 0, 0);
        list->setAccessibleName(toggle->text());
    }
    return ui;
}

TFrmFilters::~TFrmFilters()
{
    // Frees only the struct of pointers; the widgets are the dialog's children and go with it.
    delete ui;
}

ConversionOptions TFrmFilters::Options() const
{
    ConversionOptions options;
    options.format = kFormatChoices[static_cast<std::size_t>(formatChoice_)].format;
    if (!ui)
        return options;
    options.changeQuality = ui->cbQuality->isChecked();
    options.quality = ui->spQuality->Value();
    options.limitFileSize = ui->cbLimitFileSize->isChecked();
    options.fileSizeLimitKb = ui->spFileSizeLimit->Value();
    options.resizeWidth = ui->cbResizeWidth->isChecked();
    options.imageWidth = ui->spImageWidth->Value();
    options.resizeMode = ChosenResizeMode();
    options.imageHeight = ui->spImageHeight->Value();
    options.edgeLength = ui->spEdgeLength->Value();
    options.resizePercent = ui->spResizePercent->Value();
    options.neverEnlarge = ui->cbNeverEnlarge->isChecked();
    options.customFilter = ui->cbFilter->isChecked();
    options.filterName = ui->cbFilterName->currentText().toStdString();
    options.keepDetails = ui->cbKeepDetails->isChecked();
    options.chooseByLook = ui->cbLook->isChecked();
    options.lookLevel = ui->cbLookLevel->currentIndex();
    options.allowedFormats = AllowedFormats();
    return options;
}

OutputFormat TFrmFilters::ChosenFormat() const
{
    return kFormatChoices[static_cast<std::size_t>(formatChoice_)].format;
}

std::array<QCheckBox *, 4> TFrmFilters::AllowedBoxes() const
{
    // In kOutputFormats' order.
    return {ui->chkAllowJpeg, ui->chkAllowPng, ui->chkAllowWebp, ui->chkAllowAvif};
}

FormatSet TFrmFilters::AllowedFormats() const
{
    FormatSet allowed = 0;
    const std::array<QCheckBox *, 4> boxes = AllowedBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i]->isChecked())
            allowed |= SetOf(kOutputFormats[i].format);
    return allowed;
}

void TFrmFilters::FollowFormat()
{
    const bool smallest = ChosenFormat() == OutputFormat::Smallest;
    if (smallest)
        ui->cbLook->setChecked(true);
    ui->lblAllowedFormats->setEnabled(smallest);
    for (QCheckBox *box : AllowedBoxes())
        box->setEnabled(smallest);
}

ResizeMode TFrmFilters::ChosenResizeMode() const
{
    const int index = std::max(0, ui->cbResizeMode->currentIndex());
    return kResizeModes[static_cast<std::size_t>(index)].mode;
}

void TFrmFilters::FollowResizeMode()
{
    // The mode's fields, each with its unit, side by side from where the width's stands.
    const ResizeMode mode = ChosenResizeMode();
    const std::pair<TSpinEdit *, QLabel *> all[] = {{ui->spImageWidth, ui->Label7},
                                                    {ui->spImageHeight, ui->lblHeightUnit},
                                                    {ui->spEdgeLength, ui->lblEdgeUnit},
                                                    {ui->spResizePercent, ui->lblPercentUnit}};
    std::vector<std::pair<TSpinEdit *, QLabel *>> shown;
    switch (mode) {
    case ResizeMode::Width:
        shown = {all[0]};
        break;
    case ResizeMode::Height:
        shown = {all[1]};
        break;
    case ResizeMode::LongEdge:
    case ResizeMode::ShortEdge:
        shown = {all[2]};
        break;
    case ResizeMode::Percent:
        shown = {all[3]};
        break;
    case ResizeMode::Box:
        shown = {all[0], all[1]};
        break;
    }
    for (const auto &[field, unit] : all) {
        field->hide();
        unit->hide();
    }
    // A box's width and height read "800 × 600 Pixels".
    ui->Label7->setText(mode == ResizeMode::Box ? QStringLiteral("\u00d7") : tr("Pixels"));
    ui->Label7->adjustSize();
    int x = kFieldLeft;
    for (const auto &[field, unit] : shown) {
        field->move(x, field->y());
        unit->move(x + field->width() + kUnitGap, unit->y());
        field->show();
        unit->show();
        x = unit->x() + unit->width() + kUnitGap;
    }
    // "Never enlarge" keeps to the row's right end, widened to its words, after the fields.
    QCheckBox *never = ui->cbNeverEnlarge;
    const int width = std::max(never->sizeHint().width(), never->width());
    never->setGeometry(std::max(x, kRowRight - width), never->y(), width, never->height());
}

int TFrmFilters::ShowModal()
{
    Controls();
    return ShowModalCentred(this);
}

void TFrmFilters::done(int result)
{
    if (ui) {
        for (TSpinEdit *field : {ui->spQuality, ui->spFileSizeLimit, ui->spImageWidth,
                                 ui->spImageHeight, ui->spEdgeLength, ui->spResizePercent})
            field->PutInRange();
    }
    QDialog::done(result);
}
