// The plot area: its groups and axes, their linking, the factory's names,
// and the plot area, series and texts read, written and read again in both
// forms.

#include "support/spreadsheet/ChartTestGroups.h"
#include "ChartXmlLint.h"
#include "ChartXmlTestWriter.h"

#include "common/base/FormatSettings.h"
#include "common/base/HxException.h"
#include "common/lang/LanguageManager.h"
#include "support/spreadsheet/TestWorkbook.h"
#include "spreadsheet/model/workbook/ssWorkbookHost.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Adds nothing to the interface. The fixture holds one by value, so this compiles as long as each
// virtual of IssWorkbookHost has a body; a new pure virtual there needs an override here.
class TPlotAreaHost : public IssWorkbookHost {};

// A category axis with id 1 at the bottom and a value axis with id 2 at the left, each naming the
// other in crossAx. Groups put beside it list ids 1 and 2 to be linked. The extra text goes after
// both axes.
QString Axes(const char* extra = "")
{
    return QStringLiteral("<catAx><axId val=\"1\"/><delete val=\"0\"/><axPos val=\"b\"/><crossAx val=\"2\"/></catAx>"
                          "<valAx><axId val=\"2\"/><delete val=\"0\"/><axPos val=\"l\"/><crossAx val=\"1\"/></valAx>") +
           QString::fromUtf8(extra);
}

// One series named by Data!A1 with the values of Data!B2:B4, which the fixture fills with "Sales"
// and 20, 30, 40. It has no categories, and a test that inserts it twice gets the same idx and
// order twice.
const QString kSeries = QStringLiteral(
    "<ser><idx val=\"0\"/><order val=\"0\"/><tx><strRef><f>Data!$A$1</f></strRef></tx>"
    "<val><numRef><f>Data!$B$2:$B$4</f></numRef></val></ser>");

// Gives each test a workbook with a filled Data sheet and a chart on it. A test calls Read to
// replace the plot area, checks the result, and may call Write and ReadWritten to send it through
// XML again. Write and ReadWritten work on whatever area was read last.
class ChartPlotAreaTest : public ::testing::Test {
protected:
    ChartPlotAreaTest()
    {
        UseFormulaEngine();
        data = workbook.AddSheet(QStringLiteral("Data"));
        data->Cells().Values().SetValue(1, 1, TssValue::CreateString(QStringLiteral("Sales")));
        // Cell positions are column first, then row: A2:A4 become Q1 to Q3 and B2:B4 become 20, 30
        // and 40. The expected ranges, titles and labels in the tests below are derived from these
        // cells.
        for (int r = 2; r <= 4; ++r) {
            data->Cells().Values().SetValue(1, r, TssValue::CreateString(QStringLiteral("Q%1").arg(r - 1)));
            SetNumber(data, 2, r, r * 10);
        }
        chart = std::make_unique<TssChart>(data);
    }
    // The chart holds a plain pointer to an area that the fixture owns. plotArea is declared last
    // and so destroyed first; without this reset the chart would be destroyed while still pointing
    // at a deleted area.
    ~ChartPlotAreaTest() override { chart->SetPlotArea(nullptr); }

    // Wraps the given children in a plotArea element and loads them for the chart. The assignment
    // deletes the area of the previous call, so a reference returned earlier must not be used
    // after the next Read. If loading throws, the assignment is not reached and plotArea keeps its
    // former value.
    TssChartPlotArea& Read(const QString& inner)
    {
        plotArea = ReadPlotArea(*chart, QStringLiteral("<plotArea>") + inner + QStringLiteral("</plotArea>"));
        return *plotArea;
    }
    // Returns the message of an Exception thrown by the call, or an empty string if it ends
    // normally. A comparison with an expected text therefore also fails when nothing was thrown.
    // Other exception types pass through to the test framework.
    static QString ErrorOf(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    }
    // Writes the current area in the package form (true) or the own form (false). The package form
    // gets the prefix "c" before saving, which is why the expected texts for it say c:axId and the
    // like. An area must have been read before.
    QString Write(bool xlsx)
    {
        TChartXmlTestWriter writer(xlsx);
        if (xlsx)
            writer.SwitchPrefix(QStringLiteral("c"));
        plotArea->SaveToXml(writer);
        return writer.Text();
    }

    // A written fragment, read back inside a root that declares its prefixes.
    void ReadWritten(const QString& fragment)
    {
        // The fragment alone may use prefixes it does not declare, so it is parsed inside a
        // wrapping document. The child is then looked up as plotArea without a prefix, in the
        // package form as well.
        const auto document = TssColorXmlElement::Parse(ChartFragmentDocument(fragment).toUtf8());
        plotArea = std::make_unique<TssChartPlotArea>(chart.get());
        // The chart is given the new area before the load and not after it, because the former
        // area was deleted by the assignment just above.
        chart->SetPlotArea(plotArea.get());
        plotArea->LoadFromXml(*document->FindChild(QStringLiteral("plotArea")));
    }

    // The order of these members matters, since they are destroyed from the bottom up: the area
    // goes before the chart, the chart before the workbook whose sheet it uses, and the workbook
    // before the host it points to.
    TTestChartFactory factory;
    TPlotAreaHost host;
    TssWorkbook workbook{flEN, &host};
    // Created by the workbook through AddSheet; the fixture keeps the pointer and does not delete
    // it.
    TssSheet* data = nullptr;
    std::unique_ptr<TssChart> chart;
    std::unique_ptr<TssChartPlotArea> plotArea;
};

TEST_F(ChartPlotAreaTest, FactoryKnowsItsNames)
{
    const std::shared_ptr<TssChartGraphicFactory> f = ChartGraphics();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->IsChartElement(QStringLiteral("barChart")));
    // Being known as a chart element does not mean being supported: surfaceChart answers true
    // here, yet reading one below ends with an error. Names are compared with their case, so
    // BarChart is not known.
    EXPECT_TRUE(f->IsChartElement(QStringLiteral("surfaceChart")));
    EXPECT_FALSE(f->IsChartElement(QStringLiteral("BarChart")));
    // A name that is no chart type gives a null result, not an exception.
    EXPECT_EQ(f->CreateGraphic(QStringLiteral("serAx"), nullptr), nullptr);
    EXPECT_EQ(ErrorOf([&] { Read(QStringLiteral("<surfaceChart/>")); }),
              QStringLiteral("chart type \"surfaceChart\" not supported"));
    // A date axis ends the load, while the series axis in the next fragment is skipped without an
    // error.
    EXPECT_EQ(ErrorOf([&] { Read(QStringLiteral("<dateAx/>")); }), QStringLiteral("date axis not supported"));
    // A series axis and a data table are left out.
    TssChartPlotArea& area = Read(QStringLiteral("<barChart>") + kSeries +
                                  QStringLiteral("<axId val=\"1\"/><axId val=\"2\"/></barChart>") + Axes() +
                                  QStringLiteral("<serAx><axId val=\"3\"/></serAx><dTable/>"));
    // The one group is the bar chart and the two axes are ids 1 and 2; the series axis with id 3
    // leaves no entry behind.
    EXPECT_EQ(area.Groups().size(), 1u);
    EXPECT_EQ(area.Axes().size(), 2u);
}

TEST_F(ChartPlotAreaTest, FillAndShape)
{
    TssChartPlotArea& pie = Read(QStringLiteral("<pieChart><varyColors val=\"1\"/>") + kSeries + QStringLiteral("</pieChart>"));
    EXPECT_TRUE(pie.Axes().empty());
    // Neither this fragment nor the bar one below has an spPr, so both fill checks are about the
    // default: transparent for the pie without axes, not transparent for the bars with two.
    EXPECT_TRUE(pie.ShapeProperties().Fill()->IsTransparent());
    EXPECT_EQ(pie.GetPlotShape(), TssPlotShape::Square);
    TssChartPlotArea& bar = Read(QStringLiteral("<barChart>") + kSeries +
                                 QStringLiteral("<axId val=\"1\"/><axId val=\"2\"/></barChart>") + Axes());
    EXPECT_FALSE(bar.ShapeProperties().Fill()->IsTransparent());
    EXPECT_EQ(bar.GetPlotShape(), TssPlotShape::None);
    // "varyColors" on two series of a kind that does not vary them with several series.
    TssChartPlotArea& two = Read(QStringLiteral("<barChart><varyColors/>") + kSeries + kSeries +
                                 QStringLiteral("<axId val=\"1\"/><axId val=\"2\"/></barChart>") + Axes());
    // The element is written without a val, which the chart schema takes as true. The false found
    // here thus comes from the second series and not from the file.
    EXPECT_FALSE(two.Groups().front()->VaryColors());
}

TEST_F(ChartPlotAreaTest, LinkingAxes)
{
    // The group lists id 9, which no axis in the fragment has, so linking fails for the whole
    // area.
    EXPECT_EQ(ErrorOf([&] { Read(QStringLiteral("<barChart><axId val=\"1\"/><axId val=\"9\"/></barChart>") + Axes()); }),
              QStringLiteral("Invalid axes list"));
    // The additional value axis repeats id 2 from Axes(), and ids must be unique within the area.
    EXPECT_EQ(ErrorOf([&] { Read(Axes() + QStringLiteral("<valAx><axId val=\"2\"/></valAx>")); }),
              QStringLiteral("TCustomDictionary.Duplicate value"));
    // Ids written with a sign read as their magnitude, written back without it.
    TssChartPlotArea& signedIds = Read(
        QStringLiteral("<barChart>") + kSeries + QStringLiteral("<axId val=\"-1\"/><axId val=\"+2\"/></barChart>"
        "<catAx><axId val=\"1\"/><axPos val=\"b\"/><crossAx val=\"-2\"/></catAx>"
        "<valAx><axId val=\"-2\"/><axPos val=\"l\"/><crossAx val=\" -1 \"/></valAx>"
        "<lineChart>") + kSeries + QStringLiteral("<axId val=\"-4294967295\"/><axId val=\"2\"/></lineChart>"
        "<catAx><axId val=\"4294967295\"/><delete val=\"1\"/><axPos val=\"b\"/><crossAx val=\"-2\"/></catAx>"));
    // "-1" gives 1 and "+2" gives 2. The second group goes to the limit: "-4294967295" gives
    // 4294967295, the largest value 32 unsigned bits can hold. The crossAx written as " -1 " shows
    // that surrounding spaces are accepted too.
    EXPECT_EQ(signedIds.Groups()[0]->AxisIds(), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(signedIds.Groups()[1]->AxisIds(), (std::vector<std::uint32_t>{4294967295u, 2}));
    EXPECT_EQ(signedIds.Axes()[1]->Id(), 2u);
    EXPECT_EQ(signedIds.Axes()[0]->CrossAxis(), signedIds.Axes()[1].get());
    EXPECT_EQ(signedIds.Axes()[1]->CrossAxis(), signedIds.Axes()[0].get());
    // Axes are kept in file order, so index 2 is the last category axis. It is marked as deleted,
    // yet the line group stays linked to it; compare the deleted value axis further down, which is
    // replaced.
    EXPECT_EQ(signedIds.Groups()[1]->Axes()[0], signedIds.Axes()[2].get());
    EXPECT_TRUE(Write(true).contains(QStringLiteral("<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>")));
    // A magnitude past 32 bits, or what is no whole number, still ends the load.
    for (const char* bad : {"4294967296", "-4294967296", "1.5", "-", "x1"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(ErrorOf([&] {
                        Read(QStringLiteral("<barChart><axId val=\"%1\"/></barChart>").arg(QLatin1String(bad)));
                    }).contains(QLatin1String(bad)));
        EXPECT_TRUE(ErrorOf([&] {
                        Read(QStringLiteral("<catAx><axId val=\"1\"/><crossAx val=\"%1\"/></catAx>").arg(QLatin1String(bad)));
                    }).contains(QLatin1String(bad)));
    }

    // A secondary value axis that is deleted: the bar group uses the primary one.
    TssChartPlotArea& combined = Read(
        QStringLiteral("<barChart>") + kSeries + QStringLiteral("<axId val=\"1\"/><axId val=\"2\"/></barChart>"
                                                                "<lineChart>") + kSeries +
        QStringLiteral("<axId val=\"3\"/><axId val=\"4\"/></lineChart>") + Axes() +
        QStringLiteral("<catAx><axId val=\"3\"/><delete val=\"1\"/><axPos val=\"b\"/><crossAx val=\"4\"/></catAx>"
                       "<valAx><axId val=\"4\"/><delete val=\"1\"/><axPos val=\"r\"/><crossAx val=\"3\"/></valAx>"));
    // The second group is the line chart, which lists ids 3 and 4. Axis 4 is deleted, so the
    // group's second axis becomes the visible value axis 2, and axes 1 and 2 stay primary and
    // cross each other.
    const auto& line = *combined.Groups()[1];
    EXPECT_EQ(line.Axes()[1]->Id(), 2u);
    EXPECT_TRUE(combined.Axes()[0]->IsPrimary());
    EXPECT_TRUE(combined.Axes()[1]->IsPrimary());
    EXPECT_EQ(combined.Axes()[0]->CrossAxis(), combined.Axes()[1].get());

    // A scatter group whose own X axis is deleted takes another axis at the same position.
    TssChartPlotArea& scatter = Read(
        QStringLiteral("<barChart>") + kSeries + QStringLiteral("<axId val=\"1\"/><axId val=\"2\"/></barChart>"
                                                                "<scatterChart>") +
        QStringLiteral("<axId val=\"5\"/><axId val=\"6\"/></scatterChart>") + Axes() +
        QStringLiteral("<valAx><axId val=\"5\"/><delete val=\"1\"/><axPos val=\"b\"/><crossAx val=\"6\"/></valAx>"
                       "<valAx><axId val=\"6\"/><delete val=\"0\"/><axPos val=\"r\"/><crossAx val=\"5\"/><crossBetween val=\"between\"/></valAx>"));
    // The scatter group lists axes 5 and 6. Axis 5 is deleted and sits at the bottom, as does
    // category axis 1, so axis 1 takes its place. The group still remembers axis 5 as the replaced
    // one.
    const auto& xy = *scatter.Groups()[1];
    EXPECT_EQ(xy.Axes()[0]->Id(), 1u);
    EXPECT_EQ(xy.ReplacedFirstAxis()->Id(), 5u);
}

// Axes take their ranges from the groups that use them.
TEST_F(ChartPlotAreaTest, AxesComputeTheirRanges)
{
    for (const char* between : {"between", "midCat"}) {
        SCOPED_TRACE(between);
        TssChartPlotArea& area = Read(
            QStringLiteral("<barChart>") + kSeries + QStringLiteral("<axId val=\"1\"/><axId val=\"2\"/></barChart>") +
            QStringLiteral("<catAx><axId val=\"1\"/><delete val=\"0\"/><axPos val=\"b\"/><crossAx val=\"2\"/></catAx>"
                           "<valAx><axId val=\"2\"/><delete val=\"0\"/><axPos val=\"l\"/><crossAx val=\"1\"/>"
                           "<crossesAt val=\"2\"/><crossBetween val=\"%1\"/></valAx>").arg(QLatin1String(between)));
        // Series have to be prepared first: the ranges come from the groups, and a group that was
        // not prepared has no visible series to offer.
        for (const auto& group : area.Groups())
            group->PrepareSeries();
        area.ComputeAxisRanges();
        const TssChartAxis& categories = *area.Axes()[0];
        const TssChartAxis& values = *area.Axes()[1];
        EXPECT_EQ(categories.Range().Minimum, 0);
        // Three points take three slots with "between", so the axis runs from 0 to 3. With
        // "midCat" the first and last points lie on the ends, which leaves two steps, 0 to 2.
        EXPECT_EQ(categories.Range().Maximum, QLatin1String(between) == QLatin1String("midCat") ? 2 : 3);
        // 20..40 on the values of a category group: from 0, unit 5, headroom to 45.
        EXPECT_EQ(values.Range().Minimum, 0);
        // The largest value, 40, already falls on a multiple of the unit 5, and the axis still
        // goes one unit further.
        EXPECT_EQ(values.Range().Maximum, 45);
        EXPECT_EQ(values.Range().Unit, 5);
        EXPECT_FALSE(values.IsPercent());
        // crossesAt is 2 in the file and comes back as 1 in both modes: categories are counted
        // from 1, positions on the axis from 0. The category axis sets no crossing and gets 0.
        EXPECT_EQ(values.CrossValue(), 1);
        EXPECT_EQ(categories.CrossValue(), 0);
    }
    // A value axis no group uses: percent, 0..2 by 0.2.
    TssChartPlotArea& unused = Read(Axes());
    TssChartAxis& lone = *unused.Axes()[1];
    lone.ComputeRange();
    EXPECT_TRUE(lone.IsPercent());
    EXPECT_EQ(lone.Range().Minimum, 0);
    EXPECT_EQ(lone.Range().Maximum, 2);
    // 0.2 has no exact binary form, so this check allows for rounding while the whole numbers
    // above are compared exactly.
    EXPECT_DOUBLE_EQ(lone.Range().Unit, 0.2);
}

TEST_F(ChartPlotAreaTest, TitlesFallBackAndFollowTheLanguage)
{
    // The language manager is shared by the whole process and may already exist from another test,
    // so one is created just when it is missing.
    if (!Languages())
        SetLanguages(std::make_shared<TLanguageManager>());
    TssTitle title(chart.get());
    title.LoadFromXml(*TssColorXmlElement::Parse("<title/>"));
    std::uint32_t color = 0;
    // English has to come last: the language stays set after the loop, and the check that follows
    // expects the English fallback.
    for (const auto& [language, text] : {std::pair{lgFrench, QStringLiteral("Titre du graphique")},
                                         std::pair{lgEnglish, QStringLiteral("Chart title")}}) {
        Languages()->SetLanguage(language);
        // Each Read gives the chart a new area while the title object stays the same; the title
        // finds the groups through the chart. With two groups no single series can lend its name,
        // so the general text is used.
        Read(QStringLiteral("<barChart>") + kSeries + QStringLiteral("</barChart><lineChart>") + kSeries + QStringLiteral("</lineChart>"));
        EXPECT_EQ(title.GetText(color), text);   // two groups
    }
    Read(QStringLiteral("<barChart>") + kSeries + QStringLiteral("</barChart>"));
    EXPECT_EQ(title.GetText(color), QStringLiteral("Chart title"));   // not prepared: no visible series
    plotArea->Groups().front()->PrepareSeries();
    // With one group and one prepared series the title takes the series name, here "Sales" from
    // Data!A1.
    EXPECT_EQ(title.GetText(color), QStringLiteral("Sales"));

    // Two paragraphs read as two lines and are written back as one run.
    title.LoadFromXml(*TssColorXmlElement::Parse(
        "<title><tx><rich><bodyPr/><p><r><t>First</t></r></p><p><r><t>Sec</t></r><r><t>ond</t></r></p></rich></tx><overlay/></title>"));
    // Runs inside a paragraph are joined directly, "Sec" and "ond" to "Second", and paragraphs are
    // joined with a carriage return and line feed. The overlay element without a val reads as true
    // and is written back as 1.
    EXPECT_EQ(title.GetText(color), QStringLiteral("First\r\nSecond"));
    EXPECT_TRUE(title.Overlay());
    TChartXmlTestWriter writer(TssChartForm::Package);
    title.SaveToXml(writer);
    EXPECT_EQ(writer.Text(), QStringLiteral("<title><tx><rich><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>First\r\nSecond</a:t></a:r></a:p></rich></tx><overlay val=\"1\"/></title>"));

    // Bound to an empty cell: 0 with the cell's format when blanks show as zero.
    title.LoadFromXml(*TssColorXmlElement::Parse("<title><tx><strRef><f>Data!$D$1</f></strRef></tx></title>"));
    EXPECT_EQ(title.GetText(color), QString());
    chart->SetDisplayBlanksAs(TssDisplayBlanksAs::Zero);
    EXPECT_EQ(title.GetText(color), QStringLiteral("0"));
    title.LoadFromXml(*TssColorXmlElement::Parse("<title><tx><strRef><f>Gone!$D$1</f></strRef></tx></title>"));
    // The sheet Gone does not exist. The text stays empty although blanks are still shown as zero,
    // so a broken reference is not treated like an empty cell.
    EXPECT_EQ(title.GetText(color), QString());
    const TRect inner{10, 10, 410, 310};
    const TssChartTextShape shape = title.BuildShape(inner, TRect{0, 0, 420, 320});
    EXPECT_EQ(shape.DrawingKey, TitleDrawingKey);
    // The top is that of the first rectangle, 10, and not that of the second, 0. The shape is
    // built even though the title's text is empty at this point.
    EXPECT_EQ(shape.Bounds.Top, 10);
}

TEST_F(ChartPlotAreaTest, LabelTexts)
{
    // Label parts are joined with the list separator of the global settings, so it is set to a
    // semicolon to give fixed texts such as "Q1; 25%". The settings outlive the test, hence the
    // saved copy that is put back further down.
    TFormatSettings settings = GetGlobalFormatSettings();
    const TFormatSettings saved = settings;
    settings.ListSeparator = u';';
    SetGlobalFormatSettings(settings);
    if (!Languages())
        SetLanguages(std::make_shared<TLanguageManager>());
    // These flags go into the group's own labels, after the series. They apply unless the series
    // labels make a choice of their own: with showVal and showSerName on the series, the text is
    // "Sales; 20", without category or percentage.
    const QString flags = QStringLiteral("<dLbls><showCatName val=\"1\"/><showPercent val=\"1\"/></dLbls>");
    const QString cat = QStringLiteral("<cat><strRef><f>Data!$A$2:$A$4</f></strRef></cat><val><numRef><f>Data!$B$2:$B$4</f></numRef></val>");
    const struct {
        const char* kind;
        const char* labels;
        bool other;
        const char* text;
    } cases[] = {
        {"pieChart", "", false, "Q1\r\n25%"},
        {"barChart", "", false, "Q1; 25%"},
        {"pieChart", "", true, "Other; 25%"},     // (the pie's separator with the category)
        // Series labels that only place the label leave the decision to the group.
        {"barChart", "<dLbls><dLblPos val=\"ctr\"/></dLbls>", false, "Q1; 25%"},
        {"barChart", "<dLbls><showVal val=\"1\"/><showSerName val=\"1\"/></dLbls>", false, "Sales; 20"},
        {"barChart", "<dLbls><delete val=\"1\"/></dLbls>", false, ""},
        {"barChart", "<dLbls><dLbl><idx val=\"0\"/><tx><rich><p><r><t>Own</t></r></p></rich></tx><showVal/></dLbl></dLbls>", false, "Own"},
    };
    Languages()->SetLanguage(lgEnglish);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.labels);
        const QString kind = QString::fromUtf8(c.kind);
        Read(u'<' + kind + QStringLiteral("><ser><idx val=\"0\"/><order val=\"0\"/><tx><strRef><f>Data!$A$1</f></strRef></tx>") +
             QString::fromUtf8(c.labels) + cat + QStringLiteral("</ser>") + flags + QStringLiteral("</") + kind + u'>');
        TssChartGraphic& group = *plotArea->Groups().front();
        group.PrepareSeries();
        // Point 0 has the category Q1 and the value 20. The last argument is the percentage, and
        // 25.4 is shown as 25%.
        const auto shape = group.Series().front()->BuildLabelShape(0, c.other, false, 0, 25.4);
        // An empty text in the table stands for no label at all, as with deleted series labels; it
        // does not mean a label with empty text.
        if (*c.text == 0) {
            EXPECT_FALSE(shape.has_value());
            continue;
        }
        ASSERT_TRUE(shape.has_value());
        QString expected = QString::fromUtf8(c.text);
        // For the row with the other flag the text from the table is replaced: the pie puts a line
        // break between name and percentage, and "Other" stands where the category would be.
        if (c.other)
            expected = QStringLiteral("Other\r\n25%");
        EXPECT_EQ(shape->Text, expected);
        EXPECT_EQ(shape->DrawingKey, LabelDrawingKey);
    }
    Languages()->SetLanguage(lgFrench);
    // This still uses the group of the last table row, where point 0 alone has a label of its own.
    // Getting no shape is accepted; a shape with empty text is not.
    auto french = plotArea->Groups().front()->Series().front()->BuildLabelShape(1, true, false, 0, 0);
    SetGlobalFormatSettings(saved);
    EXPECT_FALSE(french.has_value() && french->Text.isEmpty());
    Read(QStringLiteral("<pieChart>") + QStringLiteral("<ser><idx val=\"0\"/><order val=\"0\"/>") + cat + QStringLiteral("</ser>") + flags + QStringLiteral("</pieChart>"));
    plotArea->Groups().front()->PrepareSeries();
    const auto autre = plotArea->Groups().front()->Series().front()->BuildLabelShape(1, true, false, 0, 50);
    ASSERT_TRUE(autre.has_value());
    // Point 1 would be Q2, but the other flag puts the word in the current language there. The
    // line break does not depend on the list separator, which has been restored by now.
    EXPECT_EQ(autre->Text, QStringLiteral("Autre\r\n50%"));
}

TEST_F(ChartPlotAreaTest, BadLabelsEndTheLoad)
{
    // Point labels need an index, it must not be negative or occur twice, and they belong to a
    // series and not to a group. Leader lines in a bar group's labels are refused as well. The
    // last two rows are numbers that cannot be read: an id beyond 32 bits and an explosion with an
    // exponent.
    const struct {
        const char* xml;
        const char* message;
    } cases[] = {
        {"<barChart><ser><dLbls><dLbl><showVal/></dLbl></dLbls></ser></barChart>", "Echec de l'assertion"},
        {"<barChart><ser><dLbls><dLbl><idx val=\"-2\"/></dLbl></dLbls></ser></barChart>", "Echec de l'assertion"},
        {"<barChart><dLbls><dLbl><idx val=\"0\"/></dLbl></dLbls></barChart>", "Echec de l'assertion"},
        {"<barChart><dLbls><leaderLines/></dLbls></barChart>", "Echec de l'assertion"},
        {"<barChart><ser><dLbls><dLbl><idx val=\"1\"/></dLbl><dLbl><idx val=\"1\"/></dLbl></dLbls></ser></barChart>",
         "TCustomDictionary.Duplicate value"},
        {"<barChart><ser><dLbls><dLblPos val=\"\"/></dLbls></ser></barChart>", "invalid data label position: "},
        {"<barChart><ser><dLbls><dLblPos val=\"middle\"/></dLbls></ser></barChart>", "invalid data label position: middle"},
        {"<barChart><axId val=\"99999999999\"/></barChart>", "99999999999"},
        {"<barChart><ser><explosion val=\"1e9\"/></ser></barChart>", "1e9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        const QString xml = QString::fromUtf8(c.xml);
        const QString message = ErrorOf([&] { Read(xml); });
        // The rows hold just the telling part of a message, for numbers the bad text itself, so
        // containing it is enough. If the load succeeds, the message is empty and the check fails.
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << message.toStdString();
    }
    // Percentages out of range and a "logBase" are met by their own messages, nothing else changes.
    // In the session's language, the English as the format's tools say it.
    if (!Languages())
        SetLanguages(std::make_shared<TLanguageManager>());
    for (const auto& [language, said] : {std::pair{lgFrench, "échelle logarithmique non prise en charge"},
                                         std::pair{lgEnglish, "log scale not supported"}}) {
        Languages()->SetLanguage(language);
        // Id 7 is not used by Axes(), so the error cannot be the one for a duplicate id. A base of
        // 0 is refused as well: it is the presence of logBase that counts.
        EXPECT_EQ(ErrorOf([&] { Read(Axes() + QStringLiteral("<valAx><axId val=\"7\"/><scaling><logBase val=\"0\"/></scaling></valAx>")); }),
                  QString::fromUtf8(said));
    }
}

// Read, write, read again: equal in both forms, the second write the same bytes,
// well-formed for xmllint and in the schema's order for the checking script.
TEST_F(ChartPlotAreaTest, RoundTripsInBothForms)
{
    // The groups are, in order, bar, line, scatter, bubble and pie, so index 4 below is the pie.
    // Between them the series cover point formats, own label texts, extension lists, markers,
    // bubble sizes and an explosion beyond the limit.
    const QString full = QStringLiteral(
        "<plotArea><layout><manualLayout><layoutTarget val=\"inner\"/><xMode val=\"edge\"/><x val=\"0.1\"/><y val=\"0.1\"/></manualLayout></layout>"
        "<barChart><varyColors val=\"0\"/>"
        "<ser><idx val=\"0\"/><order val=\"0\"/><tx><strRef><f>Data!$A$1</f></strRef></tx>"
        "<spPr><a:solidFill xmlns:a=\"a\"><a:srgbClr val=\"4472C4\"/></a:solidFill></spPr><invertIfNegative val=\"0\"/>"
        "<dPt><idx val=\"1\"/><invertIfNegative val=\"0\"/><bubble3D val=\"0\"/><explosion val=\"10\"/></dPt>"
        "<dLbls><dLbl><idx val=\"2\"/><tx><rich><p><r><t>Top</t></r></p></rich></tx><dLblPos val=\"outEnd\"/><showLegendKey val=\"0\"/><showVal val=\"1\"/><showCatName val=\"0\"/><showSerName val=\"0\"/><showPercent val=\"0\"/><showBubbleSize val=\"0\"/></dLbl>"
        "<numFmt formatCode=\"0.0\" sourceLinked=\"0\"/><showLegendKey val=\"0\"/><showVal val=\"1\"/><showCatName val=\"1\"/><showSerName val=\"0\"/><showPercent val=\"0\"/><showBubbleSize val=\"0\"/><separator>/</separator><showLeaderLines val=\"1\"/>"
        "<extLst><ext uri=\"{CE6537A1-D6FC-4f65-9D91-7224C49458BB}\"><showDataLabelsRange val=\"1\"/></ext></extLst></dLbls>"
        "<cat><strRef><f>Data!$A$2:$A$4</f></strRef></cat><val><numRef><f>Data!$B$2:$B$4</f></numRef></val>"
        "<extLst><ext uri=\"{02D57815-91ED-43cb-92C2-25804820EDAC}\"><datalabelsRange><f>Data!$A$2:$A$4</f></datalabelsRange></ext></extLst></ser>"
        "<axId val=\"1\"/><axId val=\"2\"/></barChart>"
        "<lineChart><varyColors val=\"0\"/><ser><idx val=\"1\"/><order val=\"1\"/><tx><v>Plain</v></tx><marker><symbol val=\"circle\"/><size val=\"9\"/></marker>"
        "<val><numRef><f>Data!$B$2:$B$4</f></numRef></val><smooth val=\"1\"/></ser><axId val=\"1\"/><axId val=\"2\"/></lineChart>"
        "<scatterChart><ser><idx val=\"2\"/><order val=\"2\"/><xVal><numRef><f>Data!$B$2:$B$4</f></numRef></xVal><yVal><numRef><f>Data!$B$2:$B$4</f></numRef></yVal><smooth/></ser><axId val=\"1\"/><axId val=\"2\"/></scatterChart>"
        "<bubbleChart><ser><idx val=\"3\"/><order val=\"3\"/><invertIfNegative val=\"1\"/><xVal><numRef><f>Data!$B$2:$B$4</f></numRef></xVal><yVal><numRef><f>Data!$B$2:$B$4</f></numRef></yVal><bubbleSize><numRef><f>Data!$B$2:$B$4</f></numRef></bubbleSize><bubble3D val=\"1\"/></ser>"
        "<ser><idx val=\"5\"/><order val=\"5\"/><xVal><numRef><f>Data!$B$2:$B$4</f></numRef></xVal><yVal><numRef><f>Data!$B$2:$B$4</f></numRef></yVal></ser>"
        "<axId val=\"1\"/><axId val=\"2\"/></bubbleChart>"
        "<pieChart><varyColors val=\"1\"/><ser><idx val=\"4\"/><order val=\"4\"/><explosion val=\"500\"/><val><numRef><f>Data!$B$2:$B$4</f></numRef></val></ser>"
        "<dLbls><showLegendKey val=\"0\"/><showVal val=\"0\"/><showCatName val=\"1\"/><showSerName val=\"0\"/><showPercent val=\"1\"/><showBubbleSize val=\"0\"/><showLeaderLines val=\"1\"/></dLbls></pieChart>") +
        Axes() + QStringLiteral("<spPr><a:noFill xmlns:a=\"a\"/></spPr></plotArea>");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList fragments;
    // The own form has to come first: the checks after the loop take the first fragment as the own
    // form and the last as the package form.
    for (bool xlsx : {false, true}) {
        SCOPED_TRACE(xlsx ? "xlsx" : "own");
        // The source is read afresh for each form, so the second pass does not start from what the
        // first one wrote and read.
        plotArea = ReadPlotArea(*chart, full);
        EXPECT_TRUE(plotArea->Groups()[0]->Series()[0]->DataLabels()->ShowLeaderLines());
        const QString first = Write(xlsx);
        ReadWritten(first);
        EXPECT_TRUE(plotArea->Groups()[0]->Series()[0]->DataLabels()->ShowLeaderLines());
        // The file says 500 and the series keeps 400, so a value that is too large is limited and
        // does not end the load.
        EXPECT_EQ(plotArea->Groups()[4]->Series()[0]->GetExplosion(0), 400);
        const QString second = Write(xlsx);
        // The first write is compared with the second and not with the source, which uses
        // shortcuts such as a smooth element without a val that need not come back in the same
        // form.
        EXPECT_EQ(second, first);
        // A clone writes the same.
        TssChartPlotArea copy(chart.get());
        // The copy belongs to the same chart but is not set as its plot area. Anything that Assign
        // leaves out and SaveToXml writes shows up as a difference from the first text.
        copy.Assign(*plotArea);
        TChartXmlTestWriter copyWriter(xlsx);
        if (xlsx)
            copyWriter.SwitchPrefix(QStringLiteral("c"));
        copy.SaveToXml(copyWriter);
        EXPECT_EQ(copyWriter.Text(), first);
        fragments.append(first);
        const QString path = dir.filePath(xlsx ? QStringLiteral("xlsx.xml") : QStringLiteral("own.xml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ChartFragmentDocument(first).toUtf8());
        // Closing writes out what the file still buffers; the check that follows opens the file by
        // its path and needs it complete. The folder is removed when the test ends.
        file.close();
        ExpectLintedChartXml(path, xlsx);
    }
    // Only the elements each kind of series holds, in the schema's places.
    // The own form keeps the order it always had: the labels' settings before the point labels.
    const QString& own = fragments.front();
    EXPECT_TRUE(own.contains(QStringLiteral("<dLbls><separator>/</separator><numFmt formatCode=\"0.0\" sourceLinked=\"0\"/>"))) << own.toStdString();
    // In the own form the point label for index 2 comes after the extension list, at the end of
    // the labels. In the package form, checked below, it comes first.
    EXPECT_TRUE(own.contains(QStringLiteral("</extLst><dLbl><idx val=\"2\"/>"))) << own.toStdString();
    const QString& xlsx = fragments.back();
    EXPECT_TRUE(xlsx.contains(QStringLiteral("<c:dLbls><c:dLbl><c:idx val=\"2\"/>")));
    EXPECT_FALSE(xlsx.contains(QStringLiteral("<c:smooth val=\"0\"/></c:ser></c:barChart>")));
    // A closing val followed by smooth can be the line series alone: the scatter series ends its
    // values with yVal. Its smooth must stay 1 and be the last element of the series.
    EXPECT_TRUE(xlsx.contains(QStringLiteral("</c:val><c:smooth val=\"1\"/></c:ser>"))) << xlsx.toStdString();
    EXPECT_TRUE(xlsx.contains(QStringLiteral("<c:showLeaderLines val=\"1\"/>")));
}

} // namespace
