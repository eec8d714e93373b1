#include "qst/print/QstPrinting.h"

#include "common/lang/LanguageManager.h"
#include "common/lang/PrintingTexts.h"
#include "common/messages/MessageBoxes.h"
#include "common/settings/ApplicationModule.h"
#include "common/system/FileNames.h"
#include "common/system/ScreenCursor.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "qst/core/document/QstTexts.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/print/dxPSCore.h"
#include "spreadsheet/print/ssPrintingLink.h"

#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

namespace {

constexpr TLanguageStrings NothingToPrint{u"Rien à imprimer.", u"Nothing to print."};
constexpr TLanguageStrings NothingToExport{u"Rien à exporter.", u"Nothing to export."};
constexpr TLanguageStrings PdfFilter{u"Document PDF (*.pdf)|*.pdf", u"PDF Document (*.pdf)|*.pdf"};

// Report units (screen pixels) per sheet pixel (pixels at 96 per inch).
double ReportUnitsPerSheetPixel() { return TScreenMetrics::PixelsPerInch() / 96.0; }

// A stored length (thousandths of a millimetre) in the unit the style measures in.
double StoredToUnits(int32_t value, QPageLayout::Unit units)
{
    if (units == QPageLayout::Inch)
        return QstMillimetresToInches(value) / 1000.0;
    return value / 1000.0;
}

int32_t UnitsToStored(double value, QPageLayout::Unit units)
{
    if (units == QPageLayout::Inch)
        return QstInchesToMillimetres(int32_t(std::lround(value * 1000.0)));
    return int32_t(std::lround(value * 1000.0));
}

// Each field of a stored header paired with the engine's, for copies either way.
template <typename Header, typename Title, typename Each>
void TitleFields(Header& header, Title& title, Each&& each)
{
    each(header.Font, title.Font);
    each(header.FontColor, title.TextColor);
    each(header.LeftText, title.LeftText);
    each(header.CenterText, title.CenterText);
    each(header.RightText, title.RightText);
    each(header.LeftTextAlignY, title.LeftAlignY);
    each(header.CenterTextAlignY, title.CenterAlignY);
    each(header.RightTextAlignY, title.RightAlignY);
}

void ApplyTitle(const TQstPrinterPageHeader& from, TdxPSPageTitle& to)
{
    TitleFields(from, to, [](const auto& stored, auto& engine) { engine = stored; });
}

void ReadBackTitle(const TdxPSPageTitle& from, TQstPrinterPageHeader& to)
{
    TitleFields(to, from, [](auto& stored, const auto& engine) { stored = engine; });
}

// The sheet's printable sheets in order (`only` alone when given and printable).
std::vector<TQstSheet*> PrintableSheets(TQuestionnaire& questionnaire, TQstSheet* only)
{
    std::vector<TQstSheet*> sheets;
    TssQstWorkbook& workbook = questionnaire.Workbook();
    for (int i = 0; i < workbook.GetSheetCount(); ++i) {
        auto* sheet = workbook.QstSheet(i);
        if (!sheet || (only && sheet != only))
            continue;
        if (sheet->IsVisible() && !sheet->IsHidden() && sheet->Printable)
            sheets.push_back(sheet);
    }
    return sheets;
}

} // namespace

QString QstPDFFileName(const QString& name)
{
    const QFileInfo info(name);
    const QString suffix = info.suffix();
    // Only the last name's extension goes: a dot in a folder's name stays.
    if (!suffix.isEmpty() && !info.fileName().startsWith(QLatin1Char('.')))
        return name.left(name.size() - suffix.size() - 1) + QStringLiteral(".pdf");
    if (name.endsWith(QLatin1Char('.')))
        return name + QStringLiteral("pdf");
    return name + QStringLiteral(".pdf");
}

QPageSize QstPaperSize(int paper)
{
    const QPageSize::PageSizeId id = QPageSize::id(paper);
    if (paper <= 0 || id == QPageSize::Custom) {
        ApplicationLog(1, QStringLiteral("Printing: unknown paper %1, A4 is used.").arg(paper));
        return QPageSize(QPageSize::A4);
    }
    return QPageSize(id);
}

// ---------------------------------------------------------------------------

TQstPrintingSystem::TQstPrintingSystem(TQuestionnaire& questionnaire)
    : Units(QLocale().measurementSystem() == QLocale::MetricSystem ? QPageLayout::Millimeter : QPageLayout::Inch),
      m_questionnaire(questionnaire), m_printer(std::make_unique<TdxComponentPrinter>())
{
}

TQstPrintingSystem::~TQstPrintingSystem() = default;

TQstPrintingSystem& TQstPrintingSystem::Of(TQuestionnaire& questionnaire)
{
    TQstPrinting& printing = questionnaire.Printing();
    if (auto* existing = dynamic_cast<TQstPrintingSystem*>(printing.Objects.get()))
        return *existing;
    printing.Objects = std::make_unique<TQstPrintingSystem>(questionnaire);
    return static_cast<TQstPrintingSystem&>(*printing.Objects);
}

void TQstPrintingSystem::ApplyPageSetup(TBasedxReportLink& link) const
{
    const TQstPrinterPageSetup& setup = m_questionnaire.Printing().PageSetup;
    const QPageSize size = QstPaperSize(setup.DMPaper);
    const QPageLayout::Orientation orientation =
        setup.Orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
    // Centring on the page is never applied, whatever is stored.
    QPageLayout layout(size, orientation, QMarginsF(), Units);
    const QSizeF page = layout.fullRect(Units).size();
    // A margin below zero is none; margins that leave no room keep a tenth of the page.
    auto margin = [&](int32_t stored, double extent) {
        return std::clamp(StoredToUnits(stored, Units), 0.0, extent * 0.45);
    };
    const auto margins = [&](const QRect& m) {
        return QMarginsF(margin(m.left(), page.width()), margin(m.top(), page.height()),
                         margin(m.right(), page.width()), margin(m.bottom(), page.height()));
    };
    // A margin below its minimum (the edges the printer cannot reach) prints at the minimum.
    link.MinMargins = margins(setup.MinMargins);
    link.AutoSwapMargins = setup.AutoSwapMargins;
    layout.setMargins(dxPSMarginsAtLeast(margins(setup.Margins), link.MinMargins));
    link.PageLayout = layout;
    link.HeaderDistance = std::clamp(StoredToUnits(setup.PrintHeader, Units), 0.0, page.height() * 0.45);
    link.FooterDistance = std::clamp(StoredToUnits(setup.PrintFooter, Units), 0.0, page.height() * 0.45);
    ApplyTitle(setup.PageHeader, link.PageHeader);
    ApplyTitle(setup.PageFooter, link.PageFooter);
    link.ReverseTitlesOnEvenPages = setup.ReverseTitlesOnEvenPages;
    link.OverThenDown = setup.PageOrder == 1;
    link.GrayShading = setup.GrayShading;
    if (setup.ScaleMode == 0) {
        int scale = setup.ScaleFactor;
        if (scale < 10 || scale > 500) {
            ApplicationLog(1, QStringLiteral("Printing: scale factor %1 %% is out of 10 to 500, %2 %% is used.")
                                  .arg(scale)
                                  .arg(scale <= 0 ? 100 : std::clamp(scale, 10, 500)));
            scale = scale <= 0 ? 100 : std::clamp(scale, 10, 500);
        }
        link.ScalePercent = scale;
        link.FitPagesWide = link.FitPagesTall = 0;
    } else {
        // Fitting keeps the print engine's own page counts: the width of one
        // page, as many pages down as the sheet needs.
        link.ScalePercent = 100;
        link.FitPagesWide = 1;
        link.FitPagesTall = 0;
    }
    link.Invalidate();
}

void TQstPrintingSystem::ReadBackPageSetup(const TBasedxReportLink& link)
{
    TQstPrinterPageSetup& setup = m_questionnaire.Printing().PageSetup;
    const QPageLayout& layout = link.PageLayout;
    const int paper = layout.pageSize().windowsId();
    if (paper > 0)
        setup.DMPaper = paper;
    setup.Orientation = layout.orientation() == QPageLayout::Landscape ? 1 : 0;
    const QPageLayout::Unit units = layout.units();
    const QMarginsF m = layout.margins(units);
    setup.Margins = QRect(QPoint(UnitsToStored(m.left(), units), UnitsToStored(m.top(), units)),
                          QPoint(UnitsToStored(m.right(), units), UnitsToStored(m.bottom(), units)));
    const QMarginsF minimum = link.MinMargins;
    setup.MinMargins = QRect(QPoint(UnitsToStored(minimum.left(), units), UnitsToStored(minimum.top(), units)),
                             QPoint(UnitsToStored(minimum.right(), units), UnitsToStored(minimum.bottom(), units)));
    setup.AutoSwapMargins = link.AutoSwapMargins;
    setup.PrintHeader = UnitsToStored(link.HeaderDistance, units);
    setup.PrintFooter = UnitsToStored(link.FooterDistance, units);
    setup.CenterOnPageH = setup.CenterOnPageV = false;
    ReadBackTitle(link.PageHeader, setup.PageHeader);
    ReadBackTitle(link.PageFooter, setup.PageFooter);
    setup.ReverseTitlesOnEvenPages = link.ReverseTitlesOnEvenPages;
    setup.PageOrder = link.OverThenDown ? 1 : 0;
    setup.GrayShading = link.GrayShading;
}

TdxPSPDFExportOptions TQstPrintingSystem::EngineOptions(bool withPages) const
{
    const TQstPDFExportOptions& o = m_questionnaire.Printing().PDFExportOptions;
    TdxPSPDFExportOptions e;
    e.Author = o.Author;
    e.Subject = o.Subject;
    e.Keywords = o.Keywords;
    e.Creator = o.Creator;
    e.OpenDocumentAfterExport = o.OpenDocumentAfterExport;
    e.Security.Enabled = o.Security.Enabled;
    e.Security.UserPassword = o.Security.UserPassword;
    e.Security.OwnerPassword = o.Security.OwnerPassword;
    e.Security.KeyLength = o.Security.KeyLength;
    e.Security.Permissions = o.Security.Permissions();
    if (withPages && o.PageRangeKind == 1 && m_printer->PreviewPage > 0)
        e.Pages = {m_printer->PreviewPage};
    return e;
}

bool TQstPrintingSystem::PrepareLinks(TQstSheet* sheet)
{
    TBusyCursorScope busy;
    m_links.clear();
    m_printer = std::make_unique<TdxComponentPrinter>();
    const std::vector<TQstSheet*> sheets = PrintableSheets(m_questionnaire, sheet);
    TProgressBarManager& progress = m_questionnaire.Progress();
    const bool showProgress = sheets.size() > 1;
    if (showProgress)
        progress.Start(int(sheets.size()));
    // The sheets name the same faces: the font database is asked once a face.
    const auto faces = std::make_shared<TdxPSInstalledFaces>();
    try {
        for (TQstSheet* each : sheets) {
            auto* link = m_printer->AddNewLink<TdxGridSheetReportLink>();
            link->SetComponent(std::make_unique<TssSheetWrapper>(link, each));
            link->ShareInstalledFaces(faces);
            TdxPSGridSheetReportLinkOptionsView options = 0;
            if (each->ShowHeaders)
                options |= ssovRowAndColumnHeadings;
            if (each->ShowGrid)
                options |= ssovGridLines;
            link->SetOptionsView(options);
            link->Tag = each;
            link->Caption = each->Name();
            if (each->PrintArea().IsEmpty())
                link->ClearPrintArea();
            else
                link->SetPrintArea(each->GetPrintRect());
            link->OnCustomDrawPage = [this, link](TBasedxReportLink&, const TdxPSPageDrawInfo& info) {
                DrawPageDrawings(*link, info);
            };
            link->OnPrintImages = [this](const TdxPSRenderInfo& info, const TdxReportCellSSString& cell,
                                         const QRectF& rect) { return PrintCellImages(info, cell, rect); };
            ApplyPageSetup(*link);
            m_printer->Composition().Add(link);
            m_links.push_back(link);
            if (showProgress)
                progress.StepIt();
        }
    } catch (...) {
        progress.Hide();
        throw;
    }
    progress.Hide();
    if (!m_links.empty())
        m_printer->SetCurrentLink(m_links.front());
    return !m_links.empty();
}

bool TQstPrintingSystem::PrintCellImages(const TdxPSRenderInfo& info, const TdxReportCellSSString& cell,
                                         const QRectF& rect) const
{
    const auto* host = dynamic_cast<const TQstWorkbookHost*>(&m_questionnaire.Workbook().Host());
    if (!host || !info.Painter)
        return false;
    const QFont font = cell.FontIndex >= 0 ? info.DeviceFont(info.Fonts->Get(cell.FontIndex)) : info.Painter->font();
    const TRect r{int(std::lround(rect.left())), int(std::lround(rect.top())), int(std::lround(rect.right())),
                  int(std::lround(rect.bottom()))};
    return host->PrintImages(cell.Sheet, *info.Painter, r, font, cell.TextColor, cell.SheetRow, cell.SheetCol);
}

namespace {

// The most dots an inch a printed picture keeps: what a printer's eye sees.
constexpr double kPictureDotsPerInch = 300;

// What the smooth scaling of a printed picture may take at 32 bits a pixel.
constexpr int64_t kMostScalingBytes = int64_t(64) << 20;

// The pixels of `source` in `picture`, sharing its memory where its pixels
// start on whole bytes (a copy otherwise: of one bit a pixel at most).
QImage PixelsOf(const QImage& picture, const QRect& source)
{
    const int bits = picture.depth();
    if (bits < 8 || bits % 8 != 0)
        return picture.copy(source);
    const uchar* first = picture.constScanLine(source.top()) + qsizetype(source.left()) * (bits / 8);
    QImage view(first, source.width(), source.height(), picture.bytesPerLine(), picture.format());
    if (picture.format() == QImage::Format_Indexed8)
        view.setColorTable(picture.colorTable());
    return view;
}

// The part of `picture` (drawn over `target`) that the page shows within
// `clip`, at most kPictureDotsPerInch of the device: a page holds and hands
// to the device only the pixels it shows, whatever the picture's size (a
// picture of 8000 x 8000 pixels spans dozens of pages, and drawn whole on
// each one the device took it whole, converted, on each).
void DrawPicturePart(QPainter& p, const QRectF& target, const QRectF& clip, const QImage& picture)
{
    const QRectF visible = target.intersected(clip);
    if (visible.isEmpty() || target.width() <= 0 || target.height() <= 0)
        return;
    const double sx = picture.width() / target.width(), sy = picture.height() / target.height();
    const QRect source = QRect(QPoint(int(std::floor((visible.left() - target.left()) * sx)),
                                      int(std::floor((visible.top() - target.top()) * sy))),
                               QPoint(int(std::ceil((visible.right() - target.left()) * sx)),
                                      int(std::ceil((visible.bottom() - target.top()) * sy))))
                             .intersected(picture.rect());
    if (source.isEmpty())
        return;
    const QRectF drawn(target.left() + source.left() / sx, target.top() + source.top() / sy, source.width() / sx,
                       source.height() / sy);
    const double dpi = p.device() ? std::max(1, p.device()->logicalDpiX()) : 96.0;
    const QSizeF onDevice = p.worldTransform().mapRect(drawn).size() * std::min(1.0, kPictureDotsPerInch / dpi);
    const QSize most(std::max(1, int(std::ceil(onDevice.width()))), std::max(1, int(std::ceil(onDevice.height()))));
    if (source.width() <= most.width() && source.height() <= most.height()) {
        // No more pixels than the device shows: a page's worth at most.
        p.drawImage(drawn, picture.copy(source));
        return;
    }
    // Scaled down from the picture's own pixels, never from a copy of
    // them: a picture scaled to a page is read where it lies, and only the
    // page's pixels are made.
    QImage part = PixelsOf(picture, source);
    // A smooth scaling works on 32 bits a pixel: it starts from twice the
    // size, which a plain one reaches without changing the pixels' format,
    // unless twice a page's pixels at 32 bits would pass what a page may
    // take; the plain scaling then goes to the page's pixels at once.
    const QSize twice = most * 2;
    if (int64_t(twice.width()) * twice.height() * 4 > kMostScalingBytes) {
        p.drawImage(drawn, part.scaled(most, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        return;
    }
    if (part.width() > twice.width() && part.height() > twice.height())
        part = part.scaled(twice, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    p.drawImage(drawn, part.scaled(most.boundedTo(part.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace

void TQstPrintingSystem::DrawPageDrawings(TCustomdxGridSheetReportLink& link, const TdxPSPageDrawInfo& info) const
{
    TssSheet* sheet = link.Sheet();
    if (!sheet || sheet->GetDrawingCount() == 0 || !info.Page || !info.Grid)
        return;
    // The page's grid as drawn: a long print has built the cells of the page's
    // rows alone, and the sizes are all the drawings' places need.
    const TdxPSReportGrid& grid = *info.Grid;
    const TdxPSPage& page = *info.Page;
    // The page's first and last printed sheet column and row (grid 0 is the headings).
    int firstCol = page.FirstCol, firstRow = page.FirstRow;
    while (firstCol <= page.LastCol && link.GridColOf(firstCol) <= 0)
        ++firstCol;
    while (firstRow <= page.LastRow && link.GridRowOf(firstRow) <= 0)
        ++firstRow;
    if (firstCol > page.LastCol || firstRow > page.LastRow)
        return;
    const int sheetCol0 = link.GridColOf(firstCol) - 1, sheetCol1 = link.GridColOf(page.LastCol) - 1;
    const int sheetRow0 = link.GridRowOf(firstRow) - 1, sheetRow1 = link.GridRowOf(page.LastRow) - 1;
    const double k = ReportUnitsPerSheetPixel();
    // Where the first printed cell's top left corner is, in report units and in sheet pixels.
    const double reportX0 = info.BodyRect.left() + grid.ColLeft(firstCol) - grid.ColLeft(page.FirstCol);
    const double reportY0 = info.BodyRect.top() + grid.RowTop(firstRow) - grid.RowTop(page.FirstRow);
    const int sheetX0 = sheet->ColHeader().GetExtentBetween(0, sheetCol0);
    const int sheetY0 = sheet->RowHeader().GetExtentBetween(0, sheetRow0);
    const int sheetX1 = sheetX0 + sheet->ColHeader().GetExtentBetween(sheetCol0, sheetCol1 + 1);
    const int sheetY1 = sheetY0 + sheet->RowHeader().GetExtentBetween(sheetRow0, sheetRow1 + 1);
    const QRectF clip(QPointF(reportX0, reportY0), info.BodyRect.bottomRight());
    if (clip.isEmpty())
        return;

    std::vector<ISheetDrawingPtr> drawings;
    for (int i = 0; i < sheet->GetDrawingCount(); ++i)
        if (ISheetDrawingPtr d = sheet->GetDrawing(i))
            drawings.push_back(d);
    // Pictures come before charts; within each kind and across, the z-order decides.
    std::stable_sort(drawings.begin(), drawings.end(),
                     [](const ISheetDrawingPtr& a, const ISheetDrawingPtr& b) { return a->GetZOrder() < b->GetZOrder(); });
    QPainter& p = *info.Painter;
    // Charts are drawn at the device's resolution, up to three times the screen's.
    const double resolution = std::clamp(info.DeviceScale, 1.0, 3.0);
    for (const ISheetDrawingPtr& d : drawings) {
        // A page of many drawings lets the progress window answer between them.
        m_printer->StillWorking();
        if (!d->IsVisible())
            continue;
        const TRect r = sheet->GetDrawingRect(*d, true);
        if (r.Right <= sheetX0 || r.Left >= sheetX1 || r.Bottom <= sheetY0 || r.Top >= sheetY1 || r.Right <= r.Left ||
            r.Bottom <= r.Top)
            continue;
        const QRectF target(reportX0 + (r.Left - sheetX0) * k, reportY0 + (r.Top - sheetY0) * k,
                            (r.Right - r.Left) * k, (r.Bottom - r.Top) * k);
        p.save();
        p.setClipRect(clip, Qt::IntersectClip);
        try {
            if (auto* renderer = d->Renderer()) {
                if (!renderer->IsTransparent())
                    p.fillRect(target, Qt::white);
                p.scale(1 / resolution, 1 / resolution);
                const TRect device{int(std::lround(target.left() * resolution)), int(std::lround(target.top() * resolution)),
                                   int(std::lround(target.right() * resolution)),
                                   int(std::lround(target.bottom() * resolution))};
                // A PDF keeps the chart's lines; a printer's or the preview's raster page takes it as a picture.
                renderer->RenderToCanvas(p, device, k * resolution, !info.PdfCanvas);
            } else if (auto* picture = dynamic_cast<ISheetPicture*>(d.get())) {
                if (!picture->GetGraphic().isNull())
                    DrawPicturePart(p, target, clip, picture->GetGraphic());
            }
        } catch (const Exception& e) {
            ApplicationLog(2, QStringLiteral("Printing: a drawing of the sheet \"%1\" could not be drawn: %2")
                                  .arg(sheet->Name(), e.Message()));
        }
        p.restore();
    }
}

bool TQstPrintingSystem::PreparedToPrint(TQstSheet* sheet)
{
    LastError.clear();
    bool prepared = false;
    try {
        prepared = PrepareLinks(sheet);
    } catch (const std::bad_alloc&) {
        return RefusedForMemory(PrintingText(ptPrinterOutOfMemory));
    }
    if (!prepared)
        InfoBoxLang(NothingToPrint);
    return prepared;
}

void TQstPrintingSystem::Preview(TQstSheet* sheet, QWidget* parent)
{
    if (!PreparedToPrint(sheet))
        return;
    m_printer->PreviewMaximized = true;
    m_printer->OnExportToPDF = [this, parent] { ExportLinkToPDF(true, QString(), parent); };
    m_printer->OnPageSetupDone = [this](TBasedxReportLink& link) {
        ReadBackPageSetup(link);
        for (TCustomdxGridSheetReportLink* each : m_links)
            ApplyPageSetup(*each);
    };
    // The preview's page set-up is the questionnaire's own dialog, on every link.
    m_printer->OnPageSetup = [this](QWidget* owner) { return PageSetup(owner); };
    try {
        m_printer->Preview(parent);
    } catch (const std::bad_alloc&) {
        RefusedForMemory(PrintingText(ptPrinterOutOfMemory));
    }
}

void TQstPrintingSystem::Print(TQstSheet* sheet, QWidget* parent)
{
    if (!PreparedToPrint(sheet))
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_links.front()->PageLayout);
    if (!PrintDialogs()->PrintSetup(printer, parent))
        return;
    // The orientation chosen in the print dialog is the pages' (their
    // margins turning with them when the page setup says so).
    for (TCustomdxGridSheetReportLink* link : m_links)
        link->SetOrientation(printer.pageLayout().orientation());
    QString error;
    m_printer->ProgressParent = parent;
    bool printed = false;
    try {
        printed = m_printer->Print(printer, error);
    } catch (const std::bad_alloc&) {
        // The printer's engine tells only its own errors: memory refused to a
        // page ends the job here, once, and leaves nothing half sent.
        printer.abort();
        RefusedForMemory(PrintingText(ptPrinterOutOfMemory));
        return;
    }
    // A print the user cancelled says nothing more.
    if (!printed && !error.isEmpty())
        ErrorBox(error);
}

bool TQstPrintingSystem::PageSetup(QWidget* parent)
{
    TQstPrinterPageSetup setup = m_questionnaire.Printing().PageSetup;
    if (!QstPrintingHost()->EditPageSetup(setup, Units, parent))
        return false;
    m_questionnaire.Printing().PageSetup = setup;
    for (TCustomdxGridSheetReportLink* link : m_links)
        ApplyPageSetup(*link);
    return true;
}

bool TQstPrintingSystem::PDFExportSetup(QWidget* parent)
{
    TQstPDFExportOptions options = m_questionnaire.Printing().PDFExportOptions;
    if (!QstPrintingHost()->EditPDFExportOptions(options, false, parent))
        return false;
    m_questionnaire.Printing().PDFExportOptions = options;
    return true;
}

bool TQstPrintingSystem::RefusedForMemory(const QString& message)
{
    LastError = message;
    ErrorBox(LastError);
    return false;
}

bool TQstPrintingSystem::ExportToPDF(TQstSheet* sheet, const QString& fileName, QWidget* parent)
{
    LastError.clear();
    bool prepared = false;
    try {
        prepared = PrepareLinks(sheet);
    } catch (const std::bad_alloc&) {
        return RefusedForMemory(LangText(QstText::ExportOutOfMemory));
    }
    if (!prepared) {
        InfoBoxLang(NothingToExport);
        return false;
    }
    return ExportLinkToPDF(false, fileName, parent);
}

bool TQstPrintingSystem::ExportLinkToPDF(bool withDialog, const QString& fileName, QWidget* parent)
{
    LastError.clear();
    if (m_links.empty())
        return false;
    if (withDialog) {
        TQstPDFExportOptions options = m_questionnaire.Printing().PDFExportOptions;
        if (!QstPrintingHost()->EditPDFExportOptions(options, true, parent))
            return false;
        m_questionnaire.Printing().PDFExportOptions = options;
    }
    TdxPSPDFExportOptions options = EngineOptions(withDialog);
    const TQstPDFExportOptions& chosen = m_questionnaire.Printing().PDFExportOptions;
    if (withDialog && chosen.PageRangeKind == 2) {
        int total = 0;
        try {
            total = m_printer->PageCount();
        } catch (const Exception&) {
        } catch (const std::bad_alloc&) {
            return RefusedForMemory(LangText(QstText::ExportOutOfMemory));
        }
        if (!dxPSParsePageRanges(chosen.PageRanges, total, options.Pages)) {
            LastError = PrintingText(ptPrintDlgInvalidPageRanges);
            ErrorBox(LastError);
            return false;
        }
    }
    QString path = fileName;
    if (path.isEmpty()) {
        // The document names the file, never its folder.
        const QString& documentName = m_questionnaire.ServerInfo().DocumentName;
        const QString proposed =
            ProposedFileName(documentName.isEmpty() ? m_links.front()->Caption : documentName, QStringLiteral(".pdf"));
        path = QstPrintingHost()->ChoosePDFFile(proposed, LangText(PdfFilter), parent);
        if (path.isEmpty())
            return false;
    }
    path = QstPDFFileName(path);
    bool exported = false;
    m_printer->ProgressParent = parent;
    try {
        exported = m_printer->ExportToPDF(path, options, LastError);
    } catch (const std::bad_alloc&) {
        LastError = LangText(QstText::ExportOutOfMemory);
    }
    if (!exported) {
        // An export the user cancelled says nothing more.
        if (!LastError.isEmpty())
            ErrorBox(LastError);
        return false;
    }
    if (options.OpenDocumentAfterExport)
        QstPrintingHost()->OpenExportedDocument(path, parent);
    return true;
}
