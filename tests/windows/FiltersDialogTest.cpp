/*
 * Drives the conversion settings dialog through its own widgets and checks both what it shows and
 * the ConversionOptions it hands out. Where a whole run matters, a test fills in the main window's
 * file fields, clicks Button5 and looks at the arguments a recording converter received or at the
 * file written. The first fixture keeps one set of program windows for the whole test, while tests
 * of the output format build their own, so that they control when the windows come and go.
 * Expected converter arguments are measured against BuildConverterArguments, so those tests check
 * the dialog's share and not the fixed arguments around it.
 */
#include <optional>

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "core/image/ConverterArguments.h"
#include "core/image/Resize.h"
#include "support/TestSupport.h"
#include "ui_Unit1.h"
#include "ui_uFrmFilters.h"

namespace {

// Clears changeQuality alone; the other switches keep the defaults of ConversionOptions. A switch
// that came to default to on would therefore change both the count of fixed arguments in
// ArgumentsOfARun and the expected arguments of the resizing test.
ConversionOptions AllSwitchedOff()
{
    ConversionOptions options;
    options.changeQuality = false;
    return options;
}

class FiltersDialog : public ::testing::Test {
protected:
    Ui::TFrmFilters *ui() { return windows.frmFilters->Controls(); }

    // Empties the line edit directly but sends the keys to the spin box itself, so they pass
    // through its own key handling. An empty text sends no key and leaves the field blank. The
    // ASSERT needs a void function and on failure leaves just this helper: the calling test goes
    // on.
    void Type(TSpinEdit *field, const QString &text)
    {
        field->Edit()->clear();
        QTest::keyClicks(field, text);
        ASSERT_EQ(field->text(), text);
    }

    // Sends the focus event by hand, so the dialog need not be shown or active. sendEvent delivers
    // before it returns, which lets the caller read the corrected text on the next line and lets
    // the event live on the stack.
    static void LeaveField(TSpinEdit *field)
    {
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field, &leave);
    }

    // Presses "Optimize" with a converter that records its arguments; returns the
    // arguments between the source and the output.
    std::vector<std::string> ArgumentsOfARun()
    {
        std::string converter = folder / "library";
        MakeRecordingConverter(converter);
        MakeImage(folder / "in.png", {"-size", "8x8", "xc:red"});
        // The folder has to be set before the click, or the run would not reach the converter that
        // records.
        windows.form1->SetConverterFolder(converter);
        windows.form1->ui->edInputFile->setText(QString::fromStdString(folder / "in.png"));
        windows.form1->ui->edOutputFile->setText(QString::fromStdString(folder / "out.jpg"));
        QTest::mouseClick(windows.form1->ui->Button5, Qt::LeftButton);
        // Between the fixed arguments that set the picture's look and those that hand the
        // pixels back.
        const std::size_t look = BuildConverterArguments("in", AllSwitchedOff()).size() - 6;
        // Read straight after the click, so the run must have finished with the converter by the
        // time mouseClick returns.
        auto arguments = RecordedArguments(converter);
        // With N fixed arguments, look is N - 6. A run that records N + 2, say with "-resize" and
        // "321" added, loses N - 6 at the front and 6 at the back and yields those two; a run with
        // exactly N yields an empty list. A list shorter than N is returned whole, which avoids a
        // reversed iterator range and shows in the failure message what was recorded.
        return arguments.size() < look + 6
                   ? arguments
                   : std::vector<std::string>(arguments.begin() + static_cast<long>(look),
                                              arguments.end() - 6);
    }

    // Members are destroyed in reverse order, so these windows exist before the notice catcher and
    // the folder and outlive both.
    ProgramWindows windows;
    NoticeCatcher notices;
    TempFolder folder;
};

} // namespace

TEST_F(FiltersDialog, LayoutAndDefaults)
{
    // The result is dropped: the call is made for what fetching the controls does to the dialog
    // before its title, size and font are read.
    ui();
    EXPECT_EQ(windows.frmFilters->windowTitle(), QStringLiteral("Filters"));
    // Grown downward for the details and look switches, the output format and the formats
    // the smallest may choose; the rest keep their places. The ways of resizing take no
    // more room: on an 800 × 600 screen the dialog fits.
    EXPECT_EQ(windows.frmFilters->size(), QSize(344, 590));
    EXPECT_EQ(windows.frmFilters->font().family(), QStringLiteral("Tahoma"));

    // One row of the expected layout: the geometry is relative to the widget's parent, and the
    // text is what the widget shows at the start, be it a caption, a number or the chosen list
    // item.
    struct Control {
        QWidget *widget;
        QRect geometry;
        const char *text;
    };
    const Control controls[] = {
        {ui()->cbQuality, {22, 25, 256, 17}, "Change the image quality:"},
        {ui()->spQuality, {38, 57, 65, 22}, "65"},
        {ui()->Label6, {111, 60, 11, 13}, "%"},
        {ui()->cbLimitFileSize, {22, 101, 256, 17}, "Limit the image file size:"},
        {ui()->spFileSizeLimit, {38, 138, 65, 22}, "250"},
        {ui()->Label4, {111, 141, 12, 13}, "KB"},
        {ui()->cbFilter, {22, 184, 256, 17}, "Use a custom conversion filter:"},
        {ui()->cbFilterName, {38, 216, 161, 21}, "Lanczos2"},
        {ui()->cbResizeWidth, {22, 259, 172, 17}, "Resize the image width:"},
        {ui()->cbResizeMode, {196, 257, 140, 21}, "Width"},
        {ui()->spImageWidth, {38, 291, 65, 22}, "800"},
        {ui()->Label7, {111, 294, 27, 13}, "Pixels"},
        {ui()->cbNeverEnlarge, {236, 293, 104, 17}, "Never enlarge"},
        {ui()->cbKeepDetails, {22, 335, 310, 17}, "Keep the date taken, camera and copyright"},
        {ui()->cbLook, {22, 368, 256, 17}, "Choose the quality by how it looks:"},
        {ui()->cbLookLevel, {38, 400, 161, 21}, "Very close"},
        {ui()->lblOutputFormat, {22, 443, 256, 17}, "Output format:"},
        {ui()->cbOutputFormat, {38, 475, 161, 21}, "JPEG"},
        {ui()->lblAllowedFormats, {22, 518, 256, 17}, "Formats it may choose:"},
        {ui()->chkAllowJpeg, {38, 550, 62, 17}, "JPEG"},
        {ui()->chkAllowPng, {108, 550, 62, 17}, "PNG"},
        {ui()->chkAllowWebp, {178, 550, 62, 17}, "WebP"},
        {ui()->chkAllowAvif, {248, 550, 62, 17}, "AVIF"},
    };
    for (const auto &[widget, geometry, text] : controls) {
        if (qobject_cast<QLabel *>(widget)) {
            // Labels grow with their font; they keep their place.
            EXPECT_EQ(widget->pos(), geometry.topLeft()) << text;
            // The width has a lower bound instead of a fixed value: at least the size hint, so
            // that the text is not cut.
            EXPECT_GE(widget->width(), widget->sizeHint().width()) << text;
        } else {
            EXPECT_EQ(widget->geometry(), geometry) << text;
        }
        // Labels, check boxes and spin boxes have a "text" property. A combo box has none, so the
        // lookup gives an invalid variant and its "currentText" is read instead.
        QString shown = widget->property("text").isValid()
                            ? widget->property("text").toString()
                            : widget->property("currentText").toString();
        EXPECT_EQ(shown, QString::fromUtf8(text));
    }
    for (QCheckBox *box : {ui()->cbQuality, ui()->cbLimitFileSize, ui()->cbFilter,
                           ui()->cbResizeWidth, ui()->cbKeepDetails, ui()->cbLook,
                           ui()->cbNeverEnlarge}) {
        EXPECT_EQ(box->font().family(), QStringLiteral("Verdana"));
        // Each caption shows whole.
        EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
    }
    EXPECT_FALSE(ui()->cbKeepDetails->isChecked());
    EXPECT_FALSE(windows.frmFilters->Options().keepDetails);
    EXPECT_FALSE(ui()->cbLook->isChecked());
    EXPECT_FALSE(windows.frmFilters->Options().chooseByLook);
    EXPECT_FALSE(ui()->cbLookLevel->isEditable());
    QStringList levels;
    for (int i = 0; i < ui()->cbLookLevel->count(); ++i)
        levels << ui()->cbLookLevel->itemText(i);
    EXPECT_EQ(levels, (QStringList{QStringLiteral("Indistinguishable"),
                                   QStringLiteral("Very close"), QStringLiteral("Close")}));

    EXPECT_TRUE(ui()->cbQuality->isChecked());
    EXPECT_FALSE(ui()->cbLimitFileSize->isChecked());
    EXPECT_FALSE(ui()->cbFilter->isChecked());
    EXPECT_FALSE(ui()->cbResizeWidth->isChecked());
    EXPECT_FALSE(ui()->cbFilterName->isEditable());
    QStringList names;
    for (int i = 0; i < ui()->cbFilterName->count(); ++i)
        names << ui()->cbFilterName->itemText(i);
    QStringList expected;
    // The list must offer the names in the order of kFilterNames, since the lists are compared
    // item by item. The length is passed along because a string view need not end in a zero byte.
    for (auto name : kFilterNames)
        expected << QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    EXPECT_EQ(names, expected);
    // Position 8 has to be "Lanczos2", the text the layout table expects in this list.
    EXPECT_EQ(ui()->cbFilterName->currentIndex(), 8);

    // Tab order: file size, quality, resize (its way, its value, never enlarge), filter,
    // then the details, the look, the
    // format and the formats the smallest may choose.
    EXPECT_EQ(TabStops(ui()->cbLimitFileSize),
              (std::vector<QWidget *>{ui()->cbLimitFileSize, ui()->spFileSizeLimit, ui()->cbQuality,
                                      ui()->spQuality, ui()->cbResizeWidth, ui()->cbResizeMode,
                                      ui()->spImageWidth, ui()->cbNeverEnlarge, ui()->cbFilter,
                                      ui()->cbFilterName, ui()->cbKeepDetails, ui()->cbLook,
                                      ui()->cbLookLevel, ui()->cbOutputFormat, ui()->chkAllowJpeg,
                                      ui()->chkAllowPng, ui()->chkAllowWebp, ui()->chkAllowAvif}));
}

// Walks through the ways of resizing and checks, for each, which number fields show, how the
// enlarging switch is set, and what geometry the options produce.
TEST_F(FiltersDialog, EachWayOfResizingShowsItsFieldsAndItsWordOnEnlarging)
{
    Ui::TFrmFilters *u = ui();
    u->cbResizeWidth->setChecked(true);
    // The four numbers differ, so a geometry such as "x1080>" tells which field it was read from.
    // They are set once, before the first change of mode, and must survive the later changes.
    u->spImageWidth->SetValue(1920);
    u->spImageHeight->SetValue(1080);
    u->spEdgeLength->SetValue(2048);
    u->spResizePercent->SetValue(50);
    TSpinEdit *const fields[] = {u->spImageWidth, u->spImageHeight, u->spEdgeLength,
                                 u->spResizePercent};
    struct Case {
        ResizeMode mode;
        std::vector<TSpinEdit *> shown;
        // Expected state of cbNeverEnlarge straight after the mode is chosen, without the test
        // touching it: choosing a mode sets the switch.
        bool neverEnlarge;
        const char *geometry; // what the converter is given
    };
    // Width is current at the start, and a combo box signals a change only when its index differs,
    // so Width comes last, where it is reached by a real change. A ticked switch appends ">" to
    // the geometry, except for the percentage: 50 stays "50%". Both edge modes read the same field
    // and differ by the "^" of the short edge.
    const Case cases[] = {
        {ResizeMode::Height, {u->spImageHeight}, true, "x1080>"},
        {ResizeMode::LongEdge, {u->spEdgeLength}, true, "2048x2048>"},
        {ResizeMode::ShortEdge, {u->spEdgeLength}, true, "2048x2048^>"},
        {ResizeMode::Percent, {u->spResizePercent}, true, "50%"},
        {ResizeMode::Box, {u->spImageWidth, u->spImageHeight}, true, "1920x1080>"},
        // Back to the width: it enlarges, as it always has.
        {ResizeMode::Width, {u->spImageWidth}, false, "1920"},
    };
    QStringList captions;
    for (int i = 0; i < u->cbResizeMode->count(); ++i)
        captions << u->cbResizeMode->itemText(i);
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Width"), QStringLiteral("Height"),
                           QStringLiteral("Long edge"), QStringLiteral("Short edge"),
                           QStringLiteral("Percentage"), QStringLiteral("Fit within a box")}));
    for (const Case &c : cases) {
        const std::string name(RuleOf(c.mode).caption);
        // The enum value serves as the list index, so the items must stand in the order of the
        // ResizeMode values; the check of options.resizeMode below would catch a mismatch.
        u->cbResizeMode->setCurrentIndex(static_cast<int>(c.mode));
        for (TSpinEdit *field : fields) {
            const bool shown = std::find(c.shown.begin(), c.shown.end(), field) != c.shown.end();
            // Asks whether the field would show if the dialog did. The dialog is not open here, so
            // isVisible() would be false for the fields in every mode.
            EXPECT_EQ(field->isVisibleTo(windows.frmFilters), shown)
                << name << ": " << field->objectName().toStdString();
        }
        EXPECT_EQ(u->cbNeverEnlarge->isChecked(), c.neverEnlarge) << name;
        const ConversionOptions options = windows.frmFilters->Options();
        EXPECT_EQ(options.resizeMode, c.mode) << name;
        EXPECT_EQ(ResizeGeometry(options), c.geometry) << name;
        // Compares with options filled in by hand, to show that nothing else in the dialog alters
        // the arguments. The hand-made set carries the numbers of hidden fields too, so these must
        // have no effect in a mode that does not use them. changeQuality is copied from the
        // dialog, which leaves it out of the comparison.
        EXPECT_EQ(BuildConverterArguments("in", options),
                  BuildConverterArguments("in",
                                          [&] {
                                              ConversionOptions set = AllSwitchedOff();
                                              set.changeQuality = options.changeQuality;
                                              set.resizeWidth = true;
                                              set.resizeMode = c.mode;
                                              set.imageWidth = 1920;
                                              set.imageHeight = 1080;
                                              set.edgeLength = 2048;
                                              set.resizePercent = 50;
                                              set.neverEnlarge = c.neverEnlarge;
                                              return set;
                                          }()))
            << name;
    }
    // A box's two fields stand side by side, the height's after the width's "×".
    u->cbResizeMode->setCurrentIndex(static_cast<int>(ResizeMode::Box));
    // Label7 does two jobs: it holds the "×" between the two fields of a box and the unit "Pixels"
    // in the width mode, which the last line of this test checks again.
    EXPECT_EQ(u->Label7->text(), QStringLiteral("\u00d7"));
    EXPECT_GT(u->spImageHeight->x(), u->Label7->geometry().right());
    EXPECT_EQ(u->spImageHeight->y(), u->spImageWidth->y());
    EXPECT_LT(u->lblHeightUnit->geometry().right(), u->cbNeverEnlarge->x());
    // The word on enlarging is the user's once the way is chosen.
    u->cbResizeMode->setCurrentIndex(static_cast<int>(ResizeMode::LongEdge));
    // Has to follow the change of mode, because that change ticks the switch again. Unticked, the
    // long edge gives "2048x2048" without ">"; the next pair does the opposite for the width,
    // which starts unticked and gives "1920>" once ticked.
    u->cbNeverEnlarge->setChecked(false);
    EXPECT_EQ(ResizeGeometry(windows.frmFilters->Options()), "2048x2048");
    u->cbResizeMode->setCurrentIndex(static_cast<int>(ResizeMode::Width));
    u->cbNeverEnlarge->setChecked(true);
    EXPECT_EQ(ResizeGeometry(windows.frmFilters->Options()), "1920>");
    EXPECT_EQ(u->Label7->text(), QStringLiteral("Pixels"));
}

TEST_F(FiltersDialog, EveryStartBeginsWithTheDefaults)
{
    ui()->cbQuality->setChecked(false);
    ui()->spQuality->SetValue(10);
    ui()->cbFilterName->setCurrentIndex(0);
    // Built while the changed windows still exist, so a value shared between the two sets, or
    // stored when edited, would show up in the options read here.
    ProgramWindows fresh;
    ConversionOptions options = fresh.frmFilters->Options();
    ConversionOptions defaults;
    EXPECT_TRUE(options.changeQuality);
    EXPECT_EQ(options.quality, defaults.quality);
    EXPECT_EQ(options.fileSizeLimitKb, 250);
    EXPECT_EQ(options.imageWidth, 800);
    EXPECT_EQ(options.filterName, "Lanczos2");
}

// While a field is being edited its number is handed out as it stands, even out of range; the
// range is applied when the field loses the focus or the dialog closes.
TEST_F(FiltersDialog, FieldTextsReadAsTypedAndComeBackInRangeOnLeaving)
{
    struct Case {
        const char *typed;
        long long readAsTyped;
        const char *afterLeaving;
    };
    // Whole numbers outside 1 to 100 move to the nearer bound on leaving: 0 and -3 become 1, 101
    // becomes 100. "+5" is in range and keeps its sign. The empty text, "1.5" and "99999999999"
    // read as 1 and stay as typed; the last would fit a long long, yet it is neither read in full
    // nor brought down to 100.
    const Case cases[] = {
        {"", 1, ""},       {"65", 65, "65"}, {"0", 0, "1"},   {"101", 101, "100"},
        {"1.5", 1, "1.5"}, {"+5", 5, "+5"},  {"-3", -3, "1"}, {"99999999999", 1, "99999999999"},
    };
    TSpinEdit *field = ui()->spQuality;
    for (const auto &c : cases) {
        for (bool byClosing : {false, true}) {
            Type(field, QString::fromUtf8(c.typed));
            EXPECT_EQ(field->Value(), c.readAsTyped) << c.typed;
            // The options carry the number uncorrected as well: 101 comes out as 101 until the
            // field is left.
            EXPECT_EQ(windows.frmFilters->Options().quality, c.readAsTyped) << c.typed;
            if (byClosing) {
                // No focus event is sent by the test here: closing the dialog has to bring the
                // number into range.
                windows.frmFilters->show();
                windows.frmFilters->close();
            } else {
                LeaveField(field);
            }
            EXPECT_EQ(field->text(), QString::fromUtf8(c.afterLeaving))
                << c.typed << (byClosing ? " closed" : " left");
        }
    }
}

TEST_F(FiltersDialog, ArrowsStepByOneInsideTheRange)
{
    TSpinEdit *field = ui()->spImageWidth;
    struct Case {
        const char *typed;
        Qt::Key key;
        const char *after;
    };
    // The step is taken from the number read and then held to the range: 7000 less one is 6999,
    // which comes down to 6000, and 6000 does not go higher. "abc" reads as 1, so one step up
    // gives 2.
    for (const auto &c : {Case{"800", Qt::Key_Up, "801"}, Case{"800", Qt::Key_Down, "799"},
                          Case{"0", Qt::Key_Up, "1"}, Case{"7000", Qt::Key_Down, "6000"},
                          Case{"6000", Qt::Key_Up, "6000"}, Case{"abc", Qt::Key_Up, "2"}}) {
        // Set directly in the line edit, since "abc" could not be typed: the field refuses letter
        // keys.
        field->Edit()->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(field, c.key);
        EXPECT_EQ(field->text(), QString::fromUtf8(c.after)) << c.typed;
    }

    // The arrow button itself.
    windows.frmFilters->show();
    field->Edit()->setText(QStringLiteral("5"));
    // The arrow is no widget of its own, so its place is asked of the style. initFrom supplies the
    // field's rectangle and state, and the rectangle returned is in the field's coordinates, which
    // is what mouseClick expects.
    QStyleOptionSpinBox option;
    option.initFrom(field);
    option.subControls = QStyle::SC_SpinBoxUp;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    QRect up =
        field->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, field);
    QTest::mouseClick(field, Qt::LeftButton, {}, up.center());
    EXPECT_EQ(field->text(), QStringLiteral("6"));
    windows.frmFilters->close();
}

// The filter looks at single characters, not at the number as a whole: "12+" and "12." are
// accepted, which is how texts such as "1.5" get into a field.
TEST_F(FiltersDialog, TypingTakesOnlyNumberKeys)
{
    TSpinEdit *field = ui()->spFileSizeLimit;
    int refused = 0;
    QObject::connect(field, &TSpinEdit::KeyRefused, field, [&] { ++refused; });
    struct Case {
        Qt::Key key;
        char text;
        bool accepted;
    };
    const Case cases[] = {
        {Qt::Key_5, '5', true},       {Qt::Key_Plus, '+', true},     {Qt::Key_Minus, '-', true},
        {Qt::Key_Period, '.', true},  {Qt::Key_A, 'a', false},       {Qt::Key_Space, ' ', false},
        {Qt::Key_Comma, ',', false},  {Qt::Key_Return, '\r', false}, {Qt::Key_Enter, '\r', false},
        {Qt::Key_Dollar, '$', false},
    };
    for (const auto &c : cases) {
        field->Edit()->setText(QStringLiteral("12"));
        // Puts the cursor at the end with nothing selected, so an accepted key is appended ("12"
        // becomes "125") and does not replace anything.
        field->Edit()->end(false);
        int before = refused;
        QTest::keyClick(field, c.key, Qt::NoModifier);
        EXPECT_EQ(field->text(), c.accepted ? QStringLiteral("12") + QChar::fromLatin1(c.text)
                                            : QStringLiteral("12"))
            << c.text;
        // A refused key must signal exactly once, and an accepted one not at all. Return and Enter
        // count as refused too.
        EXPECT_EQ(refused - before, c.accepted ? 0 : 1) << c.text;
    }
    field->Edit()->setText(QStringLiteral("12"));
    field->Edit()->end(false);
    // Backspace is not a number character but must still edit the text.
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QStringLiteral("1"));
}

TEST_F(FiltersDialog, SwitchesDecideTheOptionsOfARun)
{
    using Arguments = std::vector<std::string>;
    using Switch = QCheckBox *Ui::TFrmFilters::*;
    // The converter gets what shapes the pixels; quality and size limit go to the encoder.
    struct Encoder {
        // An empty value stands for a switch that is off, which keeps "off" apart from a number.
        std::optional<long long> quality, limitKb;
        bool operator==(const Encoder &) const = default;
    };
    // Takes a number over only if its switch is on, so a number edited behind a switch that is off
    // cannot affect the comparison.
    const auto encoderOf = [](const ConversionOptions &options) {
        return Encoder{options.changeQuality ? std::optional(options.quality) : std::nullopt,
                       options.limitFileSize ? std::optional(options.fileSizeLimitKb)
                                             : std::nullopt};
    };
    // The quality switch is on by default, yet the converter gets nothing extra: the 65 shows up
    // on the encoder's side alone.
    EXPECT_EQ(ArgumentsOfARun(), Arguments{}) << "defaults";
    EXPECT_TRUE(encoderOf(windows.frmFilters->Options()) == (Encoder{65, std::nullopt}));

    // Every value is edited; only the switched-on ones count.
    struct Case {
        const char *name;
        std::vector<Switch> on;
        Arguments expected;
        Encoder encoder;
    };
    // The argument lists are compared in order, so with everything on the filter has to come
    // before the resizing.
    const Case cases[] = {
        {"nothing on", {}, {}, {}},
        {"quality", {&Ui::TFrmFilters::cbQuality}, {}, {12, std::nullopt}},
        {"size limit", {&Ui::TFrmFilters::cbLimitFileSize}, {}, {std::nullopt, 99}},
        {"width", {&Ui::TFrmFilters::cbResizeWidth}, {"-resize", "321"}, {}},
        {"filter", {&Ui::TFrmFilters::cbFilter}, {"-filter", "Bessel"}, {}},
        {"everything",
         {&Ui::TFrmFilters::cbQuality, &Ui::TFrmFilters::cbLimitFileSize,
          &Ui::TFrmFilters::cbResizeWidth, &Ui::TFrmFilters::cbFilter},
         {"-filter", "Bessel", "-resize", "321"},
         {12, 99}},
    };
    for (const auto &c : cases) {
        ProgramWindows fresh;
        Ui::TFrmFilters *u = fresh.frmFilters->Controls();
        // Quality starts ticked, so the four switches are cleared first; otherwise the cases
        // without it would carry a quality of 12.
        for (Switch each : {&Ui::TFrmFilters::cbQuality, &Ui::TFrmFilters::cbLimitFileSize,
                            &Ui::TFrmFilters::cbResizeWidth, &Ui::TFrmFilters::cbFilter})
            (u->*each)->setChecked(false);
        u->spQuality->Edit()->setText(QStringLiteral("12"));
        u->spFileSizeLimit->Edit()->setText(QStringLiteral("99"));
        u->spImageWidth->Edit()->setText(QStringLiteral("321"));
        // The first name in the list is "Bessel", expected after "-filter" in the cases that
        // switch the filter on.
        u->cbFilterName->setCurrentIndex(0);
        for (Switch each : c.on)
            (u->*each)->setChecked(true);
        // ArgumentsOfARun works on the fixture's windows, so the fresh ones are swapped in for the
        // run. They are swapped back before fresh goes out of scope, so that both objects again
        // hold the windows they were built with. The checks in between are EXPECTs: an ASSERT that
        // failed would return before the swap back.
        std::swap(windows.form1, fresh.form1);
        std::swap(windows.frmFilters, fresh.frmFilters);
        EXPECT_EQ(ArgumentsOfARun(), c.expected) << c.name;
        EXPECT_TRUE(encoderOf(windows.frmFilters->Options()) == c.encoder) << c.name;
        std::swap(windows.form1, fresh.form1);
        std::swap(windows.frmFilters, fresh.frmFilters);
    }
}

TEST_F(FiltersDialog, FiltersButtonShowsItModallyOverTheMainWindow)
{
    // Where a dialog centred on it fits on the screen.
    windows.form1->move(50, 150);
    // Waits until the window is on the screen, because its frame geometry is compared below.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(windows.form1));
    bool modal = false;
    QPoint offset;
    // Arranged before the click, because the lambda has to run while the dialog is open: it takes
    // the measurements and then closes the dialog. The results are kept in locals, since by the
    // time they are checked the dialog is gone.
    During(50, [&] {
        modal = QApplication::activeModalWidget() == windows.frmFilters;
        offset =
            windows.frmFilters->frameGeometry().center() - windows.form1->frameGeometry().center();
        windows.frmFilters->close();
    });
    QTest::mouseClick(windows.form1->ui->Button2, Qt::LeftButton);
    EXPECT_TRUE(modal);
    // The horizontal and vertical distances are added, so centres 2 pixels apart in both
    // directions still pass.
    EXPECT_LE(offset.manhattanLength(), 4);
    EXPECT_FALSE(windows.frmFilters->isVisible());
}

namespace {

// The output format's drop-down.
class OutputFormatChoice : public ::testing::Test {
protected:
    // An unknown caption makes findText return -1, which clears the choice, so the ASSERT catches
    // a misspelt or renamed item. It leaves just this helper; the calling test continues.
    static void Choose(TFrmFilters *filters, const char *caption)
    {
        QComboBox *list = filters->Controls()->cbOutputFormat;
        list->setCurrentIndex(list->findText(QString::fromUtf8(caption)));
        ASSERT_EQ(list->currentText(), QString::fromUtf8(caption));
    }

    // Built before the windows that the tests create in their bodies, and destroyed after them.
    NoticeCatcher notices;
    TempFolder folder;
};

} // namespace

TEST_F(OutputFormatChoice, ListsTheFormatsWithJpegChosen)
{
    ProgramWindows windows;
    // Read before this test fetches the controls and once more after it, so the default must be
    // the same both times.
    EXPECT_EQ(windows.frmFilters->Options().format, OutputFormat::Jpeg);
    Ui::TFrmFilters *u = windows.frmFilters->Controls();
    EXPECT_FALSE(u->cbOutputFormat->isEditable());
    QStringList items;
    for (int i = 0; i < u->cbOutputFormat->count(); ++i)
        items << u->cbOutputFormat->itemText(i);
    EXPECT_EQ(items,
              (QStringList{QStringLiteral("JPEG"), QStringLiteral("Same as the source"),
                           QStringLiteral("PNG"), QStringLiteral("WebP"), QStringLiteral("AVIF"),
                           QStringLiteral("Smallest that looks right")}));
    EXPECT_EQ(u->cbOutputFormat->currentText(), QStringLiteral("JPEG"));
    EXPECT_EQ(windows.frmFilters->Options().format, OutputFormat::Jpeg);
    EXPECT_EQ(u->lblOutputFormat->buddy(), u->cbOutputFormat);
    EXPECT_EQ(u->cbOutputFormat->accessibleName(), QStringLiteral("Output format:"));
}

// The look is ticked once, before the loop, so finding it ticked after each choice shows that a
// change of format leaves it alone. That includes the step from "Smallest that looks right" back
// to JPEG.
TEST_F(OutputFormatChoice, TheLookChoosesInEveryFormat)
{
    ProgramWindows windows;
    Ui::TFrmFilters *u = windows.frmFilters->Controls();
    u->cbLook->setChecked(true);
    for (const char *choice :
         {"PNG", "Same as the source", "WebP", "AVIF", "Smallest that looks right", "JPEG"}) {
        SCOPED_TRACE(choice);
        Choose(windows.frmFilters, choice);
        EXPECT_TRUE(u->cbLook->isEnabled());
        EXPECT_TRUE(u->cbLookLevel->isEnabled());
        EXPECT_TRUE(u->cbLook->isChecked());
        EXPECT_TRUE(windows.frmFilters->Options().chooseByLook);
    }

    // A PNG run with the look ticked writes the lossless PNG, which meets every level.
    Choose(windows.frmFilters, "PNG");
    // The source is a JPEG, so a PNG signature in the output proves that the format was converted
    // and the file not merely copied. No recording converter is set here; the run has to write a
    // real picture.
    MakeImage(folder / "in.jpg", {"-size", "64x48", "gradient:red-blue"});
    const std::string output = folder / "out.png";
    windows.form1->ui->edInputFile->setText(QString::fromStdString(folder / "in.jpg"));
    windows.form1->ui->edOutputFile->setText(QString::fromStdString(output));
    QTest::mouseClick(windows.form1->ui->Button5, Qt::LeftButton);
    // Stops the test if there is not exactly one notice, before the next line indexes the list.
    ASSERT_EQ(notices.seen.size(), 1u);
    EXPECT_EQ(notices.seen[0].text, QStringLiteral("Image file optimized successfully."));
    // Compares the eight bytes that open a PNG file.
    EXPECT_EQ(ReadFile(output).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(OutputFormatChoice, SmallestThatLooksRightTicksTheLookAndChoosesAmongTheFormatsTicked)
{
    ProgramWindows windows;
    TFrmFilters *filters = windows.frmFilters;
    Ui::TFrmFilters *u = filters->Controls();
    const std::vector<QCheckBox *> boxes = {u->chkAllowJpeg, u->chkAllowPng, u->chkAllowWebp,
                                            u->chkAllowAvif};
    // Checks the caption and the four boxes together, as they are to be enabled and disabled as
    // one group.
    const auto enabled = [&](bool expected) {
        EXPECT_EQ(u->lblAllowedFormats->isEnabled(), expected);
        for (QCheckBox *box : boxes)
            EXPECT_EQ(box->isEnabled(), expected) << box->text().toStdString();
    };
    // All ticked, and waiting while another format is chosen.
    for (QCheckBox *box : boxes)
        EXPECT_TRUE(box->isChecked()) << box->text().toStdString();
    enabled(false);
    EXPECT_FALSE(u->cbLook->isChecked());
    // The ticks are reported even while the boxes are disabled and the format is JPEG, so code
    // that reads allowedFormats has to look at the format as well.
    EXPECT_EQ(filters->Options().allowedFormats, kAllFormats);

    Choose(filters, "Smallest that looks right");
    EXPECT_TRUE(u->cbLook->isChecked());
    EXPECT_TRUE(u->cbLook->isEnabled());
    EXPECT_TRUE(u->cbLookLevel->isEnabled());
    enabled(true);
    ConversionOptions options = filters->Options();
    EXPECT_EQ(options.format, OutputFormat::Smallest);
    EXPECT_TRUE(options.chooseByLook);
    EXPECT_EQ(options.allowedFormats, kAllFormats);

    // What is unticked is left out; the last one ticked stays ticked.
    struct Untick {
        QCheckBox *box;
        FormatSet left;
    };
    using F = OutputFormat;
    // From four formats, PNG goes first, then AVIF, then JPEG, leaving WebP. The click on WebP is
    // the last step and changes nothing, because the set must not become empty.
    for (const Untick &step :
         {Untick{u->chkAllowPng, SetOf(F::Jpeg) | SetOf(F::Webp) | SetOf(F::Avif)},
          Untick{u->chkAllowAvif, SetOf(F::Jpeg) | SetOf(F::Webp)},
          Untick{u->chkAllowJpeg, SetOf(F::Webp)}, Untick{u->chkAllowWebp, SetOf(F::Webp)}}) {
        SCOPED_TRACE(step.box->text().toStdString());
        // click() acts as a user's click would and does nothing on a disabled box, so these steps
        // depend on "Smallest that looks right" being chosen.
        step.box->click();
        EXPECT_EQ(filters->Options().allowedFormats, step.left);
    }
    EXPECT_TRUE(u->chkAllowWebp->isChecked());
    // With a second box ticked again, the set holds WebP and PNG; this is the state that has to
    // survive the change to AVIF and back.
    u->chkAllowPng->click();
    EXPECT_EQ(filters->Options().allowedFormats, SetOf(F::Webp) | SetOf(F::Png));

    // Another format: the boxes wait, keeping their ticks.
    Choose(filters, "AVIF");
    enabled(false);
    EXPECT_TRUE(filters->Options().chooseByLook);
    Choose(filters, "Smallest that looks right");
    enabled(true);
    EXPECT_EQ(filters->Options().allowedFormats, SetOf(F::Webp) | SetOf(F::Png));

    // Without the look there is no smallest that looks right: JPEG again, the look off.
    u->cbLook->click();
    // Unticking the look changes the format too, whereas changing the format to JPEG through the
    // list would have left the look ticked.
    EXPECT_EQ(u->cbOutputFormat->currentText(), QStringLiteral("JPEG"));
    EXPECT_FALSE(u->cbLook->isChecked());
    enabled(false);
    options = filters->Options();
    EXPECT_EQ(options.format, OutputFormat::Jpeg);
    EXPECT_FALSE(options.chooseByLook);

    // Every start: JPEG, all four ticked.
    Choose(filters, "Smallest that looks right");
    // The first windows still hold "Smallest that looks right" with just WebP and PNG ticked, so
    // either would show here if it were carried over.
    ProgramWindows fresh;
    EXPECT_EQ(fresh.frmFilters->Options().format, OutputFormat::Jpeg);
    EXPECT_EQ(fresh.frmFilters->Options().allowedFormats, kAllFormats);
    Ui::TFrmFilters *again = fresh.frmFilters->Controls();
    EXPECT_EQ(again->cbOutputFormat->currentText(), QStringLiteral("JPEG"));
    for (QCheckBox *box :
         {again->chkAllowJpeg, again->chkAllowPng, again->chkAllowWebp, again->chkAllowAvif})
        EXPECT_TRUE(box->isChecked()) << box->text().toStdString();
}
