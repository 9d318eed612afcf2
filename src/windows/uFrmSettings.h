#pragma once

#include <QDialog>

namespace Ui {
class TFrmSettings;
}

// The two stored settings as check boxes: loaded when the dialog is created and
// stored the moment a box changes. The rest of the program reads them from here.
class TFrmSettings : public QDialog {
    Q_OBJECT

public:
    explicit TFrmSettings(QWidget *owner);
    ~TFrmSettings() override;

    // The boxes as they stand now.
    bool NotifyOnNewVersion() const;
    bool MinimizeAtStart() const;

    Ui::TFrmSettings *ui;

public slots:
    void cbxNotifyOnNewVersionClick();
    void cbMinimizeClick();
    void btnOKClick();

private:
    void FormCreate();
};
