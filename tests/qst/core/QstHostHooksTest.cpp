/*
 * Puts to a questionnaire's workbook host, by direct calls, the questions a spreadsheet view has
 * about its cells: scroll values, verdicts on input, named lists, marks, hints, image rectangles,
 * printing. A test binds components to cells of the fixture's sheet, puts texts in them, then
 * calls the host and compares its answer. In answer mode an accepted input also leaves an entry on
 * the cancel stack and sets the Modified flag, while a refused one changes neither. Design mode is
 * tried on a second questionnaire made within the test.
 */
#include "QstDesktopDouble.h"
#include "QstSheetFixture.h"

#include "qst/core/interaction/QstAttachment.h"
#include "qst/core/document/QstCancelStack.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstPattern.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstTexts.h"
#include "qst/core/document/QstWorkbook.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/objects/ssBasedObject.h"
#include "spreadsheet/model/objects/ssDataSource.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/styles/ssCellStyle.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <optional>

namespace {

// Names are measured in a font: the view's application is there while a test
// asks, and gone after it, as other tests check what happens without one.
class TGuiApplicationWhileTesting {
public:
    TGuiApplicationWhileTesting()
    {
        // QGuiApplication keeps referring to argc and argv for as long as it lives, so they are
        // static rather than locals of this constructor.
        static int argc = 1;
        static char name[] = "qst_core_tests";
        static char* argv[] = {name, nullptr};
        // Qt admits one application object at a time. One that is already there is used as it is,
        // and m_application stays empty, so that the destructor leaves it alone.
        if (!QGuiApplication::instance())
            m_application.emplace(argc, argv);
    }

private:
    std::optional<QGuiApplication> m_application;
};

class QstHostHooks : public QstSheetTest {
protected:
    void Select(int col, int row)
    {
        sheet->Selection().Clear();
        // Tests count columns and rows from 1, the selection from 0, with both ends included: cell
        // (4, 2) becomes {3, 1, 3, 1}.
        sheet->Selection().Add(TRect{col - 1, row - 1, col - 1, row - 1});
        sheet->Selection().UpdateKind();
    }
    bool Mark(int col, int row)
    {
        return host().CellMark(sheet, ssPoint(col, row));
    }
    static TQstWorkbookHost& HostOf(TQuestionnaire& questionnaire)
    {
        return static_cast<TQstWorkbookHost&>(questionnaire.Workbook().Host());
    }
    TQstWorkbookHost& host() { return HostOf(q); }
    // The three things a refused input leaves as they were.
    void ExpectNothingRecorded(int col, int row, const QString& text)
    {
        EXPECT_EQ(Text(col, row), text);
        // Compared with zero and not with an earlier count, so this helper fits only before the
        // test's first accepted input. Texts put in by the test itself do not count as inputs.
        EXPECT_EQ(q.CancelStack().Count(), 0);
        EXPECT_FALSE(q.Modified);
    }

    QTemporaryDir folder;
    // Built from the folder's path, so it must stay declared after the folder: members are made in
    // the order of their declaration and destroyed in reverse.
    TQstLogCapture log{folder.path()};
    TQstDesktopScope desktop;
};

TEST_F(QstHostHooks, ScrollBarStepsClampAndRecord)
{
    auto* bar = Bind<TQstComponentScrollBar>(2, 2, QStringLiteral("Level"));
    bar->Min = 0;
    bar->Max = 10;
    bar->Increment = 3;
    Put(2, 2, QStringLiteral("10"));
    const std::optional<TssScrollValues> values = host().ScrollValues(sheet, ssPoint(2, 2));
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(values->Position, 10);
    EXPECT_EQ(values->Maximum, 10);
    EXPECT_EQ(values->Minimum, 0);
    EXPECT_FALSE(values->Vertical);
    // Up at the maximum, or dragged to where it is: refused, nothing recorded.
    struct Case {
        bool dragging;
        double value;
        // In the calls of this test that do not drag, 2 steps up and 0 steps down; those that drag
        // pass 1.
        int part;
    };
    // Each of the three ends at 10, which the cell already holds: 10 + 3 is clamped to 10, a drag
    // to 10 stays there, and a drag to 250 is clamped to 10.
    for (const Case& c : {Case{false, 10, 2}, Case{true, 10, 1}, Case{true, 250, 1}}) {
        EXPECT_FALSE(host().NumberChange(sheet, ssPoint(2, 2), c.value, c.dragging, c.part).Accepted);
        ExpectNothingRecorded(2, 2, QStringLiteral("10"));
    }
    // Down by the increment, then dragged below the minimum.
    TssVerdict<double> verdict = host().NumberChange(sheet, ssPoint(2, 2), 10, false, 0);
    // 10 less the increment of 3 gives 7, within the range, so the step is recorded.
    EXPECT_TRUE(verdict.Accepted);
    EXPECT_EQ(verdict.Value, 7);
    EXPECT_EQ(q.CancelStack().Count(), 1);
    EXPECT_TRUE(q.Modified);
    // -40 is clamped to the minimum, 0. Unlike the drag to 250 this changes the value, so it is
    // accepted, and the verdict carries the clamped value, not the one asked for.
    verdict = host().NumberChange(sheet, ssPoint(2, 2), -40, true, 1);
    EXPECT_TRUE(verdict.Accepted);
    EXPECT_EQ(verdict.Value, 0);
    // Other cells are no scroll bars.
    EXPECT_FALSE(host().NumberChange(sheet, ssPoint(5, 5), 0, false, 0).Accepted);
}

TEST_F(QstHostHooks, NamedListsAcrossPatterns)
{
    // "City" is bound in both patterns, P and Q, and "Zip" in Q alone: the first needs a pattern's
    // name before it, the second does not.
    Bind<TQstComponentEdit>(3, 3, QStringLiteral("City"));
    Bind<TQstComponentEdit>(5, 10, QStringLiteral("City"));
    Bind<TQstComponentEdit>(6, 10, QStringLiteral("Zip"));
    Pattern(QStringLiteral("<p s=\"0\" name=\"P\" range=\"C3:D4\"/>"))->AppendItems(2);
    Pattern(QStringLiteral("<p s=\"0\" name=\"Q\" range=\"E10:F10\"/>"));
    q.BuildPatternNameIndex();
    TSheetDependency range = host().NamedList(sheet, QStringLiteral("City"));
    EXPECT_FALSE(range.IsValid());
    EXPECT_TRUE(log.lines.contains(QStringLiteral(
        "4 OnDataSourceAskQst: skipping source \"City\" from \"S\": ambiguous name should have pattern name")))
        << log.lines.join('\n').toStdString();
    // The lower case p finds the pattern "P": pattern names are matched without regard to case.
    range = host().NamedList(sheet, QStringLiteral("p?City"));
    ASSERT_TRUE(range.IsValid());
    EXPECT_EQ(range.SheetName, "S");
    // The two appended items follow the first without a gap, so the range ends at row 3 + 3 * 2 -
    // 1 = 8.
    EXPECT_EQ(range.Range, ssRect(3, 3, 3, 8)); // three items of two rows
    range = host().NamedList(sheet, QStringLiteral("Zip"));
    EXPECT_EQ(range.Range, ssRect(6, 10, 6, 10));
    range = host().NamedList(sheet, QStringLiteral("R?City"));
    EXPECT_FALSE(range.IsValid());
    EXPECT_TRUE(log.lines.contains(QStringLiteral("4 OnDataSourceAskQst: no pattern named \"R\" found for \"R?City\"")));
    // Design mode resolves nothing.
    TQuestionnaire design(TQuestionnaire::Design);
    auto* other = design.Workbook().AddQstSheet(QStringLiteral("S"));
    range = HostOf(design).NamedList(other, QStringLiteral("p?City"));
    EXPECT_FALSE(range.IsValid());
}

TEST_F(QstHostHooks, BlankSingleItemIsUnmarkedUntilOneInput)
{
    Bind<TQstComponentEdit>(1, 3, QStringLiteral("A"))->SetMandatory(true);
    Bind<TQstComponentEdit>(2, 3, QStringLiteral("B"))->SetMandatory(true);
    // D1 lies outside the pattern set up below, so AllowEmpty has no say in its mark.
    Bind<TQstComponentEdit>(4, 1, QStringLiteral("Alone"))->SetMandatory(true);
    TQstPatternBuilder* pattern = Pattern(QStringLiteral("<p s=\"0\" name=\"P\" range=\"A3:B3\"/>"));
    pattern->AllowEmpty = true;
    EXPECT_FALSE(Mark(1, 3));
    EXPECT_FALSE(Mark(2, 3));
    EXPECT_TRUE(Mark(4, 1));
    // One input makes the item count as begun: A3 is filled and needs no mark, while B3, still
    // blank and mandatory, gets one.
    Put(1, 3, QStringLiteral("x"));
    EXPECT_FALSE(Mark(1, 3));
    EXPECT_TRUE(Mark(2, 3));
    // Without the setting the blank item is marked too.
    Put(1, 3, QString());
    pattern->AllowEmpty = false;
    EXPECT_TRUE(Mark(1, 3));
    // The first tool button follows the mark of the single selected cell.
    Select(1, 3);
    EXPECT_TRUE(host().ToolEnabled(sheet));
    EXPECT_FALSE(host().AltToolEnabled(sheet)); // the pattern neither adds nor deletes items
    // Adding items is enough for the second button; deleting them need not be allowed too.
    pattern->AddLine = true;
    EXPECT_TRUE(host().AltToolEnabled(sheet));
    // D2 has neither a component nor a pattern, so both buttons go off.
    Select(4, 2);
    EXPECT_FALSE(host().ToolEnabled(sheet));
    EXPECT_FALSE(host().AltToolEnabled(sheet));
}

TEST_F(QstHostHooks, RefusedInputsLeaveCellStackAndFlag)
{
    auto* number = Bind<TQstComponentEdit>(2, 2, QStringLiteral("Age"));
    number->Constraint.Kind = TQstEditConstraint::Integer;
    auto* name = Bind<TQstComponentEdit>(3, 5, QStringLiteral("Name"));
    TQstPatternBuilder* pattern = Pattern(QStringLiteral("<p s=\"0\" name=\"P\" range=\"C5:C5\"/>"));
    // With the name as its key, the pattern refuses a second item of the same name. The item
    // appended next is at C6, where the test tries it.
    pattern->Key().AddComponent(name);
    pattern->AppendItems(1);
    Put(3, 5, QStringLiteral("Smith"));
    Put(2, 2, QStringLiteral("40"));
    struct Case {
        int col, row;
        const char* text;
        const char* before;
    };
    // "forty" breaks the integer constraint. "smith" in C6 repeats the key "Smith" of C5, which
    // shows that keys are compared without regard to case.
    for (const Case& c : {Case{2, 2, "forty", "40"}, Case{3, 6, "smith", ""}}) {
        SCOPED_TRACE(c.text);
        desktop.boxes->Texts.clear();
        // ValidateEdit is given no cell: the selection tells it which one the text is for.
        Select(c.col, c.row);
        EXPECT_FALSE(host().ValidateEdit(sheet, QString::fromUtf8(c.text)).Accepted);
        EXPECT_EQ(desktop.boxes->Texts.size(), 1);
        ExpectNothingRecorded(c.col, c.row, QString::fromUtf8(c.before));
    }
    // Accepted: an undo entry captioned from the text and the cell, and the flag.
    Select(3, 6);
    EXPECT_TRUE(host().ValidateEdit(sheet, QStringLiteral("Jones")).Accepted);
    // ValidateEdit itself pushes the entry, so a failure that comes later has to take it off
    // again, as FormulaError does below.
    ASSERT_EQ(q.CancelStack().Count(), 1);
    EXPECT_EQ(q.CancelStack().Top().Caption, QstInputUndoCaption(3, 6, QStringLiteral("Jones")));
    EXPECT_TRUE(q.Modified);
    // An invalid formula drops that entry, with its box.
    desktop.boxes->Texts.clear();
    host().FormulaError(sheet, ssPoint(3, 6), QStringLiteral("=SUM("));
    EXPECT_EQ(q.CancelStack().Count(), 0);
    EXPECT_EQ(desktop.boxes->Texts, QStringList{"Cette formule est invalide."});
}

TEST_F(QstHostHooks, DesignModeMarksModifiedWithoutUndo)
{
    TQuestionnaire design(TQuestionnaire::Design);
    auto* other = design.Workbook().AddQstSheet(QStringLiteral("S"));
    auto* c = new TQstComponentEdit(&design);
    design.SetCellComponent(*other, ssPoint(1, 1), c);
    // Cell (1, 1) counted from 0. Select is no help here, as it works on the fixture's sheet and
    // not on this one.
    other->Selection().Add(TRect{0, 0, 0, 0});
    EXPECT_TRUE(HostOf(design).ValidateEdit(other, QStringLiteral("x")).Accepted);
    EXPECT_TRUE(design.Modified);
    EXPECT_EQ(design.CancelStack().Count(), 0);
}

TEST_F(QstHostHooks, RadioGroupsAndCheckBoxes)
{
    auto* radio = Bind<TQstComponentRadiogroup>(2, 2, QStringLiteral("Choice"));
    radio->Columns = 0;
    const TssCell cell(sheet, 2, 2);
    TssCell(sheet, 2, 2).SetDataSource(sheet->AddDataSource(
        TssDataSource::CreateFixedList(cell, {QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")})));
    const std::optional<TssButtonText> buttons = host().ButtonText(sheet, ssPoint(2, 2));
    ASSERT_TRUE(buttons.has_value());
    // Columns was set to 0 above and is reported as 1.
    EXPECT_EQ(buttons->Columns, 1);
    EXPECT_EQ(buttons->Items, 3);
    Put(2, 2, QStringLiteral("Green"));
    const std::optional<TssListItems> items = host().ListItems(sheet, ssPoint(2, 2));
    ASSERT_TRUE(items.has_value());
    EXPECT_EQ(items->Captions, (QStringList{"Red", "Green", "Blue"}));
    // Items are counted from 0: "Green" is 1, and the 2 selected next is "Blue", whose text, not
    // its number, goes into the undo caption.
    EXPECT_EQ(items->Selected, 1);
    EXPECT_TRUE(host().ListItemSelect(sheet, ssPoint(2, 2), 2).Accepted);
    ASSERT_EQ(q.CancelStack().Count(), 1);
    EXPECT_EQ(q.CancelStack().Top().Caption, QstInputUndoCaption(2, 2, QStringLiteral("Blue")));

    auto* box = Bind<TQstComponentCheckBox>(3, 3, QStringLiteral("Agree"));
    box->Title = QStringLiteral("I agree");
    for (const char* input : {"1", "TRUE", "0", "FALSE", ""}) {
        Put(3, 3, QString::fromUtf8(input));
        const std::optional<TssCheckText> check = host().CheckText(sheet, ssPoint(3, 3));
        ASSERT_TRUE(check.has_value());
        EXPECT_EQ(check->Caption, "I agree");
        EXPECT_EQ(check->Checked, QByteArray(input) == "1" || QByteArray(input) == "TRUE") << input;
    }
    EXPECT_TRUE(host().CheckToggle(sheet, ssPoint(3, 3), true).Accepted);
    // One entry from the radio group and one from this toggle.
    EXPECT_EQ(q.CancelStack().Count(), 2);
}

TEST_F(QstHostHooks, ContentQueriesHintsClicksAndNotices)
{
    Bind<TQstComponentAttachment>(2, 2, QStringLiteral("File"));
    // -1 means that the cell is no attachment, 0 that it is one with nothing stored.
    EXPECT_EQ(host().AttachmentSize(sheet, ssPoint(1, 1)), -1);
    EXPECT_EQ(host().AttachmentSize(sheet, ssPoint(2, 2)), 0);
    EXPECT_TRUE(host().CellHashInfo(sheet, ssPoint(2, 2), QByteArray()).isEmpty());
    // The file's bytes are kept in the cell's info, apart from the cell's text, which holds the
    // file name in the tests below.
    sheet->GetCellInfo(2, 2)->SetContent("12345678");
    EXPECT_EQ(host().AttachmentSize(sheet, ssPoint(2, 2)), 8);
    // The answer is the stored content alone: the bytes passed in are neither kept nor added to.
    EXPECT_EQ(host().CellHashInfo(sheet, ssPoint(2, 2), QByteArray("so far")), "12345678");

    EXPECT_TRUE(host().CellHint(sheet, ssPoint(2, 2)).isEmpty());

    auto* link = Bind<TQstComponentHyperlink>(4, 4, QStringLiteral("Link"));
    (void)link;
    auto made = std::make_unique<TssHyperlink>(TssCell(sheet, 4, 4));
    made->SetFormulaText(QStringLiteral("=\"https://example.org\""), q.Workbook().FormatSettings(), flEN);
    TssCell(sheet, 4, 4).SetHyperlink(sheet->AddHyperlink(std::move(made)));
    // This cell has no hyperlink, so the click leaves no line in the log compared below.
    host().CellClick(sheet, ssPoint(2, 2));
    host().CellClick(sheet, ssPoint(4, 4));
    host().OnInputDone(q.Workbook());
    EXPECT_EQ(desktop.desktop->log, (QStringList{"open https://example.org", "notify 0x403 0"}));
}

TEST_F(QstHostHooks, AttachmentRectanglesAtTwoZooms)
{
    const TGuiApplicationWhileTesting gui;
    auto* file = Bind<TQstComponentAttachment>(2, 2, QStringLiteral("File"));
    // 200 wide and 80 high, with its centre at (200, 90): the expected rectangles below are worked
    // out from these numbers.
    const TRect cell{100, 50, 300, 130};
    const auto images = [&](double zoom) {
        return host().CellImages(sheet, ssPoint(2, 2), zoom, cell, QFont());
    };
    const auto rect = [](int l, int t, int r, int b) { return TRect{l, t, r, b}; };
    for (double zoom : {1.0, 1.5}) {
        SCOPED_TRACE(zoom);
        // The side of a button is 18 times the zoom. The margins of 2 around the buttons do not
        // grow with it.
        const int s = zoom == 1.0 ? 18 : 27;
        // Nothing stored: the buttons and "(vide)" centred.
        std::vector<TRect> r = images(zoom);
        ASSERT_EQ(r.size(), 3u);
        // Right and Bottom are the last pixel here: at zoom 1 the button runs from 280 to 297, and
        // the second one from 260 to 277.
        EXPECT_EQ(r[0], rect(300 - s - 2, 52, 300 - s - 2 + s - 1, 52 + s - 1));
        EXPECT_EQ(r[1], rect(300 - 2 * s - 4, 52, 300 - 2 * s - 4 + s - 1, 52 + s - 1));
        EXPECT_NEAR((r[2].Left + r[2].Right) / 2, 200, 1);
        // A name stored: its icon centred, the name under it.
        sheet->GetCellInfo(2, 2)->SetContent("data");
        Put(2, 2, QStringLiteral("report.pdf"));
        r = images(zoom);
        ASSERT_EQ(r.size(), 4u);
        const int i = zoom == 1.0 ? 16 : 24;
        EXPECT_EQ(RectWidth(r[3]), i - 1);
        // An icon of 16 centred on 90 covers 82 to 97, whose middle in whole numbers is 89; one of
        // 24 covers 78 to 101 and gives 89 too.
        EXPECT_EQ((r[3].Top + r[3].Bottom) / 2, 90 - (i % 2 == 0 ? 1 : 0));
        EXPECT_GT(r[2].Top, 90);
        for (const TRect& each : r)
            EXPECT_TRUE(RectContainsRect(cell, each));
        // Name and bytes are both emptied, so that the next zoom starts again from a cell with
        // nothing stored.
        Put(2, 2, QString());
        sheet->GetCellInfo(2, 2)->SetContent(QByteArray());
    }
    // Read-only without save icon: no buttons at all; design mode: one centred button.
    file->ReadOnly = true;
    file->NoSaveIcon = true;
    std::vector<TRect> r = images(1.0);
    // Buttons that are not shown keep their places as empty rectangles, so the name and the icon
    // stay at indexes 2 and 3.
    EXPECT_EQ(r[0], TRect{});
    EXPECT_EQ(r[1], TRect{});
    TQuestionnaire design(TQuestionnaire::Design);
    auto* other = design.Workbook().AddQstSheet(QStringLiteral("S"));
    design.SetCellComponent(*other, ssPoint(2, 2), new TQstComponentAttachment(&design));
    const std::vector<TRect> one = HostOf(design).CellImages(other, ssPoint(2, 2), 1.5, cell, QFont());
    // The side is 27 at this zoom: (100 + 300 - 27) / 2 gives 186 and (50 + 130 - 27) / 2 gives
    // 76, both rounded down.
    EXPECT_EQ(one, (std::vector<TRect>{rect(186, 76, 213, 103)}));
    // A picture drawn instead of the icon: natural size when it fits, else kept in proportion or stretched.
    file->ReadOnly = false;
    file->DrawImageInsteadOfIcon = true;
    QImage picture(100, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    sheet->GetCellInfo(2, 2)->SetContent(PngBytes(picture));
    Put(2, 2, QStringLiteral("red.png"));
    // Pictures give their edges, not their last pixel: 100 x 20 centred on (200, 90) runs from 150
    // to 250 and from 80 to 100.
    EXPECT_EQ(images(1.0)[2], rect(150, 80, 250, 100));
    EXPECT_EQ(images(3.0)[2], rect(100, 50, 300, 110)); // 300 x 60 at the top-left, clipped
    file->KeepImageProportion = true;
    // 300 x 60 is brought down to the cell's width, 200 x 40, and centred: 90 - 20 = 70 to 110.
    EXPECT_EQ(images(3.0)[2], rect(100, 70, 300, 110));
    file->KeepImageProportion = false;
    file->Stretch = true;
    EXPECT_EQ(images(1.0)[2], cell);
    // Undecodable bytes: the name and the icon.
    sheet->GetCellInfo(2, 2)->SetContent("not a picture");
    // Two buttons, the name and the icon; a picture that can be drawn gives three rectangles, as
    // it takes the place of both.
    EXPECT_EQ(images(1.0).size(), 4u);
}

// From format 6 on, a picture smaller than its cell goes to the edges the
// cell's explicit alignment names; before, and with other alignments, it is centred.
TEST_F(QstHostHooks, PictureFollowsTheCellAlignmentFromFormatSix)
{
    const TGuiApplicationWhileTesting gui;
    auto* file = Bind<TQstComponentAttachment>(2, 2, QStringLiteral("File"));
    file->DrawImageInsteadOfIcon = true;
    QImage picture(100, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    sheet->GetCellInfo(2, 2)->SetContent(PngBytes(picture));
    Put(2, 2, QStringLiteral("red.png"));
    const TRect cell{100, 50, 300, 130};
    struct Case {
        int version;
        uint8_t horz, vert;
        bool keepProportion;
        TRect expected;
    };
    // At its own size the picture leaves 100 free across and 60 down, so right and bottom start at
    // 200 and 110. Each direction is settled by itself: haGeneral names no edge and stays centred
    // while vaTop still moves the picture up.
    const Case cases[] = {
        {7, haLeft, vaTop, false, {100, 50, 200, 70}},
        {6, haRight, vaBottom, false, {200, 110, 300, 130}},
        {6, haCenter, vaCenter, false, {150, 80, 250, 100}},
        {6, haGeneral, vaTop, false, {150, 50, 250, 70}},
        {5, haLeft, vaTop, false, {150, 80, 250, 100}},
        {5, haRight, vaBottom, false, {150, 80, 250, 100}},
        // Scaled to the cell's width: only the height has room to move.
        {7, haRight, vaBottom, true, {100, 90, 300, 130}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " " << int(c.horz) << " " << int(c.vert));
        q.Properties().FormatVersion = c.version;
        file->KeepImageProportion = c.keepProportion;
        // Stretch and the kept proportion together enlarge a picture that would fit: 100 x 20
        // becomes 200 x 40, which at the bottom runs from 90 to 130.
        file->Stretch = c.keepProportion;
        TssCellStyle style(&q.Workbook().StyleCache(), 1, 1, &sheet->Cells());
        style.SetHorzAlign(c.horz);
        style.SetVertAlign(c.vert);
        const std::vector<TRect> rects = host().CellImages(sheet, ssPoint(2, 2), 1.0, cell, QFont());
        ASSERT_EQ(rects.size(), 3u);
        EXPECT_EQ(rects[2], c.expected);
    }
}

// Printed, an attachment cell shows in answer mode its content without the
// buttons, and in design mode its button alone; other cells are not its business.
TEST_F(QstHostHooks, PrintedAttachmentsShowTheContentOrTheButton)
{
    const TGuiApplicationWhileTesting gui;
    LoadAttachmentBitmaps();
    // Frees the shared icons however the test ends. Declared after the application, it is
    // destroyed before it, so the icons go while the application is still there.
    struct TFreeIcons {
        ~TFreeIcons() { FreeAttachmentBitmaps(); }
    } freeIcons;
    const TRect cell{0, 0, 200, 80};
    // Where the printed image is not white.
    const auto inked = [&](TQuestionnaire& questionnaire, TssSheet* on, bool& drawn) {
        QImage image(200, 80, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font;
        font.setPixelSize(12);
        drawn = static_cast<TQstWorkbookHost&>(questionnaire.Workbook().Host())
                    .PrintImages(on, painter, cell, font, Qt::black, 2, 2);
        // Painting ends before the pixels are read, so that all of it has reached the image.
        painter.end();
        // Starts null and grows by each pixel that is not white, so it stays null when nothing was
        // drawn.
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    ink |= QRect(x, y, 1, 1);
        return ink;
    };
    bool drawn = false;
    // No component is bound to the cell yet: the host draws nothing and says so through its
    // result.
    EXPECT_TRUE(inked(q, sheet, drawn).isNull());
    EXPECT_FALSE(drawn);
    Bind<TQstComponentAttachment>(2, 2, QStringLiteral("File"));
    sheet->GetCellInfo(2, 2)->SetContent("data");
    Put(2, 2, QStringLiteral("report.pdf"));
    QRect ink = inked(q, sheet, drawn);
    EXPECT_TRUE(drawn);
    // The icon and the name under it, centred; nothing at the top right where the buttons are on screen.
    EXPECT_FALSE(ink.isNull());
    // 180 is where the first button would start on screen at zoom 1.
    EXPECT_LT(ink.right(), 200 - 18 - 2);
    EXPECT_NEAR(ink.center().x(), 100, 3);
    TQuestionnaire design(TQuestionnaire::Design);
    auto* other = design.Workbook().AddQstSheet(QStringLiteral("S"));
    design.SetCellComponent(*other, ssPoint(2, 2), new TQstComponentAttachment(&design));
    ink = inked(design, other, drawn);
    EXPECT_TRUE(drawn);
    // A button of 18 centred in 200 x 80 starts at (91, 31). QRect::contains is false for a null
    // rectangle, so this also requires that something was drawn.
    EXPECT_TRUE(QRect(91, 31, 18, 18).contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
}

} // namespace

