#pragma once
// The sub-editors of a cell style editor: font, fill, borders and one edge.
// They hold no state of the look: they read and write their owner's working
// record, and every change is committed at once.

#include "spreadsheet/model/styles/ssStyleCache.h"

#include <array>
#include <memory>

class TssCellStyle;
class TssBorderStyle;

class TssStyle {
public:
    TssStyle(TssCellStyle* owner, TssStyleChange kind) : m_owner(owner), m_kind(kind) {}
    virtual ~TssStyle() = default;
    TssStyle(const TssStyle&) = delete;
    TssStyle& operator=(const TssStyle&) = delete;

    TssCellStyle* GetOwner() const { return m_owner; }
    TssStyleChange GetKind() const { return m_kind; }

protected:
    TssCellStyle* m_owner;
    TssStyleChange m_kind;
};

class TssFont : public TssStyle {
public:
    explicit TssFont(TssCellStyle* owner) : TssStyle(owner, scFont) {}

    // Into a platform font: face, style, size and colour (automatic is black).
    virtual void AssignTo(QFont& font, TssColor& color) const;
    virtual void AssignTo(TssFont& other) const { other.Assign(*this); }
    virtual void Assign(const TssFont& other);
    // Always commits, even with the same font: the interning finds the record.
    virtual void SetFont(const QString& face, int8_t size, uint8_t style, uint8_t charset, int16_t rotation,
                         TssColor color);
    // The same with the fields of an entry (of any cache).
    void SetFontRec(const TssFontRec& entry);

    QString GetName() const;
    int8_t GetSize() const;
    uint8_t GetStyle() const;
    uint8_t GetCharset() const;
    int16_t GetRotation() const;
    TssColor GetColor() const;

private:
    const TssFontRec* Entry() const;
};

class TssBrush : public TssStyle {
public:
    explicit TssBrush(TssCellStyle* owner) : TssStyle(owner, scFill) {}

    virtual void Assign(const TssBrush& other);
    // Always commits.
    virtual void SetBrush(uint8_t pattern, TssColor background, TssColor patternColor);

    uint8_t GetPattern() const;
    TssColor GetBackgroundColor() const;
    TssColor GetPatternColor() const;
};

class TssEdgeStyle : public TssStyle {
public:
    TssEdgeStyle(TssBorderStyle* borders, TssEdgeBorder edge);

    // The border editor this edge belongs to.
    TssBorderStyle* GetBorders() const { return m_borders; }
    TssEdgeBorder GetEdge() const { return m_edge; }

    virtual void Assign(const TssEdgeStyle& other);
    // Commits only when the line style or the colour changes.
    virtual void SetFromRec(const TssEdgeStyleRec& rec);
    virtual void SetLine(uint8_t lineStyle, TssColor color);

    // The stored edge as it is, before merged areas and fills are considered.
    TssEdgeStyleRec GetStored() const;
    // The line to draw: 14 inside a merged area or beside a fill, else the stored one.
    uint8_t GetLineStyle() const;
    // The stored colour, or automatic when no line is drawn.
    TssColor GetColor() const;

private:
    TssBorderStyle* m_borders;
    TssEdgeBorder m_edge;
};

class TssBorderStyle {
public:
    explicit TssBorderStyle(TssCellStyle* owner) : m_owner(owner) {}
    virtual ~TssBorderStyle() = default;
    TssBorderStyle(const TssBorderStyle&) = delete;
    TssBorderStyle& operator=(const TssBorderStyle&) = delete;

    TssCellStyle* GetOwner() const { return m_owner; }
    // Created on first use. The default style has one vertical and one
    // horizontal line: its right and bottom edges are its left and top ones.
    TssEdgeStyle* GetEdge(TssEdgeBorder edge);
    // The four edges in order.
    virtual void Assign(TssBorderStyle& other);

private:
    TssCellStyle* m_owner;
    std::array<std::unique_ptr<TssEdgeStyle>, 4> m_edges;
};
