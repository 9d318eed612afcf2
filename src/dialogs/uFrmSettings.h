#pragma once

#include <QDialog>

namespace Ui {
class TFrmSettings;
}

// The settings dialog: two check boxes, each stored the moment it changes.
class TFrmSettings : public QDialog {
    Q_OBJECT

public:
    explicit TFrmSettings(QWidget *owner);
    ~TFrmSettings() override;

    Ui::TFrmSettings *ui;
};
