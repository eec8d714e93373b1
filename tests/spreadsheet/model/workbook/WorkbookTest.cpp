/*
 * Drives TssWorkbook through its sheet list, names, visibility, activation, locking and host
 * events, and checks both the resulting state and what gets announced. A workbook built without a
 * view factory is headless and starts empty; one built with a factory is shown and starts with a
 * first sheet, and many expectations differ between the two. RecordingObserver turns each
 * announcement into a line of text, and Take() hands over the lines gathered since the last call.
 * It must be declared after the workbook it watches, because its destructor still calls
 * Unsubscribe on that workbook.
 */
#include "WorkbookFakes.h"

#include "spreadsheet/model/workbook/ssHostRelay.h"

#include <gtest/gtest.h>

namespace {

// Returns the message of the Exception that f throws, or a null string when f returns normally, so
// a rule that is not enforced shows up as a text mismatch. Anything not derived from Exception
// passes through to the test runner.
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

// Writes down what a workbook announces, one line each.
class RecordingObserver : public IssWorkbookObserver {
public:
    // Subscribing here means that sheets made earlier leave no line: the first sheet of a shown
    // workbook is missing from the log.
    explicit RecordingObserver(TssWorkbook& wb) : m_wb(wb) { wb.Subscribe(*this); }
    ~RecordingObserver() override { m_wb.Unsubscribe(*this); }
    // Swaps an empty list into the log and returns the old one, so each expectation covers only
    // what happened since the previous Take(). A call whose result is dropped serves to skip
    // lines.
    QStringList Take() { return std::exchange(log, {}); }

    void OnSheetAdded(int index) override { Write("added", index); }
    void OnSheetRemoved(TssSheet& sheet, int index) override
    {
        EXPECT_EQ(m_wb.IndexOfSheet(&sheet), -1) << "told once it has left the list";
        Write("removed " + sheet.Name(), index);
    }
    void OnSheetsCleared() override { Write("cleared"); }
    // The new name is read back from the workbook by index, so the rename must already be in place
    // when this is called.
    void OnSheetRenamed(int index) override { Write("renamed " + m_wb.GetSheet(index)->Name(), index); }
    void OnSheetVisibilityChanged(int index) override { Write(m_wb.GetSheet(index)->IsVisible() ? "shown" : "hidden", index); }
    void OnTabColorChanged(int index) override { Write("colour", index); }
    void OnActiveSheetChanged() override { Write("activated " + m_wb.GetActiveSheet()->Name()); }
    void OnShowActiveSheet() override { Write("show " + m_wb.GetActiveSheet()->Name()); }
    void OnLocked() override { Write("locked"); }
    void OnUnlocked() override { Write("unlocked"); }
    void OnLoadingChanged(bool loading) override { Write(loading ? "loading" : "loaded"); }
    void OnSelectCell(int col, int row, bool extend) override
    {
        log << QStringLiteral("select %1,%2%3").arg(col).arg(row).arg(extend ? " extend" : "");
    }
    void OnHideComments() override { Write("hide comments"); }

    QStringList log;

private:
    // A negative index means that the announcement carries none: Write("cleared") logs "cleared",
    // while Write("added", 0) logs "added 0".
    void Write(const QString& what, int index = -1)
    {
        log << (index < 0 ? what : what + QLatin1Char(' ') + QString::number(index));
    }
    TssWorkbook& m_wb;
};

TEST(WorkbookTest, HeadlessWorkbookStartsEmptyAndTheFirstSheetIsActive)
{
    TssWorkbook wb(flEN);
    EXPECT_EQ(wb.GetSheetCount(), 0);
    EXPECT_FALSE(wb.IsShown());
    EXPECT_EQ(wb.Listener(), nullptr);
    EXPECT_EQ(wb.View(), nullptr);
    // Asking an empty workbook for its active sheet is a broken precondition and throws; callers
    // do not get a null pointer to test.
    EXPECT_THROW(wb.GetActiveSheet(), EAssertionFailed);
    TssSheet* s = wb.AddSheet(QStringLiteral("Data"));
    EXPECT_EQ(wb.GetActiveSheet(), s);
    EXPECT_TRUE(wb.EventsEnabled());
}

TEST(WorkbookTest, ShownWorkbookHasAViewAndAFirstSheet)
{
    TssNullSheetViewFactory views;
    // The view factory alone makes the workbook shown; the host may stay null. The first sheet is
    // called Feuil1 in the flEN workbooks of the other tests too, so the name does not hang on the
    // language passed here.
    TssWorkbook wb(flFR, nullptr, &views);
    ASSERT_EQ(wb.GetSheetCount(), 1);
    EXPECT_EQ(wb.GetSheet(0)->Name(), QStringLiteral("Feuil1"));
    EXPECT_TRUE(wb.IsShown());
    ASSERT_NE(wb.View(), nullptr);
    EXPECT_FALSE(wb.IsEditing());
    EXPECT_EQ(wb.GetActiveSheet(), wb.GetSheet(0));
}

TEST(WorkbookTest, AddSheetNamesAndPlacesSheetsAndTheNewOneIsActive)
{
    TssNullSheetViewFactory views;
    TssWorkbook wb(flEN, nullptr, &views);
    RecordingObserver told(wb);
    // An index of -1 appends, and so does one past the end such as 99. Starting from Feuil1, B
    // lands at 1, A at 0 pushes the others along, and R&D lands at 3; the announcements carry
    // these final positions, not the indexes asked for.
    wb.AddSheet(QStringLiteral("B"), -1);
    wb.AddSheet(QStringLiteral("A"), 0);
    wb.AddSheet(QStringLiteral("R&D"), 99);
    EXPECT_EQ(Names(wb), (QStringList{"A", "Feuil1", "B", "R&D"}));
    EXPECT_EQ(told.Take(), (QStringList{"added 1", "added 0", "added 3"}));
    EXPECT_EQ(wb.GetActiveSheet()->Name(), QStringLiteral("R&D"));
    EXPECT_EQ(wb.IndexOfSheet(wb.FindSheet(QStringLiteral("b"))), 2);
    wb.SetSheetName(wb.GetSheet(2), QStringLiteral("Beta"));
    EXPECT_EQ(told.Take(), QStringList{"renamed Beta 2"});

    TssWorkbook headless(flEN);
    headless.AddSheet(QStringLiteral("One"));
    headless.AddSheet(QStringLiteral("Two"));
    EXPECT_EQ(headless.GetActiveSheet()->Name(), QStringLiteral("One")) << "a headless workbook's is the first";
}

TEST(WorkbookTest, NamingRulesAndTheirMessages)
{
    TssWorkbook wb(flEN);
    TssSheet* one = wb.AddSheet(QStringLiteral("One"));
    TssSheet* two = wb.AddSheet(QStringLiteral("Two"));
    // Said in the user's words, naming the name: never a class or a function.
    EXPECT_EQ(Msg([&] { wb.AddSheet(QString()); }), QStringLiteral("Une feuille doit avoir un nom"));
    EXPECT_EQ(Msg([&] { wb.SetSheetName(two, QString()); }), QStringLiteral("Une feuille doit avoir un nom"));
    // The clash is found although the sheet is spelt "One", and the message quotes the name that
    // was asked for rather than the one already there.
    EXPECT_EQ(Msg([&] { wb.SetSheetName(two, QStringLiteral("ONE")); }),
              QStringLiteral("Deux feuilles ne peuvent pas porter le même nom \"ONE\""));
    EXPECT_EQ(Msg([&] { wb.AddSheet(QStringLiteral("two")); }),
              QStringLiteral("Deux feuilles ne peuvent pas porter le même nom \"two\""));
    // The refused calls must leave no trace: no third sheet, and the second one keeps its name.
    EXPECT_EQ(wb.GetSheetCount(), 2);
    EXPECT_EQ(two->Name(), QStringLiteral("Two"));

    wb.SetSheetName(one, QStringLiteral("ONE"));   // another spelling of the same name
    EXPECT_EQ(one->Name(), QStringLiteral("ONE"));
    EXPECT_EQ(wb.FindSheet(QStringLiteral("one")), one);
    // A lookup by name has to follow the rename at once, so the old name must find nothing and the
    // new one the same sheet.
    wb.SetSheetName(one, QStringLiteral("First"));
    EXPECT_EQ(wb.FindSheet(QStringLiteral("ONE")), nullptr);
    EXPECT_EQ(wb.FindSheet(QStringLiteral("first")), one);
    // With an empty name the second argument comes back as the answer.
    EXPECT_EQ(wb.FindSheet(QString(), two), two);
}

TEST(WorkbookTest, FindSheetIgnoresCaseByScanAndByIndex)
{
    TssWorkbook wb(flEN);
    // The loop fills one workbook in two steps, Sheet1 to Sheet3 and then on to Sheet12, and asks
    // the same questions after each, so the answers may not depend on how many sheets there are.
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
    // Hide reports a refusal by returning false and leaves the sheet visible; it does not throw.
    EXPECT_FALSE(first->Hide(0));
    EXPECT_TRUE(first->IsVisible());
    EXPECT_FALSE(first->Hide(9));
    TssSheet* second = wb.AddSheet(QStringLiteral("Two"));
    RecordingObserver told(wb);
    EXPECT_TRUE(second->Hide(0));
    EXPECT_FALSE(second->IsVisible());
    EXPECT_EQ(wb.GetActiveSheet(), first);   // the hidden sheet is no longer active
    // The second sheet was active, so hiding it also moves the active sheet. The hidden tab is
    // announced first, then the sheet to show instead.
    EXPECT_EQ(told.Take(), (QStringList{"hidden 1", "show Feuil1"}));
    EXPECT_FALSE(first->Hide(1));
    EXPECT_EQ(wb.GetVisibleSheetCount(), 1);
    EXPECT_TRUE(second->Unhide(0));
    EXPECT_EQ(told.Take(), (QStringList{"shown 1", "show Feuil1"}));
    // Unhiding a sheet that is already visible changes nothing and returns false.
    EXPECT_FALSE(second->Unhide(0));
    EXPECT_TRUE(second->Hide(3)) << "a reason that does not hide";
    EXPECT_TRUE(told.Take().isEmpty());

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
    // The unique_ptr frees the sheet at the end of the test, after wb.reset() below, so a detached
    // sheet has to outlive its workbook without using it.
    std::unique_ptr<TssSheet> detached(a);   // still alive, owned here
    EXPECT_EQ(detached->Name(), QStringLiteral("A"));
    // Keep takes the sheet out of the list but leaves it owned by the workbook, in
    // DetachedSheets(). Lookup by name no longer finds it, and the raw pointer b stays good until
    // the workbook goes.
    wb->RemoveSheet(b, TssRemoveSheetMode::Keep);
    ASSERT_EQ(wb->DetachedSheets().size(), 1u);
    EXPECT_EQ(wb->DetachedSheets()[0].get(), b);
    wb->RemoveSheet(c, TssRemoveSheetMode::Delete);
    EXPECT_EQ(wb->GetSheetCount(), 0);
    EXPECT_EQ(wb->FindSheet(QStringLiteral("B")), nullptr);
    wb.reset();   // frees the kept sheet
}

TEST(WorkbookTest, RemovingASheetKeepsTheActiveOneWhereItCan)
{
    TssNullSheetViewFactory views;
    TssWorkbook wb(flEN, nullptr, &views);
    TssSheet* b = wb.AddSheet(QStringLiteral("B"));
    TssSheet* c = wb.AddSheet(QStringLiteral("C"));
    TssSheet* d = wb.AddSheet(QStringLiteral("D"));
    RecordingObserver told(wb);
    ASSERT_TRUE(wb.ActivateSheet(c));
    // The order is Feuil1, B, C, D with C active. Removing Feuil1 moves C to index 1, removing C
    // puts D at 1, and removing D leaves only B, which then becomes active.
    wb.RemoveSheet(wb.GetSheet(0), TssRemoveSheetMode::Delete);
    EXPECT_EQ(wb.GetActiveSheet(), c) << "a sheet before it went";
    wb.RemoveSheet(c, TssRemoveSheetMode::Delete);
    EXPECT_EQ(wb.GetActiveSheet(), d) << "the sheet that took its place";
    wb.RemoveSheet(d, TssRemoveSheetMode::Delete);
    EXPECT_EQ(wb.GetActiveSheet(), b) << "the last";
    // Each removal is wrapped in a lock and an unlock, and its index is the one the sheet had
    // before it left. The change of active sheet that follows a removal adds no "activated" line.
    EXPECT_EQ(told.Take(), (QStringList{"activated C", "locked", "removed Feuil1 0", "unlocked", "locked", "removed C 1",
                                        "unlocked", "locked", "removed D 1", "unlocked"}));
    b->SetTabColor(0x123456);
    EXPECT_EQ(told.Take(), QStringList{"colour 0"});
}

TEST(WorkbookTest, ActivationAndTheAdjacentVisibleSheet)
{
    TssNullSheetViewFactory views;
    TssWorkbook wb(flEN, nullptr, &views);
    TssSheet* a = wb.GetSheet(0);
    TssSheet* b = wb.AddSheet(QStringLiteral("B"));
    TssSheet* c = wb.AddSheet(QStringLiteral("C"));
    RecordingObserver told(wb);
    // C is active because it was added last, so this is a real change. Activating the same tab
    // again, or an index outside the list, returns false and announces nothing.
    EXPECT_TRUE(wb.ActivateTab(0));
    EXPECT_FALSE(wb.ActivateTab(0));
    EXPECT_FALSE(wb.ActivateTab(5));
    EXPECT_FALSE(wb.ActivateTab(-1));
    EXPECT_EQ(told.Take(), QStringList{"activated Feuil1"});
    b->Hide(0);
    told.Take();
    EXPECT_FALSE(wb.ActivateSheet(b)) << "hidden";
    EXPECT_FALSE(wb.ActivateSheet(a)) << "already active";
    EXPECT_FALSE(wb.ActivateSheet(nullptr));
    EXPECT_TRUE(told.Take().isEmpty());
    // B is hidden and Feuil1 (a) is active, so only a and c can be answers. The search skips
    // hidden sheets and wraps round at both ends: a step of -1 from a reaches c. A null start
    // counts from the active sheet, and a direction of 0 finds no sheet.
    const struct {
        TssSheet* from;
        int direction;
        TssSheet* next;
    } cases[] = {
        {a, 1, c}, {a, -1, c}, {c, 1, a}, {c, -5, a}, {nullptr, 1, c}, {a, 0, nullptr},
    };
    for (const auto& k : cases)
        EXPECT_EQ(wb.AdjacentVisibleSheet(k.from, k.direction), k.next) << k.direction;
    c->Hide(0);
    EXPECT_EQ(wb.AdjacentVisibleSheet(a, 1), a) << "the only visible sheet";

    TssWorkbook headless(flEN);
    EXPECT_EQ(headless.AdjacentVisibleSheet(nullptr, 1), nullptr);
    TssSheet* one = headless.AddSheet(QStringLiteral("One"));
    TssSheet* two = headless.AddSheet(QStringLiteral("Two"));
    EXPECT_FALSE(headless.ActivateSheet(two)) << "a headless workbook's active sheet is its first";
    EXPECT_EQ(headless.GetActiveSheet(), one);
}

TEST(WorkbookTest, TheHostsRequestsOfTheViewAreAnnounced)
{
    TssNullSheetViewFactory views;
    TssWorkbook wb(flEN, nullptr, &views);
    TssSheet* two = wb.AddSheet(QStringLiteral("Two"));
    // Goes back to the first tab so that SelectCell has to activate Two first; the log must show
    // the activation before the selection.
    wb.ActivateTab(0);
    RecordingObserver told(wb);
    wb.SelectCell(two, 2, 3, true);
    wb.HideComments();
    EXPECT_EQ(told.Take(), (QStringList{"activated Two", "select 2,3 extend", "hide comments"}));
    two->Hide(0);
    told.Take();
    wb.SelectCell(two, 1, 1, false);   // a hidden sheet's cell is not selected
    EXPECT_EQ(told.Take(), QStringList{});
    // Neither change has an announcement of its own here: each asks for the active sheet to be
    // shown again. That is Feuil1, since Two has just been hidden.
    wb.SetHeaderColor(0x123456);
    wb.SetFormulaLanguage(flFR);
    EXPECT_EQ(told.Take(), (QStringList{"show Feuil1", "show Feuil1"}));

    RecordingObserver leaving(wb);
    // The destructor of leaving calls Unsubscribe a second time, so removing an observer that is
    // no longer subscribed has to be harmless.
    wb.Unsubscribe(leaving);
    wb.HideComments();
    EXPECT_TRUE(leaving.Take().isEmpty());

    // An observer told may send off another one, which then hears nothing more.
    struct TSender : IssWorkbookObserver {
        TssWorkbook* Workbook = nullptr;
        IssWorkbookObserver* Other = nullptr;
        void OnHideComments() override { Workbook->Unsubscribe(*Other); }
    };
    TssWorkbook other(flEN, nullptr, &views);
    TSender sender;
    // The sender subscribes before sent and is told first, so sent is taken out while the
    // announcement is still going round. The workbook must cope with its list of observers
    // changing at that moment.
    other.Subscribe(sender);
    RecordingObserver sent(other);
    sender.Workbook = &other;
    sender.Other = &sent;
    other.HideComments();
    EXPECT_TRUE(sent.Take().isEmpty());
    // TSender does not unsubscribe itself, and it is destroyed before the workbook, which would
    // otherwise be left with a dangling observer.
    other.Unsubscribe(sender);
}

TEST(WorkbookTest, TabChangeEventsOnlyWhileEventsAreEnabled)
{
    RecordingHost host;
    TssNullSheetViewFactory views;
    TssWorkbook wb(flEN, &host, &views);
    TssSheet* two = wb.AddSheet(QStringLiteral("Two"));
    // Two was active as the sheet added last, so going back to the first is a change that the host
    // hears of once.
    EXPECT_TRUE(wb.ActivateSheet(wb.GetSheet(0)));
    EXPECT_EQ(host.tabChanges, 1);
    wb.Lock();
    // (A locked workbook's tab bar refusing to move is the shown workbook's:
    // tests/spreadsheet/viewcontrol, ALockedWorkbookKeepsItsTab.)
    EXPECT_TRUE(wb.ActivateSheet(two));
    // The sheet did change under the lock, but the host was not told: the count stays at 1.
    EXPECT_EQ(host.tabChanges, 1);
    wb.Unlock(TssRecalcMode::None);
    wb.Listener()->DisableEvents();
    EXPECT_FALSE(wb.EventsEnabled());
    // Disabling events also reaches editing: a cell then answers NotEditable.
    EXPECT_EQ(two->IsCellEditable(1, 1), TssEditorKind::NotEditable);
    wb.Listener()->EnableEvents();
    EXPECT_EQ(wb.Listener()->EnableEvents(), 0);   // never below 0
}

// One object plays all three roles by returning itself from CellContent() and Events(). CellMark
// answers true, the opposite of the default the test passes, which shows whether the host was
// really asked.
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
    // AskHost runs the inner lambda on the host's content interface, or returns the default,
    // false, when the host is not to be asked.
    auto mark = [&] {
        return AskHost<IssCellContentHost>(
            wb, false, [&](IssCellContentHost& h) { return h.CellMark(wb.GetSheet(0), ssPoint(1, 1)); });
    };
    EXPECT_TRUE(mark());
    EXPECT_EQ(listener.DisableEvents(), 1);
    EXPECT_FALSE(mark());   // the asker's default
    // Sent while events are disabled, and it still has to reach OnInputDone: inputs are reported
    // regardless of muting.
    listener.NotifyCellInput();
    EXPECT_EQ(host.inputs, 1);
    EXPECT_EQ(listener.EnableEvents(), 0);
}

TEST(WorkbookTest, LockingLoadingAndExportingFlags)
{
    TssNullSheetViewFactory views;
    TssWorkbook wb(flEN, nullptr, &views);
    RecordingObserver told(wb);
    EXPECT_EQ(wb.Lock(), 1);
    EXPECT_EQ(wb.Lock(), 2);
    // Locks nest: after two calls to Lock the first Unlock only brings the count to 1, and the
    // workbook stays locked.
    EXPECT_EQ(wb.Unlock(TssRecalcMode::None), 1);
    EXPECT_TRUE(wb.IsLocked());
    EXPECT_EQ(wb.Unlock(TssRecalcMode::None), 0);
    // An unlock too many leaves the count at 0 but is still announced, hence three "unlocked"
    // lines for two "locked" ones.
    EXPECT_EQ(wb.Unlock(TssRecalcMode::None), 0);   // never below 0
    EXPECT_EQ(told.Take(), (QStringList{"locked", "locked", "unlocked", "unlocked", "unlocked"}));

    wb.BeginLoading();
    EXPECT_TRUE(wb.IsLoading());
    wb.EndLoading();
    EXPECT_FALSE(wb.IsLoading());
    EXPECT_EQ(told.Take(), (QStringList{"loading", "loaded"}));

    wb.BeginExport();
    // Exports do not nest, unlike locks: a second BeginExport before EndExport throws.
    EXPECT_THROW(wb.BeginExport(), EAssertionFailed);
    wb.EndExport();
    EXPECT_FALSE(wb.IsExporting());
}

TEST(WorkbookTest, SharedTablesStartWithTheirDefaults)
{
    RecordingHost host;
    TssWorkbook wb(flEN, &host);
    EXPECT_EQ(wb.Palette()[0], 0x000000);
    // Colours hold red in the low byte. The palette starts at index 8, so entry 2 stands for index
    // 10 and entry 55 for index 63.
    EXPECT_EQ(wb.Palette()[2], 0x0000FF);   // indexed 10: red
    EXPECT_EQ(wb.Palette()[55], 0x333333);
    EXPECT_EQ(wb.GetThemeColor(4)->GetColor(), RGBToColor(79, 129, 189));
    EXPECT_EQ(wb.GetThemeColor(9)->GetColor(), RGBToColor(247, 150, 70));
    EXPECT_FALSE(wb.GetThemeColor(0)->IsSet());
    // 128 + 5 must give the very same object as 5, not an equal copy, while 16 is outside the
    // table and gives null.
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
    RecordingObserver told(wb);
    wb.Clear();
    EXPECT_EQ(wb.GetSheetCount(), 0);
    // Clear announces a single "cleared" inside one lock, not a removal for each sheet.
    EXPECT_EQ(told.Take(), (QStringList{"locked", "cleared", "unlocked"}));
    EXPECT_FALSE(wb.IsLocked());
    EXPECT_EQ(wb.FindSheet(QStringLiteral("Two")), nullptr);
    // The name is free again after Clear, and the first sheet added becomes the active one.
    wb.AddSheet(QStringLiteral("Two"));
    EXPECT_EQ(wb.GetActiveSheet()->Name(), QStringLiteral("Two"));
}

} // namespace
