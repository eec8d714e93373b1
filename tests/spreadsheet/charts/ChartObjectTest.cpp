// The chart as a sheet drawing: its interface answers, the state kept across
// clones, copies onto sheets of the same and of another workbook with their
// number formats, renames, and its anchor and references under row shifts.

#include "support/spreadsheet/ChartTestGroups.h"

#include "common/lang/LanguageManager.h"
#include "ChartXmlLint.h"
#include "ChartXmlTestWriter.h"

#include "common/base/HxException.h"
#include "spreadsheet/calc/numfmt/NumberFormatter.h"
#include "spreadsheet/charts/ssChartPartWriter.h"
#include "spreadsheet/charts/ssChartPictureWriter.h"
#include "spreadsheet/charts/ssChartTexts.h"
#include "support/spreadsheet/TestWorkbook.h"
#include "spreadsheet/model/geometry/ssRect.h"
#include "spreadsheet/model/values/ssValue.h"
#include "spreadsheet/model/workbook/ssWorkbookHost.h"

#include "spreadsheet/drawingml/Units.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// Drives a bar chart through the ISheetChart-style calls a sheet makes on its drawings, then
// through its XML reader and writers. The fixture owns one workbook with the sheet "Data" and a
// chart read from kPlotArea; tests either change that chart or build fresh ones on the same sheet,
// and compare number formats by pointer and references by their text. Whole chart parts come from
// ChartSpace and go in through Load, or as raw bytes where the refusal message matters. State is
// often set to Drawn by hand first, so that a later check proves a call changed or preserved it.
// The workbooks need a host, and an empty subclass that overrides nothing is enough here. The last
// test stands outside the fixture because it needs a French workbook.
class TNullHost : public IssWorkbookHost {};

// One bar group with a label format of its own, not linked to the cells, so LabelFormat has
// something to return, and one series whose name and values both refer to the sheet Data. The two
// axes name each other in crossAx. The elements carry no namespace prefix; the round-trip test
// adds one by text replacement.
const QString kPlotArea = QStringLiteral(
    "<plotArea><barChart><dLbls><numFmt formatCode=\"0.000\" sourceLinked=\"0\"/></dLbls>"
    "<ser><idx val=\"0\"/><order val=\"0\"/><tx><strRef><f>Data!$A$1</f></strRef></tx>"
    "<val><numRef><f>Data!$B$2:$B$4</f></numRef></val></ser><axId val=\"1\"/><axId val=\"2\"/></barChart>"
    "<catAx><axId val=\"1\"/><delete val=\"0\"/><axPos val=\"b\"/><crossAx val=\"2\"/></catAx>"
    "<valAx><axId val=\"2\"/><delete val=\"0\"/><axPos val=\"l\"/><crossAx val=\"1\"/></valAx></plotArea>");

class ChartObjectTest : public ::testing::Test {
protected:
    // The body runs once the members exist, so the workbook is already built here. The chart's
    // sheet must be added before the chart, which takes the sheet's pointer.
    ChartObjectTest()
    {
        // Called before the plot area, with its cell references, is read.
        UseFormulaEngine();
        data = workbook.AddSheet(QStringLiteral("Data"));
        chart = std::make_shared<TssChart>(data);
        chart->PlotArea()->LoadFromXml(*TssColorXmlElement::Parse(kPlotArea.toUtf8()));
        chart->SetName(QStringLiteral("Sales"));
        chart->SetZOrder(3);
    }
    // The cast is unchecked: it holds because the charts passed in are clones of a TssChart. The
    // reference owns nothing, so the caller must keep the pointer, or the sheet's list holding it,
    // alive.
    static TssChart& Of(const ISheetChartPtr& chart) { return static_cast<TssChart&>(*chart); }
    // Needs at least one group with at least one series, since front() on an empty container is
    // undefined. kPlotArea supplies exactly one of both.
    static TssChartSeries& FirstSeries(TssChart& chart) { return *chart.PlotArea()->Groups().front()->Series().front(); }
    // Returns the pointer the labels hold, not a copy, so that tests can tell a shared format from
    // a mapped one by comparing addresses.
    static const TNumberFormat* LabelFormat(TssChart& chart)
    {
        return chart.PlotArea()->Groups().front()->DataLabels()->Info().NumberFormat;
    }
    // Column comes first, then row. The size 952500 is 100 pixels of 9525 units at 96 pixels per
    // inch, the same scale the bounds case further down works out. Fields not set here keep their
    // defaults.
    static TssDrawingAnchor OneCellAt(int col, int row)
    {
        TssDrawingAnchor anchor;
        anchor.Kind = TssAnchorKind::OneCell;
        anchor.From = ssPoint(col, row);
        anchor.Width = anchor.Height = 952500;
        return anchor;
    }

    // Declaration order matters from here on: members are built downwards and destroyed upwards.
    // The host therefore exists before the workbook takes its address and outlives it, and the
    // fixture's hold on the chart ends before the workbook goes.
    TTestChartFactory factory;
    TNullHost host;
    TssWorkbook workbook{flEN, &host};
    // A plain pointer to what AddSheet returned; the tests do not delete it.
    TssSheet* data = nullptr;
    std::shared_ptr<TssChart> chart;
};

TEST_F(ChartObjectTest, AnswersAsADrawing)
{
    // Macro and visibility setters are accepted but have no effect on a chart: the macro reads
    // back empty and the chart stays visible.
    chart->SetMacro(QStringLiteral("Go"));
    chart->SetVisible(false);
    EXPECT_EQ(chart->GetMacro(), QString());
    EXPECT_TRUE(chart->IsVisible());
    EXPECT_FALSE(chart->IsClickable());
    EXPECT_EQ(chart->GetZOrder(), 3);
    // Construction, an anchor and an invalidation each ask for a new layout.
    EXPECT_EQ(chart->State(), TssChartState::NeedsLayout);
    // Set by hand, because the state is already NeedsLayout after construction and the check after
    // SetAnchor would otherwise pass without SetAnchor doing anything. The same is done again
    // before Invalidate.
    chart->SetState(TssChartState::Drawn);
    chart->SetAnchor(OneCellAt(2, 2));
    EXPECT_EQ(chart->State(), TssChartState::NeedsLayout);
    EXPECT_EQ(chart->GetAnchor(), OneCellAt(2, 2));
    chart->SetState(TssChartState::Drawn);
    chart->Invalidate();
    EXPECT_EQ(chart->State(), TssChartState::NeedsLayout);
    // A chart never loaded has no chart-area fill: the sheet shows through.
    EXPECT_TRUE(chart->IsChartAreaTransparent());
}

// Deleting is a flag, not a removal: GetTitle honours the flag and answers null, while OwnTitle
// still returns the kept object.
TEST_F(ChartObjectTest, TitleDeletedHidesTheKeptTitle)
{
    chart->SetTitle(std::make_unique<TssTitle>(chart.get()));
    EXPECT_NE(chart->GetTitle(), nullptr);
    chart->SetTitleDeleted(true);
    EXPECT_EQ(chart->GetTitle(), nullptr);
    EXPECT_NE(chart->OwnTitle(), nullptr);
    // Four pixels times 1.5 gives the 6 expected.
    chart->SetZoom(1.5);
    EXPECT_EQ(chart->GetTextMargin(), 6);
}

// The title's box leaves the chart's text margin (four times the zoom) around
// its text on each side, at every zoom.
TEST_F(ChartObjectTest, TheTitleBoxMarginFollowsTheZoom)
{
    // The title is given its chart's address as well as being owned by it; its box depends on the
    // chart's zoom through that link.
    chart->SetTitle(std::make_unique<TssTitle>(chart.get()));
    const TssTitle& title = *chart->GetTitle();
    const TRect inner{0, 0, 600, 400};
    // The margin is rounded before it is doubled: 0.5 gives 2 and adds 4 pixels to width and
    // height, 1 adds 8, 2 adds 16 and 3 adds 24.
    for (const double zoom : {0.5, 1.0, 2.0, 3.0}) {
        SCOPED_TRACE(zoom);
        chart->SetZoom(zoom);
        // GetText also reports a colour through this argument; the test needs just the text.
        std::uint32_t color = 0;
        const QFontMetrics metrics(TssChartFont(TitleFontSize).CreateFont(zoom));
        // The expected text size is measured independently, with the title's font at the same zoom
        // and wrapped at 600 pixels, the width of the inner rectangle. A different wrap width
        // could break the lines elsewhere and change both dimensions.
        const QRect text = metrics.boundingRect(QRect(0, 0, 600, 200), Qt::AlignCenter | Qt::TextWordWrap, title.GetText(color));
        const TRect box = title.GetRect(false, inner, inner);
        EXPECT_EQ(RectWidth(box), text.width() + 2 * int(std::lround(4 * zoom)));
        EXPECT_EQ(RectHeight(box), text.height() + 2 * int(std::lround(4 * zoom)));
    }
}

TEST_F(ChartObjectTest, CloneWithinTheWorkbookKeepsFormatsAndRestoresState)
{
    chart->SetAnchor(OneCellAt(4, 5));
    // Drawn on the source makes two outcomes distinguishable: the copy must ask for a layout,
    // while the source must come out of the cloning still Drawn.
    chart->SetState(TssChartState::Drawn);
    TssSheet* other = workbook.AddSheet(QStringLiteral("Copy"));
    // A null map means the formats are not translated. Within one workbook the copy shares the
    // source's format pointers, as the comparison of the two label formats below shows.
    const ISheetChartPtr copy = chart->CloneToSheet(other, nullptr);
    TssChart& c = Of(copy);
    EXPECT_EQ(c.Sheet(), other);
    EXPECT_EQ(c.GetName(), QStringLiteral("Sales"));
    EXPECT_EQ(c.GetZOrder(), 3);
    EXPECT_EQ(c.GetAnchor(), OneCellAt(4, 5));
    EXPECT_EQ(c.State(), TssChartState::NeedsLayout);
    EXPECT_EQ(chart->State(), TssChartState::Drawn);
    ASSERT_EQ(c.PlotArea()->Groups().size(), 1u);
    // The plot area is a separate object and its groups point back to the copy. A group still
    // pointing at the source would tie the copy to a chart it does not belong to.
    EXPECT_NE(c.PlotArea(), chart->PlotArea());
    EXPECT_EQ(c.PlotArea()->Groups().front()->Chart(), &c);
    EXPECT_NE(LabelFormat(c), nullptr);
    EXPECT_EQ(LabelFormat(c), LabelFormat(*chart));
    // Mapping belongs to a clone only.
    EXPECT_THROW(chart->MapClonedObject(LabelFormat(*chart)), EAssertionFailed);
}

TEST_F(ChartObjectTest, CopyOntoAnotherWorkbookMapsFormatsAndRenames)
{
    // CopyCharts works from the source sheet's list, so the fixture's chart has to be in it first.
    data->Charts().push_back(chart);
    // Declared before the workbook that takes its address, so that it is destroyed after it.
    TNullHost otherHost;
    TssWorkbook target{flEN, &otherHost};
    TssSheet* sheet = target.AddSheet(QStringLiteral("Report"));
    sheet->CopyCharts(*data);
    ASSERT_EQ(sheet->Charts().size(), 1u);
    TssChart& c = Of(sheet->Charts().front());
    ASSERT_NE(LabelFormat(c), nullptr);
    // Formats belong to their workbook, so the copy must not keep the source's pointer.
    // Registering "0.000" again in the target yields the very pointer the copy holds, which shows
    // that the code was carried over and that equal codes share one format.
    EXPECT_NE(LabelFormat(c), LabelFormat(*chart));
    EXPECT_EQ(LabelFormat(c), target.NumberFormatter().RegisterFormat(QStringLiteral("0.000")));
    // A reference to the source sheet follows the chart to the sheet it lands on, while the source
    // chart keeps its own.
    EXPECT_EQ(FirstSeries(c).ValueReference().ToString(), QStringLiteral("Report!$B$2:$B$4"));
    EXPECT_EQ(FirstSeries(*chart).ValueReference().ToString(), QStringLiteral("Data!$B$2:$B$4"));

    // A map that lacks a format in use is the caller's fault.
    const TNumberFormatMap incomplete;
    // An empty map is not the same as the null one: null asks for no mapping, an empty one fails
    // at the first format it cannot find. The source's state is checked afterwards because the
    // clone was broken off midway.
    EXPECT_THROW(chart->CloneToSheet(sheet, &incomplete), EAssertionFailed);
    EXPECT_EQ(chart->State(), TssChartState::NeedsLayout);
}

TEST_F(ChartObjectTest, RenamesAndNumberFormats)
{
    // A new name that differs only in case leaves the reference's text as it was. The next rename
    // changes it, and the quotes appear because "Year 2" contains a space.
    chart->RenameSheetReferences(QStringLiteral("Data"), QStringLiteral("DATA"));
    EXPECT_EQ(FirstSeries(*chart).ValueReference().ToString(), QStringLiteral("Data!$B$2:$B$4"));
    chart->RenameSheetReferences(QStringLiteral("Data"), QStringLiteral("Year 2"));
    EXPECT_EQ(FirstSeries(*chart).ValueReference().ToString(), QStringLiteral("'Year 2'!$B$2:$B$4"));

    TNumberFormat* replacement = workbook.NumberFormatter().RegisterFormat(QStringLiteral("0%"));
    // The format is found by its pointer, so the old one is read from the labels just before the
    // swap.
    chart->ReplaceNumberFormat(LabelFormat(*chart), replacement);
    EXPECT_EQ(LabelFormat(*chart), replacement);
}

// Two rows go in at insertAt, with the anchor starting at row 6 and ending at row 9, and the
// values in rows 2 to 4. Inserting at 1 moves the anchor to 8 and the values to 4 to 6. Inserting
// at 6, the anchor's own row, still moves it to 8 and its end to 11 but leaves the values above
// alone. Inserting at 10 touches neither.
TEST_F(ChartObjectTest, AnchorsAndReferencesUnderRowInsertion)
{
    struct Case {
        const char* name;
        TssAnchorKind kind;
        int insertAt;
        int expectedRow;
        const char* expectedValues;
    };
    const Case cases[] = {
        {"absolute anchor stays", TssAnchorKind::Absolute, 1, 6, "Data!$B$4:$B$6"},
        {"one-cell anchor moves with its cell", TssAnchorKind::OneCell, 1, 8, "Data!$B$4:$B$6"},
        {"two-cell anchor moves both cells", TssAnchorKind::TwoCell, 6, 8, "Data!$B$2:$B$4"},
        {"rows below the chart leave it", TssAnchorKind::OneCell, 10, 6, "Data!$B$2:$B$4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new chart for each case, because the insertion rewrites both the anchor and the
        // references of the one it meets.
        auto drawing = std::make_shared<TssChart>(data);
        drawing->PlotArea()->LoadFromXml(*TssColorXmlElement::Parse(kPlotArea.toUtf8()));
        TssDrawingAnchor anchor = OneCellAt(3, 6);
        anchor.Kind = c.kind;
        // An absolute anchor has no starting cell: its From is null and its place is given by an
        // offset instead.
        if (c.kind == TssAnchorKind::Absolute)
            anchor.From = TssPoint();
        anchor.To = ssPoint(5, 9);
        if (c.kind == TssAnchorKind::Absolute)
            anchor.FromY = 6;
        drawing->SetAnchor(anchor);
        // Leaves this case's drawing as the sheet's sole chart, so earlier ones are not shifted
        // again.
        data->Charts().clear();
        data->Charts().push_back(drawing);
        data->InsertRows(ssRect(1, c.insertAt, ssMaxCol, c.insertAt), 2);
        const TssDrawingAnchor moved = drawing->GetAnchor();
        // An absolute anchor must come back equal as a whole; for the cell-bound kinds the rows
        // are compared, the end row just for the kind that uses it.
        if (c.kind == TssAnchorKind::Absolute) {
            EXPECT_EQ(moved, anchor);
        } else {
            EXPECT_EQ(moved.From.GetRow(), c.expectedRow);
            if (c.kind == TssAnchorKind::TwoCell)
                EXPECT_EQ(moved.To.GetRow(), 11);
        }
        EXPECT_EQ(FirstSeries(*drawing).ValueReference().ToString(), QString::fromLatin1(c.expectedValues));
    }
    data->Charts().clear();
}

// Wraps text in the root element with the prefixes c, a and mc declared. The inner text is
// inserted as it stands, so it may also be deliberately unbalanced.
QString ChartSpace(const QString& inner)
{
    return QStringLiteral("<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
                          "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                          "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">") +
           inner + QStringLiteral("</c:chartSpace>");
}

// Goes through an already parsed tree, which lives until the end of the statement, that is, for
// the whole call. The tests of refusal messages use LoadFromXmlText instead.
void Load(TssChart& chart, const QString& xml)
{
    chart.LoadFromXml(*TssColorXmlElement::Parse(xml.toUtf8()));
}

TEST_F(ChartObjectTest, ChartPartLevelsAndAnchorForms)
{
    // Bounds are given in pixels and stored in units of 1/914400 inch, so the expected numbers
    // depend on this setting: 914400 / 96 = 9525 per pixel, which makes 10 into 95250 and the
    // width 110 - 10 = 100 into 952500.
    SetScreenPixelsPerInch(96);
    struct Case {
        const char* name;
        const char* inner;
        int style;
        TssAnchorKind kind;
        int col, row;
        std::int32_t fromX, width;
    };
    // Style 2 is what a part without a style gets. In a position, "pos" is column then row, and l
    // and w are taken without the pixel conversion that bounds undergo. A pair lacking its column
    // or its comma is dropped whole: ",7" gives row 0, not 7.
    const Case cases[] = {
        {"style alone", "<c:style val=\"7\"/>", 7, TssAnchorKind::Absolute, 0, 0, 0, 0},
        {"Fallback wins over style",
         "<c:style val=\"7\"/><mc:AlternateContent><mc:Choice Requires=\"c14\"><c:style val=\"103\"/></mc:Choice>"
         "<mc:Fallback><c:style val=\"3\"/></mc:Fallback></mc:AlternateContent>",
         3, TssAnchorKind::Absolute, 0, 0, 0, 0},
        {"bounds 10..110 in pixels", "<c:qst><c:bounds l=\"10\" t=\"0\" r=\"110\" b=\"50\"/></c:qst>", 2,
         TssAnchorKind::Absolute, 0, 0, 95250, 952500},
        {"two-cell position", "<c:qst><c:position editAs=\"twoCell\" l=\"5\" w=\"100\" pos=\"3,7\"/></c:qst>", 2,
         TssAnchorKind::TwoCell, 3, 7, 5, 100},
        {"any other editAs is two-cell", "<c:qst><c:position editAs=\"x\" pos=\",7\"/></c:qst>", 2,
         TssAnchorKind::TwoCell, 0, 0, 0, 0},
        {"position without comma", "<c:qst><c:position editAs=\"oneCell\" pos=\"37\"/></c:qst>", 2,
         TssAnchorKind::OneCell, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TssChart loaded(data);
        Load(loaded, ChartSpace(QString::fromLatin1(c.inner)));
        EXPECT_EQ(loaded.Style(), c.style);
        const TssDrawingAnchor anchor = loaded.GetAnchor();
        EXPECT_EQ(anchor.Kind, c.kind);
        // A null starting cell counts as 0, so one table serves anchors with and without a cell.
        EXPECT_EQ(anchor.From.IsNull() ? 0 : anchor.From.GetCol(), c.col);
        EXPECT_EQ(anchor.From.IsNull() ? 0 : anchor.From.GetRow(), c.row);
        EXPECT_EQ(anchor.FromX, c.fromX);
        EXPECT_EQ(anchor.Width, c.width);
        // Without "chart" the chart stays empty: no chart-area fill.
        EXPECT_EQ(loaded.ChartAreaProperties().Fill(), nullptr);
        // None of these parts has the version element that the own form writes, so they are taken
        // as coming from elsewhere.
        EXPECT_EQ(loaded.State(), TssChartState::LoadingForeign);
    }
    TssChart bad(data);
    // A letter where the column number belongs is an error, unlike the empty column above, which
    // is tolerated.
    EXPECT_THROW(Load(bad, ChartSpace(QStringLiteral("<c:qst><c:position editAs=\"oneCell\" pos=\"a,7\"/></c:qst>"))),
                 EConvertError);
    // 2000000000 pixels times 9525 is about 1.9e13, far beyond the 32 bits an anchor's width has.
    EXPECT_THROW(Load(bad, ChartSpace(QStringLiteral("<c:qst><c:bounds l=\"0\" r=\"2000000000\"/></c:qst>"))),
                 EConvertError);
}

TEST_F(ChartObjectTest, ChartPartRoundTripsInBothForms)
{
    // The prefix is added in two passes whose order matters: "</ser>" first becomes "<c:/ser>" and
    // then "</c:ser>". The two settings after the plot area are deliberately given in the reverse
    // of the order in which the writer puts them out.
    const QString part = ChartSpace(
        QStringLiteral("<c:qst><c:name val=\"Sales\"/></c:qst><c:chart><c:autoTitleDeleted val=\"1\"/>") +
        QString(kPlotArea).replace(QStringLiteral("<"), QStringLiteral("<c:")).replace(QStringLiteral("<c:/"), QStringLiteral("</c:")) +
        QStringLiteral("<c:dispBlanksAs val=\"span\"/><c:plotVisOnly val=\"0\"/></c:chart>"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (bool xlsx : {false, true}) {
        SCOPED_TRACE(xlsx ? "xlsx" : "own");
        TssChart first(data);
        Load(first, part);
        // A part without "spPr" gets a white chart area with a grey inset border.
        ASSERT_NE(first.ChartAreaProperties().Fill(), nullptr);
        EXPECT_FALSE(first.IsChartAreaTransparent());
        EXPECT_EQ(first.ChartAreaProperties().Line()->Alignment(), TssPenAlignment::Inset);
        EXPECT_TRUE(first.TitleDeleted());
        EXPECT_EQ(first.DisplayBlanksAs(), TssDisplayBlanksAs::Span);
        TChartXmlTestWriter w1(xlsx);
        first.SaveToXml(w1);
        EXPECT_EQ(first.Version(), 1);
        // Saving leaves the state from loading in place, in either form.
        EXPECT_EQ(first.State(), TssChartState::LoadingForeign);
        TssChart second(data);
        Load(second, w1.Text());
        // The version element decides: the own form carries it and is recognised on reading, the
        // XLSX form does not. The chart's name is likewise lost through the XLSX form, while the
        // settings for blanks and hidden cells survive both.
        EXPECT_EQ(second.State(), xlsx ? TssChartState::LoadingForeign : TssChartState::LoadingOwn);
        EXPECT_EQ(second.GetName(), xlsx ? QString() : QStringLiteral("Sales"));
        EXPECT_EQ(second.DisplayBlanksAs(), TssDisplayBlanksAs::Span);
        EXPECT_FALSE(second.PlotVisibleOnly());
        EXPECT_EQ(second.PlotArea()->Groups().size(), 1u);
        TChartXmlTestWriter w2(xlsx);
        second.SaveToXml(w2);
        // Writing what was read back must give the same text, so a value dropped or altered by one
        // reading shows up here even if no check names it.
        EXPECT_EQ(w2.Text(), w1.Text());
        EXPECT_EQ(w1.Text().contains(QStringLiteral("date1904")), xlsx);
        EXPECT_EQ(w1.Text().contains(QStringLiteral("<c:version")), !xlsx);
        EXPECT_TRUE(w1.Text().contains(QStringLiteral("<c:plotVisOnly val=\"0\"/><c:dispBlanksAs val=\"span\"/>")));

        const QString path = dir.filePath(xlsx ? QStringLiteral("xlsx.xml") : QStringLiteral("own.xml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(w1.Text().toUtf8());
        // Closed first, so that buffered bytes are in the file before the lint opens it by path.
        file.close();
        ExpectLintedChartXml(path, xlsx);
    }
}

// A package's picture store double: each picture gets the next relationship id.
class TChartPicturesDouble final : public IssChartPictureWriter {
public:
    // The id comes from the list's length after appending, so the first picture is rId1. Equal
    // pictures are not merged: the same bytes given twice get two ids.
    QString AddPicture(const QByteArray& picture, const QString& /*extension*/, const QImage& /*decoded*/) override
    {
        media.append(picture);
        return QStringLiteral("rId%1").arg(media.size());
    }
    // In order of arrival: the picture with id rIdN is at index N - 1.
    QList<QByteArray> media;
};

TEST_F(ChartObjectTest, SavedOnAStreamWithItsPicturesGivenToThePackage)
{
    // A tiny real PNG made in memory, so that the bytes handed to the package can be compared with
    // known ones.
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    image.save(&pngBuffer, "PNG");
    TssChart pictured(data);
    // Answers any requested name with the same bytes. It holds a reference to png, which is
    // declared before the chart and so outlives it. The hook is in place before the part naming
    // the picture is loaded.
    pictured.SetArchivePictureHook([&png](const QString&) { return png; });
    Load(pictured, ChartSpace(QStringLiteral("<c:chart/><c:spPr><a:blipFill><a:blip><a:qst target=\"medias/p1.png\"/></a:blip>"
                                             "<a:stretch><a:fillRect/></a:stretch></a:blipFill></c:spPr>")));
    // Lets the check after the save show that writing does not disturb the state of a chart
    // already on screen.
    pictured.SetState(TssChartState::Drawn);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An ASSERT inside a lambda leaves just the lambda, so a file that cannot be opened is
    // reported but the test carries on.
    auto lint = [&dir](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        ExpectLintedChartXml(file.fileName(), false);
    };

    TChartPicturesDouble package;
    const TssChartWriteContext context{TssChartForm::Package, &package, nullptr};
    QBuffer first;
    first.open(QIODevice::ReadWrite);
    // Whatever the stream held before is written over from its start.
    first.write(QByteArray(10, 'x'));
    // The ten bytes written above leave the stream positioned at 10. The part must nevertheless
    // begin at byte 0, with the UTF-8 byte order mark checked below.
    ASSERT_TRUE(WriteChartPart(pictured, first, context));
    EXPECT_EQ(pictured.State(), TssChartState::Drawn);
    const QByteArray part = first.data();
    EXPECT_TRUE(part.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><c:chartSpace"));
    EXPECT_TRUE(part.contains("<c:date1904 val=\"0\"/>"));
    EXPECT_TRUE(part.contains("r:embed=\"rId1\""));
    ASSERT_EQ(package.media.size(), 1);
    // The package receives the picture's original bytes, not a newly encoded image.
    EXPECT_EQ(package.media.front(), png);
    lint(QStringLiteral("chart3.xml"), part);
    // The context is the save's alone: a second save into a fresh store writes the same part.
    TChartPicturesDouble again;
    QBuffer second;
    second.open(QIODevice::ReadWrite);
    ASSERT_TRUE(WriteChartPart(pictured, second, {TssChartForm::Package, &again, nullptr}));
    // Equality includes the relationship id: the fresh store starts again at rId1, so nothing may
    // be remembered from the first save.
    EXPECT_EQ(second.data(), part);

    // The own form: no package; its pictures go through the naming hook.
    pictured.SetPictureNamingHook([](const QByteArray&) { return QStringLiteral("medias/p2.png"); });
    QBuffer own;
    own.open(QIODevice::ReadWrite);
    // Without a context the own form is written. The picture's target is then the name the hook
    // returns, not the "medias/p1.png" it was read from, and the earlier package's store still
    // holds one picture.
    ASSERT_TRUE(WriteChartPart(pictured, own));
    EXPECT_TRUE(own.data().contains("<c:version val=\"1\"/>"));
    EXPECT_TRUE(own.data().contains("target=\"medias/p2.png\""));
    EXPECT_EQ(package.media.size(), 1);
    lint(QStringLiteral("own.xml"), own.data());
    // A chart without pictures adds none.
    TChartPicturesDouble plain;
    QBuffer bare;
    bare.open(QIODevice::ReadWrite);
    ASSERT_TRUE(WriteChartPart(*chart, bare, {TssChartForm::Package, &plain, nullptr}));
    EXPECT_TRUE(plain.media.empty());
}

// Bad parts raise a message that says what is wrong; the chart they were read
// into is dropped by its reader, the sheet's other charts are left as they were.
TEST_F(ChartObjectTest, BadPartsAreRefusedWithAMessage)
{
    // A manager that is already installed is kept; one is created just when there is none. The
    // language is fixed because the expected messages are English, and it is put back to English
    // after the French part.
    if (!Languages())
        SetLanguages(std::make_shared<TLanguageManager>());
    Languages()->SetLanguage(lgEnglish);
    // Gives the sheet a neighbour, to be found untouched after the failed loads.
    data->Charts().push_back(chart);
    const QString good = ChartSpace(QStringLiteral("<c:chart>") + kPlotArea + QStringLiteral("</c:chart>"));
    QString deep = QStringLiteral("<c:chart>");
    // Left unclosed on purpose: the nesting limit has to stop the parser long before the missing
    // end tags could be noticed.
    for (int i = 0; i < 10000; ++i)
        deep += QStringLiteral("<c:x>");
    // The root counts too, so MaxPartElements children make one element more than is allowed.
    QByteArray many = "<c:chartSpace xmlns:c=\"c\">";
    for (int i = 0; i < TssChart::MaxPartElements; ++i)
        many += "<c:x/>";
    many += "</c:chartSpace>";
    struct Case {
        const char* name;
        QByteArray part;
        const char* message;
    };
    const Case cases[] = {
        {"truncated", good.toUtf8().left(good.size() / 2), "malformed XML at line 1"},
        {"10,000 levels deep", ChartSpace(deep).toUtf8(), "XML document refused: elements nested more than"},
        {"65 levels deep", ChartSpace(QStringLiteral("<c:x>").repeated(64) + QStringLiteral("</c:x>").repeated(64)).toUtf8(),
         "nested deeper than 64 levels"},
        {"too many elements", many, "more than 200000 elements"},
        {"too many bytes", QByteArray(TssChart::MaxPartBytes + 1, ' '), "more than"},
        {"not a chart part", "<chart/>", "<chart> where <chartSpace> is expected"},
        {"NaN bounds", ChartSpace(QStringLiteral("<c:qst><c:bounds l=\"NaN\"/></c:qst>")).toUtf8(), "NaN"},
        {"absurd bounds", ChartSpace(QStringLiteral("<c:qst><c:bounds r=\"2147483647\"/></c:qst>")).toUtf8(),
         "position or size is out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TssChart loaded(data);
        // Stays empty if nothing is thrown, which the first check after the catch turns into a
        // failure.
        QString message;
        try {
            loaded.LoadFromXmlText(c.part);
        } catch (const Exception& e) {
            message = e.Message();
        }
        EXPECT_FALSE(message.isEmpty());
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.message))) << message.toStdString();
    }
    // The reasons in a French session.
    Languages()->SetLanguage(lgFrench);
    // Two of the reasons are fixed phrases with accents, hence the reading as UTF-8. The byte
    // count is the limit plus one: 33554432 + 1.
    for (const auto& [part, said] :
         {std::pair{good.toUtf8().left(good.size() / 2), "XML mal formé à la ligne 1"},
          std::pair{QByteArray("<chart/>"), "<chart> où <chartSpace> est attendu"},
          std::pair{QByteArray(TssChart::MaxPartBytes + 1, ' '), "partie de graphique refusée : 33554433 octets"}}) {
        TssChart loaded(data);
        try {
            loaded.LoadFromXmlText(part);
            // The message is compared inside the catch, so a load that succeeds has to be failed
            // explicitly.
            ADD_FAILURE() << said;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(said))) << e.Message().toStdString();
        }
    }
    Languages()->SetLanguage(lgEnglish);
    ASSERT_EQ(data->Charts().size(), 1u);
    EXPECT_EQ(data->Charts().front()->GetName(), QStringLiteral("Sales"));
    // The whole part that was cut in half above loads on its own. Its plot area has no prefix
    // inside prefixed parents, so elements are matched without regard to it.
    TssChart fine(data);
    fine.LoadFromXmlText(good.toUtf8());
    EXPECT_EQ(fine.PlotArea()->Groups().size(), 1u);
    data->Charts().clear();
}

} // namespace

// Chart parts carry en-US codes whatever the workbook's locale; a French workbook
// must get its own decimal comma and the part must get the point back.
TEST(ChartNumberFormats, CodesCrossFromEnUsToTheWorkbookLocaleAndBack)
{
    TNullHost host;
    // 1036 is the Windows locale id of French (France); 1033 below is that of US English.
    TssWorkbook french{flFR, &host, nullptr, 1036};
    TssSheet* sheet = french.AddSheet(QStringLiteral("Data"));
    TssChart chart(sheet);
    chart.SetName(QStringLiteral("Sales"));
    QStringList log;
    // Collects what the chart reports, with its level, so that the end of the test can require
    // that converting these codes gave no cause for a message.
    chart.SetLogSink([&log](int level, const QString& text) { log << QString::number(level) + u' ' + text; });
    TNumberFormatter& own = french.NumberFormatter();
    // Serves as the target locale when a French format is turned back into an en-US code.
    const TNumberFormatter us(nullptr, 1033, true);

    const struct {
        const char* element;
        const char* ownCode; // null: no format
        const char* shown;   // 1234.5 through the format
        bool linked;
        const char* written;
    } cases[] = {
        {R"(<numFmt formatCode="0.00" sourceLinked="0"/>)", "0,00", "1234,50", false,
         R"(<numFmt formatCode="0.00" sourceLinked="0"/>)"},
        {R"(<numFmt formatCode="0.0%" sourceLinked="0"/>)", "0,0%", "123450,0%", false,
         R"(<numFmt formatCode="0.0%" sourceLinked="0"/>)"},
        // Linked is the default: the cells' formats count, the code is kept as read.
        {R"(<numFmt formatCode="0.00"/>)", nullptr, nullptr, true, R"(<numFmt formatCode="0.00" sourceLinked="1"/>)"},
        {R"(<numFmt formatCode="General" sourceLinked="0"/>)", nullptr, nullptr, false,
         R"(<numFmt formatCode="General" sourceLinked="0"/>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        TNumberFormat* format = nullptr;
        QString code;
        bool linked = false;
        // Fills three results: the format in the workbook's locale, the code as read, and the
        // linked flag. Format and code are separate because a linked or General element yields no
        // format, yet its code must still be written back.
        ReadChartNumFmt(&chart, *TssColorXmlElement::Parse(QByteArray(c.element)), format, code, linked);
        EXPECT_EQ(linked, c.linked);
        if (!c.ownCode) {
            EXPECT_EQ(format, nullptr);
        } else {
            ASSERT_NE(format, nullptr);
            // Registering the French code returns the pointer that was read, so "0.00" became the
            // workbook's own "0,00" and not a second, foreign format.
            EXPECT_EQ(format, own.RegisterFormat(QString::fromUtf8(c.ownCode)));
            // Takes the text between the first two quotation marks of the element, which is its
            // format code: 0.00 for the first case.
            EXPECT_EQ(format->ToFormatCode(&us), QString::fromUtf8(c.element).section(u'"', 1, 1));
            const TssValuePtr value = TssValue::CreateNumber(1234.5);
            QString text;
            uint32_t color = 0;
            // 1234.5 shows as 1234,50 through "0,00"; through "0,0%" it is first multiplied by 100
            // and shows as 123450,0%.
            own.FormatValue(value.get(), format, text, color);
            EXPECT_EQ(text, QString::fromUtf8(c.shown));
        }
        TChartXmlTestWriter writer;
        // With a format, the code must come out with the decimal point again; without one, the
        // kept code is written. The linked flag is written out even where the element read left it
        // to the default.
        WriteChartNumFmt(writer, format, code, linked);
        EXPECT_EQ(writer.Text(), QString::fromUtf8(c.written));
    }
    EXPECT_TRUE(log.isEmpty()) << log.join(u'\n').toStdString();
}
