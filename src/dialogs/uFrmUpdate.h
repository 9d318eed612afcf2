#pragma once

#include <QDialog>

namespace Ui {
class TFrmUpdate;
}

// The update dialog: announces a newer version and offers the download page.
class TFrmUpdate : public QDialog {
    Q_OBJECT

public:
    explicit TFrmUpdate(QWidget *owner);
    ~TFrmUpdate() override;

    Ui::TFrmUpdate *ui;
};
