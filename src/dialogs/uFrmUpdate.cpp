#include "uFrmUpdate.h"

#include "ui_uFrmUpdate.h"

TFrmUpdate::TFrmUpdate(QWidget *owner) : QDialog(owner), ui(new Ui::TFrmUpdate)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
}

TFrmUpdate::~TFrmUpdate() { delete ui; }
