#pragma once
// The chart as far as its style objects need an owner: the sheet it is drawn
// on (and through it the workbook's theme colours and log), the zoom, the
// hooks through which a questionnaire's charts find and name their pictures,
// the pictures an XLSX chart part refers to, and the writer a chart saved
// into an XLSX package adds its pictures through. The chart object grows
// around it.

#include "spreadsheet/charts/ssChartStyles.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class IssCellExportContext;
class IssChartPictureWriter;
class TssChartPlotArea;
class IssThemeColorSource;
class TssSheet;
class TssWorkbook;

// A picture an XLSX chart part refers to by relationship id.
struct TssChartPictureRelationship {
    QString Id;
    QString Target;
    QByteArray Picture;
};

class TssChart : public IDefaultBorderStyleProvider {
public:
    // The encoded picture stored in a questionnaire archive under `target`.
    using TArchivePictureHook = std::function<QByteArray(const QString& target)>;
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

    // True while the chart is written in the questionnaire's own form, false
    // while it is written into an XLSX package.
    bool SavingOwnForm() const { return m_savingOwnForm; }
    void SetSavingOwnForm(bool own) { m_savingOwnForm = own; }
    // The package writer of an XLSX save; null otherwise.
    IssChartPictureWriter* PictureWriter() const { return m_pictureWriter; }
    void SetPictureWriter(IssChartPictureWriter* writer) { m_pictureWriter = writer; }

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
    // How references name sheets in the package being written; null outside an XLSX save.
    const IssCellExportContext* ExportContext() const { return m_exportContext; }
    void SetExportContext(const IssCellExportContext* context) { m_exportContext = context; }

private:
    TssSheet* m_sheet;
    IssThemeColorSource* m_themeColors = nullptr;
    double m_zoom = 1.0;
    TArchivePictureHook m_archiveHook;
    TBlockPictureHook m_blockHook;
    TPictureNamingHook m_namingHook;
    std::vector<TssChartPictureRelationship> m_relationships;
    bool m_hasRelationships = false;
    bool m_savingOwnForm = true;
    IssChartPictureWriter* m_pictureWriter = nullptr;
    TLogSink m_logSink;
    TssDisplayBlanksAs m_displayBlanksAs = TssDisplayBlanksAs::Gap;
    bool m_plotVisibleOnly = true;
    int m_style = 2;
    TssChartPlotArea* m_plotArea = nullptr;
    const IssCellExportContext* m_exportContext = nullptr;
};
