#pragma once

#include <QDialog>

#include "main/ConversionOptions.h"
namespace Ui {
class TFrmFilters;
}

// The conversion options: its controls hold the options for as long as the program runs.
class TFrmFilters : public QDialog {
    Q_OBJECT

public:
    explicit TFrmFilters(QWidget *owner);
    ~TFrmFilters() override;

    ConversionOptions Options() const;

    Ui::TFrmFilters *ui;
};
