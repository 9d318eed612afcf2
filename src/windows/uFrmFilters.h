#pragma once

#include <array>

#include <QDialog>

#include "core/image/ConversionOptions.h"

namespace Ui {
class TFrmFilters;
}
class QCheckBox;

// The conversion options. Its controls hold them for as long as the program runs;
// there is no OK or Cancel, every change counts at once.
class TFrmFilters : public QDialog {
    Q_OBJECT

public:
    explicit TFrmFilters(QWidget *owner);
    ~TFrmFilters() override;

    // The options as the controls hold them now: the defaults until the dialog was
    // first shown.
    ConversionOptions Options() const;

    // The controls, made when first asked for: most runs never open the dialog, and the
    // main window shows sooner without it.
    Ui::TFrmFilters *Controls();

    // Centred on its owner and modal, its controls made first.
    int ShowModal();

    // Closing puts every number back inside its range, so a run never reads one outside.
    void done(int result) override;

private:
    // The look chooses a JPEG's quality, and the smallest that looks right, which needs
    // it: its controls wait while another format is chosen, and so do the formats the
    // smallest may choose among.
    void FollowFormat();
    OutputFormat ChosenFormat() const;
    // The resize mode's value fields are shown, the others' hidden.
    void FollowResizeMode();
    ResizeMode ChosenResizeMode() const;
    std::array<QCheckBox *, 4> AllowedBoxes() const;
    FormatSet AllowedFormats() const;

    Ui::TFrmFilters *ui = nullptr;
    // The place in kFormatChoices: JPEG at every start, as the other options begin at
    // their defaults; the format of runs before the dialog is made.
    int formatChoice_ = 0;
};
