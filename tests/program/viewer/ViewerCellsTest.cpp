// What the viewer draws in its control cells, opened as the desktop opens a
// questionnaire: a sorted drop-down list of fixed items opens in the order
// the document compares texts in, as a user opens it; an attachment cell on a
// coloured cell shows its file's name, or "(vide)" / "(empty)", in the cell's
// own font, under its type's icon, with no white square around the icon.

#include "ViewerRun.h"
#include "support/qst/QstxBuilder.h"

#include "common/lang/LanguageManager.h"
#include "forms/qstviewer/HxQstViewer.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/editors/ssInplaceEditors.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/viewcontrol/ssShownWorkbook.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QTest>

namespace {

// Fixed lists in B1 (sorted up) and B2 (sorted down); attachments in B4
// (notes.txt), B5 (film.mp4) and B6 (nothing stored), yellow, in a 20-point font.
QByteArray CellsQuestionnaire(int comparerMode)
{
    QstxBuilder archive;
    archive.Parts["props.xml"] =
        "<props version=\"7\" ppi=\"96\" StringComparerMode=\"" + QByteArray::number(comparerMode) + "\"/>";
    archive.Parts["styles.xml"] = "<styles><fonts><font name=\"Liberation Sans\" sz=\"10\"/>"
                                  "<font name=\"Liberation Sans\" sz=\"20\"/></fonts>"
                                  "<styles><style fontIdx=\"0\"/><style fontIdx=\"1\" bkColor=\"00FFFF\"/></styles></styles>";
    archive.Parts["components.xml"] =
        "<components><components><c t=\"c\" h=\"Up\" d=\"Up\" sort=\"1\"/><c t=\"c\" h=\"Down\" d=\"Down\" sort=\"2\"/>"
        "<c t=\"a\" h=\"Notes\" d=\"Notes\"/><c t=\"a\" h=\"Film\" d=\"Film\"/><c t=\"a\" h=\"Rien\" d=\"Rien\"/>"
        "</components></components>";
    const QByteArray items = "<v t=\"3\">Zinc</v><v t=\"3\">\xC3\x89lectricit\xC3\xA9</v><v t=\"3\">eau</v>"
                             "<v t=\"3\">Bois</v><v t=\"3\">Acier</v>";
    archive.Parts["sheets/sheet0.xml"] =
        "<sheet><view grid=\"1\" headers=\"1\"><cols ppi=\"96\" sz=\"64\"><c span=\"2\" sz=\"300\"/></cols>"
        "<rows ppi=\"96\" sz=\"96\"/></view>"
        "<datasources><d c=\"B1\" t=\"4\">" + items + "</d><d c=\"B2\" t=\"4\">" + items + "</d></datasources>"
        "<rows><row r=\"1\"><c c=\"2\" q=\"0\" d=\"0\"/></row><row r=\"2\"><c c=\"2\" q=\"1\" d=\"1\"/></row>"
        "<row r=\"4\"><c c=\"2\" q=\"2\" s=\"1\"/></row><row r=\"5\"><c c=\"2\" q=\"3\" s=\"1\"/></row>"
        "<row r=\"6\"><c c=\"2\" q=\"4\" s=\"1\"/></row></rows></sheet>";
    archive.Extra.push_back({"answers/##root##.xml", "<a><c i=\"2\"><r a=\"0\"><v t=\"3\">notes.txt</v></r></c>"
                                                     "<c i=\"3\"><r a=\"1\"><v t=\"3\">film.mp4</v></r></c></a>"});
    archive.Extra.push_back({"answers/medias/0", "quelques notes\n"});
    archive.Extra.push_back({"answers/medias/1", "not really a film"});
    return archive.Pack();
}

// The items of the list of B`row` as it opens under Alt+Down.
QStringList OpenedList(TfrmHxQstViewer& viewer, int row)
{
    TssSheetView& view = *viewer.Shown()->View();
    TssWorkbook& workbook = viewer.Questionnaire().Workbook();
    workbook.SelectCell(workbook.GetSheet(0), 1, row - 1, false);
    view.setFocus();
    const auto key = [&](int code, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &view, Qt::Key(code), modifiers);
        QApplication::processEvents();
    };
    // A key on a view that has just taken the focus only clears that state.
    key(Qt::Key_Shift, Qt::NoModifier);
    key(Qt::Key_Down, Qt::AltModifier);
    QStringList items;
    EXPECT_EQ(view.CurrentEditor(), &view.ListEditor());
    if (view.CurrentEditor() != &view.ListEditor())
        return items;
    TssInplaceCombo& list = view.ListEditor();
    EXPECT_TRUE(list.IsListOpen());
    for (int i = 0; i < list.count(); ++i)
        items << list.itemText(i);
    list.hidePopup();
    key(Qt::Key_Escape, Qt::NoModifier);
    return items;
}

class ViewerLists : public ::testing::TestWithParam<int>, protected TViewerRun {};

// "StringComparerMode" 0 (the user's locale) and 1 (the invariant one) sort
// accented capitals with their letter whatever the case; 2 (ordinal) sorts
// by code units, capitals first and accented letters last.
TEST_P(ViewerLists, AFixedListSortsAsTheDocumentComparesTexts)
{
    const int mode = GetParam();
    const QStringList up = mode == 2 ? QStringList{"Acier", "Bois", "Zinc", "eau", "\u00C9lectricit\u00E9"}
                                     : QStringList{"Acier", "Bois", "eau", "\u00C9lectricit\u00E9", "Zinc"};
    QStringList down = up;
    std::reverse(down.begin(), down.end());
    EXPECT_TRUE(RunOn(QStringLiteral("listes.qstx"), CellsQuestionnaire(mode), [&](TfrmHxQstViewer& viewer) {
        viewer.resize(700, 500);
        QApplication::processEvents();
        ASSERT_NE(viewer.Shown(), nullptr);
        EXPECT_EQ(OpenedList(viewer, 1), up);
        EXPECT_EQ(OpenedList(viewer, 2), down);
        EXPECT_EQ(dialogs, QStringList());
    }));
    EXPECT_EQ(dialogs, QStringList());
}

INSTANTIATE_TEST_SUITE_P(ComparerModes, ViewerLists, ::testing::Values(0, 1, 2));

class ViewerAttachmentCells : public ::testing::TestWithParam<int>, protected TViewerRun {
protected:
    void SetUp() override
    {
        store->WriteInteger(QStringLiteral("Software\\Ombrel\\HXClient"), "IHMLanguage", GetParam());
        // A desktop theme that has icons for text and video files, where installed.
        themed = QDir(QStringLiteral("/usr/share/icons/Adwaita")).exists();
        if (themed) {
            savedTheme = QIcon::themeName();
            savedPaths = QIcon::themeSearchPaths();
            // The offscreen platform looks for themes in the program's resources alone.
            QIcon::setThemeSearchPaths(savedPaths + QStringList{QStringLiteral("/usr/share/icons")});
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        }
    }
    void TearDown() override
    {
        if (themed) {
            QIcon::setThemeName(savedTheme);
            QIcon::setThemeSearchPaths(savedPaths);
        }
    }

    bool themed = false;
    QString savedTheme;
    QStringList savedPaths;
};

// The pixels of `rect` in `shot`.
QImage Part(const QImage& shot, const TRect& rect)
{
    return shot.copy(QRect(rect.Left, rect.Top, RectWidth(rect), RectHeight(rect)));
}

// The rows of `image` holding a pixel far from `background`.
int InkHeight(const QImage& image, const QColor& background)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) > 200) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    return first < 0 ? 0 : last - first + 1;
}

TEST_P(ViewerAttachmentCells, TheNameInTheCellsFontUnderItsTypesIconWithoutAWhiteSquare)
{
    const bool english = GetParam() == lgEnglish;
    EXPECT_TRUE(RunOn(QStringLiteral("pieces.qstx"), CellsQuestionnaire(0), [&](TfrmHxQstViewer& viewer) {
        viewer.resize(800, 700);
        QApplication::processEvents();
        ASSERT_NE(viewer.Shown(), nullptr);
        TssSheetView& view = *viewer.Shown()->View();
        // Copies: each look at the view lays it out again.
        std::vector<TssInfoBrick> bricks;
        for (int row = 4; row <= 6; ++row) {
            const TssInfoBrick* brick = BrickOf(view, 2, row);
            ASSERT_NE(brick, nullptr) << row;
            bricks.push_back(*brick);
        }
        const TssInfoBrick* notes = &bricks[0];
        const TssInfoBrick* film = &bricks[1];
        const TssInfoBrick* empty = &bricks[2];
        const QImage shot = view.grab().toImage();
        // The cell's colour, at its bottom left, away from the buttons, the icon and the name.
        const QColor background = shot.pixelColor(notes->CellRect.Left + 4, notes->CellRect.Bottom - 4);
        ASSERT_NE(background, QColor(Qt::white));

        // The name is laid out and drawn in the cell's 20-point font, not in a fixed small one.
        const QFont font = notes->Text.Font;
        EXPECT_GE(QFontInfo(font).pixelSize(), 24);
        const QFontMetrics metrics(font);
        for (const TssInfoBrick* brick : {notes, film}) {
            ASSERT_EQ(brick->Images.size(), 4u);
            EXPECT_EQ(RectHeight(brick->Images[2]), metrics.height());
            EXPECT_GT(InkHeight(Part(shot, brick->Images[2]), background), 16);
        }
        EXPECT_EQ(RectWidth(notes->Images[2]), metrics.horizontalAdvance(QStringLiteral("notes.txt")));
        ASSERT_EQ(empty->Images.size(), 3u);
        const QString nothing = english ? QStringLiteral("(empty)") : QStringLiteral("(vide)");
        EXPECT_EQ(RectWidth(empty->Images[2]), metrics.horizontalAdvance(nothing));
        EXPECT_EQ(RectHeight(empty->Images[2]), metrics.height());
        EXPECT_GT(InkHeight(Part(shot, empty->Images[2]), background), 16);

        // The icon shows the cell's colour where a white square stood, and something of its own.
        QList<QImage> icons;
        for (const TssInfoBrick* brick : {notes, film}) {
            const QImage icon = Part(shot, brick->Images[3]);
            ASSERT_FALSE(icon.isNull());
            int white = 0, cell = 0, other = 0;
            for (int y = 0; y < icon.height(); ++y)
                for (int x = 0; x < icon.width(); ++x) {
                    const QColor c = icon.pixelColor(x, y);
                    (c == QColor(Qt::white) ? white : c == background ? cell : other)++;
                }
            EXPECT_EQ(white, 0);
            EXPECT_GT(cell, 0);
            EXPECT_GT(other, 0);
            icons << icon;
        }
        // Each type its own icon, where the theme has one for each.
        if (themed)
            EXPECT_NE(icons[0], icons[1]);
        EXPECT_EQ(dialogs, QStringList());
    }));
}

INSTANTIATE_TEST_SUITE_P(Languages, ViewerAttachmentCells, ::testing::Values(int(lgFrench), int(lgEnglish)),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == lgFrench ? std::string("French") : std::string("English");
                         });

} // namespace
