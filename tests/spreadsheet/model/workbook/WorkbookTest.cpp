#include "WorkbookFakes.h"

#include "spreadsheet/model/workbook/ssHostRelay.h"

#include <gtest/gtest.h>

namespace {

QString Msg(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

QStringList Names(const TssWorkbook& wb)
{
    QStringList names;
    for (int i = 0; i < wb.GetSheetCount(); ++i)
        names << wb.GetSheet(i)->Name();
    return names;
}

TEST(WorkbookTest, HeadlessWorkbookStartsEmptyAndTheFirstSheetIsActive)
{
    TssWorkbook wb(flEN);
    EXPECT_EQ(wb.GetSheetCount(), 0);
    EXPECT_FALSE(wb.IsShown());
    EXPECT_EQ(wb.Listener(), nullptr);
    EXPECT_EQ(wb.View(), nullptr);
    EXPECT_THROW(wb.GetActiveSheet(), EAssertionFailed);
    TssSheet* s = wb.AddSheet(QStringLiteral("Data"));
    EXPECT_EQ(wb.GetActiveSheet(), s);
    EXPECT_TRUE(wb.EventsEnabled());
}

TEST(WorkbookTest, ShownWorkbookHasTabsViewAndAFirstSheet)
{
    TssNullSheetViewFactory views;
    TssWorkbook wb(flFR, nullptr, &views);
    ASSERT_EQ(wb.GetSheetCount(), 1);
    EXPECT_EQ(wb.GetSheet(0)->Name(), QStringLiteral("Feuil1"));
    ASSERT_NE(wb.Tabs(), nullptr);
    EXPECT_EQ(wb.Tabs()->Count(), 1);
    ASSERT_NE(wb.View(), nullptr);
    EXPECT_EQ(wb.View()->GetSheet(), wb.GetSheet(0));
}

TEST(WorkbookTest, AddSheetNamesAndPlacesSheets)
{
    TssNullSheetViewFactory views;
    TssWorkbook wb(flEN, nullptr, &views);
    wb.AddSheet(QStringLiteral("B"), -1);
    wb.AddSheet(QStringLiteral("A"), 0);
    wb.AddSheet(QStringLiteral("R&D"), 99);
    EXPECT_EQ(Names(wb), (QStringList{"A", "Feuil1", "B", "R&D"}));
    EXPECT_EQ(wb.Tabs()->Tab(3).Caption, QStringLiteral("R&&D"));
    EXPECT_EQ(wb.Tabs()->SelectedIndex(), 3);
    EXPECT_EQ(wb.GetActiveSheet()->Name(), QStringLiteral("R&D"));
    EXPECT_EQ(wb.IndexOfSheet(wb.FindSheet(QStringLiteral("b"))), 2);
}

TEST(WorkbookTest, NamingRulesAndTheirMessages)
{
    TssWorkbook wb(flEN);
    TssSheet* one = wb.AddSheet(QStringLiteral("One"));
    TssSheet* two = wb.AddSheet(QStringLiteral("Two"));
    EXPECT_EQ(Msg([&] { wb.AddSheet(QString()); }), QStringLiteral("Cannot create sheet with empty name"));
    EXPECT_EQ(Msg([&] { wb.SetSheetName(two, QStringLiteral("ONE")); }),
              QStringLiteral("TssWorkbook.SetSheetName: duplicate sheet name"));
    EXPECT_EQ(Msg([&] { wb.AddSheet(QStringLiteral("two")); }),
              QStringLiteral("TssWorkbook.SetSheetName: duplicate sheet name"));
    EXPECT_EQ(wb.GetSheetCount(), 2);
    EXPECT_EQ(two->Name(), QStringLiteral("Two"));

    wb.SetSheetName(one, QStringLiteral("ONE"));   // another spelling of the same name
    EXPECT_EQ(one->Name(), QStringLiteral("ONE"));
    EXPECT_EQ(wb.FindSheet(QStringLiteral("one")), one);
    wb.SetSheetName(one, QStringLiteral("First"));
    EXPECT_EQ(wb.FindSheet(QStringLiteral("ONE")), nullptr);
    EXPECT_EQ(wb.FindSheet(QStringLiteral("first")), one);
    EXPECT_EQ(wb.FindSheet(QString(), two), two);
}

TEST(WorkbookTest, FindSheetIgnoresCaseByScanAndByIndex)
{
    TssWorkbook wb(flEN);
    for (int n : {3, 12}) {
        while (wb.GetSheetCount() < n)
            wb.AddSheet(QStringLiteral("Sheet%1").arg(wb.GetSheetCount() + 1));
        EXPECT_EQ(wb.FindSheet(QStringLiteral("sHEET2")), wb.GetSheet(1)) << n;
        EXPECT_EQ(wb.FindSheet(QStringLiteral("nope")), nullptr) << n;
    }
}

TEST(WorkbookTest, HidingTheLastVisibleSheetIsRefused)
{
    TssNullSheetViewFactory views;
    TssWorkbook wb(flEN, nullptr, &views);
    TssSheet* first = wb.GetSheet(0);
    EXPECT_FALSE(first->Hide(0));
    EXPECT_TRUE(first->IsVisible());
    EXPECT_FALSE(first->Hide(9));
    TssSheet* second = wb.AddSheet(QStringLiteral("Two"));
    EXPECT_TRUE(second->Hide(0));
    EXPECT_FALSE(second->IsVisible());
    EXPECT_FALSE(wb.Tabs()->Tab(1).Visible);
    EXPECT_EQ(wb.GetActiveSheet(), first);   // the hidden tab is no longer selected
    EXPECT_FALSE(first->Hide(1));
    EXPECT_EQ(wb.GetVisibleSheetCount(), 1);
    EXPECT_TRUE(second->Unhide(0));
    EXPECT_TRUE(wb.Tabs()->Tab(1).Visible);
    EXPECT_FALSE(second->Unhide(0));

    TssWorkbook headless(flEN);
    TssSheet* only = headless.AddSheet(QStringLiteral("Only"));
    EXPECT_TRUE(only->Hide(0));   // no tabs: the set is stored
    EXPECT_FALSE(only->IsVisible());
}

TEST(WorkbookTest, RemoveSheetModes)
{
    RecordingHost host;
    auto wb = std::make_unique<TssWorkbook>(flEN, &host);
    TssSheet* a = wb->AddSheet(QStringLiteral("A"));
    TssSheet* b = wb->AddSheet(QStringLiteral("B"));
    TssSheet* c = wb->AddSheet(QStringLiteral("C"));
    wb->RemoveSheet(a, TssRemoveSheetMode::Detach);
    std::unique_ptr<TssSheet> detached(a);   // still alive, owned here
    EXPECT_EQ(detached->Name(), QStringLiteral("A"));
    wb->RemoveSheet(b, TssRemoveSheetMode::Keep);
    ASSERT_EQ(wb->DetachedSheets().size(), 1u);
    EXPECT_EQ(wb->DetachedSheets()[0].get(), b);
    wb->RemoveSheet(c, TssRemoveSheetMode::Delete);
    EXPECT_EQ(wb->GetSheetCount(), 0);
    EXPECT_EQ(wb->FindSheet(QStringLiteral("B")), nullptr);
    wb.reset();   // frees the kept sheet
}

TEST(WorkbookTest, RemovingATabRebuildsTheTabIndex)
{
    TssNullSheetViewFactory views;
    TssWorkbook wb(flEN, nullptr, &views);
    wb.AddSheet(QStringLiteral("B"));
    TssSheet* c = wb.AddSheet(QStringLiteral("C"));
    wb.RemoveSheet(wb.GetSheet(0), TssRemoveSheetMode::Delete);
    EXPECT_EQ(wb.Tabs()->Count(), 2);
    EXPECT_EQ(wb.Tabs()->Tab(1).Caption, QStringLiteral("C"));
    c->SetTabColor(0x123456);
    EXPECT_EQ(wb.Tabs()->Tab(1).Color, 0x123456u);
    EXPECT_TRUE(wb.ActivateTab(0));
    EXPECT_FALSE(wb.ActivateTab(0));
    EXPECT_FALSE(wb.ActivateTab(5));
    wb.ActivateAdjacentSheet(-1);   // cyclic
    EXPECT_EQ(wb.GetActiveSheet(), c);
    EXPECT_EQ(wb.View()->GetSheet(), c);
}

TEST(WorkbookTest, TabChangeEventsOnlyWhileEventsAreEnabled)
{
    RecordingHost host;
    TssNullSheetViewFactory views;
    TssWorkbook wb(flEN, &host, &views);
    TssSheet* two = wb.AddSheet(QStringLiteral("Two"));
    EXPECT_TRUE(wb.ActivateSheet(wb.GetSheet(0)));
    EXPECT_EQ(host.tabChanges, 1);
    wb.Lock();
    // (A locked workbook's tab bar refusing to move is the shown workbook's:
    // tests/spreadsheet/viewcontrol, ALockedWorkbookKeepsItsTab.)
    EXPECT_TRUE(wb.ActivateSheet(two));
    EXPECT_EQ(host.tabChanges, 1);
    wb.Unlock(TssRecalcMode::None);
    wb.Listener()->DisableEvents();
    EXPECT_FALSE(wb.EventsEnabled());
    EXPECT_EQ(two->IsCellEditable(1, 1), TssEditorKind::NotEditable);
    wb.Listener()->EnableEvents();
    EXPECT_EQ(wb.Listener()->EnableEvents(), 0);   // never below 0
}

class CountingHost : public IssWorkbookHost, public IssCellContentHost, public IssWorkbookEvents {
public:
    IssCellContentHost* CellContent() override { return this; }
    IssWorkbookEvents* Events() override { return this; }
    bool CellMark(TssSheet*, const TssPoint&) override { return true; }
    void OnInputDone(TssWorkbook&) override { ++inputs; }
    int inputs = 0;
};

TEST(WorkbookTest, ListenerRelaysOnlyWhileNotMutedButAlwaysReportsInputs)
{
    CountingHost host;
    TssNullSheetViewFactory views;
    TssWorkbook wb(flEN, &host, &views);
    TssListener& listener = *wb.Listener();
    auto mark = [&] {
        return AskHost<IssCellContentHost>(
            wb, false, [&](IssCellContentHost& h) { return h.CellMark(wb.GetSheet(0), ssPoint(1, 1)); });
    };
    EXPECT_TRUE(mark());
    EXPECT_EQ(listener.DisableEvents(), 1);
    EXPECT_FALSE(mark());   // the asker's default
    listener.NotifyCellInput();
    EXPECT_EQ(host.inputs, 1);
    EXPECT_EQ(listener.EnableEvents(), 0);
}

TEST(WorkbookTest, LockingLoadingAndExportingFlags)
{
    TssNullSheetViewFactory views;
    TssWorkbook wb(flEN, nullptr, &views);
    auto* view = static_cast<TssNullSheetView*>(wb.View());
    EXPECT_EQ(wb.Lock(), 1);
    EXPECT_EQ(wb.Lock(), 2);
    EXPECT_EQ(view->UpdateCount(), 2);
    EXPECT_EQ(wb.Unlock(TssRecalcMode::None), 1);
    EXPECT_TRUE(wb.IsLocked());
    EXPECT_EQ(wb.Unlock(TssRecalcMode::None), 0);
    EXPECT_EQ(wb.Unlock(TssRecalcMode::None), 0);   // never below 0
    EXPECT_EQ(view->UpdateCount(), 0);

    wb.BeginLoading();
    EXPECT_TRUE(wb.IsLoading());
    EXPECT_FALSE(wb.Tabs()->BarVisible);
    wb.EndLoading();
    EXPECT_TRUE(wb.Tabs()->BarVisible);

    wb.BeginExport();
    EXPECT_THROW(wb.BeginExport(), EAssertionFailed);
    wb.EndExport();
    EXPECT_FALSE(wb.IsExporting());
}

TEST(WorkbookTest, SharedTablesStartWithTheirDefaults)
{
    RecordingHost host;
    TssWorkbook wb(flEN, &host);
    EXPECT_EQ(wb.Palette()[0], 0x000000);
    EXPECT_EQ(wb.Palette()[2], 0x0000FF);   // indexed 10: red
    EXPECT_EQ(wb.Palette()[55], 0x333333);
    EXPECT_EQ(wb.GetThemeColor(4)->GetColor(), RGBToColor(79, 129, 189));
    EXPECT_EQ(wb.GetThemeColor(9)->GetColor(), RGBToColor(247, 150, 70));
    EXPECT_FALSE(wb.GetThemeColor(0)->IsSet());
    EXPECT_EQ(wb.GetThemeColor(128 + 5), wb.GetThemeColor(5));
    EXPECT_EQ(wb.GetThemeColor(16), nullptr);
    EXPECT_EQ(wb.GetHeaderColor(), 0xF1EAE3u);
    EXPECT_EQ(wb.HeaderFontSize(), 8);
    EXPECT_EQ(wb.GetBooleanText(true), QStringLiteral("TRUE"));
    EXPECT_NE(wb.FormatSettings().ThousandSeparator, QChar(0x00A0));
    wb.Log(1, QStringLiteral("%s %d"), QStringLiteral("x"), 3);
    EXPECT_EQ(host.log, QStringList{QStringLiteral("1 x 3")});
}

TEST(WorkbookTest, ClearRemovesEverySheet)
{
    TssNullSheetViewFactory views;
    TssWorkbook wb(flEN, nullptr, &views);
    wb.AddSheet(QStringLiteral("Two"));
    wb.Clear();
    EXPECT_EQ(wb.GetSheetCount(), 0);
    EXPECT_EQ(wb.Tabs()->Count(), 0);
    EXPECT_FALSE(wb.IsLocked());
    EXPECT_EQ(wb.FindSheet(QStringLiteral("Two")), nullptr);
    wb.AddSheet(QStringLiteral("Two"));
    EXPECT_EQ(wb.GetActiveSheet()->Name(), QStringLiteral("Two"));
}

} // namespace
