#pragma once
// A headless workbook with one sheet shown through a sheet layout on a fixed
// client rectangle; the host records what the layout asks it to repaint.

#include "support/spreadsheet/TestWorkbook.h"
#include "spreadsheet/model/styles/ssCellStyle.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "spreadsheet/paint/ssCanvasWrapper.h"
#include "spreadsheet/paint/ssCellImagesHost.h"
#include "spreadsheet/view/ssSheetViewInfo.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class TRecordingViewHost : public IssSheetViewHost {
public:
    TRect GetClientRect() const override { return Client; }
    bool HasWindow() const override { return Window; }
    void InvalidateRect(const TRect& rect) override { Invalidated.push_back(rect); }
    void Invalidate() override { ++WholeInvalidations; }
    void UpdateScrollBars() override { ++ScrollBarUpdates; }

    TRect Client{0, 0, 800, 600};
    bool Window = true;
    std::vector<TRect> Invalidated;
    int WholeInvalidations = 0;
    int ScrollBarUpdates = 0;
};

// The host's image cells: images at the cell's top-left, ten pixels square
// at zoom 100, painted in one colour. A part of its own, not the host object,
// so that the view shows it finds the part through the host's accessor.
class TViewImages : public IssCellImagesHost {
public:
    struct TAsked {
        int Col, Row;
        double Zoom;
        TRect Cell;
    };
    std::vector<TRect> CellImages(TssSheet*, const TssPoint& at, double zoom, const TRect& cell, const QFont&) override
    {
        Asked.push_back(TAsked{at.GetCol(), at.GetRow(), zoom, cell});
        const int side = int(10 * zoom);
        return {TRect{cell.Left + 2, cell.Top + 2, cell.Left + 2 + side, cell.Top + 2 + side}};
    }
    void DrawCellImages(TssSheet*, const TssPoint& at, TssCanvasWrapper& canvas, const TssTextParameters&,
                        const std::vector<TRect>& images, const TRect&) override
    {
        Drawn.push_back(at.ToColRow());
        for (const TRect& r : images)
            canvas.Painter()->fillRect(QRect(r.Left, r.Top, RectWidth(r), RectHeight(r)), ImageColor);
    }

    std::vector<TAsked> Asked;
    std::vector<TPoint> Drawn;
    QColor ImageColor = Qt::green;
};

// The host's answers for image cells and the background picture.
class TViewHooks : public IssWorkbookHost, public IssCellContentHost {
public:
    IssCellContentHost* CellContent() override { return this; }
    IssCellImagesHost* ImageCells() override { return &Images; }
    TssSheetBackground Background(TssSheet*) override { return {BackgroundPicture, BackgroundSource}; }

    TViewImages Images;
    QImage BackgroundPicture;
    TRect BackgroundSource;
};

// Cell information of one editor kind.
class TEditorKindInfo : public PlainCellInfo {
public:
    explicit TEditorKindInfo(TssEditorKind kind) : m_kind(kind) {}
    TssEditorKind GetEditorKind() const override { return m_kind; }
    TssCustomCellInfo* Clone(bool) const override { return new TEditorKindInfo(m_kind); }

private:
    TssEditorKind m_kind;
};

class ViewFixture : public ::testing::Test {
protected:
    ViewFixture()
    {
        UseFormulaEngine();
        sheet = workbook.AddSheet(QStringLiteral("S"));
        info = std::make_unique<TssSheetViewInfo>(workbook, host);
    }

    // 0-based cells.
    void Text(int col, int row, const QString& text)
    {
        sheet->Cells().Values().SetValue(col + 1, row + 1, TssValue::CreateString(text));
    }
    void Number(int col, int row, double x) { SetNumber(sheet, col + 1, row + 1, x); }
    void Kind(int col, int row, TssEditorKind kind)
    {
        sheet->Cells().CellInfos().SetCellInfo(col + 1, row + 1, new TEditorKindInfo(kind));
    }
    std::unique_ptr<TssCellStyle> Style(int col, int row)
    {
        return std::make_unique<TssCellStyle>(&workbook.StyleCache(), col, row, &sheet->Cells());
    }
    void Merge(int left, int top, int right, int bottom)
    {
        sheet->Cells().MergedCells().Add(ssRect(left + 1, top + 1, right + 1, bottom + 1));
        for (int c = left; c <= right; ++c)
            for (int r = top; r <= bottom; ++r)
                Style(c, r)->SetMerged(true);
    }
    // The brick of a visible cell; fails the test when it has none.
    const TssInfoBrick& Cell(int col, int row) const
    {
        const TssViewInfoData& d = info->Data();
        for (int c = 1; c < d.UsedCols; ++c)
            for (int r = 1; r < d.UsedRows; ++r)
                if (d.Brick(c, r).Col == col && d.Brick(c, r).Row == row)
                    return d.Brick(c, r);
        ADD_FAILURE() << "no brick for " << col << "," << row;
        static TssInfoBrick none;
        return none;
    }
    uint32_t Hit(int x, int y, TssHitTestInfo& hit) const
    {
        ISheetDrawingPtr drawing;
        return info->HitTest(x, y, drawing, hit);
    }

    TViewHooks hooks;
    TssWorkbook workbook{flEN, &hooks};
    TssSheet* sheet = nullptr;
    TRecordingViewHost host;
    std::unique_ptr<TssSheetViewInfo> info;
};
