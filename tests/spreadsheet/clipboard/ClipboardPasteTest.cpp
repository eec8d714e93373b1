// The paste key: when the host is asked to paste, and a host that pastes what
// a copy put on the clipboard.

#include "support/spreadsheet/TestWorkbook.h"
#include "MemoryClipboard.h"

#include "common/base/Rect.h"
#include "spreadsheet/clipboard/ssClipboardManager.h"
#include "spreadsheet/clipboard/ssClipboardService.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/clipboard/ssClipboardStream.h"
#include "spreadsheet/model/geometry/ssRect.h"

#include <QBuffer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A view that shows nothing, but can claim that a cell editor is open.
class EditingView : public TssNullSheetView {
public:
    bool IsEditing() const override { return editing; }
    bool editing = false;
};

class EditingViewFactory : public IssSheetViewFactory {
public:
    // Hands the view to the caller and keeps a plain pointer to it, through which a test switches
    // the editing flag after the workbook has been built.
    IssSheetView* CreateView(TssWorkbook&) override { return view = new EditingView; }
    EditingView* view = nullptr;
};

// Pastes the clipboard's private stream at the cell it is asked for, as a
// questionnaire does: the stream is read into a workbook of its own, and
// each value goes through the manager.
class PastingHost : public IssWorkbookHost, public IssCellInputHost {
public:
    IssCellInputHost* CellInput() override { return this; }
    bool Paste(TssSheet* sheet, const TssPoint& cell) override
    {
        // The selection's 0-based corner.
        const int col = cell.GetCol() - 1, row = cell.GetRow() - 1;
        // Noted before the decision to paste, so a host that declines still counts as having been
        // asked.
        asks.push_back({col, row});
        if (!paste)
            return false;
        // The buffer below works on this array without copying it, so the array must outlive the
        // reading.
        QByteArray bytes = ClipboardService().Data(ssClipboardMimeType);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TssWorkbook scratch(flEN);
        TssOmbrelClipboardReader reader(&scratch);
        reader.SetStream(&buffer);
        reader.Read();
        EXPECT_EQ(reader.Result(), TssPasteResult::peOk);
        TssSheet* copied = scratch.GetSheet(0);
        // The reader restores the copied range as the sheet's selection, 0-based, so no size has
        // to be passed along separately.
        const TRect from = copied->Selection().GetItem(0);
        TssClipboardValueList values;
        // Cells keep their offset from the copied corner. With A1:B2 copied and C3 selected, col
        // and row are 2; the source cell B1 has c = 1 and r = 0, and goes to column 2 + 1 + 1 - 0
        // = 4, row 2 + 1 + 0 - 0 = 3, that is D3.
        for (int r = from.Top; r <= from.Bottom; ++r)
            for (int c = from.Left; c <= from.Right; ++c) {
                const TssValue* value = copied->GetValue(c + 1, r + 1);
                QString text;
                // A cell without a value is left out, so it does not blank the cell it would land
                // on.
                if (value && scratch.ValueManager().ValueToDisplayText(*value, text))
                    values.push_back(std::make_unique<TssClipboardValue>(
                        TssCell(sheet, col + 1 + c - from.Left, row + 1 + r - from.Top), text));
            }
        // Fits the copy test below, whose four cells hold three values.
        EXPECT_EQ(values.size(), 3u);
        TssClipboardManager(sheet->Workbook()).ApplyValues(values, true);
        return true;
    }
    // The corners asked for, 0-based, in the order of the calls.
    std::vector<TPoint> asks;
    bool paste = false;
};

// A workbook with a view and a host. The host and the view factory are declared before the
// workbook, which is given their addresses: they are built first and destroyed last.
struct Shown {
    Shown() { UseFormulaEngine(); }
    PastingHost host;
    EditingViewFactory views;
    TssWorkbook workbook{flEN, &host, &views};
    TssSheet* sheet() { return workbook.GetSheet(0); }
};

// The host keeps paste at false here, so it declines. RequestPaste still returns true, which shows
// that its result tells whether the host was asked and not whether it pasted.
TEST(ClipboardPasteTest, TheHostIsAskedOnlyForOneVisibleRangeOutsideEdits)
{
    struct Case {
        const char* why;
        std::function<void(Shown&)> setUp;
        bool asked;
    };
    // The range starts at column 2 and row 4, both 0-based like the header indexes. Hiding column
    // 2 hides its top-left cell and stops the request; hiding column 3, its other column, does
    // not.
    const Case cases[] = {
        {"one range asks at its top-left cell", [](Shown&) {}, true},
        {"a cell editor is open", [](Shown& s) { s.views.view->editing = true; }, false},
        {"the workbook is locked", [](Shown& s) { s.workbook.Lock(); }, false},
        {"two ranges", [](Shown& s) { s.sheet()->Selection().Add(MakeRect(6, 6, 7, 7)); }, false},
        {"no range", [](Shown& s) { s.sheet()->Selection().Clear(); }, false},
        {"the column is hidden", [](Shown& s) { s.sheet()->ColHeader().SetVisible(2, false); }, false},
        {"the row is hidden by a condition", [](Shown& s) { s.sheet()->RowHeader().SetConditionHidden(4, true); },
         false},
        {"a hidden column elsewhere", [](Shown& s) { s.sheet()->ColHeader().SetVisible(3, false); }, true},
    };
    for (const Case& c : cases) {
        Shown s;
        s.sheet()->Selection().Clear();
        s.sheet()->Selection().Add(MakeRect(2, 4, 3, 5));
        // Runs after the range is selected, since some cases add to the selection or clear it.
        c.setUp(s);
        TssClipboardManager manager(&s.workbook);
        EXPECT_EQ(manager.RequestPaste(s.sheet()), c.asked) << c.why;
        // Fatal, because the lines below take the first entry.
        ASSERT_EQ(s.host.asks.size(), c.asked ? 1u : 0u) << c.why;
        if (c.asked) {
            EXPECT_EQ(s.host.asks[0].X, 2) << c.why;
            EXPECT_EQ(s.host.asks[0].Y, 4) << c.why;
        }
    }
    Shown s;
    EXPECT_FALSE(TssClipboardManager(&s.workbook).RequestPaste(nullptr));
    // A muted workbook's host hears nothing.
    s.workbook.Listener()->DisableEvents();
    EXPECT_FALSE(TssClipboardManager(&s.workbook).RequestPaste(s.sheet()));
    EXPECT_TRUE(s.host.asks.empty());
    // A headless workbook has no view to paste into.
    TestWorkbook headless;
    TssSheet* sheet = headless.AddSheet(QStringLiteral("S"));
    // A valid single range, so that the refusal can be put down to the missing view.
    sheet->Selection().Add(MakeRect(0, 0, 0, 0));
    EXPECT_FALSE(TssClipboardManager(&headless.workbook).RequestPaste(sheet));
}

TEST(ClipboardPasteTest, CopyThenPasteKeyPutsTheValuesAtTheSelection)
{
    auto clipboard = std::make_shared<MemoryClipboard>();
    SetClipboardService(clipboard);
    TestWorkbook source;
    TssSheet* from = source.AddSheet(QStringLiteral("From"));
    SetNumber(from, 1, 1, 1);
    SetNumber(from, 2, 1, 2);
    from->Cells().Values().SetValue(1, 2, TssValue::CreateString(QStringLiteral("x")));
    // A1:B2 in 0-based corners, with B2 left empty, whereas the cell calls above count from 1.
    from->Selection().Add(MakeRect(0, 0, 1, 1));
    ASSERT_TRUE(TssClipboardManager(&source.workbook).CopyToClipboard(*from));

    Shown s;
    s.host.paste = true;
    bool circular = false;
    // Entered while C3 and D3 are still empty, so A1 can reach 3 only if the paste recalculates
    // it.
    s.sheet()->SetInput(1, 1, QStringLiteral("=C3+D3"), circular);
    s.sheet()->Selection().Clear();
    s.sheet()->Selection().Add(MakeRect(2, 2, 2, 2));
    EXPECT_TRUE(TssClipboardManager(&s.workbook).RequestPaste(s.sheet()));
    ASSERT_EQ(s.host.asks.size(), 1u);
    ASSERT_NE(s.sheet()->GetValue(3, 3), nullptr);
    EXPECT_EQ(s.sheet()->GetValue(3, 3)->AsNumber(), 1);
    EXPECT_EQ(s.sheet()->GetValue(4, 3)->AsNumber(), 2);
    EXPECT_EQ(s.sheet()->GetValue(3, 4)->GetText(), QStringLiteral("x"));
    // The empty B2 would have landed here.
    EXPECT_EQ(s.sheet()->GetValue(4, 4), nullptr);
    // The pasted cells were recalculated into the formula reading them.
    EXPECT_EQ(s.sheet()->GetValue(1, 1)->AsNumber(), 3);
    // The service is shared by the process; the tests after this one must not find this clipboard.
    SetClipboardService(nullptr);
}

} // namespace
