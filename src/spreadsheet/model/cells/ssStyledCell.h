#pragma once
// A cell handle with a style editor of its own, made on first use and freed
// with the handle. The editor commits every change at once, so dropping the
// handle loses nothing.

#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/styles/ssCellStyle.h"

#include <memory>

class TssStyledCell : public TssCell {
public:
    using TssCell::TssCell;
    explicit TssStyledCell(const TssCell& other) : TssCell(other) {}
    TssStyledCell(const TssStyledCell& other) : TssCell(other) {}
    TssStyledCell& operator=(const TssStyledCell&) = delete;

    QString ClassName() const override { return QStringLiteral("TssStyledCell"); }

    TssCellStyle* GetStyle();

private:
    std::unique_ptr<TssCellStyle> m_style;
};
