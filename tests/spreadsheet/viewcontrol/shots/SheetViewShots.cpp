// Usage: sheetview_shots <output folder>
#include "spreadsheet/model/TestWorkbook.h"
#include "common/lang/LanguageManager.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/objects/ssComment.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/storage/ssCustomCellInfo.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/paint/charts/ssChartRenderer.h"
#include "spreadsheet/paint/ssTabControlPainter.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/view/ssSheetViewInfo.h"
#include "spreadsheet/viewcontrol/ssSheetView.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QTest>

namespace {

class TKind : public PlainCellInfo {
public:
    explicit TKind(TssEditorKind kind) : m_kind(kind) {}
    TssCustomCellInfo* Clone(bool) const override { return new TKind(m_kind); }
    TssEditorKind GetEditorKind() const override { return m_kind; }

private:
    TssEditorKind m_kind;
};

class THost : public IssWorkbookHost, public IssSheetViewWidgetHost {
public:
    QMenu Menu;
    THost() { Menu.addAction(QStringLiteral("Insert a row")); Menu.addAction(QStringLiteral("Delete the row")); }
    void OnGetToolEnabled(TssSheet*, bool& enabled) override { enabled = true; }
    void OnGetAltToolEnabled(TssSheet*, bool& enabled) override { enabled = true; }
    QMenu* GetToolMenu(TssSheet*, bool) override { return &Menu; }
    QPixmap GetToolPicture(TssSheet*, bool alternative) override
    {
        QPixmap p(16, 16);
        p.fill(alternative ? Qt::darkGreen : Qt::darkBlue);
        return p;
    }
    void PrepareEditor(TssSheet*, int, int, TssEditorKind kind, IssInplaceEdit& editor) override
    {
        if (kind == TssEditorKind::DropDownList) {
            auto& combo = static_cast<TssInplaceCombo&>(editor);
            combo.clear();
            combo.addItems({QStringLiteral("Nord"), QStringLiteral("Sud"), QStringLiteral("Est"), QStringLiteral("Ouest")});
        }
    }
};

void Put(TssSheet* sheet, int col, int row, const QString& text)
{
    bool circular = false;
    sheet->SetInput(col + 1, row + 1, text, circular);
}

void Fill(TssWorkbook& workbook)
{
    TssSheet* sheet = workbook.GetSheet(0);
    const char* heads[] = {"Region", "Date", "Hour", "Amount", "Share"};
    for (int c = 0; c < 5; ++c)
        Put(sheet, c, 0, QString::fromLatin1(heads[c]));
    const char* regions[] = {"Nord", "Sud", "Est", "Ouest"};
    for (int r = 1; r <= 4; ++r) {
        Put(sheet, 0, r, QString::fromLatin1(regions[r - 1]));
        Put(sheet, 3, r, QString::number(1250 * r + 17));
        // 1-based cells: the region's list, the date, the hour.
        sheet->Cells().CellInfos().SetCellInfo(1, r + 1, new TKind(TssEditorKind::DropDownList));
        sheet->Cells().CellInfos().SetCellInfo(2, r + 1, new TKind(TssEditorKind::Date));
        sheet->Cells().CellInfos().SetCellInfo(3, r + 1, new TKind(TssEditorKind::Time));
    }
    TssComment comment;
    comment.Box = TRect{0, 0, 200, 60};
    comment.Content = QByteArray("{\\rtf1 Checked against the \\b ledger\\b0 .}");
    TssCell(sheet, 4, 2).SetComment(workbook.CommentTable().Intern(comment));
}

// A titled chart of the amounts beside the data.
std::shared_ptr<TssRenderedChart> AddChart(TssSheet* sheet)
{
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
    auto chart = std::make_shared<TssRenderedChart>(sheet);
    chart->LoadFromXmlText(part.toUtf8());
    TssDrawingAnchor anchor;
    anchor.Kind = TssAnchorKind::OneCell;
    anchor.From = ssPoint(2, 7);
    anchor.Width = 240 * 9525;
    anchor.Height = 160 * 9525;
    chart->SetAnchor(anchor);
    sheet->Charts().push_back(chart);
    return chart;
}

QPoint CellCenter(TssSheetView& view, int col, int row)
{
    TRect r;
    view.ViewInfo().FindCellRect(col, row, r);
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

void Settle()
{
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QTest::qWait(20);
    }
}

void Shot(QWidget& window, const QString& folder, const QString& name)
{
    Settle();
    const QRect area = window.frameGeometry().adjusted(-10, -10, 260, 260);
    QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

void Mouse(TssSheetView& view, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &event);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    UseFormulaEngine();
    TLanguageManager::CreateInstance();
    TssChartGraphicFactory::Create();
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        TLanguageManager::Instance()->SetLanguage(language);
        const QString tag = language == lgFrench ? QStringLiteral("fr") : QStringLiteral("en");
        THost host;
        QWidget window;
        window.setWindowTitle(QStringLiteral("Sheet view"));
        window.resize(640, 360);
        window.move(40, 40);
        TssShownWorkbookFactory factory(&window);
        TssWorkbook workbook(flEN, &host, &factory);
        Fill(workbook);
        const auto chart = AddChart(workbook.GetSheet(0));
        workbook.AddSheet(language == lgFrench ? QStringLiteral("Synthèse") : QStringLiteral("Summary"));
        workbook.ActivateSheet(workbook.GetSheet(0));
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowExposed(&window))
            return 1;
        auto& shown = static_cast<TssShownWorkbook&>(*workbook.View());
        TssSheetView& view = *shown.View();
        view.Refresh();
        Shot(window, folder, QStringLiteral("tabs_") + tag);
        // The chart's hint over its second bar, in the interface language.
        view.setFocus();
        {
            const TRect plot = chart->PlotArea()->PlotRect;
            const TRect& drawn = chart->LastDrawingRect();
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
        QTest::keyClick(&view, Qt::Key_A, Qt::NoModifier);
        QTest::keyClicks(view.CurrentEditor() ? view.CurrentEditor()->Widget() : &view, QStringLiteral("n edited text"));
        QTest::keyClick(view.CurrentEditor()->Widget(), Qt::Key_Return, Qt::AltModifier);
        QTest::keyClicks(view.CurrentEditor()->Widget(), QStringLiteral("second line"));
        Shot(window, folder, QStringLiteral("text_editor"));
        view.EndEdit();
        // The list editor with its list.
        view.SelectCell(0, 2, false);
        QTest::keyClick(&view, Qt::Key_Down, Qt::AltModifier);
        Shot(window, folder, QStringLiteral("list_dropdown"));
        view.ListEditor().hidePopup();
        view.EndEdit();
        // The date editor with its calendar.
        view.SelectCell(1, 1, false);
        QTest::keyClick(&view, Qt::Key_Down, Qt::AltModifier);
        Shot(window, folder, QStringLiteral("date_calendar"));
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
        Mouse(view, QEvent::MouseMove, boundary + QPoint(40, 0), Qt::LeftButton);
        Shot(window, folder, QStringLiteral("resize_hint"));
        Mouse(view, QEvent::MouseButtonRelease, boundary + QPoint(40, 0), Qt::NoButton);
        // Zoomed and scrolled, as a user would.
        view.SetZoom(150);
        view.Scroll(true, TssScrollCode::LineDown, 1);
        Shot(window, folder, QStringLiteral("zoomed_scrolled"));
    }
    TLanguageManager::FreeInstance();
    TssChartGraphicFactory::Free();
    return 0;
}
