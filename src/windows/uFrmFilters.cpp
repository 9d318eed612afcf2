#include "windows/uFrmFilters.h"

#include <array>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "ui_uFrmFilters.h"
#include "windows/DialogSupport.h"

// The core's captions of the look's levels and the formats, for lupdate; JPEG, PNG,
// WebP and AVIF are the same in every language.
[[maybe_unused]] constexpr const char *kCaptions[] = {
    QT_TRANSLATE_NOOP("TFrmFilters", "Indistinguishable"),
    QT_TRANSLATE_NOOP("TFrmFilters", "Very close"),
    QT_TRANSLATE_NOOP("TFrmFilters", "Close"),
    QT_TRANSLATE_NOOP("TFrmFilters", "Same as the source"),
    QT_TRANSLATE_NOOP("TFrmFilters", "Smallest that looks right"),
};

TFrmFilters::TFrmFilters(QWidget *owner) : QDialog(owner) {}

Ui::TFrmFilters *TFrmFilters::Controls()
{
    if (ui)
        return ui;
    ui = new Ui::TFrmFilters;
    SetUpDialog(this, ui);

    const std::pair<TSpinEdit *, NumberRule> fields[] = {{ui->spQuality, kQualityRule},
                                                         {ui->spFileSizeLimit, kFileSizeLimitRule},
                                                         {ui->spImageWidth, kImageWidthRule}};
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
                                                         {ui->cbLook, ui->cbLookLevel}};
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

int TFrmFilters::ShowModal()
{
    Controls();
    return ShowModalCentred(this);
}

void TFrmFilters::done(int result)
{
    if (ui) {
        for (TSpinEdit *field : {ui->spQuality, ui->spFileSizeLimit, ui->spImageWidth})
            field->PutInRange();
    }
    QDialog::done(result);
}
