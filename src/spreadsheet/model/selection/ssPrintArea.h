#pragma once
// The print area of a sheet: a 0-based inclusive rectangle, read widened to
// whole merged areas. (0, 0, 0, 0) means no
// print area, so A1 alone cannot be one.

#include "common/base/Rect.h"

#include <QString>

class TssSheet;

class TssPrintArea {
public:
    explicit TssPrintArea(TssSheet* sheet) : m_sheet(sheet) {}

    TssSheet* GetSheet() const { return m_sheet; }
    TRect GetRect() const;
    void SetRect(const TRect& rect);
    // "Sheet1!B2:D10" or "B2:D10" (the sheet part is ignored); the empty text
    // clears the area. False, and no change, for a text that is no range.
    bool SetFromText(const QString& text);
    // The range text without "$"; empty without an area.
    QString ToString() const;
    bool IsEmpty() const { return m_area == TRect{}; }
    void Clear() { m_area = TRect{}; }
    // Moves a non-empty area.
    void Offset(int dCol, int dRow);
    // Copies the rectangle as it is.
    void Assign(const TssPrintArea& other) { m_area = other.m_area; }
    // The smallest rectangle holding the area that cuts no merged area.
    TRect Normalized() const;

private:
    TRect m_area;
    TssSheet* m_sheet;
};
