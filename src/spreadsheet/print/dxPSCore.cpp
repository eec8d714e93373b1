#include "spreadsheet/print/dxPSCore.h"

#include "common/base/DateTime.h"
#include "common/base/ServiceSlot.h"
#include "common/lang/LanguageManager.h"
#include "common/lang/PrintingTexts.h"
#include "common/system/AtomicFile.h"
#include "common/system/FileNames.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "common/system/SystemErrorText.h"
#include "common/text/FormatDateTime.h"
#include "common/gui/ProgressDialog.h"
#include "common/progress/WorkTurns.h"
#include "spreadsheet/paint/ssLongLine.h"
#include "spreadsheet/print/dxPSPreview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <QBuffer>
#include <QFontMetricsF>
#include <QHash>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cmath>
#include <new>

ENothingToPrint::ENothingToPrint() : Exception(NothingToPrintText()) {}

namespace {

// The painter's state kept on entry and given back on every way out,
// a stop raised midway included.
class TPainterState {
public:
    explicit TPainterState(QPainter& painter) : m_painter(painter) { m_painter.save(); }
    ~TPainterState() { m_painter.restore(); }
    TPainterState(const TPainterState&) = delete;
    TPainterState& operator=(const TPainterState&) = delete;

private:
    QPainter& m_painter;
};

constexpr TLanguageStrings TooManyPages{
    u"Le document compterait %1 pages, plus que les %2 qu'une impression ou un export PDF peut compter. "
    u"Choisissez une zone d'impression plus petite.",
    u"The document would have %1 pages, more than the %2 a print or a PDF export may have. "
    u"Choose a smaller print area."};
constexpr TLanguageStrings TooManyCells{
    u"Le document imprimerait %1 cellules, plus que les %2 qu'une impression ou un export PDF peut dessiner. "
    u"Choisissez une zone d'impression plus petite.",
    u"The document would print %1 cells, more than the %2 a print or a PDF export may draw. "
    u"Choose a smaller print area."};
constexpr TLanguageStrings ReportGridTooLarge{
    u"Le document demanderait %1 x %2 cellules, plus que les %3 qu'il peut contenir.",
    u"The report would need %1 x %2 cells, more than the %3 it can hold."};
constexpr TLanguageStrings PrintCancelled{u"Impression annulée.", u"Printing cancelled."};
constexpr TLanguageStrings NothingToPrint{u"Il n'y a rien à imprimer dans ce questionnaire.",
                                          u"There is nothing to print in this questionnaire."};
constexpr TLanguageStrings DeviceNotOpened{u"L'imprimante ou le fichier de sortie n'a pas pu être ouvert.",
                                           u"The printer or the output file could not be opened."};

} // namespace

QString TooManyPagesText(long long pages)
{
    return LangText(TooManyPages).arg(pages).arg(dxMaxPrintedPages);
}

QString TooManyCellsText(long long cells)
{
    return LangText(TooManyCells).arg(cells).arg(dxMaxPrintedCells);
}

ETooManyPages::ETooManyPages(long long pages) : EReportTooLarge(TooManyPagesText(pages)) {}

ETooManyPages ETooManyPages::OfCells(long long cells) { return ETooManyPages(TooManyCellsText(cells)); }

EPrintCancelled::EPrintCancelled() : Exception(LangText(PrintCancelled)) {}

QString dxPSPrintedText(const QString& text)
{
    return text.size() > dxMaxPrintedCellChars ? text.left(dxMaxPrintedCellChars) : text;
}

QString NothingToPrintText()
{
    return LangText(NothingToPrint);
}

int TdxPSFontPool::Add(const QFont& font)
{
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i] == font && m_fonts[i].pointSizeF() == font.pointSizeF())
            return int(i);
    m_fonts.push_back(font);
    return int(m_fonts.size()) - 1;
}

QFont TdxPSRenderInfo::DeviceFont(const QFont& font) const
{
    QFont f(font);
    // Pixel sizes are report units already: the world transform scales them.
    if (font.pixelSize() > 0) {
        if (FontSizeFactor != 1)
            f.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * FontSizeFactor))));
        return f;
    }
    f.setPointSizeF(std::max(0.1, font.pointSizeF() * FontScale * FontSizeFactor));
    return f;
}

QColor TdxPSRenderInfo::FillColor(const QColor& color) const
{
    if (!GrayShading)
        return color;
    const int grey = qGray(color.rgb());
    return QColor(grey, grey, grey, color.alpha());
}

// ---------------------------------------------------------------------------

void TdxReportCellString::DrawBackground(const TdxPSRenderInfo& info, const QRectF& rect) const
{
    if (Transparent)
        return;
    info.Painter->fillRect(rect, Pattern->Brush(info.FillColor(Color), info.FillColor(ContentBkColor)));
}

QRectF TdxReportCellString::TextRect(const QRectF& rect) const
{
    return rect.adjusted(TextMargin, 0, -TextMargin, 0);
}

void TdxReportCellString::DrawText(const TdxPSRenderInfo& info, const QRectF& textRect) const
{
    if (Text.isEmpty() || FontIndex < 0 || textRect.width() <= 0 || textRect.height() <= 0)
        return;
    QPainter& p = *info.Painter;
    p.save();
    const QFont& font = info.Fonts->Get(FontIndex);
    const QFontMetricsF metrics(font);
    int flags = int(HorzAlign | VertAlign);
    if (Multiline)
        flags |= Qt::TextWordWrap;
    QRectF drawn = textRect;
    QString text = dxPSShownPart(metrics, Text, drawn, flags);
    // Text that fits on one line needs no clip (clips cost time and bytes in PDF files).
    if (Multiline || metrics.height() > textRect.height() || text.size() < Text.size() ||
        !dxPSTextFits(font, metrics, text, textRect.width()))
        p.setClipRect(textRect, Qt::IntersectClip);
    p.setFont(info.DeviceFont(font));
    p.setPen(TextColor);
    // A text lies on its cell's fill, never on a box of its own.
    p.setBackgroundMode(Qt::TransparentMode);
    if (EndEllipsis && !Multiline)
        text = p.fontMetrics().elidedText(text, Qt::ElideRight, int(textRect.width()));
    p.drawText(drawn, flags, text);
    p.restore();
}

void TdxReportCellString::DrawContent(const TdxPSRenderInfo& info, const QRectF& rect) const
{
    DrawText(info, TextRect(rect));
}

void TdxReportCellString::DrawBorders(const TdxPSRenderInfo& info, const QRectF& rect) const
{
    const double w = info.LineThickness;
    QPainter& p = *info.Painter;
    if (Sides & dxSideLeft)
        p.fillRect(QRectF(rect.left() - w / 2, rect.top() - w / 2, w, rect.height() + w), BorderColor);
    if (Sides & dxSideTop)
        p.fillRect(QRectF(rect.left() - w / 2, rect.top() - w / 2, rect.width() + w, w), BorderColor);
    if (Sides & dxSideRight)
        p.fillRect(QRectF(rect.right() - w / 2, rect.top() - w / 2, w, rect.height() + w), BorderColor);
    if (Sides & dxSideBottom)
        p.fillRect(QRectF(rect.left() - w / 2, rect.bottom() - w / 2, rect.width() + w, w), BorderColor);
}

// ---------------------------------------------------------------------------

void TdxPSReportGrid::Reset(int colCount, int rowCount)
{
    if (colCount < 0 || rowCount < 0 || (long long)colCount * rowCount > dxMaxReportCells)
        throw EReportTooLarge(LangText(ReportGridTooLarge)
                                  .arg(colCount)
                                  .arg(rowCount)
                                  .arg(dxMaxReportCells));
    ColWidths.assign(size_t(colCount), 0);
    RowHeights.assign(size_t(rowCount), 0);
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_rows.resize(size_t(rowCount));
    m_filledRows.clear();
    Overlays.clear();
    FixedCols = FixedRows = 0;
    SizesChanged();
}

long long TdxPSReportGrid::CellsHeld() const
{
    long long held = 0;
    for (const int row : m_filledRows)
        for (const auto& cell : m_rows[size_t(row)])
            held += cell ? 1 : 0;
    return held;
}

TdxReportCell* TdxPSReportGrid::Cell(int col, int row) const
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
        return nullptr;
    const auto& cells = m_rows[size_t(row)];
    return cells.empty() ? nullptr : cells[size_t(col)].get();
}

void TdxPSReportGrid::SetCell(int col, int row, std::unique_ptr<TdxReportCell> cell)
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
        return;
    auto& cells = m_rows[size_t(row)];
    if (cells.empty()) {
        cells.resize(size_t(ColCount()));
        m_filledRows.push_back(row);
    }
    cells[size_t(col)] = std::move(cell);
}

void TdxPSReportGrid::ClearCells()
{
    for (const int row : m_filledRows)
        std::vector<std::unique_ptr<TdxReportCell>>().swap(m_rows[size_t(row)]);
    m_filledRows.clear();
    Overlays.clear();
}

namespace {

// The running sum of `sizes` up to `index` (all of them past the end), from
// `sums` made again when the sizes changed count.
double SumBefore(const std::vector<double>& sizes, std::vector<double>& sums, int index)
{
    if (sums.size() != sizes.size() + 1) {
        sums.assign(sizes.size() + 1, 0);
        for (size_t i = 0; i < sizes.size(); ++i)
            sums[i + 1] = sums[i] + sizes[i];
    }
    return sums[size_t(std::clamp(index, 0, int(sizes.size())))];
}

} // namespace

double TdxPSReportGrid::ColLeft(int col) const { return SumBefore(ColWidths, m_colLefts, col); }

double TdxPSReportGrid::RowTop(int row) const { return SumBefore(RowHeights, m_rowTops, row); }

void TdxPSReportGrid::SizesChanged()
{
    m_colLefts.clear();
    m_rowTops.clear();
}

void TdxPSReportGrid::ScaleBy(double ratio)
{
    for (double& w : ColWidths)
        w *= ratio;
    for (double& h : RowHeights)
        h *= ratio;
    for (const int row : m_filledRows)
        for (auto& cell : m_rows[size_t(row)])
            if (cell)
                cell->ScaleBy(ratio);
    for (auto& overlay : Overlays) {
        overlay.Cell->ScaleBy(ratio);
        overlay.Beyond *= ratio;
    }
    SizesChanged();
}

// ---------------------------------------------------------------------------

QString dxPSDatePrintedText(const QDate& date)
{
    TDateTime day;
    if (!date.isValid() || !TryEncodeDate(date.year(), date.month(), date.day(), day))
        return QString();
    return DateToStr(day);
}

QMarginsF dxPSTurnedMargins(const QMarginsF& m, QPageLayout::Orientation from, QPageLayout::Orientation to)
{
    if (from == to)
        return m;
    // Paper edges: the landscape page's top is the paper's left, its left
    // the paper's bottom, its bottom the paper's right, its right the top.
    if (to == QPageLayout::Landscape)
        return QMarginsF(m.bottom(), m.left(), m.top(), m.right());
    return QMarginsF(m.top(), m.right(), m.bottom(), m.left());
}

QMarginsF dxPSMarginsAtLeast(const QMarginsF& m, const QMarginsF& minimum)
{
    return QMarginsF(std::max(m.left(), minimum.left()), std::max(m.top(), minimum.top()),
                     std::max(m.right(), minimum.right()), std::max(m.bottom(), minimum.bottom()));
}

QString dxPSExpandPageTitle(const QString& text, const TdxPSPageNumbers& numbers)
{
    if (!text.contains(QLatin1Char('[')))
        return text;
    QString out = text;
    out.replace(QStringLiteral("[Page #]"), QString::number(numbers.PageNumber), Qt::CaseInsensitive);
    out.replace(QStringLiteral("[Total Pages]"), QString::number(numbers.TotalPages), Qt::CaseInsensitive);
    out.replace(QStringLiteral("[Date Printed]"), dxPSDatePrintedText(numbers.DatePrinted), Qt::CaseInsensitive);
    return out;
}

namespace {

// Plain one-line text in a font without extra spacing: its advance cannot pass
// its length times the widest glyph. A short text that this does not settle is
// bounded by the sum of its characters' own advances, with room for a kerning
// pair: looking each character up costs far less than shaping the text, and
// a page fit to its width holds tens of thousands of such cells.
double WidthBound(const QFont& font, const QFontMetricsF& metrics, const QString& text, double room)
{
    if (font.letterSpacing() != 0 || font.wordSpacing() != 0 || font.stretch() > QFont::Unstretched)
        return -1;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return -1;
    const double widest = text.size() * metrics.maxWidth();
    constexpr qsizetype kSummedLength = 32;
    if (widest <= room || text.size() > kSummedLength)
        return widest;
    double sum = 0;
    for (const QChar c : text)
        sum += metrics.horizontalAdvance(c);
    return std::min(widest, sum * 1.02 + 0.5);
}

} // namespace

bool dxPSTextFits(const QFont& font, const QFontMetricsF& metrics, const QString& text, double room)
{
    const double bound = WidthBound(font, metrics, text, room);
    if (bound >= 0 && bound <= room)
        return true;
    return metrics.horizontalAdvance(text) <= room;
}

double dxPSTextWidthBeyond(const QFont& font, const QFontMetricsF& metrics, const QString& text, double room,
                           double cap)
{
    const double bound = WidthBound(font, metrics, text, room);
    if (bound >= 0 && bound <= room)
        return bound;
    // A text of tens of thousands of characters costs a shaping of them all,
    // for a run that stops at the page's last column: its start tells as
    // soon as it passes `cap`.
    if (cap < std::numeric_limits<double>::infinity())
        if (const auto start = LineStretchPassing(metrics, text, cap, true))
            return start->second;
    return metrics.horizontalAdvance(text);
}

namespace {

// Characters' advances, each looked up once: their sum estimates a long
// text's extent at a fraction of what shaping it costs (kerning and
// ligatures move it by a few per cent, which the margins below absorb).
class TAdvanceTable {
public:
    explicit TAdvanceTable(const QFontMetricsF& metrics) : m_metrics(metrics) {}

    // The advance of the character at `at`, and its length in UTF-16 units.
    double At(const QString& text, qsizetype at, qsizetype& length)
    {
        const QChar c = text[at];
        length = c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2 : 1;
        const char32_t code = length == 2 ? QChar::surrogateToUcs4(c, text[at + 1]) : c.unicode();
        auto it = m_cache.constFind(code);
        if (it == m_cache.constEnd())
            it = m_cache.insert(code, length == 2 ? m_metrics.horizontalAdvance(text.mid(at, 2))
                                                  : m_metrics.horizontalAdvance(c));
        return *it;
    }

private:
    const QFontMetricsF& m_metrics;
    QHash<char32_t, double> m_cache;
};

bool IsLineBreak(QChar c)
{
    return c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// One line of a text as it is drawn: [From, To) of the text, and its estimated width.
struct TShownLine {
    qsizetype From, To;
    double Width;
};

// The lines of `text`: at its line breaks, and with `wrapAt` above 0 also
// where a word would pass that width (words wider than it stay alone on
// their line, as the painter's word wrap leaves them).
std::vector<TShownLine> LinesOf(const QString& text, TAdvanceTable& advances, double wrapAt)
{
    std::vector<TShownLine> lines;
    TShownLine line{0, 0, 0};
    qsizetype at = 0;
    while (at < text.size()) {
        if (IsLineBreak(text[at])) {
            line.To = at;
            lines.push_back(line);
            line = {at + 1, at + 1, 0};
            ++at;
            continue;
        }
        // A word and the spaces after it.
        qsizetype end = at;
        double word = 0;
        while (end < text.size() && !text[end].isSpace()) {
            qsizetype length = 1;
            word += advances.At(text, end, length);
            end += length;
        }
        if (wrapAt > 0 && line.To > line.From && line.Width + word > wrapAt) {
            lines.push_back(line);
            line = {at, at, 0};
        }
        line.Width += word;
        line.To = end;
        double spaces = 0;
        while (end < text.size() && text[end].isSpace() && !IsLineBreak(text[end])) {
            qsizetype length = 1;
            spaces += advances.At(text, end, length);
            end += length;
        }
        // Spaces count once a word follows them on the line.
        if (end < text.size() && !IsLineBreak(text[end]))
            line.Width += spaces;
        at = end;
    }
    lines.push_back(line);
    return lines;
}

// The part [from, to) of a line of `width` laid with `align` in a room of
// `room`, that reaches `margin` past the room on each side.
std::pair<qsizetype, qsizetype> VisibleSpan(const QString& text, const TShownLine& line, TAdvanceTable& advances,
                                            Qt::Alignment align, double room, double margin)
{
    double left = 0; // where the line starts, the room starting at 0
    if (align & Qt::AlignRight)
        left = room - line.Width;
    else if (align & Qt::AlignHCenter)
        left = (room - line.Width) / 2;
    qsizetype from = line.From, to = line.To;
    double x = left;
    for (qsizetype at = line.From; at < line.To;) {
        qsizetype length = 1;
        const double advance = advances.At(text, at, length);
        if (x + advance < -margin)
            from = at + length;
        if (x > room + margin) {
            to = at;
            break;
        }
        x += advance;
        at += length;
    }
    return {from, to};
}

} // namespace

QString dxPSShownPart(const QFontMetricsF& metrics, const QString& text, QRectF& rect, int flags)
{
    if (text.size() <= dxPSLongText || rect.width() <= 0 || rect.height() <= 0)
        return text;
    const double room = rect.width();
    const double lineHeight = std::max(1.0, metrics.height());
    const bool wrap = flags & Qt::TextWordWrap;
    TAdvanceTable advances(metrics);
    const std::vector<TShownLine> lines = LinesOf(text, advances, wrap ? room : 0);
    const int count = int(lines.size());
    // Lines the rect shows, and a margin of lines around them.
    constexpr int kMarginLines = 3;
    const int shown = int(rect.height() / lineHeight) + 2;
    int first = 0, last = count;
    if (count > shown + 2 * kMarginLines) {
        if (flags & Qt::AlignBottom) {
            first = count - shown - kMarginLines;
        } else if (flags & Qt::AlignVCenter) {
            first = std::max(0, count / 2 - shown / 2 - kMarginLines);
            last = std::min(count, first + shown + 2 * kMarginLines);
        } else {
            last = shown + kMarginLines;
        }
    }
    // Each line cut to what the room shows, half the room and two glyphs past
    // each side: a cut line is still wider than the room, so that a word
    // wrapped alone on its line stays so.
    const double margin = room / 2 + 2 * metrics.maxWidth();
    const Qt::Alignment align = Qt::Alignment(flags) & Qt::AlignHorizontal_Mask;
    QString part;
    bool cut = first > 0 || last < count;
    for (int k = first; k < last; ++k) {
        const TShownLine& line = lines[size_t(k)];
        auto [from, to] = std::pair{line.From, line.To};
        if (line.Width > room + 2 * margin) {
            std::tie(from, to) = VisibleSpan(text, line, advances, align, room, margin);
            cut = cut || from > line.From || to < line.To;
        }
        part += QStringView(text).sliced(from, to - from);
        // What parted this line from the next: a line break, or the spaces a
        // wrap consumed.
        if (k + 1 < last)
            part += QStringView(text).sliced(line.To, lines[size_t(k) + 1].From - line.To);
    }
    if (!cut)
        return text;
    if ((flags & Qt::AlignVCenter) && !(flags & Qt::AlignBottom))
        rect.translate(0, ((first + last) - count) * lineHeight / 2);
    return part;
}

// ---------------------------------------------------------------------------

TBasedxReportLink::TBasedxReportLink()
    : PageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter)
{
}

TBasedxReportLink::~TBasedxReportLink() = default;

void TBasedxReportLink::SetOrientation(QPageLayout::Orientation orientation)
{
    const QPageLayout::Orientation from = PageLayout.orientation();
    if (from == orientation)
        return;
    const QPageLayout::Unit unit = PageLayout.units();
    QMarginsF margins = PageLayout.margins(unit);
    if (AutoSwapMargins) {
        margins = dxPSTurnedMargins(margins, from, orientation);
        MinMargins = dxPSTurnedMargins(MinMargins, from, orientation);
    }
    PageLayout.setOrientation(orientation);
    // Margins that would leave the turned page no room keep a tenth of it.
    margins = dxPSMarginsAtLeast(margins, MinMargins);
    const QSizeF page = PageLayout.fullRect(unit).size();
    const auto bound = [](double margin, double extent) { return std::clamp(margin, 0.0, extent * 0.45); };
    PageLayout.setMargins(QMarginsF(bound(margins.left(), page.width()), bound(margins.top(), page.height()),
                                    bound(margins.right(), page.width()), bound(margins.bottom(), page.height())));
    Invalidate();
}

const TdxPSReportGrid& TBasedxReportLink::Report()
{
    if (!m_built)
        RebuildReport();
    return m_grid;
}

void TBasedxReportLink::RebuildReport()
{
    m_built = false;
    m_paginated = false;
    m_layoutKept = false;
    m_rowsBuilt.clear();
    m_fonts.Clear();
    m_grid.Reset(0, 0);
    ConstructReport(m_grid);
    // The link set the sizes in place.
    m_grid.SizesChanged();
    m_built = true;
}

void TBasedxReportLink::CountPagesWithoutLayout()
{
    try {
        PaginateWithoutCells();
    } catch (const ENothingToPrint&) {
        ReleaseReport();
        m_countedPages = 0;
        m_printedCells = 0;
        return;
    }
    const int pages = int(m_pages.size());
    const long long cells = m_printedCells;
    ReleaseReport();
    m_countedPages = pages;
    m_printedCells = cells;
}

void TBasedxReportLink::ReleaseReport()
{
    m_countedPages = -1;
    m_built = false;
    m_paginated = false;
    m_layoutKept = false;
    m_rowsBuilt.clear();
    m_pages.clear();
    m_pages.shrink_to_fit();
    m_fonts.Clear();
    m_grid.Reset(0, 0);
}

QSizeF TBasedxReportLink::PageContentSize() const
{
    const QRectF paint = PageLayout.paintRect(QPageLayout::Inch);
    const double ppi = TScreenMetrics::PixelsPerInch();
    return QSizeF(paint.width() * ppi, paint.height() * ppi);
}

namespace {

// Bands of [first, last] positions from `start`, each at most `room` long
// (one position at least), a new band also at every break.
std::vector<std::pair<int, int>> Bands(const std::vector<double>& sizes, int start, double room,
                                       const std::vector<int>& breaks)
{
    std::vector<std::pair<int, int>> bands;
    int first = start;
    double used = 0;
    for (int i = start; i < int(sizes.size()); ++i) {
        const bool forced = i > first && std::find(breaks.begin(), breaks.end(), i) != breaks.end();
        if (i > first && (forced || used + sizes[size_t(i)] > room + 1e-6)) {
            bands.emplace_back(first, i - 1);
            first = i;
            used = 0;
        }
        used += sizes[size_t(i)];
    }
    if (first < int(sizes.size()))
        bands.emplace_back(first, int(sizes.size()) - 1);
    return bands;
}

} // namespace

double TBasedxReportLink::EffectiveScale()
{
    const TdxPSReportGrid& grid = Report();
    double scale = std::clamp(ScalePercent, 10, 500) / 100.0;
    if (FitPagesWide <= 0 && FitPagesTall <= 0)
        return scale;
    const QSizeF room = PageContentSize();
    const double fixedW = HeadersOnEveryPage ? grid.ColLeft(grid.FixedCols) : 0;
    const double fixedH = HeadersOnEveryPage ? grid.RowTop(grid.FixedRows) : 0;
    scale = 1;
    if (FitPagesWide > 0)
        scale = std::min(scale, room.width() * FitPagesWide / std::max(1.0, grid.TotalWidth() + (FitPagesWide - 1) * fixedW));
    if (FitPagesTall > 0)
        scale = std::min(scale, room.height() * FitPagesTall / std::max(1.0, grid.TotalHeight() + (FitPagesTall - 1) * fixedH));
    return std::max(scale, 0.01);
}

const std::vector<TdxPSPage>& TBasedxReportLink::Pages()
{
    if (m_paginated)
        return m_pages;
    Report();
    if (!m_paginated)
        Paginate();
    return m_pages;
}

void TBasedxReportLink::PaginateWithoutCells()
{
    m_layoutOnly = true;
    try {
        RebuildReport();
    } catch (...) {
        m_layoutOnly = false;
        m_built = false;
        throw;
    }
    m_layoutOnly = false;
    try {
        Paginate();
    } catch (...) {
        m_built = false;
        m_fonts.Clear();
        m_grid.Reset(0, 0);
        throw;
    }
    m_built = false;
    if (BuildsRowsApart()) {
        // The sizes (and the fonts the layout added) stay for the rows.
        m_layoutKept = true;
        m_rowsBuilt.clear();
        return;
    }
    m_fonts.Clear();
    m_grid.Reset(0, 0);
}

void TBasedxReportLink::PrepareRowsOf(const TdxPSPage& page)
{
    const int fr = page.WithFixedRows ? m_grid.FixedRows : 0;
    std::vector<std::pair<int, int>> ranges;
    if (fr > 0)
        ranges.emplace_back(0, fr - 1);
    // The rows above and below are built too: a cell's borders and double
    // lines join with its neighbours'.
    const int first = std::max(page.FirstRow - 1, 0), last = std::min(page.LastRow + 1, m_grid.RowCount() - 1);
    if (!ranges.empty() && first <= ranges.back().second + 1)
        ranges.back().second = std::max(ranges.back().second, last);
    else if (first <= last)
        ranges.emplace_back(first, last);
    const std::pair<int, int> cols{page.FirstCol, page.LastCol};
    if (ranges == m_rowsBuilt && cols == m_colsBuilt)
        return;
    m_grid.ClearCells();
    m_rowsBuilt.clear();
    ConstructRows(m_grid, ranges, cols);
    m_rowsBuilt = ranges;
    m_colsBuilt = cols;
}

void TBasedxReportLink::Paginate()
{
    m_pages.clear();
    m_pagesScale = EffectiveScale();
    std::vector<int> colBreaks, rowBreaks;
    if (UseCustomPageBreaks) {
        colBreaks = ColPageBreaks;
        rowBreaks = RowPageBreaks;
        if (OnGetCustomPageBreaks)
            OnGetCustomPageBreaks(*this, colBreaks, rowBreaks);
    }
    // Shrinking to fit may still leave one band too many by rounding: shrink on.
    for (int attempt = 0; attempt < 40; ++attempt) {
        m_pages.clear();
        const QSizeF room = PageContentSize() / m_pagesScale;
        const int fc = HeadersOnEveryPage ? m_grid.FixedCols : 0;
        const int fr = HeadersOnEveryPage ? m_grid.FixedRows : 0;
        const auto colBands = Bands(m_grid.ColWidths, fc, room.width() - m_grid.ColLeft(fc), colBreaks);
        const auto rowBands = Bands(m_grid.RowHeights, fr, room.height() - m_grid.RowTop(fr), rowBreaks);
        const size_t across = colBands.size(), down = rowBands.size();
        // Refused before the list of pages is made (a tiny page or scale
        // could cut millions).
        if ((long long)across * (long long)down > dxMaxPrintedPages)
            throw ETooManyPages((long long)across * (long long)down);
        m_printedCells = 0;
        for (size_t i = 0; i < across * down; ++i) {
            const auto& cb = colBands[OverThenDown ? i % across : i / down];
            const auto& rb = rowBands[OverThenDown ? i / across : i % down];
            const TdxPSPage page{cb.first, cb.second, rb.first, rb.second, fc > 0, fr > 0};
            // The last page left is kept: a report prints one page at least.
            if (PageHoldsNothing(page) && (!m_pages.empty() || i + 1 < across * down))
                continue;
            m_pages.push_back(page);
            m_printedCells += (long long)(cb.second - cb.first + 1 + fc) * (long long)(rb.second - rb.first + 1 + fr);
        }
        const bool fitsWide = FitPagesWide <= 0 || int(colBands.size()) <= FitPagesWide;
        const bool fitsTall = FitPagesTall <= 0 || int(rowBands.size()) <= FitPagesTall;
        if ((fitsWide && fitsTall) || m_pagesScale < 0.02)
            break;
        m_pagesScale *= 0.97;
    }
    m_paginated = true;
}

int TBasedxReportLink::BandRowsOf(const TdxPSPage& page) const
{
    if (m_built || !m_layoutKept)
        return 0;
    const long long cols = (long long)(page.LastCol - page.FirstCol + 1) + (page.WithFixedCols ? m_grid.FixedCols : 0);
    const long long rows = page.LastRow - page.FirstRow + 1;
    if (cols <= 0 || cols * rows <= MaxCellsBuiltAtOnce)
        return 0;
    return int(std::max(1LL, MaxCellsBuiltAtOnce / cols));
}

void TBasedxReportLink::PaintPageInBands(const TdxPSRenderInfo& info, const TdxPSPage& page, int bandRows)
{
    const int fc = page.WithFixedCols ? m_grid.FixedCols : 0;
    const int fr = page.WithFixedRows ? m_grid.FixedRows : 0;
    const double fw = m_grid.ColLeft(fc), fh = m_grid.RowTop(fr);
    const double bw = m_grid.ColLeft(page.LastCol + 1) - m_grid.ColLeft(page.FirstCol);
    for (int first = page.FirstRow; first <= page.LastRow; first += bandRows) {
        TdxPSPage band = page;
        band.FirstRow = first;
        band.LastRow = std::min(page.LastRow, first + bandRows - 1);
        PrepareRowsOf(band);
        const double y = fh + m_grid.RowTop(band.FirstRow) - m_grid.RowTop(page.FirstRow);
        const double h = m_grid.RowTop(band.LastRow + 1) - m_grid.RowTop(band.FirstRow);
        const unsigned edges = (first > page.FirstRow ? BandAbove : NoBandEdge) |
                               (band.LastRow < page.LastRow ? BandBelow : NoBandEdge);
        PaintRegion(info, 0, fc - 1, band.FirstRow, band.LastRow, QPointF(0, y), QSizeF(fw, h), edges);
        PaintRegion(info, page.FirstCol, page.LastCol, band.FirstRow, band.LastRow, QPointF(fw, y), QSizeF(bw, h),
                    edges);
    }
}

void TBasedxReportLink::PaintRegion(const TdxPSRenderInfo& info, int c0, int c1, int r0, int r1, const QPointF& at,
                                    const QSizeF& size, unsigned bandEdges) const
{
    if (c1 < c0 || r1 < r0 || size.width() <= 0 || size.height() <= 0)
        return;
    QPainter& p = *info.Painter;
    // A stop asked between rows leaves the painter as it found it.
    const TPainterState state(p);
    const double line = info.LineThickness;
    p.setClipRect(QRectF(at, size).adjusted(-line, (bandEdges & BandAbove) ? 0 : -line, line,
                                            (bandEdges & BandBelow) ? 0 : line),
                  Qt::IntersectClip);
    const double x0 = at.x() - m_grid.ColLeft(c0);
    const double y0 = at.y() - m_grid.RowTop(r0);
    std::vector<double> xs(size_t(c1 - c0 + 2)), ys(size_t(r1 - r0 + 2));
    xs[0] = at.x();
    for (int c = c0; c <= c1; ++c)
        xs[size_t(c - c0 + 1)] = xs[size_t(c - c0)] + m_grid.ColWidths[size_t(c)];
    ys[0] = at.y();
    for (int r = r0; r <= r1; ++r)
        ys[size_t(r - r0 + 1)] = ys[size_t(r - r0)] + m_grid.RowHeights[size_t(r)];
    auto overlayRect = [&](const TdxPSReportGrid::TOverlay& o) {
        return QRectF(QPointF(x0 + m_grid.ColLeft(o.Left), y0 + m_grid.RowTop(o.Top)),
                      QPointF(x0 + m_grid.ColLeft(o.Right + 1), y0 + m_grid.RowTop(o.Bottom + 1)));
    };
    auto overlaps = [&](const TdxPSReportGrid::TOverlay& o) {
        return o.Right >= c0 && o.Left <= c1 && o.Bottom >= r0 && o.Top <= r1;
    };
    for (int pass = 0; pass < 3; ++pass) {
        // The lines on an edge between bands are drawn half by each: the
        // borders of the row past each such edge are drawn too.
        const int first = pass == 2 && (bandEdges & BandAbove) && r0 > 0 ? r0 - 1 : r0;
        const int last = pass == 2 && (bandEdges & BandBelow) && r1 + 1 < m_grid.RowCount() ? r1 + 1 : r1;
        for (int r = first; r <= last; ++r) {
            // A page of a hundred thousand cells takes a while to draw: the
            // progress window answers between its rows.
            if (OnWorking)
                OnWorking();
            if (m_grid.RowHeights[size_t(r)] <= 0)
                continue;
            const double top = r < r0   ? ys[0] - m_grid.RowHeights[size_t(r)]
                               : r > r1 ? ys[size_t(r1 - r0 + 1)]
                                        : ys[size_t(r - r0)];
            const double bottom = r < r0   ? ys[0]
                                  : r > r1 ? ys[size_t(r1 - r0 + 1)] + m_grid.RowHeights[size_t(r)]
                                           : ys[size_t(r - r0 + 1)];
            for (int c = c0; c <= c1; ++c) {
                const TdxReportCell* cell = m_grid.Cell(c, r);
                if (!cell || m_grid.ColWidths[size_t(c)] <= 0)
                    continue;
                const QRectF rect(QPointF(xs[size_t(c - c0)], top), QPointF(xs[size_t(c - c0 + 1)], bottom));
                if (pass == 0)
                    cell->DrawBackground(info, rect);
                else if (pass == 1)
                    cell->DrawContent(info, rect);
                else
                    cell->DrawBorders(info, rect);
            }
        }
        for (const auto& o : m_grid.Overlays) {
            if (!overlaps(o))
                continue;
            const QRectF shown = overlayRect(o);
            const QRectF rect = shown + o.Beyond;
            const bool cut = !o.Beyond.isNull();
            if (cut) {
                p.save();
                p.setClipRect(shown, Qt::IntersectClip);
            }
            if (pass == 0)
                o.Cell->DrawBackground(info, rect);
            else if (pass == 1)
                o.Cell->DrawContent(info, rect);
            else
                o.Cell->DrawBorders(info, rect);
            if (cut)
                p.restore();
        }
    }
}

void TBasedxReportLink::PaintTitles(QPainter& painter, double deviceDpi, const TdxPSPageNumbers& numbers) const
{
    if (PageHeader.IsEmpty() && PageFooter.IsEmpty())
        return;
    const QPageLayout::Unit unit = PageLayout.units();
    const double perUnit = deviceDpi / (unit == QPageLayout::Inch ? 1.0 : 25.4);
    const QRectF full = PageLayout.fullRectPoints();
    const double pageW = full.width() / 72.0 * deviceDpi, pageH = full.height() / 72.0 * deviceDpi;
    const QMarginsF m = PageLayout.margins(unit);
    const double left = m.left() * perUnit, right = pageW - m.right() * perUnit;
    if (right <= left)
        return;
    auto draw = [&](const TdxPSPageTitle& title, double top, double bottom) {
        if (title.IsEmpty())
            return;
        QFont font = title.Font;
        if (font.pointSizeF() <= 0)
            font.setPointSizeF(8);
        // Points on this device, whatever resolution it paints at.
        font.setPixelSize(std::max(1, int(std::lround(font.pointSizeF() * deviceDpi / 72.0))));
        painter.setFont(font);
        painter.setPen(title.TextColor);
        const double lineH = painter.fontMetrics().height();
        const struct {
            const QStringList* Lines;
            uint8_t AlignY;
            Qt::Alignment AlignX;
        } blocks[] = {{&title.LeftText, title.LeftAlignY, Qt::AlignLeft},
                      {&title.CenterText, title.CenterAlignY, Qt::AlignHCenter},
                      {&title.RightText, title.RightAlignY, Qt::AlignRight}};
        const bool reversed = ReverseTitlesOnEvenPages && numbers.PageNumber % 2 == 0;
        for (const auto& b : blocks) {
            if (b.Lines->isEmpty())
                continue;
            QStringList lines;
            for (const QString& line : *b.Lines)
                lines << dxPSExpandPageTitle(line, numbers);
            const double textH = lineH * lines.size();
            // A band too low for its text grows downwards from its top.
            const double bandH = std::max(bottom - top, textH);
            double y = top;
            if (b.AlignY == 1)
                y = top + (bandH - textH) / 2;
            else if (b.AlignY == 2)
                y = top + bandH - textH;
            Qt::Alignment alignX = b.AlignX;
            if (reversed && alignX != Qt::AlignHCenter)
                alignX = alignX == Qt::AlignLeft ? Qt::AlignRight : Qt::AlignLeft;
            painter.drawText(QRectF(left, y, right - left, textH), int(alignX | Qt::AlignTop),
                             lines.join(QLatin1Char('\n')));
        }
    };
    const TPainterState state(painter);
    const double headerTop = std::max(0.0, HeaderDistance * perUnit);
    draw(PageHeader, headerTop, std::max(headerTop, m.top() * perUnit));
    const double footerBottom = pageH - std::max(0.0, FooterDistance * perUnit);
    const double footerTop = std::min(footerBottom, pageH - m.bottom() * perUnit);
    // The footer's band ends at its distance from the bottom edge.
    draw(PageFooter, footerTop, footerBottom);
}

void TBasedxReportLink::RenderPage(QPainter& painter, const QRectF& devicePaintRect, double deviceDpi, int pageIndex,
                                   bool pdfCanvas, const TdxPSPageNumbers& numbers)
{
    if (!m_layoutKept)
        Report();
    const auto& pages = Pages();
    if (pageIndex < 0 || pageIndex >= int(pages.size()))
        return;
    const TdxPSPage& page = pages[size_t(pageIndex)];
    const int bandRows = BandRowsOf(page);
    if (!m_built && m_layoutKept) {
        TdxPSPage firstBand = page;
        if (bandRows > 0)
            firstBand.LastRow = std::min(page.LastRow, page.FirstRow + bandRows - 1);
        PrepareRowsOf(firstBand);
    }
    const double ppi = TScreenMetrics::PixelsPerInch();
    const double scale = deviceDpi / ppi * m_pagesScale;
    {
        // A stop asked while the cells are drawn leaves the painter as it found it.
        const TPainterState cellsState(painter);
        painter.translate(devicePaintRect.topLeft());
        painter.scale(scale, scale);
        TdxPSRenderInfo info;
        info.Painter = &painter;
        info.Fonts = &m_fonts;
        info.DeviceScale = scale;
        info.PdfCanvas = pdfCanvas;
        info.LineThickness = LineThickness;
        info.GrayShading = GrayShading;
        // Fonts follow the world transform; without ScaleFonts they keep their size.
        const int logicalDpi = painter.device() ? painter.device()->logicalDpiY() : 96;
        info.FontScale = ppi / std::max(1, logicalDpi);
        info.FontSizeFactor = ScaleFonts ? 1.0 : 1.0 / m_pagesScale;
        const int fc = page.WithFixedCols ? m_grid.FixedCols : 0;
        const int fr = page.WithFixedRows ? m_grid.FixedRows : 0;
        const double fw = m_grid.ColLeft(fc), fh = m_grid.RowTop(fr);
        const double bw = m_grid.ColLeft(page.LastCol + 1) - m_grid.ColLeft(page.FirstCol);
        const double bh = m_grid.RowTop(page.LastRow + 1) - m_grid.RowTop(page.FirstRow);
        PaintRegion(info, 0, fc - 1, 0, fr - 1, QPointF(0, 0), QSizeF(fw, fh));
        PaintRegion(info, page.FirstCol, page.LastCol, 0, fr - 1, QPointF(fw, 0), QSizeF(bw, fh));
        if (bandRows > 0) {
            PaintPageInBands(info, page, bandRows);
        } else {
            PaintRegion(info, 0, fc - 1, page.FirstRow, page.LastRow, QPointF(0, fh), QSizeF(fw, bh));
            PaintRegion(info, page.FirstCol, page.LastCol, page.FirstRow, page.LastRow, QPointF(fw, fh),
                        QSizeF(bw, bh));
        }
        if (OnCustomDrawPage) {
            TdxPSPageDrawInfo drawInfo;
            drawInfo.Painter = &painter;
            drawInfo.PageIndex = pageIndex;
            drawInfo.Page = &page;
            drawInfo.BodyRect = QRectF(fw, fh, bw, bh);
            drawInfo.FixedWidth = fw;
            drawInfo.FixedHeight = fh;
            drawInfo.DeviceScale = scale;
            drawInfo.PdfCanvas = pdfCanvas;
            drawInfo.Grid = &m_grid;
            const TPainterState drawnState(painter);
            OnCustomDrawPage(*this, drawInfo);
        }
    }
    // The titles sit in the page's margins, outside the cells' transform.
    const TPainterState titlesState(painter);
    painter.translate(devicePaintRect.topLeft() - PageLayout.paintRectPixels(int(std::lround(deviceDpi))).topLeft());
    PaintTitles(painter, deviceDpi, numbers);
}

// ---------------------------------------------------------------------------

namespace {

constexpr TLanguageStrings kPdfNotMade{u"Le document PDF n'a pas pu être produit.",
                                       u"The PDF document could not be made."};
constexpr TLanguageStrings FileNotWritten{u"Le fichier \"%1\" n'a pas pu être écrit : %2.",
                                          u"The file \"%1\" could not be written: %2."};

// The reason is the system's when it gave one, else that nothing was written.
QString NotWritten(const QString& path, const QString& reason)
{
    return LangText(FileNotWritten).arg(path, reason.isEmpty() ? LangText(kPdfNotMade) : reason);
}

class TQtPrintDialogs : public IdxPSDialogs {
public:
    bool PageSetup(QPageLayout& layout, QWidget* parent) override
    {
        QPrinter printer;
        printer.setPageLayout(layout);
        QPageSetupDialog dialog(&printer, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        layout = printer.pageLayout();
        return true;
    }
    bool PrintSetup(QPrinter& printer, QWidget* parent) override
    {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
};

TServiceSlot<IdxPSDialogs>& DialogSlot()
{
    static TServiceSlot<IdxPSDialogs> slot(std::make_shared<TQtPrintDialogs>());
    return slot;
}

} // namespace

std::shared_ptr<IdxPSDialogs> PrintDialogs() { return DialogSlot().Get(); }
void SetPrintDialogs(std::shared_ptr<IdxPSDialogs> dialogs) { DialogSlot().Set(std::move(dialogs)); }

// ---------------------------------------------------------------------------

TdxComponentPrinter::TdxComponentPrinter() = default;
TdxComponentPrinter::~TdxComponentPrinter() = default;

TBasedxReportLink* TdxComponentPrinter::AddLink(std::unique_ptr<TBasedxReportLink> link)
{
    link->OnWorking = [this] { StillWorking(); };
    m_links.push_back(std::move(link));
    m_current = m_links.back().get();
    return m_current;
}

std::vector<TBasedxReportLink*> TdxComponentPrinter::PrintedLinks() const
{
    if (!m_composition.Items().empty())
        return m_composition.Items();
    if (m_current)
        return {m_current};
    return {};
}

int TdxComponentPrinter::PageCount()
{
    int count = 0;
    for (TBasedxReportLink* link : PrintedLinks()) {
        try {
            count += link->CountedPages() >= 0 ? link->CountedPages() : int(link->Pages().size());
        } catch (const ENothingToPrint&) {
            // An empty link of a composition prints nothing; the others print.
        }
    }
    if (count == 0)
        throw ENothingToPrint();
    return count;
}

int TdxComponentPrinter::CheckedPageCount()
{
    // Counted from the sizes alone: a document beyond the limits is never built.
    for (TBasedxReportLink* link : PrintedLinks()) {
        if (link->IsBuilt() || link->IsPaginated() || link->CountedPages() >= 0)
            continue;
        try {
            link->PaginateWithoutCells();
        } catch (const ENothingToPrint&) {
        }
    }
    const int pages = PageCount();
    // Each link was held to the limit as it cut its pages; the composition's are counted here.
    if (pages > dxMaxPrintedPages)
        throw ETooManyPages(pages);
    long long cells = 0;
    for (TBasedxReportLink* link : PrintedLinks()) {
        try {
            cells += link->PrintedCells();
        } catch (const ENothingToPrint&) {
        }
    }
    if (cells > dxMaxPrintedCells)
        throw ETooManyPages::OfCells(cells);
    return pages;
}

void TdxComponentPrinter::StillWorking()
{
    if (!OnWorking)
        return;
    if (m_lastTold.isValid() && m_lastTold.elapsed() < WorkingEveryMs)
        return;
    m_lastTold.start();
    if (!OnWorking())
        throw EPrintCancelled();
}

void TdxComponentPrinter::RenderPages(QPagedPaintDevice& device, bool pdfCanvas, const QList<int>* only,
                                      const std::vector<TBasedxReportLink*>& release)
{
    TdxPSPageNumbers numbers;
    numbers.TotalPages = CheckedPageCount();
    numbers.PageNumber = 0;
    numbers.DatePrinted = DatePrinted.isValid() ? DatePrinted : QDate::currentDate();
    const int toDraw = only ? int(std::count_if(only->begin(), only->end(),
                                                [&](int page) { return page >= 1 && page <= numbers.TotalPages; }))
                            : numbers.TotalPages;
    int drawn = 0;
    QPainter painter;
    bool first = true;
    for (TBasedxReportLink* link : PrintedLinks()) {
        int pages = 0;
        try {
            // A link counted without its layout cuts its pages again now.
            if (link->CountedPages() == 0)
                continue;
            if (!link->IsBuilt() && !link->IsPaginated() && link->CountedPages() > 0)
                link->PaginateWithoutCells();
            pages = int(link->Pages().size());
        } catch (const ENothingToPrint&) {
            continue;
        }
        for (int i = 0; i < pages; ++i) {
            ++numbers.PageNumber;
            if (only && !only->contains(numbers.PageNumber))
                continue;
            // The whole page is painted (titles go in the margins); the
            // link's own layout tells where its cells go.
            QPageLayout deviceLayout = link->PageLayout;
            deviceLayout.setMode(QPageLayout::FullPageMode);
            // A device that is printing refuses a new layout for the same one.
            if (!device.pageLayout().isEquivalentTo(deviceLayout) ||
                device.pageLayout().mode() != QPageLayout::FullPageMode)
                device.setPageLayout(deviceLayout);
            if (first) {
                if (!painter.begin(&device))
                    throw Exception(LangText(DeviceNotOpened));
                first = false;
            } else {
                device.newPage();
            }
            StillWorking();
            const int dpi = device.logicalDpiX();
            const QRect paint = link->PageLayout.paintRectPixels(dpi);
            link->RenderPage(painter, QRectF(paint), dpi, i, pdfCanvas, numbers);
            ++drawn;
            m_lastTold.start();
            if (OnProgress && !OnProgress(drawn, toDraw))
                throw EPrintCancelled();
        }
        if (std::find(release.begin(), release.end(), link) != release.end())
            link->ReleaseReport();
    }
    if (painter.isActive())
        painter.end();
}

void TdxComponentPrinter::RenderPagesApart(QPagedPaintDevice& device, bool pdfCanvas, const QList<int>* only)
{
    std::vector<TBasedxReportLink*> release;
    // The progress window may show from the start: the layout of a long
    // report comes before its first page.
    m_lastTold.invalidate();
    StillWorking();
    // Work deep inside a page that knows nothing of the print (a chart of a
    // hundred thousand points laid out, a picture decoded) gives its turns as
    // the thread's work turns: they are this print's, so that the first page,
    // whatever it holds, shows the window and hears its Cancel.
    const TWorkTurns turns(
        [this] {
            if (!OnWorking)
                return true;
            m_lastTold.start();
            return OnWorking();
        },
        std::chrono::milliseconds(WorkingEveryMs));
    try {
        for (TBasedxReportLink* link : PrintedLinks()) {
            if (link->IsBuilt())
                continue;
            release.push_back(link);
            StillWorking();
            link->CountPagesWithoutLayout();
        }
        RenderPages(device, pdfCanvas, only, release);
    } catch (const EWorkCancelled&) {
        for (TBasedxReportLink* link : release)
            link->ReleaseReport();
        throw EPrintCancelled();
    } catch (...) {
        // A cancel or a failure midway leaves no half-built report behind.
        for (TBasedxReportLink* link : release)
            link->ReleaseReport();
        throw;
    }
}

namespace {

constexpr TLanguageStrings PrintingCaption{u"Impression", u"Printing"};
constexpr TLanguageStrings ExportCaption{u"Export PDF", u"PDF export"};
constexpr TLanguageStrings PageOfPages{u"Page %1 sur %2", u"Page %1 of %2"};
constexpr TLanguageStrings Preparing{u"Mise en page\u2026", u"Laying out the pages\u2026"};
constexpr TLanguageStrings Finishing{u"Finition du document\u2026", u"Finishing the document\u2026"};

// The progress window of one print or export, and the printer's progress
// hook on it while it lasts.
class TProgressScope {
public:
    TProgressScope(TdxComponentPrinter& printer, const TLanguageStrings& caption) : m_printer(printer)
    {
        // Only a program with windows shows one; a hook set by the caller stays.
        if (m_printer.OnProgress || !m_printer.ShowProgress || !qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        m_dialog = std::make_unique<TProgressDialog>(LangText(caption), m_printer.ProgressParent);
        m_printer.OnProgress = [this](int done, int total) {
            m_done = done;
            m_total = total;
            return m_dialog->Step(LangText(PageOfPages).arg(done).arg(total), done, total);
        };
        // Before the first page is counted, the window says the pages are laid out.
        m_printer.OnWorking = [this] {
            if (m_total <= 0)
                return m_dialog->Step(LangText(Preparing), 0, 1);
            if (m_done >= m_total)
                return m_dialog->Step(LangText(Finishing), m_total, m_total + 1);
            return m_dialog->Step(LangText(PageOfPages).arg(m_done).arg(m_total), m_done, m_total);
        };
    }
    ~TProgressScope()
    {
        if (m_dialog) {
            m_printer.OnProgress = nullptr;
            m_printer.OnWorking = nullptr;
        }
    }
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;

private:
    TdxComponentPrinter& m_printer;
    std::unique_ptr<TProgressDialog> m_dialog;
    int m_done = 0;
    int m_total = 0;
};

// Fills a PDF device the way every export does.
void SetUpWriter(QPdfWriter& writer, const TBasedxReportLink* current)
{
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("HXClient"));
    if (current)
        writer.setTitle(current->Caption);
}

} // namespace

bool TdxComponentPrinter::Print(QPrinter& printer, QString& error)
{
    try {
        TProgressScope progress(*this, PrintingCaption);
        RenderPagesApart(printer, printer.outputFormat() == QPrinter::PdfFormat, nullptr);
        return true;
    } catch (const EPrintCancelled&) {
        printer.abort();
        error.clear();
        return false;
    } catch (const Exception& e) {
        error = e.Message();
        return false;
    } catch (const std::bad_alloc&) {
        // Nothing half drawn is sent: the job ends here, said once.
        printer.abort();
        error = PrintingText(ptPrinterOutOfMemory);
        return false;
    }
}

QByteArray TdxComponentPrinter::RenderPDF(const QList<int>* only)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        SetUpWriter(writer, m_current);
        RenderPagesApart(writer, true, only);
    }
    buffer.close();
    return bytes;
}

void TdxComponentPrinter::RenderPDFTo(QIODevice& device, const QList<int>* only)
{
    TProgressScope progress(*this, ExportCaption);
    qint64 start = device.pos();
    {
        QPdfWriter writer(&device);
        SetUpWriter(writer, m_current);
        RenderPagesApart(writer, true, only);
    }
    if (device.pos() <= start)
        throw Exception(LangText(kPdfNotMade));
}

namespace {

// The file of `fd` as a device (left open: its owner closes it).
bool WriteThrough(int fd, const std::function<void(QIODevice&)>& write)
{
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return false;
    write(file);
    return file.flush() && file.error() == QFileDevice::NoError;
}

} // namespace

bool TdxComponentPrinter::ExportToPDF(const QString& path, QString& error)
{
    try {
        QString reason;
        if (!WriteDocumentAtomically(
                path, [&](int fd) { return WriteThrough(fd, [&](QIODevice& file) { RenderPDFTo(file); }); }, &reason)) {
            error = NotWritten(path, reason);
            return false;
        }
    } catch (const EPrintCancelled&) {
        error.clear();
        return false;
    } catch (const Exception& e) {
        error = e.Message();
        return false;
    } catch (const std::bad_alloc&) {
        // The staging file is gone with the failed write: the previous
        // document stays, and the program goes on.
        error = PrintingText(ptPrinterOutOfMemory);
        return false;
    }
    return true;
}

namespace {

// The pages' copy of an export to `path`: ".NAME.XXXXXX.hxpdf" beside it.
// Where the file system has files without names, the copy has none, and a
// killed export leaves nothing; elsewhere it is named, and holds a lock while
// the export lasts.
const QString kPagesSuffix = QStringLiteral(".hxpdf");

// The part of the copy's name that stands for the document: its name, cut
// between characters to leave room for what the copy's name adds, so that a
// document whose name takes nearly all a name may take can be exported.
QString PagesCopyStem(const QFileInfo& target)
{
    const qsizetype added = EncodedFileNameSize(QStringLiteral("..XXXXXX") + kPagesSuffix);
    return EncodedFileNameStart(target.fileName(),
                                std::max<qsizetype>(FileNameBytesIn(target.absolutePath()) - added, 1));
}

QString PagesCopyPattern(const QFileInfo& target)
{
    return target.absolutePath() + QStringLiteral("/.") + PagesCopyStem(target) + QStringLiteral(".XXXXXX") + kPagesSuffix;
}

// Removes the pages' copies that exports of the same document killed before
// they ended left beside it: the user's own regular files of that name that
// no export holds locked.
void RemoveStalePagesCopies(const QFileInfo& target)
{
    const QRegularExpression stale(QRegularExpression::anchoredPattern(
        QStringLiteral("\\.") + QRegularExpression::escape(PagesCopyStem(target)) + QStringLiteral("\\.[A-Za-z0-9]{6}")
        + QRegularExpression::escape(kPagesSuffix)));
    const QDir folder(target.absolutePath());
    const QStringList hidden = folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : hidden) {
        if (!stale.match(name).hasMatch())
            continue;
        const QByteArray file = QFile::encodeName(folder.filePath(name));
        const int fd = ::open(file.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(file.constData());
        ::close(fd);
    }
}

} // namespace

std::unique_ptr<QTemporaryFile> dxPSOpenNamedPagesCopy(const QFileInfo& target, QString& name)
{
    auto named = std::make_unique<QTemporaryFile>(PagesCopyPattern(target));
    if (!named->open())
        return nullptr;
    // Held until the copy goes: the next export's clean-up leaves it alone.
    ::flock(int(named->handle()), LOCK_EX | LOCK_NB);
    name = named->fileName();
    return named;
}

namespace {

// The pages' copy, open for reading and writing; `name` gets the path the
// finishing pass reads it by. Null with errno set when no copy can be made.
std::unique_ptr<QFile> OpenPagesCopy(const QFileInfo& target, QString& name)
{
    const int unnamed = ::open(QFile::encodeName(target.absolutePath()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC,
                               0600);
    if (unnamed >= 0) {
        auto file = std::make_unique<QFile>();
        if (!file->open(unnamed, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
            ::close(unnamed);
            errno = EIO;
            return nullptr;
        }
        name = QStringLiteral("/proc/self/fd/%1").arg(unnamed);
        return file;
    }
    return dxPSOpenNamedPagesCopy(target, name);
}

} // namespace

bool TdxComponentPrinter::ExportToPDF(const QString& path, const TdxPSPDFExportOptions& options, QString& error)
{
    TdxPSPDFExportOptions finishing = options;
    if (finishing.Title.isEmpty() && m_current)
        finishing.Title = m_current->Caption;
    // One window for the pages and the finishing pass.
    TProgressScope progress(*this, ExportCaption);
    try {
        // The pages go to a hidden file beside the document, which qpdf then
        // reads to write the document itself: neither pass holds it whole.
        const QFileInfo target(path);
        RemoveStalePagesCopies(target);
        QString rawName;
        errno = 0;
        const std::unique_ptr<QFile> file = OpenPagesCopy(target, rawName);
        if (!file) {
            error = NotWritten(path, errno != 0 ? SystemErrorText(errno) : QString());
            return false;
        }
        QFile& raw = *file;
        RenderPDFTo(raw, options.Pages.isEmpty() ? nullptr : &options.Pages);
        errno = 0;
        if (!raw.flush() || raw.error() != QFileDevice::NoError) {
            error = NotWritten(path, errno != 0 ? SystemErrorText(errno) : QString());
            return false;
        }
        QString reason;
        const bool written = WriteDocumentAtomically(
            path,
            [&](int fd) {
                // The finishing pass of a long document lasts: the window answers meanwhile.
                dxPSFinishPDFFile(rawName, QStringLiteral("/proc/self/fd/%1").arg(fd), finishing,
                                  [this] { StillWorking(); });
                return true;
            },
            &reason);
        if (!written) {
            error = NotWritten(path, reason);
            return false;
        }
    } catch (const EPrintCancelled&) {
        error.clear();
        return false;
    } catch (const Exception& e) {
        error = e.Message();
        return false;
    }
    return true;
}

bool TdxComponentPrinter::PageSetup(QWidget* parent)
{
    if (OnPageSetup)
        return OnPageSetup(parent);
    TBasedxReportLink* link = m_current;
    if (!link)
        return false;
    QPageLayout layout = link->PageLayout;
    if (!PrintDialogs()->PageSetup(layout, parent))
        return false;
    for (TBasedxReportLink* each : PrintedLinks()) {
        each->PageLayout = layout;
        each->Invalidate();
    }
    link->PageLayout = layout;
    link->Invalidate();
    if (OnPageSetupDone)
        OnPageSetupDone(*link);
    return true;
}

void TdxComponentPrinter::Preview(QWidget* parent)
{
    TdxPSPreviewWindow window(*this, parent);
    if (!window.Prepare())
        return;
    if (PreviewMaximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    window.exec();
}
