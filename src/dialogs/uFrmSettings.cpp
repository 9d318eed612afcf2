/*
 * Builds a dialog from its Qt form and frees the form object with it.
 */
#include "uFrmSettings.h"

#include "DialogSupport.h"
#include "ui_uFrmSettings.h"

TFrmSettings::TFrmSettings(QWidget *owner) : QDialog(owner), ui(new Ui::TFrmSettings) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | kFixedWindowButtons);
}

TFrmSettings::~TFrmSettings() {
    delete ui;
}
