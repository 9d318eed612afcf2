#include "windows/uFrmFilters.h"

#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "ui_uFrmFilters.h"
#include "windows/DialogSupport.h"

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
        ui->cbLookLevel->addItem(text(level.caption));
    ui->cbLookLevel->setCurrentIndex(kDefaultLookLevel);
    for (const FormatChoice &choice : kFormatChoices)
        ui->cbOutputFormat->addItem(text(choice.caption));
    ui->cbOutputFormat->setCurrentIndex(formatChoice_);
    FollowFormat();
    connect(ui->cbOutputFormat, &QComboBox::currentIndexChanged, this, [this](int index) {
        formatChoice_ = index;
        FollowFormat();
    });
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
    options.chooseByLook = ui->cbLook->isChecked() && options.format == OutputFormat::Jpeg;
    options.lookLevel = ui->cbLookLevel->currentIndex();
    return options;
}

void TFrmFilters::FollowFormat()
{
    const bool jpeg =
        kFormatChoices[static_cast<std::size_t>(formatChoice_)].format == OutputFormat::Jpeg;
    ui->cbLook->setEnabled(jpeg);
    ui->cbLookLevel->setEnabled(jpeg);
    ui->cbLook->setToolTip(jpeg ? QString()
                                : QStringLiteral("The quality is chosen by look for JPEG "
                                                 "outputs only."));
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
