// A questionnaire sheet with every kind of component and a grown pattern,
// painted offscreen as the sheet view paints it. HX_SHOTS_DIR keeps the
// picture for a look.

#include "qst/core/QstTestSupport.h"
#include "support/qst/QstxBuilder.h"

#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstPattern.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/io/QstReader.h"
#include "spreadsheet/view/sheetrender/SheetRender.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/objects/ssDataSource.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

class QstPaint : public QstLanguageTest {
protected:
    void SetUp() override
    {
        QstLanguageTest::SetUp();
        InstallCalculationEngine();
        QstComponentRegistry::Clear();
        QstComponentRegistry::RegisterStandardKinds();
        sheet = q.Workbook().AddQstSheet(QStringLiteral("Form"));
        // Header indexes count from 0.
        sheet->ColHeader().SetSize(0, 170);
        sheet->ColHeader().SetSize(1, 170);
        sheet->ColHeader().SetSize(2, 90);
    }
    void TearDown() override
    {
        QstComponentRegistry::Clear();
        QstLanguageTest::TearDown();
    }
    void Put(int col, int row, const QString& text)
    {
        bool circular = false;
        sheet->SetInput(col, row, text, circular);
    }
    // A labelled component of kind `code` in column B of `row`, with its value.
    TQstComponentDefinition* Row(int row, const char* code, TssValuePtr value)
    {
        TQstComponentDefinition* c = QstComponentRegistry::CreateComponent(QString::fromLatin1(code), &q);
        c->SetName(QStringLiteral("C%1").arg(row));
        Put(1, row, c->GetKindName());
        q.SetCellComponent(*sheet, ssPoint(2, row), c);
        sheet->Cells().Values().SetValue(2, row, value ? std::move(value) : c->CreateInitialValue());
        return c;
    }

    TQuestionnaire q{TQuestionnaire::Answer};
    TQstSheet* sheet = nullptr;
};

TEST_F(QstPaint, EveryKindAndAGrownPattern)
{
    Row(1, "e", TssValue::CreateString(QStringLiteral("Free text")));
    Row(2, "c", TssValue::CreateString(QStringLiteral("Yes")));
    TssCell combo(sheet, 2, 2);
    combo.SetDataSource(sheet->AddDataSource(TssDataSource::CreateFixedList(combo, {"Yes", "No"})));
    Row(3, "k", TssValue::CreateBoolean(true));
    Row(4, "r", TssValue::CreateNumber(1));
    TssCell radio(sheet, 2, 4);
    radio.SetDataSource(sheet->AddDataSource(TssDataSource::CreateFixedList(radio, {"One", "Two"})));
    Row(5, "o", TssValue::CreateString(QStringLiteral("computed")));
    Row(6, "d", nullptr);
    Put(2, 6, QStringLiteral("15/06/2020"));   // typed: the cell takes a date format
    Row(7, "t", nullptr);
    Put(2, 7, QStringLiteral("10:30"));
    Row(8, "h", TssValue::CreateString(QStringLiteral("https://example.invalid/")));
    Row(9, "a", nullptr);
    Row(10, "s", TssValue::CreateNumber(40));
    // A two-column pattern under the kinds, grown to four items, a total below.
    Put(1, 12, QStringLiteral("Item"));
    Put(2, 12, QStringLiteral("Amount"));
    auto* item = new TQstComponentEdit(&q);
    item->SetName(QStringLiteral("Item"));
    q.SetCellComponent(*sheet, ssPoint(1, 13), item);
    auto* amount = new TQstComponentEdit(&q);
    amount->SetName(QStringLiteral("Amount"));
    q.SetCellComponent(*sheet, ssPoint(2, 13), amount);
    Put(3, 13, QStringLiteral("=B13*2"));
    Put(1, 14, QStringLiteral("Total"));
    TQstPatternBuilder* p = nullptr;
    WithElement("<p s=\"0\" name=\"Lines\" range=\"A13:C13\"/>",
                [&](TSAXElement& e) { p = TQstPatternBuilder::LoadFromXml(q, e); });
    ASSERT_NE(p, nullptr);
    p->AppendItems(3);
    for (int i = 0; i < 4; ++i) {
        Put(1, 13 + i, QStringLiteral("Line %1").arg(i + 1));
        Put(2, 13 + i, QString::number(10 * (i + 1)));
    }
    Put(2, 17, QStringLiteral("=SUM(B13:B16)"));
    EXPECT_EQ(sheet->GetValue(1, 17)->GetText(), "Total");
    EXPECT_EQ(sheet->GetCalculatedValue(2, 17)->AsNumber(), 100);
    EXPECT_EQ(sheet->GetCalculatedValue(3, 16)->AsNumber(), 80);

    const QImage image = RenderWorkbookSheet(q.Workbook(), QSize(520, 420));
    ASSERT_FALSE(image.isNull());
    // Something besides the white page and the grid was painted in the cells.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 4);
    const QString shots = qEnvironmentVariable("HX_SHOTS_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        EXPECT_TRUE(image.save(shots + QStringLiteral("/qst-components.png")));
    }
}

// A colour scale read from a questionnaire whose first colour is a theme
// colour with a tint paints that colour lightened, as spreadsheet programs
// show it ("Accent 1, lighter 40%"), not the theme colour itself.
TEST_F(QstPaint, AColourScaleOfATintedThemeColourPaintsTheTintedColour)
{
    TQuestionnaire answer(TQuestionnaire::Answer);
    QstxBuilder archive;
    archive.Parts["sheets/sheet0.xml"] =
        "<sheet><rows><row r=\"1\"><c c=\"1\"><v>1</v></c></row><row r=\"2\"><c c=\"1\"><v>2</v></c></row></rows>"
        "<conditionalFormatting sqref=\"A1:A2\"><cfRule type=\"colorScale\" priority=\"1\"><colorScale>"
        "<cfvo type=\"min\"/><cfvo type=\"max\"/><color theme=\"4\" tint=\"0.39997558519241921\"/>"
        "<color rgb=\"FFFF0000\"/></colorScale></cfRule></conditionalFormatting></sheet>";
    QString message;
    TQstReader reader(answer, false);
    ASSERT_TRUE(reader.LoadFromStream(archive.Pack(), message)) << message.toStdString();
    const QImage image = RenderWorkbookSheet(answer.Workbook(), QSize(300, 120));
    ASSERT_FALSE(image.isNull());
    const auto count = [&image](QColor wanted) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += std::abs(c.red() - wanted.red()) <= 2 && std::abs(c.green() - wanted.green()) <= 2 &&
                     std::abs(c.blue() - wanted.blue()) <= 2;
            }
        return n;
    };
    EXPECT_GT(count(QColor(149, 179, 215)), 100);  // accent 1 lightened by 40%
    EXPECT_EQ(count(QColor(79, 129, 189)), 0);     // accent 1 as it stands
    EXPECT_GT(count(QColor(255, 0, 0)), 100);      // the maximum's own colour
}

// A radio group whose cells have a list that is not a fixed one (a range
// here, none at all below it) shows no buttons. The fault is logged once,
// when the document loads, naming the first cell: each paint of the cells
// logged it again (nine lines at opening, dozens after a few clicks).
TEST_F(QstPaint, ARadioGroupWithoutFixedItemsIsToldOnceWhenTheDocumentLoads)
{
    QTemporaryDir folder;
    TQstLogCapture log{folder.path()};
    QstxBuilder archive;
    archive.Parts["components.xml"] = "<components><components><c t=\"r\" h=\"Size\" cols=\"2\"/></components></components>";
    archive.Parts["sheets/sheet0.xml"] =
        "<sheet><datasources><d c=\"B2\" t=\"2\" v=\"Q1!$A$1:$A$3\"/></datasources><rows>"
        "<row r=\"1\"><c c=\"1\"><v t=\"3\">Small</v></c></row><row r=\"2\"><c c=\"2\" q=\"0\" d=\"0\"/></row>"
        "<row r=\"3\"><c c=\"2\" q=\"0\"/></row></rows></sheet>";
    TQuestionnaire answer(TQuestionnaire::Answer);
    QString message;
    TQstReader reader(answer, false);
    ASSERT_TRUE(reader.LoadFromStream(archive.Pack(), message)) << message.toStdString();
    const auto errors = [&log] {
        return log.lines.filter(QRegularExpression(QStringLiteral("^2 "))).join(u'\n').toStdString();
    };
    const std::string told = "2 Radio group without a fixed list of items at Q1!B2 (2 cell(s) in all): it offers no "
                             "choice";
    EXPECT_EQ(errors(), told);
    for (int paint = 0; paint < 3; ++paint)
        ASSERT_FALSE(RenderWorkbookSheet(answer.Workbook(), QSize(300, 120)).isNull());
    EXPECT_EQ(errors(), told);
}

} // namespace
