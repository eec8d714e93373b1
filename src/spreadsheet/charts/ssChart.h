#pragma once
// The chart as far as its style objects need an owner: the sheet it is drawn
// on (and through it the workbook's theme colours and log), the zoom, the
// hooks through which a questionnaire's charts find and name their pictures,
// and the pictures an XLSX chart part refers to. What a save writes it as
// travels with the writer (`ssChartWriteContext.h`), not on the chart; what
// draws it is its presentation (`ssChartPresentation.h`), made by the room
// that paints charts and owned here without the model knowing its kind.

#include "spreadsheet/charts/ssChartStyles.h"
#include "spreadsheet/model/sheet/ssSheetDrawing.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <cstdint>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IssChartPresentation;
class IssChartTextMetrics;
class IssChartXmlWriter;
class TssColorXmlElement;
class TssChartPlotArea;
class TssTitle;
class TssLegend;
class IssThemeColorSource;
class TssSheet;
class TssWorkbook;

// A picture an XLSX chart part refers to by relationship id.
struct TssChartPictureRelationship {
    QString Id;
    QString Target;
    QByteArray Picture;
};

// Whether the chart's drawing is up to date (a drawing lays it out again
// unless the state is Drawn), and in which form a chart part was read.
enum class TssChartState : std::uint8_t {
    Drawn = 0,
    NeedsLayout = 1,
    LoadingForeign = 3,
    LoadingOwn = 4,
};

class TssChart : public IDefaultBorderStyleProvider, public ISheetChart {
public:
    // The encoded picture stored in a questionnaire archive under `target`.
    using TArchivePictureHook = std::function<QByteArray(const QString& target)>;
    // The decoded picture of `target`, when the archive's reader decodes it
    // for the whole document (every chart and picture that shows one media
    // shares its pixels, counted once in the document's bound on pictures);
    // a null image leaves the fill to decode the bytes of the hook above.
    using TArchiveImageHook = std::function<QImage(const QString& target)>;
    // The encoded picture of an older block file, by extension text and id.
    using TBlockPictureHook = std::function<QByteArray(const QString& extension, std::uint64_t id)>;
    // The archive name a picture is saved under when the chart is saved in the questionnaire's own form.
    using TPictureNamingHook = std::function<QString(const QByteArray& picture)>;
    using TLogSink = std::function<void(int level, const QString& text)>;

    explicit TssChart(TssSheet* sheet = nullptr);
    ~TssChart() override;
    TssChart(const TssChart&) = delete;
    TssChart& operator=(const TssChart&) = delete;

    TssSheet* Sheet() const { return m_sheet; }
    TssWorkbook* Workbook() const;
    // The workbook's theme colours; tests hand in their own.
    IssThemeColorSource* ThemeColors() const;
    void SetThemeColors(IssThemeColorSource* colors) { m_themeColors = colors; }

    // 1.0 is 100 %.
    double Zoom() const { return m_zoom; }
    void SetZoom(double zoom) { m_zoom = zoom; }

    const TArchivePictureHook& ArchivePictureHook() const { return m_archiveHook; }
    void SetArchivePictureHook(TArchivePictureHook hook) { m_archiveHook = std::move(hook); }
    const TArchiveImageHook& ArchiveImageHook() const { return m_imageHook; }
    void SetArchiveImageHook(TArchiveImageHook hook) { m_imageHook = std::move(hook); }
    const TBlockPictureHook& BlockPictureHook() const { return m_blockHook; }
    void SetBlockPictureHook(TBlockPictureHook hook) { m_blockHook = std::move(hook); }
    const TPictureNamingHook& PictureNamingHook() const { return m_namingHook; }
    void SetPictureNamingHook(TPictureNamingHook hook) { m_namingHook = std::move(hook); }

    // Null when the chart part was read without relationships.
    const std::vector<TssChartPictureRelationship>* PictureRelationships() const
    {
        return m_hasRelationships ? &m_relationships : nullptr;
    }
    void SetPictureRelationships(std::vector<TssChartPictureRelationship> relationships);

    // The workbook's log (levels 0 INFO ... 4 DBG); nothing without one unless a sink is set.
    void Log(int level, const QString& text) const;
    void SetLogSink(TLogSink sink) { m_logSink = std::move(sink); }

    float GetDefaultBorderWidth() override { return 0.75f; }
    TssLineCap GetDefaultBorderCap() override { return TssLineCap::Flat; }

    // What the series read and how they show it.
    TssDisplayBlanksAs DisplayBlanksAs() const { return m_displayBlanksAs; }
    void SetDisplayBlanksAs(TssDisplayBlanksAs blanks) { m_displayBlanksAs = blanks; }
    bool PlotVisibleOnly() const { return m_plotVisibleOnly; }
    void SetPlotVisibleOnly(bool visibleOnly) { m_plotVisibleOnly = visibleOnly; }
    // The chart style ("style"), 1 .. 48; 2 by default.
    int Style() const { return m_style; }
    void SetStyle(int style) { m_style = style; }
    // The plot area the chart's texts ask about its groups; the chart part's reader owns it.
    TssChartPlotArea* PlotArea() const { return m_plotArea; }
    void SetPlotArea(TssChartPlotArea* plotArea) { m_plotArea = plotArea; }

    // ISheetDrawing: a chart has no macro, is always visible and never clickable.
    void SetMacro(const QString& /*text*/) override {}
    QString GetMacro() const override { return QString(); }
    void SetAnchor(const TssDrawingAnchor& anchor) override;
    TssDrawingAnchor GetAnchor() const override { return m_anchor; }
    void SetVisible(bool /*visible*/) override {}
    bool IsVisible() const override { return true; }
    int GetZOrder() const override { return m_zOrder; }
    void SetZOrder(int zOrder) override { m_zOrder = zOrder; }
    bool IsClickable() const override { return false; }
    bool ReferencesArea(TssSheet* changedSheet, const TssRect& band) const override;
    bool ShiftReferences(TssSheet* changedSheet, const TssRect& band, int rowDelta) override;
    // Answered by the chart's presentation, made by the installed factory at
    // the first question; none without a factory.
    IssDrawingRenderer* Renderer() override;
    IssDrawingHints* Hints() override;
    // Replaces the presentation (null takes it away until the next question).
    void SetPresentation(std::unique_ptr<IssChartPresentation> presentation);

    // ISheetChart.
    QString GetName() const override { return m_name; }
    void SetName(const QString& name) override { m_name = name; }
    std::shared_ptr<ISheetChart> CloneToSheet(TssSheet* target, const TNumberFormatMap* map) const override;
    void RenameSheetReferences(const QString& oldName, const QString& newName) override;
    void Invalidate() override { m_state = TssChartState::NeedsLayout; }
    void ReplaceNumberFormat(const TNumberFormat* oldFormat, TNumberFormat* newFormat) override;

    // Reads a "chartSpace" element in either form; errors inside raise and
    // leave the chart for the caller to free.
    void LoadFromXml(const TssColorXmlElement& chartSpace);
    // The part's text read into a tree first: a part over the bounds below,
    // malformed or truncated, or without "chartSpace" raises with a message
    // that says which.
    static constexpr int MaxPartBytes = 32 << 20;
    static constexpr int MaxPartElements = 200000;
    static constexpr int MaxPartDepth = 64;
    void LoadFromXmlText(const QByteArray& part);
    // The elements of a part's text, counted without parsing it (comments,
    // CDATA and processing instructions skipped); the count stops once past
    // `limit`.
    static int CountPartElements(const QByteArray& part, int limit);
    // The cells the series of the chart read from its sheets, as they would
    // read them now (whole columns and rows clipped to what the sheet uses).
    std::int64_t DataCells() const override;
    // Writes "chartSpace" in the form the writer's context names (version 1 from then on).
    void SaveToXml(IssChartXmlWriter& writer);

    TssChartState State() const { return m_state; }
    void SetState(TssChartState state) { m_state = state; }
    // 0 for a part read without a version; 1 once saved.
    int Version() const { return m_version; }
    void SetVersion(int version) { m_version = version; }
    // While this chart is being filled as a clone, the target workbook's
    // object standing for `source` (null stays null; without a map the object
    // itself). Only then; an object missing from the map is a fault of the caller.
    TNumberFormat* MapClonedObject(const TNumberFormat* source) const;
    bool IsBeingCloned() const { return m_cloneMap.has_value(); }

    // The chart area's shape properties, owned by the chart.
    TssShapeProperties& ChartAreaProperties() { return *m_chartArea; }
    const TssShapeProperties& ChartAreaProperties() const { return *m_chartArea; }
    // True when nothing paints the chart area, so the sheet shows through;
    // a chart area without any fill (never loaded) counts as transparent.
    bool IsChartAreaTransparent() const;
    // The title, kept even while "autoTitleDeleted" hides it.
    TssTitle* OwnTitle() const { return m_title.get(); }
    void SetTitle(std::unique_ptr<TssTitle> title);
    // The title layout and drawing use: none while it is deleted.
    TssTitle* GetTitle() const { return m_titleDeleted ? nullptr : m_title.get(); }
    // Absent when the part has no "legend".
    TssLegend* Legend() const { return m_legend.get(); }
    bool TitleDeleted() const { return m_titleDeleted; }
    void SetTitleDeleted(bool deleted) { m_titleDeleted = deleted; }
    // The margin around chart texts, in pixels at the chart's zoom.
    int GetTextMargin() const;
    // The size `text` takes in `font` (a font of `defaultSize` hundredths of
    // a point without one) at the chart's zoom, wrapped within `limit`
    // (pixels), widened and heightened by twice the text margin.
    // Measured by the screen's font metrics unless `metrics` are given.
    QSizeF MeasureText(const QString& text, const TssChartFont* font, std::int32_t defaultSize,
                       const QSizeF& limit) const;
    QSizeF MeasureText(const QString& text, const TssChartFont* font, std::int32_t defaultSize, const QSizeF& limit,
                       const IssChartTextMetrics& metrics) const;

private:
    IssChartPresentation* Presentation();

    TssSheet* m_sheet;
    TssDrawingAnchor m_anchor;
    QString m_name;
    int m_zOrder = 0;
    int m_version = 0;
    mutable TssChartState m_state = TssChartState::NeedsLayout;
    // Present only while CloneToSheet fills this chart as a copy.
    std::optional<const TNumberFormatMap*> m_cloneMap;
    std::unique_ptr<TssChartPlotArea> m_ownPlotArea;
    std::unique_ptr<TssShapeProperties> m_chartArea;
    std::unique_ptr<TssTitle> m_title;
    std::unique_ptr<TssLegend> m_legend;
    bool m_titleDeleted = false;
    IssThemeColorSource* m_themeColors = nullptr;
    double m_zoom = 1.0;
    TArchivePictureHook m_archiveHook;
    TArchiveImageHook m_imageHook;
    TBlockPictureHook m_blockHook;
    TPictureNamingHook m_namingHook;
    std::vector<TssChartPictureRelationship> m_relationships;
    bool m_hasRelationships = false;
    TLogSink m_logSink;
    TssDisplayBlanksAs m_displayBlanksAs = TssDisplayBlanksAs::Gap;
    bool m_plotVisibleOnly = true;
    int m_style = 2;
    TssChartPlotArea* m_plotArea = nullptr;
    // Last: it refers to the chart, so it goes first.
    std::unique_ptr<IssChartPresentation> m_presentation;
};
