#pragma once
// A cell handle with a style editor of its own, made on first use and freed
// with the handle. The editor commits every change at once, so dropping the
// handle loses nothing.

#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/styles/ssCellStyle.h"
#include "spreadsheet/model/styles/ssCellStyleInfo.h"

#include <memory>

class TssStyledCell : public TssCell {
public:
    using TssCell::TssCell;
    explicit TssStyledCell(const TssCell& other) : TssCell(other) {}
    TssStyledCell(const TssStyledCell& other) : TssCell(other) {}
    TssStyledCell& operator=(const TssStyledCell&) = delete;

    QString ClassName() const override { return QStringLiteral("TssStyledCell"); }

    TssCellStyle* GetStyle();
    // Gives the cell the carried look: fill, options, alignment, wrap, indent,
    // font and the four edges.
    void ApplyStyleInfo(const TssCellStyleInfoRec& info);

private:
    std::unique_ptr<TssCellStyle> m_style;
};
