/*
 * Checks which text, colour and style record GetDisplayInfo reports for a cell. Prepare gives A1 a
 * green font, so a colour from the number format, red or blue, can be told from a fall back to the
 * font. Further tests add shown formulas and a conditional format, and the last one sorts data
 * sources into static and dynamic.
 */
#include "CellTestFixture.h"

#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/calc/numfmt/NumberFormatter.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/model/mfc/ssMFC.h"
#include "spreadsheet/model/objects/ssDataSource.h"
#include "spreadsheet/model/styles/ssStyleEditors.h"
#include "spreadsheet/model/values/ssValue.h"

namespace {

// Blue sits in the high byte and red in the low one, the reverse of web colour order.
constexpr TssColor kGreen = 0x008000;
constexpr TssColor kRed = 0x0000FF;
constexpr TssColor kBlue = 0xFF0000;

class DisplayInfoTest : public CellFixture {
protected:
    DisplayInfoTest()
    {
        InstallCalculationEngine();
        TOperatorCharTable::Initialize();
    }
    // A1 with a green font, the format and the value.
    TssCell Prepare(const char* format, TssValuePtr value)
    {
        TssCell a1(sheet, 1, 1);
        // Style positions count from 0, so (0, 0) is the same A1 that the handle calls (1, 1).
        TssCellStyle style(cache, 0, 0, &sheet->Cells());
        TssFont* font = style.GetFont();
        // SetFont takes all attributes at once, so the present name and size are passed back in.
        font->SetFont(font->GetName(), font->GetSize(), 0, 0, 0, kGreen);
        a1.SetNumberFormat(workbook.NumberFormatter().RegisterFormat(QString::fromLatin1(format)));
        a1.SetValue(std::move(value));
        return a1;
    }
};

TEST_F(DisplayInfoTest, TheFormatColourWinsOverTheFontExceptOnErrors)
{
    struct Case {
        const char* what;
        const char* format;
        // A maker and not a value: the table is const, so a value held in it could not be moved
        // into the cell.
        TssValuePtr (*value)();
        const char* text;
        TssColor color;
    };
    // The error case colours all four sections red, so green there can only be the font's. The
    // empty cell also keeps green, despite its [Blue] section.
    const Case cases[] = {
        {"red negative section", "0;[Red]-0", [] { return TssValue::CreateNumber(-5); }, "-5", kRed},
        {"positive section without colour", "0;[Red]-0", [] { return TssValue::CreateNumber(5); }, "5", kGreen},
        {"text section", "0;0;0;[Blue]@", [] { return TssValue::CreateString(QStringLiteral("abc")); }, "abc", kBlue},
        {"error under a coloured format", "[Red]0;[Red]-0;[Red]0;[Red]@", [] { return TssValue::CreateError(errDiv0); },
         "#DIV/0!", kGreen},
        {"empty cell", "[Blue]0", [] { return TssValuePtr(); }, "", kGreen},
    };
    for (const Case& c : cases) {
        TssCell a1 = Prepare(c.format, c.value());
        TssMFCCellResult result;
        // Filled with another number first, so that -1 afterwards proves the call resets it.
        result.IconSet = 4;
        QString text;
        a1.GetDisplayInfo(result, text);
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.what;
        EXPECT_EQ(result.TextColor, c.color) << c.what;
        EXPECT_EQ(result.StyleRec, a1.GetStyleRec()) << c.what;
        EXPECT_EQ(result.IconSet, -1) << c.what;
    }
}

TEST_F(DisplayInfoTest, ShownFormulasShowTheirTextInTheFontColour)
{
    TssCell a1 = Prepare("[Red]0", nullptr);
    bool circular = false;
    sheet->SetInput(1, 1, QStringLiteral("=2+3"), circular);
    sheet->ShowFormulas = true;
    TssMFCCellResult result;
    QString text;
    a1.GetDisplayInfo(result, text);
    EXPECT_EQ(text, QStringLiteral("=2+3"));
    EXPECT_EQ(result.TextColor, kGreen);
    // Only the flag changes. The result 5 now runs through "[Red]0" and turns red, whereas the
    // formula text bypassed the format.
    sheet->ShowFormulas = false;
    a1.GetDisplayInfo(result, text);
    EXPECT_EQ(text, QStringLiteral("5"));
    EXPECT_EQ(result.TextColor, kRed);
}

TEST_F(DisplayInfoTest, CellsUnderConditionalFormatsShowTheirLook)
{
    TssCell a1 = Prepare("0", TssValue::CreateNumber(5));
    auto format = std::make_unique<TssMFC>(sheet);
    format->Ranges().Add(ssRect(1, 1, 1, 1));
    auto* rule = format->AddRule<TssMFCRuleClassic>();
    QString error;
    // The condition is "cell value greater than 1", which the 5 in A1 meets.
    ASSERT_TRUE(rule->Condition().SetupFromWorkbookText(error, QStringLiteral("=1"), QString(), coGreater, ckCellValue));
    rule->Style.SetBackColor(kBlue);
    sheet->MFCTable().Add(std::move(format));
    // Comes after Add, so that the rebuilt rule storage takes in the new format.
    sheet->MFCTable().RebuildRuleStorage();
    TssMFCCellResult result;
    QString text;
    a1.GetDisplayInfo(result, text);
    EXPECT_EQ(text, QStringLiteral("5"));
    EXPECT_EQ(result.StyleRec->BackgroundColor, kBlue);
    // The rule sets only a background, so the text keeps the green of the cell's own font.
    EXPECT_EQ(result.TextColor, kGreen);
    EXPECT_EQ(a1.GetEffectiveStyleRec(), result.StyleRec);
}

TEST_F(DisplayInfoTest, OnlyFixedListsAreStaticSources)
{
    TssCell a1(sheet, 1, 1);
    EXPECT_FALSE(a1.HasDynamicDataSource());
    // The array owns the sources; the cell is only handed raw pointers.
    std::unique_ptr<TssDataSource> sources[] = {
        TssDataSource::CreateFixedList(a1, {QStringLiteral("x")}),
        TssDataSource::CreateNamed(a1, QStringLiteral("List")),
        TssDataSource::CreateRange(a1, QString(), ssRect(2, 1, 2, 5), TssRefFlags{}),
    };
    const bool dynamic[] = {false, true, true};
    for (size_t i = 0; i < std::size(sources); ++i) {
        a1.SetDataSource(sources[i].get());
        EXPECT_EQ(a1.HasDynamicDataSource(), dynamic[i]) << i;
    }
    // The sources die with the test body while the sheet lives on in the fixture, so the cell lets
    // go of the last one first.
    a1.SetDataSource(nullptr);
}

} // namespace
