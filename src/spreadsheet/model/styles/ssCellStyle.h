#pragma once
// A short-lived editor of one cell's look. The cell's record is shared, so
// the editor changes a private working copy and commits every change at once
// through the style cache, which interns the copy and points the cell at the
// interned record (copy-on-write).

#include "spreadsheet/model/styles/ssStyleEditors.h"

class TssCellStorage;
class TssWorkbook;

class TssCellStyle {
public:
    // Column and row are 0-based; (-1, -1) or no storage: a detached editor
    // over the default record whose commits store nothing in any cell.
    TssCellStyle(TssStyleCache* cache, int col, int row, TssCellStorage* storage);
    virtual ~TssCellStyle();
    TssCellStyle(const TssCellStyle&) = delete;
    TssCellStyle& operator=(const TssCellStyle&) = delete;

    // Copies the look of another cell's editor.
    virtual void Assign(TssCellStyle& other);
    // Passes a change to the cache: the edge editor for an edge change.
    virtual void StyleChanged(TssStyle* source, TssStyleChange kind);
    virtual bool IsDefaultStyle() const { return false; }

    TssWorkbook* GetOwner() const;
    TssStyleCache* GetCache() const { return m_cache; }
    TssCellStorage* GetStorage() const { return m_storage; }
    int GetCol() const { return m_col; }
    int GetRow() const { return m_row; }
    bool HasCell() const { return m_storage && m_col >= 0 && m_row >= 0; }

    // The interned record of the cell, and the private copy the setters change.
    PssCellStyleRec GetCurrent() const;
    TssCellStyleRec& Working() const;

    uint8_t GetHorzAlign() const { return Working().HorzAlign; }
    uint8_t GetVertAlign() const { return Working().VertAlign; }
    bool GetWrapText() const { return Working().WrapText != 0; }
    uint8_t GetIndent() const { return Working().Indent; }
    uint8_t GetOptions() const { return Working().Options; }
    bool GetMerged() const { return Working().IsMerged(); }

    void SetHorzAlign(uint8_t value);
    void SetVertAlign(uint8_t value);
    void SetWrapText(bool value);
    void SetIndent(uint8_t value);
    void SetOptions(uint8_t value);
    void SetMerged(bool value);

    TssBorderStyle* GetBorders();
    TssBrush* GetBrush();
    TssFont* GetFont();

    void SetEdge(TssEdgeBorder edge, uint8_t lineStyle, TssColor color);
    void SetFontFromRec(const TssFontRec& entry);
    // Gives this cell the look of `rec`: fill, font, the edges with a line
    // (every edge with `allEdges`), alignment, wrap and indent; the merged
    // bits (0 and 1) of the options are never carried.
    void ApplyRecord(const TssCellStyleRec& rec, bool allEdges);
    // The record becomes current and is stored at the cell.
    void AdoptRecord(PssCellStyleRec rec);

private:
    // Catches up with a record another editor stored at the cell meanwhile.
    void Sync() const;
    void Commit(TssStyleChange kind) { StyleChanged(nullptr, kind); }

    std::unique_ptr<TssBorderStyle> m_borders;
    std::unique_ptr<TssBrush> m_brush;
    int m_col;
    std::unique_ptr<TssFont> m_font;
    TssStyleCache* m_cache;
    TssCellStorage* m_storage;
    int m_row;
    mutable PssCellStyleRec m_current;
    mutable TssCellStyleRec m_working;
};

// The two gridline editors of the default style: index 0 the vertical
// lines (left and right), index 1 the horizontal ones (top and bottom).
class TssDefaultBorders {
public:
    explicit TssDefaultBorders(TssBorderStyle* borders);
    TssEdgeStyle* GetEdge(int index) const { return index == 0 ? m_vertical : m_horizontal; }

private:
    TssEdgeStyle* m_vertical;
    TssEdgeStyle* m_horizontal;
};

// The workbook's default style: its changes rewrite the default record itself.
class TssDefaultStyle : public TssCellStyle {
public:
    explicit TssDefaultStyle(TssStyleCache* cache) : TssCellStyle(cache, -1, -1, nullptr) {}
    bool IsDefaultStyle() const override { return true; }
    TssDefaultBorders* GetDefaultBorders();

private:
    std::unique_ptr<TssDefaultBorders> m_defaultBorders;
};
