#include "windows/languages.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "core/image/ConversionOptions.h"
#include "core/image/SizeReport.h"
#include "support/TestSupport.h"
#include "ui_Unit1.h"
#include "ui_uFrmFilters.h"
#include "windows/localtexts.h"
#include "windows/uFrmBatch.h"

namespace {

struct Language {
    const char *name;
    // Texts that are the same as in English there.
    std::set<QString> same;
};

// Names, formats, units and numbers that read the same in every language.
const std::set<QString> kSameEverywhere = {
    QStringLiteral("Brevand"), QStringLiteral("JPEG"), QStringLiteral("PNG"),
    QStringLiteral("WebP"),    QStringLiteral("AVIF"), QStringLiteral("%"),
    QStringLiteral("OK"),
};

const Language kLanguages[] = {
    {"de",
     {QStringLiteral("KB"), QStringLiteral("Name"), QStringLiteral("100 %"),
      QStringLiteral("200 %"), QStringLiteral("400 %"), QStringLiteral("&Zoom:"),
      QStringLiteral("F&ilter...")}},
    {"fr",
     {QStringLiteral("Images"), QStringLiteral("Source"), QStringLiteral("100 %"),
      QStringLiteral("200 %"), QStringLiteral("400 %")}},
    {"es",
     {QStringLiteral("KB"), QStringLiteral("100 %"), QStringLiteral("200 %"),
      QStringLiteral("400 %"), QStringLiteral("&Zoom:"), QStringLiteral("No")}},
    {"it",
     {QStringLiteral("KB"), QStringLiteral("&Zoom:"), QStringLiteral("No"),
      QStringLiteral("&File")}},
    {"pt_BR", {QStringLiteral("KB"), QStringLiteral("&Zoom:")}},
};

void PrintTo(const Language &language, std::ostream *out)
{
    *out << language.name;
}

// One shown text of a window: where it is, what it says, and whether it must fit a line
// of its widget.
struct ShownText {
    QWidget *widget = nullptr;
    QString text;
    bool mustFit = false;
};

// The texts a user sees in a shown window, in a fixed order: its title, its labels,
// buttons, group titles, list items, menus and column headers.
std::vector<ShownText> ShownTexts(QWidget *window)
{
    std::vector<ShownText> texts{{window, window->windowTitle(), false}};
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget->window() != window || !widget->isVisibleTo(window))
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            // A caption drawn by its switch has no room of its own.
            if (!label->text().isEmpty() && !label->size().isEmpty())
                texts.push_back({label, label->text(), !label->wordWrap()});
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            if (!button->text().isEmpty())
                texts.push_back({button, button->text(), true});
        } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
            texts.push_back({group, group->title(), false});
        } else if (auto *list = qobject_cast<QComboBox *>(widget)) {
            for (int i = 0; i < list->count(); ++i)
                texts.push_back({list, list->itemText(i), false});
        } else if (auto *table = qobject_cast<QTableView *>(widget)) {
            const QAbstractItemModel *model = table->model();
            for (int column = 0; column < model->columnCount(); ++column)
                texts.push_back(
                    {table, model->headerData(column, Qt::Horizontal).toString(), false});
        }
    }
    for (QMenu *menu : window->findChildren<QMenu *>()) {
        // A menu is a window of its own, opened from its owner's menu bar.
        if (!menu->parentWidget() || menu->parentWidget()->window() != window)
            continue;
        texts.push_back({menu, menu->title(), false});
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                texts.push_back({menu, action->text(), false});
    }
    return texts;
}

// The texts whose underlined letters Alt reaches in one place: a window's buttons,
// labels and menu bar, or one menu's entries.
std::vector<std::vector<QString>> KeyScopes(QWidget *window)
{
    std::vector<std::vector<QString>> scopes(1);
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget->window() != window || !widget->isVisibleTo(window))
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            scopes.front().push_back(button->text());
        else if (auto *label = qobject_cast<QLabel *>(widget); label && label->buddy())
            scopes.front().push_back(label->text());
    }
    for (QMenu *menu : window->findChildren<QMenu *>()) {
        if (!menu->parentWidget() || menu->parentWidget()->window() != window)
            continue;
        scopes.front().push_back(menu->title());
        scopes.emplace_back();
        for (QAction *action : menu->actions())
            scopes.back().push_back(action->text());
    }
    return scopes;
}

// How many texts of a scope share their underlined letter with an earlier one.
int SharedKeys(const std::vector<QString> &texts)
{
    std::set<QChar> letters;
    int shared = 0;
    for (const QString &text : texts) {
        const QRegularExpressionMatch key =
            QRegularExpression(QStringLiteral("(?<!&)&([^&])")).match(text);
        if (key.hasMatch() && !letters.insert(key.captured(1).front().toLower()).second)
            ++shared;
    }
    return shared;
}

// The main window and every dialog, shown as the program shows them.
std::vector<QWidget *> ShowEveryWindow(const ProgramWindows &windows)
{
    windows.frmFilters->Controls();
    windows.frmUpdate->Controls();
    std::vector<QWidget *> shown = {
        windows.form1,     windows.frmFilters,          windows.frmSettings,
        windows.frmUpdate, windows.form1->FrmCompare(), windows.form1->FrmBatch()};
    for (QWidget *window : shown)
        window->show();
    return shown;
}

// A text fits when its widget holds it on one line and the window holds the widget. A
// switch's or a button's text takes its own room besides the words: its size hint holds
// both, at the widget's font.
bool Fits(const ShownText &shown)
{
    QWidget *widget = shown.widget;
    if (widget->mapTo(widget->window(), QPoint(widget->width(), 0)).x() > widget->window()->width())
        return false;
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        const QFontMetrics metrics(label->font());
        QString plain = shown.text;
        plain.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        for (const QString &line : plain.split(u'\n'))
            if (metrics.horizontalAdvance(line) > label->contentsRect().width())
                return false;
        return true;
    }
    return widget->sizeHint().width() <= widget->width();
}

class WindowLanguages : public ::testing::TestWithParam<Language> {
protected:
    void TearDown() override { UseLanguage(QLocale::c()); }
};

TEST_P(WindowLanguages, EveryShownTextIsTranslatedAndFits)
{
    const Language &language = GetParam();
    // The same windows in English first: what each text would be untranslated.
    UseLanguage(QLocale::c());
    std::vector<std::vector<QString>> english;
    {
        ProgramWindows windows;
        for (QWidget *window : ShowEveryWindow(windows)) {
            english.emplace_back();
            for (const ShownText &shown : ShownTexts(window))
                english.back().push_back(shown.text);
        }
    }
    std::set<QString> same = kSameEverywhere;
    same.insert(language.same.begin(), language.same.end());
    for (std::string_view name : kFilterNames)
        same.insert(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));

    UseLanguage(QLocale(QString::fromUtf8(language.name)));
    ProgramWindows windows;
    const std::vector<QWidget *> shown = ShowEveryWindow(windows);
    ASSERT_EQ(shown.size(), english.size());
    for (std::size_t w = 0; w < shown.size(); ++w) {
        const std::vector<ShownText> texts = ShownTexts(shown[w]);
        ASSERT_EQ(texts.size(), english[w].size()) << shown[w]->objectName().toStdString();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const ShownText &text = texts[i];
            const bool numbers = !text.text.contains(QRegularExpression(QStringLiteral("\\p{L}")));
            if (!numbers && !same.contains(text.text) &&
                !text.text.startsWith(QStringLiteral("Brevand v1.0")))
                EXPECT_NE(text.text, english[w][i])
                    << "untranslated in " << shown[w]->objectName().toStdString();
            if (text.mustFit)
                EXPECT_TRUE(Fits(text))
                    << "cut in " << shown[w]->objectName().toStdString() << ": "
                    << text.text.toStdString() << " needs " << text.widget->sizeHint().width()
                    << ", has " << text.widget->width();
        }
    }
}

// Alt and a letter reach one control in every language, as they do in English.
TEST_P(WindowLanguages, EachKeyReachesOneControl)
{
    UseLanguage(QLocale::c());
    std::vector<std::vector<int>> english;
    {
        ProgramWindows windows;
        for (QWidget *window : ShowEveryWindow(windows)) {
            english.emplace_back();
            for (const std::vector<QString> &scope : KeyScopes(window))
                english.back().push_back(SharedKeys(scope));
        }
    }
    UseLanguage(QLocale(QString::fromUtf8(GetParam().name)));
    ProgramWindows windows;
    const std::vector<QWidget *> shown = ShowEveryWindow(windows);
    for (std::size_t w = 0; w < shown.size(); ++w) {
        const std::vector<std::vector<QString>> scopes = KeyScopes(shown[w]);
        ASSERT_EQ(scopes.size(), english[w].size());
        for (std::size_t i = 0; i < scopes.size(); ++i)
            EXPECT_LE(SharedKeys(scopes[i]), english[w][i])
                << QStringList(scopes[i].begin(), scopes[i].end()).join(u' ').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, WindowLanguages, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language> &info) {
                             return std::string(info.param.name);
                         });

struct LocalSize {
    const char *language;
    std::uintmax_t before;
    std::uintmax_t after;
    const char *sizes;
};

class LocalNumbers : public ::testing::Test {
protected:
    void TearDown() override { UseLanguage(QLocale::c()); }
};

// The windows write the core's sizes and changes as the language writes numbers; in
// English they read as the command line's.
TEST_F(LocalNumbers, SizesAndChangesFollowTheLanguage)
{
    const LocalSize cases[] = {
        {"de", 1'500'000, 4'000, "1,5 MB → 4 KB (\u221299,7 %)"},
        {"fr", 1'500'000, 4'000, "1,5 Mo → 4 Ko (\u221299,7 %)"},
        {"it", 2'400'000, 312'000, "2,4 MB → 312 KB (\u221287%)"},
        {"pt_BR", 900, 1'200, "900 bytes → 1 KB (+33%, maior que a origem)"},
        {"es", 1'234'500'000, 1'000'000, "1234,5 MB → 1,0 MB (\u221299,9 %)"},
    };
    for (const LocalSize &each : cases) {
        UseLanguage(QLocale(QString::fromUtf8(each.language)));
        EXPECT_EQ(SizeChangeText(each.before, each.after, std::nullopt),
                  QString::fromUtf8(each.sizes))
            << each.language;
    }
    UseLanguage(QLocale::c());
    const std::pair<std::uintmax_t, std::uintmax_t> sizes[] = {
        {900, 1'200}, {1'500'000, 4'000}, {2'400'000, 312'000}, {10'000, 10'000}, {999'500, 1}};
    for (const auto &[before, after] : sizes)
        for (const std::optional<long long> limit :
             {std::optional<long long>(), std::optional(1LL)})
            EXPECT_EQ(SizeChangeText(before, after, limit),
                      QString::fromStdString(DescribeSizeChange(before, after, limit)));
}

// A run in German: the result line and the notice in German, the sizes with decimal
// commas, the core's quality choice in German words.
TEST_F(LocalNumbers, ARunSpeaksTheWindowsLanguage)
{
    UseLanguage(QLocale(QLocale::German, QLocale::Germany));
    ProgramWindows windows;
    NoticeCatcher notices;
    TempFolder folder;
    MakeImage(folder / "photo.png", {"-size", "1200x900", "plasma:fractal"});
    ASSERT_GT(std::filesystem::file_size(folder / "photo.png"), 1'000'000u);
    Ui::TFrmFilters *filters = windows.frmFilters->Controls();
    filters->cbLimitFileSize->setChecked(true);
    filters->spFileSizeLimit->SetValue(1);
    windows.form1->ui->edInputFile->setText(QString::fromStdString(folder / "photo.png"));
    windows.form1->ui->edOutputFile->setText(QString::fromStdString(folder / "small.jpg"));
    QTest::mouseClick(windows.form1->ui->Button5, Qt::LeftButton);

    const QString line = windows.form1->ui->lblResult->text();
    EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("^\\d+,\\d MB → "))))
        << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral(", über dem Limit von 1 KB) "
                                             "(Qualität 1, gewählt nach dem Größenlimit)")))
        << line.toStdString();
    ASSERT_FALSE(notices.seen.empty());
    EXPECT_EQ(notices.seen.back().text,
              QStringLiteral("Die Bilddatei wurde erfolgreich optimiert."));
}

struct CorePhrase {
    const char *english;
    const char *german;
};

// The core's reasons: its fixed phrases translated, joined as it joined them, the
// converter's own words and the names it quotes left as they are.
TEST_F(LocalNumbers, CorePhrasesAreTranslatedAroundWhatTheyQuote)
{
    const CorePhrase cases[] = {
        {"the output exists", "die Ausgabe existiert bereits"},
        {"the source is damaged: Premature end of JPEG file",
         "die Quelle ist beschädigt: Premature end of JPEG file"},
        {"the source holds several pictures: only the first was converted",
         "die Quelle enthält mehrere Bilder: nur das erste wurde umgewandelt"},
        {"another file took the output's name: written as photo (2).jpg",
         "eine andere Datei hat den Namen der Ausgabe belegt: geschrieben als photo (2).jpg"},
        {"the converter could not convert it: no pixels", "der Konverter konnte es nicht "
                                                          "umwandeln: no pixels"},
        {"something the core never said: at all", "something the core never said: at all"},
    };
    UseLanguage(QLocale(QLocale::German, QLocale::Germany));
    for (const CorePhrase &each : cases)
        EXPECT_EQ(CoreText(each.english), QString::fromUtf8(each.german)) << each.english;
    UseLanguage(QLocale::c());
    for (const CorePhrase &each : cases)
        EXPECT_EQ(CoreText(each.english), QString::fromUtf8(each.english));
}

} // namespace
