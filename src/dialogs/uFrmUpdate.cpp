#include "uFrmUpdate.h"

#include "DialogSupport.h"
#include "ui_uFrmUpdate.h"

TFrmUpdate::TFrmUpdate(QWidget *owner) : QDialog(owner), ui(new Ui::TFrmUpdate)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | kFixedWindowButtons);
}

TFrmUpdate::~TFrmUpdate()
{
    delete ui;
}
