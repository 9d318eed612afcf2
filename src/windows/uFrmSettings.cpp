/*
 * Keeps two check boxes and two stored booleans in HKEY_LOCAL_MACHINE in step. The constructor
 * builds the controls, connects the boxes and only then loads, so a load that flips a box runs the
 * same slot as a click and writes the value back. The getters answer from the boxes, so the
 * controls must exist before anyone asks.
 */
#include "windows/uFrmSettings.h"

#include <QCheckBox>

#include "core/app/uRegistryFunctions.h"
#include "ui_uFrmSettings.h"
#include "windows/DialogSupport.h"
#include "windows/errorbox.h"
#include "windows/localtexts.h"

namespace {

// Loads one box; a box whose value is not stored keeps its default.
void Load(QCheckBox *box, const char *name)
{
    if (RegValueExists(HKEY_LOCAL_MACHINE, SettingsKeyPath, name))
        box->setChecked(RegReadBool(HKEY_LOCAL_MACHINE, SettingsKeyPath, name));
}

void Store(const QCheckBox *box, const char *name)
{
    // Caught here because Qt does not support exceptions leaving a slot. The box stays as the user
    // set it, so the getters then report a choice that was not stored.
    try {
        RegWriteBool(HKEY_LOCAL_MACHINE, SettingsKeyPath, name, box->isChecked());
    } catch (const ERegistryException &error) {
        ShowErrorBox(CoreText(error.what()));
    }
}

} // namespace

TFrmSettings::TFrmSettings(QWidget *owner) : QDialog(owner), ui(new Ui::TFrmSettings)
{
    SetUpDialog(this, ui);

    // Any change of a box is stored, the loading's own included.
    connect(ui->cbxNotifyOnNewVersion, &QCheckBox::toggled, this,
            &TFrmSettings::cbxNotifyOnNewVersionClick);
    connect(ui->cbMinimize, &QCheckBox::toggled, this, &TFrmSettings::cbMinimizeClick);
    connect(ui->btnOK, &QPushButton::clicked, this, &TFrmSettings::btnOKClick);
    FormCreate();
}

TFrmSettings::~TFrmSettings()
{
    delete ui;
}

bool TFrmSettings::NotifyOnNewVersion() const
{
    return ui->cbxNotifyOnNewVersion->isChecked();
}

bool TFrmSettings::MinimizeAtStart() const
{
    return ui->cbMinimize->isChecked();
}

void TFrmSettings::FormCreate()
{
    // One try covers both loads: if the first throws, the second box is not read and keeps its
    // default.
    try {
        Load(ui->cbxNotifyOnNewVersion, "cbxNotifyOnNewVersion");
        Load(ui->cbMinimize, "cbMinimize");
    } catch (const ERegistryException &error) {
        ShowErrorBox(CoreText(error.what()));
    }
}

void TFrmSettings::cbxNotifyOnNewVersionClick()
{
    Store(ui->cbxNotifyOnNewVersion, "cbxNotifyOnNewVersion");
}

void TFrmSettings::cbMinimizeClick()
{
    Store(ui->cbMinimize, "cbMinimize");
}

void TFrmSettings::btnOKClick()
{
    close();
}
