#pragma once
// The print engine: report cells that draw themselves on a QPainter, the
// font pool they share, the report grid a link builds, the report links, the
// pages a link's grid is cut into, and the component printer that prints,
// previews and exports a composition of links through Qt PrintSupport.
//
// Report units are screen pixels (TScreenMetrics::PixelsPerInch per inch);
// a page maps them onto the device at the device's resolution and the
// link's scale.

#include "common/base/HxException.h"
#include "spreadsheet/print/dxPSPatterns.h"
#include "spreadsheet/print/dxPSPdf.h"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QPageLayout>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

class QIODevice;
class QPainter;
class QPagedPaintDevice;
class QPrinter;

// The printing system found nothing to print.
class ENothingToPrint : public Exception {
public:
    ENothingToPrint();
};
QString NothingToPrintText();

// A report too large to build (more report cells than the engine allows).
class EReportTooLarge : public Exception {
public:
    using Exception::Exception;
};
inline constexpr long long dxMaxReportCells = 10'000'000;

// The most pages one print or export makes. Ten thousand pages is a ream
// twenty times over and hours of a printer: what goes beyond is a print area
// set by mistake (a whole sheet's columns or rows), and is refused before the
// first page rather than after minutes of work. The same bound keeps the
// list of pages a link cuts small.
inline constexpr int dxMaxPrintedPages = 10'000;
// The most cells one print or export draws, headings repeated on each page
// counted: two million, a thousand pages of a dense sheet. Qt's PDF writer
// draws some 25,000 cells a second, each page's stream grown as it goes:
// beyond, a print takes minutes (a print area of 9.9 million empty cells
// fitted to the paper's width took seven), and a print area of millions of
// cells is one set by mistake. Refused before the first page too.
inline constexpr long long dxMaxPrintedCells = 2'000'000;
// The most cells of one page a long print builds at once: a larger page is
// built and drawn in bands of rows.
inline constexpr long long dxMaxCellsBuiltAtOnce = 32'768;
// "The document would have N pages, more than the M ..." in the language in force.
QString TooManyPagesText(long long pages);
// "The document would print N cells, more than the M ..." likewise.
QString TooManyCellsText(long long cells);
class ETooManyPages : public EReportTooLarge {
public:
    explicit ETooManyPages(long long pages);
    // The refusal of a print of `cells` cells.
    static ETooManyPages OfCells(long long cells);

private:
    explicit ETooManyPages(const QString& message) : EReportTooLarge(message) {}
};

// The user stopped a print or an export in the middle.
class EPrintCancelled : public Exception {
public:
    EPrintCancelled();
};

// The longest text one printed cell shows, in characters: what a cell of a
// spreadsheet holds at most. Longer texts print their first characters; the
// rest is never measured nor laid out (a text of millions of characters took
// seconds and gigabytes on every page that showed it).
inline constexpr int dxMaxPrintedCellChars = 32'767;
// `text` cut to what a printed cell shows.
QString dxPSPrintedText(const QString& text);

class TdxPSFontPool {
public:
    // The index of an equal font, added when new.
    int Add(const QFont& font);
    const QFont& Get(int index) const { return m_fonts.at(size_t(index)); }
    int Count() const { return int(m_fonts.size()); }
    void Clear() { m_fonts.clear(); }

private:
    std::vector<QFont> m_fonts;
};

// What a report cell draws with while a page is rendered.
struct TdxPSRenderInfo {
    QPainter* Painter = nullptr;
    const TdxPSFontPool* Fonts = nullptr;
    // Multiplies a point-sized font's size so that it measures as on the screen in report units.
    double FontScale = 1;
    // Fonts that keep their size while the page is scaled get the inverse scale here.
    double FontSizeFactor = 1;
    // Report units to device pixels.
    double DeviceScale = 1;
    // The canvas is a PDF file (not a printer nor the screen).
    bool PdfCanvas = false;
    // One line unit in report units.
    double LineThickness = 1;
    QColor WindowColor = Qt::white;
    // Cell fills print as the grey of their brightness.
    bool GrayShading = false;

    // `font` sized for this canvas.
    QFont DeviceFont(const QFont& font) const;
    // A cell's fill colour as this canvas prints it.
    QColor FillColor(const QColor& color) const;
};

// One cell of a report. Cells draw in three passes over the whole page
// (backgrounds, then contents, then borders), so that text running over a
// neighbour is not painted over by the neighbour's background.
class TdxReportCell {
public:
    virtual ~TdxReportCell() = default;
    virtual QString ClassName() const { return QStringLiteral("TdxReportCell"); }
    virtual void DrawBackground(const TdxPSRenderInfo&, const QRectF&) const {}
    virtual void DrawContent(const TdxPSRenderInfo&, const QRectF&) const {}
    virtual void DrawBorders(const TdxPSRenderInfo&, const QRectF&) const {}
    // The report is scaled by `ratio` (what the cell keeps in report units follows).
    virtual void ScaleBy(double) {}
};

// Side bits of a report cell.
enum : uint8_t { dxSideLeft = 1, dxSideTop = 2, dxSideRight = 4, dxSideBottom = 8, dxSidesAll = 15 };

// A cell of text: fill, text and thin sides of one colour.
class TdxReportCellString : public TdxReportCell {
public:
    QString ClassName() const override { return QStringLiteral("TdxReportCellString"); }
    void DrawBackground(const TdxPSRenderInfo& info, const QRectF& rect) const override;
    void DrawContent(const TdxPSRenderInfo& info, const QRectF& rect) const override;
    void DrawBorders(const TdxPSRenderInfo& info, const QRectF& rect) const override;

    // Where the text goes in a cell drawn at `rect`.
    virtual QRectF TextRect(const QRectF& rect) const;
    void DrawText(const TdxPSRenderInfo& info, const QRectF& textRect) const;

    QString Text;
    int FontIndex = -1;
    QColor TextColor = Qt::black;
    // With a pattern: the pattern's colour; solid: the fill.
    QColor Color = Qt::white;
    QColor ContentBkColor = Qt::white;
    const TdxPSFillPattern* Pattern = &FillPatternOfStyle(0);
    bool Transparent = true;
    Qt::Alignment HorzAlign = Qt::AlignLeft;
    Qt::Alignment VertAlign = Qt::AlignVCenter;
    bool Multiline = false;
    bool EndEllipsis = false;
    uint8_t Sides = dxSidesAll;
    QColor BorderColor = Qt::gray;
    // Report units between the text and the cell's sides.
    double TextMargin = 2;
};

// The grid a link builds: column widths, row heights, one cell per position,
// and cells laid over ranges of positions (merged areas).
class TdxPSReportGrid {
public:
    struct TOverlay {
        int Left, Top, Right, Bottom; // grid positions, inclusive
        std::unique_ptr<TdxReportCell> Cell;
        // How far the cell reaches past those positions (report units), laid
        // out there but not drawn: a merged area the print area cuts.
        QMarginsF Beyond{};
    };

    void Reset(int colCount, int rowCount);
    int ColCount() const { return int(ColWidths.size()); }
    int RowCount() const { return int(RowHeights.size()); }
    TdxReportCell* Cell(int col, int row) const;
    void SetCell(int col, int row, std::unique_ptr<TdxReportCell> cell);
    // Frees every cell and overlay, keeping the sizes (a long print holds
    // the cells of one page at a time).
    void ClearCells();
    // How many rows hold cells.
    int RowsWithCells() const { return int(m_filledRows.size()); }
    // How many cells are held.
    long long CellsHeld() const;
    // Left of a column (the total width past the last one); top of a row likewise.
    double ColLeft(int col) const;
    double RowTop(int row) const;
    // The sizes were changed: the sums ColLeft and RowTop keep are made again.
    void SizesChanged();
    double TotalWidth() const { return ColLeft(ColCount()); }
    double TotalHeight() const { return RowTop(RowCount()); }
    void ScaleBy(double ratio);

    std::vector<double> ColWidths;
    std::vector<double> RowHeights;
    // Heading columns and rows (repeated on every page when asked).
    int FixedCols = 0;
    int FixedRows = 0;
    std::vector<TOverlay> Overlays;

private:
    // One vector of cells per row, empty until a cell of the row is set.
    std::vector<std::vector<std::unique_ptr<TdxReportCell>>> m_rows;
    // The rows that hold cells, to free them without a walk over every row.
    std::vector<int> m_filledRows;
    // Running sums of the sizes (from 0), made on first use.
    mutable std::vector<double> m_colLefts, m_rowTops;
};

// One page of a link: a band of columns and a band of rows, with the heading
// columns and rows in front when they repeat.
struct TdxPSPage {
    int FirstCol = 0, LastCol = -1, FirstRow = 0, LastRow = -1;
    bool WithFixedCols = false, WithFixedRows = false;
};

// A page header or footer: left, centre and right blocks of lines, each
// placed at the top (0), centre (1) or bottom (2) of its band. The fields
// "[Page #]", "[Total Pages]" and "[Date Printed]" are replaced as each page
// is drawn.
struct TdxPSPageTitle {
    QFont Font;
    QColor TextColor = Qt::black;
    QStringList LeftText, CenterText, RightText;
    uint8_t LeftAlignY = 1, CenterAlignY = 1, RightAlignY = 1;

    bool IsEmpty() const { return LeftText.isEmpty() && CenterText.isEmpty() && RightText.isEmpty(); }
};

// Where a page stands in what is printed: its number across every link of
// the composition, the number of pages of them all, and the day printed.
struct TdxPSPageNumbers {
    int PageNumber = 1;
    int TotalPages = 1;
    QDate DatePrinted;
};
// `text` with the fields of a page title replaced.
QString dxPSExpandPageTitle(const QString& text, const TdxPSPageNumbers& numbers);

// True when `text` needs at most `room` wide in `font`, told without shaping
// it when a bound from the widest glyph settles it (most cells hold a short
// number or word, and shaping every one twice dominated long exports).
class QFontMetricsF;
bool dxPSTextFits(const QFont& font, const QFontMetricsF& metrics, const QString& text, double room);
// The width of `text` in `font` when it may exceed `room`; a bound not above
// `room` when it surely fits. Past `cap` the width is not wanted: a longer
// text gives a width above `cap` (that of its start) without being shaped whole.
double dxPSTextWidthBeyond(const QFont& font, const QFontMetricsF& metrics, const QString& text, double room,
                           double cap = std::numeric_limits<double>::infinity());
// What of a long `text` drawn in `rect` with `flags` (alignment, word wrap)
// the rect can show, with a margin of hidden text around it, and the rect to
// draw that part in with the same flags: a page must not shape and store
// tens of thousands of glyphs its clip hides. Texts of no more than
// `dxPSLongText` characters, and those the rect shows most of, come back whole.
constexpr qsizetype dxPSLongText = 1024;
QString dxPSShownPart(const QFontMetricsF& metrics, const QString& text, QRectF& rect, int flags);
// The day as "[Date Printed]" shows it (the short date of the format settings).
QString dxPSDatePrintedText(const QDate& date);

// Margins of a page turned from `from` to `to`, each kept on its edge of the
// paper: a landscape page is the portrait paper turned a quarter turn
// anticlockwise (its top is the paper's left edge). Unchanged when both are
// the same.
QMarginsF dxPSTurnedMargins(const QMarginsF& margins, QPageLayout::Orientation from, QPageLayout::Orientation to);
// `margins`, each at least its minimum.
QMarginsF dxPSMarginsAtLeast(const QMarginsF& margins, const QMarginsF& minimum);

class TBasedxReportLink;

// What the hook after a page's cells is given: the painter in report units
// (the page's scale already applied), the page, and where its bands went.
struct TdxPSPageDrawInfo {
    QPainter* Painter = nullptr;
    int PageIndex = 0;
    const TdxPSPage* Page = nullptr;
    // Report units of the page's body (its columns and rows without the
    // repeated headings), relative to the painter.
    QRectF BodyRect;
    // Report units of the repeated heading column and row drawn on the page.
    double FixedWidth = 0, FixedHeight = 0;
    // Device pixels per report unit.
    double DeviceScale = 1;
    bool PdfCanvas = false;
    // The grid the page is drawn from: every column's and row's size, and
    // the cells of the page's rows at least (a long print holds no others).
    const TdxPSReportGrid* Grid = nullptr;
};

class TBasedxReportLink {
public:
    TBasedxReportLink();
    virtual ~TBasedxReportLink();
    TBasedxReportLink(const TBasedxReportLink&) = delete;
    TBasedxReportLink& operator=(const TBasedxReportLink&) = delete;

    virtual QString ClassName() const { return QStringLiteral("TBasedxReportLink"); }

    // The built report; built now when needed (ENothingToPrint, EReportTooLarge).
    const TdxPSReportGrid& Report();
    void RebuildReport();
    // The next Report() builds again.
    void Invalidate()
    {
        m_built = false;
        m_paginated = false;
        m_layoutKept = false;
        m_countedPages = -1;
        m_rowsBuilt.clear();
    }
    // Frees the built report and its pages; the next use builds them again.
    void ReleaseReport();
    // Pages from the report's column widths and row heights alone, its cells
    // left for the next Report() (a composition counts every link's pages
    // before it paints the first). A link that builds rows apart keeps the
    // sizes: its pages are then drawn from the cells of their own rows.
    void PaginateWithoutCells();
    // Counts the pages from the sizes as PaginateWithoutCells does, then
    // frees the sizes too, keeping the counts: a composition of thousands of
    // sheets counts every page before it draws the first, and holds the
    // layout of the sheet it draws alone. The pages are cut again when drawn.
    void CountPagesWithoutLayout();
    // The pages counted (the pages cut when the link holds them), -1 when
    // the link has not counted them.
    int CountedPages() const { return m_paginated ? int(m_pages.size()) : m_countedPages; }
    bool IsBuilt() const { return m_built; }
    bool IsPaginated() const { return m_paginated; }
    // The report rows whose cells are held (all when built, a page's while
    // a long print draws it).
    int RowsHoldingCells() const { return m_grid.RowsWithCells(); }
    // The report cells held (all when built, those a page needs while a long
    // print draws it).
    long long CellsHoldingNow() const { return m_grid.CellsHeld(); }
    TdxPSFontPool& FontPool() { return m_fonts; }

    // Pages of the built report for the link's page layout and scale.
    const std::vector<TdxPSPage>& Pages();
    // The cells its pages draw (the repeated headings on each page counted).
    long long PrintedCells()
    {
        if (!m_paginated && m_countedPages >= 0)
            return m_printedCells;
        Pages();
        return m_printedCells;
    }
    // The scale the pages are drawn at (the scale percent, or what fits the pages asked for).
    double EffectiveScale();
    // Report units available on one page at scale 1.
    QSizeF PageContentSize() const;
    // Draws page `pageIndex` into `devicePaintRect`; the header and footer,
    // when the link has them, go in the page's margins above and below.
    void RenderPage(QPainter& painter, const QRectF& devicePaintRect, double deviceDpi, int pageIndex, bool pdfCanvas,
                    const TdxPSPageNumbers& numbers = {});

    QString Caption;
    QPageLayout PageLayout;
    bool HeadersOnEveryPage = false;
    bool ScaleFonts = true;
    bool UseCustomPageBreaks = false;
    // Grid columns and rows a new page starts at (with UseCustomPageBreaks).
    std::vector<int> ColPageBreaks;
    std::vector<int> RowPageBreaks;
    std::function<void(TBasedxReportLink&, std::vector<int>& cols, std::vector<int>& rows)> OnGetCustomPageBreaks;
    // 100 is natural size; with FitPagesWide / FitPagesTall above 0 the report
    // shrinks (never grows) to fit that many pages.
    int ScalePercent = 100;
    int FitPagesWide = 0;
    int FitPagesTall = 0;
    double LineThickness = 1;
    // The most cells of a page built at once when the pages are built apart;
    // a page of more is built and drawn in bands of rows.
    long long MaxCellsBuiltAtOnce = dxMaxCellsBuiltAtOnce;
    TdxPSPageTitle PageHeader;
    TdxPSPageTitle PageFooter;
    // Even pages show the titles' left and right texts swapped (facing pages).
    bool ReverseTitlesOnEvenPages = false;
    // Pages follow each other across the columns first, then down; by
    // default down the rows first, then across.
    bool OverThenDown = false;
    // Coloured cell fills print as shades of grey; without it, as they are.
    bool GrayShading = false;
    // From the page's top and bottom edges to the header and the footer, in
    // the page layout's units.
    double HeaderDistance = 0;
    double FooterDistance = 0;
    // The least margins the page prints with (the edges a printer cannot
    // reach), in the page layout's units: the page layout's margins are
    // never below them.
    QMarginsF MinMargins;
    // The margins turn with the page when its orientation changes, each
    // staying on its edge of the paper.
    bool AutoSwapMargins = false;
    // Turns the page to `orientation` (the margins with it when
    // AutoSwapMargins), its margins kept at their minimums.
    void SetOrientation(QPageLayout::Orientation orientation);
    // Called after the cells of each page are drawn (pictures, charts).
    std::function<void(TBasedxReportLink&, const TdxPSPageDrawInfo&)> OnCustomDrawPage;
    // Called now and then while the report is laid out or a page's cells are
    // built (its printer's StillWorking); may raise EPrintCancelled.
    std::function<void()> OnWorking;

protected:
    // Fills the grid; raises ENothingToPrint when there is nothing.
    virtual void ConstructReport(TdxPSReportGrid& grid) = 0;
    // While true, ConstructReport may stop once the sizes and fixed bands are set.
    bool LayoutOnly() const { return m_layoutOnly; }
    // A link that can build the cells of some rows alone (after a layout-only
    // build) says so: its print then holds the cells of one page at a time.
    virtual bool BuildsRowsApart() const { return false; }
    // Builds the cells of the report rows of `ranges` (first and last,
    // inclusive) into `grid`, whose sizes the layout-only build set, for a
    // page of the columns `cols` (first and last, inclusive): a link may
    // leave out the cells of other columns that the page's drawing does not
    // depend on (a wide sheet's rows hold thousands of them).
    virtual void ConstructRows(TdxPSReportGrid&, const std::vector<std::pair<int, int>>&, std::pair<int, int>) {}
    // A page of the report's bands that nothing would be printed on but its
    // grid (a link whose report is widened by what lies beside it) is left
    // out of the pages.
    virtual bool PageHoldsNothing(const TdxPSPage&) { return false; }

private:
    void Paginate();
    // The cells of the page's rows (and of the rows next to them, which its
    // borders look at), built alone when the link can.
    void PrepareRowsOf(const TdxPSPage& page);
    // A band of a page's rows drawn apart: its edges that meet another band.
    enum TBandEdges : unsigned { NoBandEdge = 0, BandAbove = 1, BandBelow = 2 };
    // The cells of columns c0..c1 and rows r0..r1 drawn at `at`, clipped a
    // line's width past the region. An edge that meets another band is
    // clipped where they meet, so that nothing is drawn twice there; the
    // borders of the row past such an edge are drawn too, for the half of
    // their lines that falls in this band.
    void PaintRegion(const TdxPSRenderInfo& info, int c0, int c1, int r0, int r1, const QPointF& at,
                     const QSizeF& size, unsigned bandEdges = NoBandEdge) const;
    // The rows of a band of `page` when its cells are too many to build at
    // once (a long print's), else 0.
    int BandRowsOf(const TdxPSPage& page) const;
    // The body of `page` drawn band of rows by band, each band's cells built
    // as it is drawn: a page at a small scale holds a million cells.
    void PaintPageInBands(const TdxPSRenderInfo& info, const TdxPSPage& page, int bandRows);
    void PaintTitles(QPainter& painter, double deviceDpi, const TdxPSPageNumbers& numbers) const;

    TdxPSReportGrid m_grid;
    TdxPSFontPool m_fonts;
    bool m_built = false;
    bool m_paginated = false;
    bool m_layoutOnly = false;
    std::vector<TdxPSPage> m_pages;
    // Pages counted by CountPagesWithoutLayout (-1: none).
    int m_countedPages = -1;
    double m_pagesScale = 1;
    long long m_printedCells = 0;
    // The layout-only grid was kept to build rows from (BuildsRowsApart).
    bool m_layoutKept = false;
    std::vector<std::pair<int, int>> m_rowsBuilt;
    std::pair<int, int> m_colsBuilt{0, -1};
};

// Links printed one after another, each from a new page.
class TdxCompositionReportLink {
public:
    void Add(TBasedxReportLink* link) { m_items.push_back(link); }
    void Clear() { m_items.clear(); }
    const std::vector<TBasedxReportLink*>& Items() const { return m_items; }

private:
    std::vector<TBasedxReportLink*> m_items;
};

// The dialogs of printing, behind a service so that tests never open one.
class IdxPSDialogs {
public:
    virtual ~IdxPSDialogs() = default;
    // False when cancelled; the layout is changed only on true.
    virtual bool PageSetup(QPageLayout& layout, QWidget* parent) = 0;
    virtual bool PrintSetup(QPrinter& printer, QWidget* parent) = 0;
};
std::shared_ptr<IdxPSDialogs> PrintDialogs();
// Null puts Qt's dialogs back.
void SetPrintDialogs(std::shared_ptr<IdxPSDialogs> dialogs);

class TdxComponentPrinter {
public:
    TdxComponentPrinter();
    ~TdxComponentPrinter();

    // The printer owns its links.
    TBasedxReportLink* AddLink(std::unique_ptr<TBasedxReportLink> link);
    template <class L, class... Args>
    L* AddNewLink(Args&&... args)
    {
        return static_cast<L*>(AddLink(std::make_unique<L>(std::forward<Args>(args)...)));
    }
    int LinkCount() const { return int(m_links.size()); }
    TBasedxReportLink* Link(int index) const { return m_links.at(size_t(index)).get(); }
    // The link printed when the composition is empty (the last added by default).
    TBasedxReportLink* CurrentLink() const { return m_current; }
    void SetCurrentLink(TBasedxReportLink* link) { m_current = link; }
    TdxCompositionReportLink& Composition() { return m_composition; }

    // The links printed, in order.
    std::vector<TBasedxReportLink*> PrintedLinks() const;
    // Builds what is not built; ENothingToPrint when no link has anything.
    int PageCount();
    // The pages, ETooManyPages when they or their cells are beyond what one
    // print draws (ENothingToPrint likewise).
    int CheckedPageCount();
    // Draws every page on a device already open (QPrinter, QPdfWriter),
    // numbered across the composition. ETooManyPages before the first page
    // when there are more than dxMaxPrintedPages to draw; EPrintCancelled
    // when OnProgress says to stop.
    // With `only`, those pages alone (numbers across the composition, from 1).
    // `release`: the links whose reports go once their pages are painted.
    void RenderPages(QPagedPaintDevice& device, bool pdfCanvas, const QList<int>* only = nullptr,
                     const std::vector<TBasedxReportLink*>& release = {});
    // The day page titles show; today when not set.
    QDate DatePrinted;
    // Told after each page drawn (pages drawn so far, pages to draw); false
    // stops the print or export. Unset, Print and ExportToPDF show the
    // progress window (over ProgressParent) when they last long.
    std::function<bool(int done, int total)> OnProgress;
    // Told at most every WorkingEveryMs while the work goes on before and
    // within a page (the layout, a page of many drawings), so that the
    // progress window shows and its Cancel answers within half a second of
    // any moment; false stops as OnProgress does. Unset, the progress
    // window's is used when it is.
    std::function<bool()> OnWorking;
    int WorkingEveryMs = 100;
    // Asks OnWorking when WorkingEveryMs have passed since it was last asked
    // (or OnProgress told); EPrintCancelled when it says to stop.
    void StillWorking();
    QPointer<QWidget> ProgressParent;
    bool ShowProgress = true;
    // False with the reason in `error`; nothing printed. Cancelled by the
    // user: false with `error` empty, the job aborted. Memory refused to a
    // page is the printing system's out-of-memory text, the job aborted.
    bool Print(QPrinter& printer, QString& error);
    // The PDF goes to a file without a name beside `path`, page by page, which
    // is put in place once whole: a failure or a cancel keeps the previous
    // file and leaves no other. False with the reason in `error` (empty when
    // the user cancelled; the printing system's out-of-memory text when memory
    // was refused).
    bool ExportToPDF(const QString& path, QString& error);
    // The same, with the document's information and security written in by
    // one pass of qpdf before the file is written. Memory refused raises
    // std::bad_alloc, for the caller to say in the document's terms.
    bool ExportToPDF(const QString& path, const TdxPSPDFExportOptions& options, QString& error);
    QByteArray RenderPDF(const QList<int>* only = nullptr);
    // The PDF onto `device` page by page, with the progress window when none
    // is set (EPrintCancelled, ETooManyPages, Exception).
    void RenderPDFTo(QIODevice& device, const QList<int>* only = nullptr);
    // The preview window, modal; the nothing-to-print message instead when empty.
    void Preview(QWidget* parent = nullptr);
    // The page layout the page-setup dialog changes (the current link's).
    bool PageSetup(QWidget* parent = nullptr);

    // When set, the preview offers the PDF export and its command calls this.
    std::function<void()> OnExportToPDF;
    // The preview window opens maximized.
    bool PreviewMaximized = false;
    // The page the preview shows (from 1); 0 without a preview.
    int PreviewPage = 0;
    // When set, PageSetup runs this in place of the layout dialog (a caller
    // with its own settings applies them to the links itself).
    std::function<bool(QWidget*)> OnPageSetup;
    // After the page-setup dialog was confirmed, with the current link.
    std::function<void(TBasedxReportLink&)> OnPageSetupDone;

private:
    // The reports of the links not built yet are counted from their sizes and
    // drawn a page's rows at a time, each link's gone once its pages are
    // drawn; those built before (a preview's) stay.
    void RenderPagesApart(QPagedPaintDevice& device, bool pdfCanvas, const QList<int>* only);
    // Draws on `device` with the progress window when none is set.
    void RenderWithProgress(QPagedPaintDevice& device, bool pdfCanvas, const QList<int>* only);

    std::vector<std::unique_ptr<TBasedxReportLink>> m_links;
    TBasedxReportLink* m_current = nullptr;
    TdxCompositionReportLink m_composition;
    QElapsedTimer m_lastTold;
};

class QFileInfo;
class QTemporaryFile;

// The named copy of the pages of an export to `target`, where the file
// system has no files without names: ".NAME.XXXXXX.hxpdf" beside it, the
// document's name cut to fit, open for reading and writing and locked while
// it lasts; `name` gets its path. Null with errno set when none can be made.
std::unique_ptr<QTemporaryFile> dxPSOpenNamedPagesCopy(const QFileInfo& target, QString& name);
