#pragma once
// A cell comment: rich text with its own box size, text margins, fill colour
// and opacity. Comments are shared like styles: the workbook's table keeps
// one instance per distinct comment and cells point at those instances.

#include "common/base/Rect.h"
#include "spreadsheet/model/objects/ssInternTable.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

class TssWorkbook;

class TssComment {
public:
    static constexpr uint32_t DefaultFillColor = 0x80FFFF;
    static TRect GetDefaultInsets() { return TRect{3, 1, 3, 1}; }

    TssComment() = default;
    void Assign(const TssComment& other) { *this = other; }
    bool HasDefaultInsets() const { return Insets == GetDefaultInsets(); }
    bool Equals(const TssComment& other) const;
    // MurmurHash3 of the content; 0 for an empty content.
    uint32_t Hash() const;

    // In pixels; its width and height are the pop-up's size.
    TRect Box;
    // Text margins inside the box (left, top, right, bottom).
    TRect Insets = GetDefaultInsets();
    // Rich text (RTF).
    QByteArray Content;
    uint32_t FillColor = DefaultFillColor;
    // 0 transparent .. 255 opaque.
    int Opacity = 255;
};

class TssCommentTable {
public:
    explicit TssCommentTable(TssWorkbook* workbook);
    // The table's instance equal to `comment`, a copy of it added when none;
    // the caller keeps `comment`.
    TssComment* Intern(const TssComment& comment);
    int GetCount() const { return m_set.Count(); }
    std::vector<TssComment*> GetComments() const { return m_set.GetAll(); }
    void Clear() { m_set.Clear(); }
    // The instances the comment stores of every sheet (removed ones too) point at, without duplicates.
    std::vector<TssComment*> GetUsedComments() const;
    void SweepUnusedComments();

private:
    TssWorkbook* m_workbook;
    TssInternTable<TssComment> m_set;
};
