#include "uFrmSettings.h"

#include "ui_uFrmSettings.h"

TFrmSettings::TFrmSettings(QWidget *owner) : QDialog(owner), ui(new Ui::TFrmSettings)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
}

TFrmSettings::~TFrmSettings() { delete ui; }
