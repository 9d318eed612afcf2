/*
 * Builds a dialog from its Qt form and frees the form object with it.
 */
#include "uFrmFilters.h"

#include "ui_uFrmFilters.h"

TFrmFilters::TFrmFilters(QWidget *owner) : QDialog(owner), ui(new Ui::TFrmFilters)
{
    ui->setupUi(this);
    // CustomizeWindowHint turns off the default title bar hints, so the title, system menu and
    // close button are asked for one by one.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
}

TFrmFilters::~TFrmFilters() { delete ui; }

ConversionOptions TFrmFilters::Options() const { return ConversionOptions{}; }
