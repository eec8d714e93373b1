// Usage: sheetview_shots <output folder>
#include "support/spreadsheet/TestWorkbook.h"
#include "common/lang/LanguageManager.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/objects/ssComment.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/storage/ssCustomCellInfo.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "support/spreadsheet/ChartRenderers.h"
#include "spreadsheet/paint/ssTabControlPainter.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/view/ssSheetViewInfo.h"
#include "spreadsheet/viewcontrol/ssSheetView.h"
#include "spreadsheet/viewcontrol/ssShownWorkbook.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include <cstdio>
#include <iterator>
#include <utility>

namespace {

// Fills workbooks, shows them in real windows and saves pictures of the screen into a folder. main
// installs the formula engine, languages and chart graphics, has ShootEveryChartType picture a
// sheet of ten charts, then shows a small workbook once per language and drives it with mouse and
// key events. Pictures go through Shot, which lets the event loop settle first, so they also serve
// as the point where the view and its charts have been painted. Order matters: the hint positions
// are computed from the last drawing, and each editor or pop-up is closed before the next step.
class TKind : public PlainCellInfo {
public:
    explicit TKind(TssEditorKind kind) : m_kind(kind) {}
    // The flag is ignored: the copy is built from the kind alone and handed back as a raw new
    // object.
    TssCustomCellInfo* Clone(bool) const override { return new TKind(m_kind); }
    TssEditorKind GetEditorKind() const override { return m_kind; }

private:
    TssEditorKind m_kind;
};

// One object answers for all three interfaces, with CellContent handing back the same object. The
// workbook is given its address, so the host is declared before the workbook and is destroyed
// after it.
class THost : public IssWorkbookHost, public IssCellContentHost, public IssSheetViewWidgetHost {
public:
    IssCellContentHost* CellContent() override { return this; }
    // GetToolMenu lends out the address of this member for both buttons, so the menu lives and
    // dies with the host.
    QMenu Menu;
    THost() { Menu.addAction(QStringLiteral("Insert a row")); Menu.addAction(QStringLiteral("Delete the row")); }
    bool ToolEnabled(TssSheet*) override { return true; }
    bool AltToolEnabled(TssSheet*) override { return true; }
    QMenu* GetToolMenu(TssSheet*, bool) override { return &Menu; }
    QPixmap GetToolPicture(TssSheet*, bool alternative) override
    {
        // Blue for the main tool and green for the alternative one, so that the two buttons can be
        // told apart in a picture.
        QPixmap p(16, 16);
        p.fill(alternative ? Qt::darkGreen : Qt::darkBlue);
        return p;
    }
    void PrepareEditor(TssSheet*, int, int, TssEditorKind kind, IssInplaceEdit& editor) override
    {
        if (kind == TssEditorKind::DropDownList) {
            // The cast is unchecked and rests on the kind: a DropDownList editor has to be a
            // TssInplaceCombo. Editors of other kinds are left as they come.
            auto& combo = static_cast<TssInplaceCombo&>(editor);
            // Emptied first, so that preparing the same combo again does not list the four regions
            // twice.
            combo.clear();
            combo.addItems({QStringLiteral("Nord"), QStringLiteral("Sud"), QStringLiteral("Est"), QStringLiteral("Ouest")});
        }
    }
};

// Takes zero-based positions and shifts them to the 1-based ones SetInput uses: Put(sheet, 3, 1,
// "1267") lands in D2. The circular flag is required by the call but not looked at.
void Put(TssSheet* sheet, int col, int row, const QString& text)
{
    bool circular = false;
    sheet->SetInput(col + 1, row + 1, text, circular);
}

// Lays out headings in row 1 and four data rows below. Only the region and the amount get values;
// the date and hour cells get just an editor kind, and the Share column stays without either, so
// main can use it for plain text editing.
void Fill(TssWorkbook& workbook)
{
    TssSheet* sheet = workbook.GetSheet(0);
    const char* heads[] = {"Region", "Date", "Hour", "Amount", "Share"};
    for (int c = 0; c < 5; ++c)
        Put(sheet, c, 0, QString::fromLatin1(heads[c]));
    const char* regions[] = {"Nord", "Sud", "Est", "Ouest"};
    for (int r = 1; r <= 4; ++r) {
        Put(sheet, 0, r, QString::fromLatin1(regions[r - 1]));
        // Gives 1267, 2517, 3767 and 5017 in D2:D5, the range that AddChart plots.
        Put(sheet, 3, r, QString::number(1250 * r + 17));
        // 1-based cells: the region's list, the date, the hour.
        sheet->Cells().CellInfos().SetCellInfo(1, r + 1, new TKind(TssEditorKind::DropDownList));
        sheet->Cells().CellInfos().SetCellInfo(2, r + 1, new TKind(TssEditorKind::Date));
        sheet->Cells().CellInfos().SetCellInfo(3, r + 1, new TKind(TssEditorKind::Time));
    }
    TssComment comment;
    comment.Box = TRect{0, 0, 200, 60};
    comment.Content = QByteArray("{\\rtf1 Checked against the \\b ledger\\b0 .}");
    // Column 4, row 2 counted from one is D2, which main later hovers as the zero-based cell (3,
    // 1).
    TssCell(sheet, 4, 2).SetComment(workbook.CommentTable().Intern(comment));
}

// A titled chart of the amounts beside the data; the answer draws it (the sheet keeps the chart).
TssChartRenderer& AddChart(TssSheet* sheet)
{
    // The sheet name is filled in at both %1 markers by the single arg call, so the categories and
    // the values refer to the same sheet.
    const QString part = QStringLiteral(
        "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart>"
        "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Amounts</a:t></a:r></a:p></c:rich></c:tx>"
        "<c:overlay val=\"0\"/></c:title><c:autoTitleDeleted val=\"0\"/><c:plotArea><c:barChart>"
        "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:tx><c:v>Amount</c:v></c:tx>"
        "<c:spPr><a:solidFill><a:srgbClr val=\"4472C4\"/></a:solidFill></c:spPr>"
        "<c:cat><c:strRef><c:f>'%1'!$A$2:$A$5</c:f></c:strRef></c:cat>"
        "<c:val><c:numRef><c:f>'%1'!$D$2:$D$5</c:f></c:numRef></c:val></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/>"
        "</c:barChart><c:catAx><c:axId val=\"1\"/><c:delete val=\"0\"/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
        "<c:valAx><c:axId val=\"2\"/><c:delete val=\"0\"/><c:axPos val=\"l\"/><c:majorGridlines/><c:crossAx val=\"1\"/>"
        "</c:valAx>"
        "<c:spPr><a:solidFill><a:srgbClr val=\"F2F2F2\"/></a:solidFill></c:spPr></c:plotArea></c:chart>"
        "</c:chartSpace>").arg(sheet->Name());
    auto chart = std::make_shared<TssChart>(sheet);
    TssChartRenderer& renderer = AttachRenderer(*chart);
    chart->LoadFromXmlText(part.toUtf8());
    TssDrawingAnchor anchor;
    anchor.Kind = TssAnchorKind::OneCell;
    anchor.From = ssPoint(2, 7);
    anchor.Width = 240 * 9525;
    anchor.Height = 160 * 9525;
    chart->SetAnchor(anchor);
    sheet->Charts().push_back(chart);
    return renderer;
}

// Answers a point in viewport coordinates, ready for Mouse. The cell has to be part of the view's
// current layout, because the rectangle is used as FindCellRect leaves it.
QPoint CellCenter(TssSheetView& view, int col, int row)
{
    TRect r;
    view.ViewInfo().FindCellRect(col, row, r);
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

// Spends at least 200 ms (ten rounds of 20 ms) running the event loop, so that queued paints,
// short timers and newly opened pop-ups are done before the screen is read.
void Settle()
{
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QTest::qWait(20);
    }
}

// Reads the screen instead of rendering the widget, because drop-down lists, calendars and hints
// may be windows of their own that the widget's own rendering would leave out. The window
// therefore has to be visible on the primary screen with nothing in front of it.
void Shot(QWidget& window, const QString& folder, const QString& name)
{
    Settle();
    // Leaves 10 pixels before the frame and 260 after it for pop-ups that reach outside: a frame
    // 640 wide at x = 40 is grabbed from x = 30 with a width of 910.
    const QRect area = window.frameGeometry().adjusted(-10, -10, 260, 260);
    QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Delivers the event straight to the viewport and returns once it is handled; the real pointer
// does not move. Moves carry no causing button, as Qt expects, while presses and releases carry
// the left one. `buttons` is the state after the event, so a release passes NoButton.
void Mouse(TssSheetView& view, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &event);
}

// Shows `workbook` in `window` and answers its sheet view, refreshed; null when the window never shows.
TssSheetView* ShowWorkbook(QWidget& window, TssWorkbook& workbook)
{
    window.show();
    window.activateWindow();
    // A window that is not yet exposed has nothing on the screen to grab.
    if (!QTest::qWaitForWindowExposed(&window))
        return nullptr;
    // Valid only for a workbook built with a TssShownWorkbookFactory, as both callers do.
    TssSheetView* view = static_cast<TssShownWorkbook&>(*workbook.View()).View();
    view->Refresh();
    return view;
}

// One chart of each type beside a small table, titled with its type.
struct TChartKind {
    const char* Title;
    // Has to begin with the group's bare opening tag, because AddKindChart cuts the closing tag's
    // name out of it up to the first '>'.
    const char* Group;    // the group element with its leading options
    const char* Trailer;  // the group's options after the series
    // Zero also limits the chart to a single series.
    int Axes;             // 0 none, 1 category and value, 2 horizontal bars, 3 two value axes
    // Series are written with xVal and yVal instead of cat and val.
    bool XY;
    // Adds a bubbleSize to each series; it is looked at only when XY is set.
    bool Bubble;
};

// The order counts: ShootEveryChartType picks the bar and the pie by their positions 0 and 7, and
// the position also decides where a chart sits on the sheet.
const TChartKind kChartKinds[] = {
    {"Bar", "<c:barChart><c:barDir val=\"bar\"/><c:grouping val=\"clustered\"/>", "", 2, false, false},
    {"Column", "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>", "", 1, false, false},
    {"Line", "<c:lineChart><c:grouping val=\"standard\"/>", "<c:marker val=\"1\"/>", 1, false, false},
    {"Area", "<c:areaChart><c:grouping val=\"standard\"/>", "", 1, false, false},
    {"Scatter", "<c:scatterChart><c:scatterStyle val=\"lineMarker\"/>", "", 3, true, false},
    {"Bubble", "<c:bubbleChart>", "", 3, true, true},
    {"Radar", "<c:radarChart><c:radarStyle val=\"marker\"/>", "", 1, false, false},
    {"Pie", "<c:pieChart><c:varyColors val=\"1\"/>", "<c:firstSliceAng val=\"0\"/>", 0, false, false},
    {"Of-pie", "<c:ofPieChart><c:ofPieType val=\"pie\"/><c:varyColors val=\"1\"/>",
     "<c:gapWidth val=\"100\"/><c:secondPieSize val=\"75\"/><c:serLines/>", 0, false, false},
    {"Doughnut", "<c:doughnutChart><c:varyColors val=\"1\"/>", "<c:firstSliceAng val=\"0\"/><c:holeSize val=\"50\"/>",
     0, false, false},
};

// Fills A1:C6, which must stay in step with the rows 2 to 6 and the columns A to C that
// AddKindChart refers to. The values are indexed by series first, so B2 is 12 and C2 is 8.
void FillChartData(TssSheet* sheet)
{
    const char* heads[] = {"Region", "North", "South"};
    const char* regions[] = {"Nord", "Sud", "Est", "Ouest", "Centre"};
    const int values[2][5] = {{12, 18, 6, 25, 9}, {8, 14, 9, 4, 11}};
    for (int c = 0; c < 3; ++c)
        Put(sheet, c, 0, QString::fromLatin1(heads[c]));
    for (int r = 0; r < 5; ++r) {
        Put(sheet, 0, r + 1, QString::fromLatin1(regions[r]));
        for (int k = 0; k < 2; ++k)
            Put(sheet, k + 1, r + 1, QString::number(values[k][r]));
    }
}

// Builds the chart's XML from the pieces in `kind`, loads it and anchors it on the sheet. The
// returned reference stays usable because the sheet's list shares ownership of the chart.
TssChartRenderer& AddKindChart(TssSheet* sheet, const TChartKind& kind, int index)
{
    // Only %1 is filled here. The %2 markers stay for a later arg call with a column letter, so
    // ref.arg('B') ends in $B$2:$B$6.
    const QString ref = QStringLiteral("'%1'!$%2$2:$%2$6").arg(sheet->Name());
    const bool pieKind = kind.Axes == 0;
    QString series;
    // Kinds without axes plot column B alone; the others plot B and C.
    for (int k = 0; k < (pieKind ? 1 : 2); ++k) {
        const QChar column(QLatin1Char(char('B' + k)));
        series += QStringLiteral("<c:ser><c:idx val=\"%1\"/><c:order val=\"%1\"/><c:tx><c:strRef><c:f>'%2'!$%3$1</c:f>"
                                 "</c:strRef></c:tx>")
                      .arg(k)
                      .arg(sheet->Name())
                      .arg(column);
        if (kind.XY) {
            // Each series takes its y values from its own column and its x values from the other
            // one: B against C first, then C against B.
            series += QStringLiteral("<c:xVal><c:numRef><c:f>%1</c:f></c:numRef></c:xVal>"
                                     "<c:yVal><c:numRef><c:f>%2</c:f></c:numRef></c:yVal>")
                          .arg(ref.arg(QLatin1Char(k ? 'B' : 'C')), ref.arg(column));
            if (kind.Bubble)
                series += QStringLiteral("<c:bubbleSize><c:numRef><c:f>%1</c:f></c:numRef></c:bubbleSize>")
                              .arg(ref.arg(QLatin1Char('C')));
        } else {
            series += QStringLiteral("<c:cat><c:strRef><c:f>%1</c:f></c:strRef></c:cat>"
                                     "<c:val><c:numRef><c:f>%2</c:f></c:numRef></c:val>")
                          .arg(ref.arg(QLatin1Char('A')), ref.arg(column));
        }
        series += QStringLiteral("</c:ser>");
    }
    const QString group = QString::fromLatin1(kind.Group);
    // Cuts the element name for the closing tag: in "<c:barChart><c:barDir..." the first '>' is at
    // 11, so ten characters from position 1 give "c:barChart".
    const QString element = group.mid(1, group.indexOf(QLatin1Char('>')) - 1);
    QString axes;
    QString axisIds;
    if (!pieKind) {
        // These ids tie the group to the axis elements written after it; without axes both strings
        // stay empty.
        axisIds = QStringLiteral("<c:axId val=\"1\"/><c:axId val=\"2\"/>");
        const QString first = kind.Axes == 3 ? QStringLiteral("valAx") : QStringLiteral("catAx");
        // Horizontal bars have their categories up the left side and their values along the
        // bottom, the reverse of the other kinds.
        const char* firstPos = kind.Axes == 2 ? "l" : "b";
        const char* secondPos = kind.Axes == 2 ? "b" : "l";
        axes = QStringLiteral("<c:%1><c:axId val=\"1\"/><c:delete val=\"0\"/><c:axPos val=\"%2\"/><c:crossAx val=\"2\"/>"
                              "</c:%1><c:valAx><c:axId val=\"2\"/><c:delete val=\"0\"/><c:axPos val=\"%3\"/>"
                              "<c:majorGridlines/><c:crossAx val=\"1\"/></c:valAx>")
                   .arg(first, QLatin1String(firstPos), QLatin1String(secondPos));
    }
    // The pieces follow the order the chart schema asks for: options, series, trailing options,
    // axis ids, then the axes outside the group. The title's %1 stays open until the text is
    // loaded, while the closing tag's own %1 is filled before the parts are joined.
    const QString part =
        QStringLiteral("<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
                       "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart>"
                       "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>%1</a:t></a:r></a:p></c:rich></c:tx>"
                       "<c:overlay val=\"0\"/></c:title><c:autoTitleDeleted val=\"0\"/><c:plotArea>") +
        group + series + QLatin1String(kind.Trailer) + axisIds + QStringLiteral("</%1>").arg(element) + axes +
        QStringLiteral("</c:plotArea><c:legend><c:legendPos val=\"r\"/></c:legend></c:chart></c:chartSpace>");
    auto chart = std::make_shared<TssChart>(sheet);
    TssChartRenderer& renderer = AttachRenderer(*chart);
    chart->LoadFromXmlText(part.arg(QLatin1String(kind.Title)).toUtf8());
    TssDrawingAnchor anchor;
    anchor.Kind = TssAnchorKind::OneCell;
    // Four to a row, three columns and twelve rows apart.
    anchor.From = ssPoint(4 + (index % 4) * 3, (index / 4) * 12);
    anchor.Width = 230 * 9525;
    anchor.Height = 220 * 9525;
    chart->SetAnchor(anchor);
    sheet->Charts().push_back(chart);
    return renderer;
}

// Where in the view a part of the last drawing of `chart` shows a hint: the
// middle of the first part found (scanning rows from the top), and its hint.
QPoint HintedPart(TssChartRenderer& chart, QString& hint)
{
    // Filled by painting, so the chart has to have been drawn before this is called.
    const TRect& drawn = chart.LastDrawingRect();
    IssDrawingHints& hints = chart;
    long sumX = 0;
    long sumY = 0;
    long count = 0;
    hint.clear();
    // Tries every second pixel in each direction, in coordinates relative to the chart's own
    // corner, which is how the hints are asked for.
    for (int y = 0; y < drawn.Bottom - drawn.Top; y += 2) {
        for (int x = 0; x < drawn.Right - drawn.Left; x += 2) {
            QString text;
            // The first hint found fixes the part; from then on only points with the same text
            // count.
            if (!hints.GetHintText(x, y, text) || text.isEmpty() || (!hint.isEmpty() && text != hint))
                continue;
            hint = text;
            sumX += x;
            sumY += y;
            ++count;
        }
    }
    // The average of the matching points, moved into view coordinates: hits at x = 40, 42 and 44
    // in a chart drawn from 300 give 342. With no hint at all the answer is (-1, -1) and `hint` is
    // empty.
    return count ? QPoint(drawn.Left + int(sumX / count), drawn.Top + int(sumY / count)) : QPoint(-1, -1);
}

// A sheet with one chart of each type, then the hints over a bar and a pie's slice.
int ShootEveryChartType(const QString& folder)
{
    Languages()->SetLanguage(lgEnglish);
    THost host;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Every chart type"));
    window.resize(1380, 780);
    window.move(0, 0);
    // The workbook comes last, so it is destroyed before the factory, window and host it was
    // given.
    TssShownWorkbookFactory factory(&window);
    TssWorkbook workbook(flEN, &host, &factory);
    TssSheet* sheet = workbook.GetSheet(0);
    FillChartData(sheet);
    std::vector<TssChartRenderer*> charts;
    for (int i = 0; i < int(std::size(kChartKinds)); ++i)
        charts.push_back(&AddKindChart(sheet, kChartKinds[i], i));
    workbook.ActivateSheet(sheet);
    TssSheetView* shown = ShowWorkbook(window, workbook);
    if (!shown)
        return 1;
    TssSheetView& view = *shown;
    // Besides the picture, this gives the charts time to paint, which HintedPart depends on.
    Shot(window, folder, QStringLiteral("chart_types"));
    view.setFocus();
    for (const auto& [index, name] : {std::pair{0, "chart_types_bar_hint"}, std::pair{7, "chart_types_pie_hint"}}) {
        QString hint;
        const QPoint at = HintedPart(*charts[index], hint);
        // Line breaks in a hint arrive as carriage returns and are printed as '|', to keep each
        // report on one line.
        std::printf("%s: %s at (%d, %d)\n", name, qPrintable(QString(hint).replace(QLatin1Char('\r'), QLatin1Char('|'))),
                    at.x(), at.y());
        Mouse(view, QEvent::MouseMove, at, Qt::NoButton);
        Shot(window, folder, QLatin1String(name));
        // Moves off the chart, so that the next hover starts from elsewhere.
        Mouse(view, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    UseFormulaEngine();
    SetLanguages(std::make_shared<TLanguageManager>());
    InstallChartGraphics();
    if (ShootEveryChartType(folder) != 0)
        return 1;
    // French comes first and goes through every step; English stops after the chart's hint, so the
    // pictures without a language tag show the French interface.
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        Languages()->SetLanguage(language);
        const QString tag = language == lgFrench ? QStringLiteral("fr") : QStringLiteral("en");
        THost host;
        QWidget window;
        window.setWindowTitle(QStringLiteral("Sheet view"));
        window.resize(640, 360);
        window.move(40, 40);
        TssShownWorkbookFactory factory(&window);
        TssWorkbook workbook(flEN, &host, &factory);
        Fill(workbook);
        TssChartRenderer& chart = AddChart(workbook.GetSheet(0));
        workbook.AddSheet(language == lgFrench ? QStringLiteral("Synthèse") : QStringLiteral("Summary"));
        workbook.ActivateSheet(workbook.GetSheet(0));
        TssSheetView* shown = ShowWorkbook(window, workbook);
        if (!shown)
            return 1;
        TssSheetView& view = *shown;
        // Also lets the chart be painted, which sets the rectangles used for the hover below.
        Shot(window, folder, QStringLiteral("tabs_") + tag);
        // The chart's hint over its second bar, in the interface language.
        view.setFocus();
        {
            const TRect plot = chart.Chart().PlotArea()->PlotRect;
            const TRect& drawn = chart.LastDrawingRect();
            // Four categories share the plot's width, so the second bar is centred one and a half
            // shares in: for a plot 200 wide, 50 + 25 = 75. Five above the plot's bottom edge is
            // low enough to meet the bar without knowing its height.
            const int barWidth = (plot.Right - plot.Left) / 4;
            Mouse(view, QEvent::MouseMove,
                  QPoint(drawn.Left + plot.Left + barWidth + barWidth / 2, drawn.Top + plot.Bottom - 5), Qt::NoButton);
            Shot(window, folder, QStringLiteral("chart_hint_") + tag);
        }
        if (language == lgEnglish)
            break;

        // Tool buttons beside a selected cell.
        view.SelectCell(4, 1, false);
        Shot(window, folder, QStringLiteral("tool_buttons"));
        // The text editor, typed into.
        view.SelectCell(4, 3, false);
        // The first key goes to the view and opens the editor with "a"; the rest is typed into the
        // editor's own widget, giving "an edited text".
        QTest::keyClick(&view, Qt::Key_A, Qt::NoModifier);
        QTest::keyClicks(view.CurrentEditor() ? view.CurrentEditor()->Widget() : &view, QStringLiteral("n edited text"));
        // More typing follows, so Alt+Return has to add a line and keep the editor open.
        QTest::keyClick(view.CurrentEditor()->Widget(), Qt::Key_Return, Qt::AltModifier);
        QTest::keyClicks(view.CurrentEditor()->Widget(), QStringLiteral("second line"));
        Shot(window, folder, QStringLiteral("text_editor"));
        view.EndEdit();
        // The list editor with its list.
        view.SelectCell(0, 2, false);
        // Alt+Down opens the editor of A3 with its list, which the host's PrepareEditor fills.
        QTest::keyClick(&view, Qt::Key_Down, Qt::AltModifier);
        Shot(window, folder, QStringLiteral("list_dropdown"));
        // The list is closed before the edit ends, so that it does not cover later pictures.
        view.ListEditor().hidePopup();
        view.EndEdit();
        // The date editor with its calendar.
        view.SelectCell(1, 1, false);
        QTest::keyClick(&view, Qt::Key_Down, Qt::AltModifier);
        Shot(window, folder, QStringLiteral("date_calendar"));
        // Escape goes to the calendar itself to dismiss it; EndEdit then closes the date editor.
        QTest::keyClick(view.DateEditor().Calendar(), Qt::Key_Escape);
        view.EndEdit();
        // The comment pop-up on hover.
        view.setFocus();
        Mouse(view, QEvent::MouseMove, CellCenter(view, 3, 1), Qt::NoButton);
        Shot(window, folder, QStringLiteral("comment_popup"));
        view.HideCommentWindows();
        // A column resized, its hint showing.
        view.ViewInfo().Recalculate();
        const TRect header = view.ViewInfo().Data().Brick(2, 0).CellRect;
        const QPoint boundary(header.Right, header.Top + 5);
        Mouse(view, QEvent::MouseButtonPress, boundary, Qt::LeftButton);
        // The button stays held while the picture is taken, since the hint belongs to the drag;
        // the release follows afterwards.
        Mouse(view, QEvent::MouseMove, boundary + QPoint(40, 0), Qt::LeftButton);
        Shot(window, folder, QStringLiteral("resize_hint"));
        Mouse(view, QEvent::MouseButtonRelease, boundary + QPoint(40, 0), Qt::NoButton);
        // Zoomed and scrolled, as a user would.
        view.SetZoom(150);
        view.Scroll(true, TssScrollCode::LineDown, 1);
        Shot(window, folder, QStringLiteral("zoomed_scrolled"));
    }
    // Both workbooks are gone by now, being local to the loop body, so nothing still shown needs
    // the languages or the chart graphics.
    SetLanguages(nullptr);
    RemoveChartGraphics();
    return 0;
}
