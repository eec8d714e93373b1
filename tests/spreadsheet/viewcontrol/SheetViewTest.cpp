/*
 * Drives a spreadsheet view in a shown window with mouse, key, wheel and pan input, then compares
 * the selection, cell texts, layout and log of host calls with what is expected. The fixture's
 * helpers take 0-based cells and add 1 where a call into the model counts from 1. Input sent with
 * sendEvent is handled before the next line runs, whereas posted keys and timers need
 * processEvents or a wait. Calling Take() on the host before a step drops what the set-up logged.
 * Services installed globally, such as the clipboard or the languages, are taken out again when a
 * test ends.
 */
#include "ViewHostDouble.h"
#include "../model/workbook/WorkbookFakes.h"

#include "common/lang/LanguageManager.h"
#include "common/messages/ErrorDialogPresenter.h"
#include "spreadsheet/calc/numfmt/NumberFormat.h"
#include "spreadsheet/clipboard/ssClipboardService.h"
#include "spreadsheet/clipboard/ssClipboardStream.h"
#include "spreadsheet/paint/ssCanvasWrapper.h"
#include "spreadsheet/paint/ssCommentWindows.h"
#include "spreadsheet/model/mfc/ssMFC.h"
#include "spreadsheet/paint/ssMFCRessources.h"
#include "spreadsheet/paint/ssTabControlPainter.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/objects/ssComment.h"
#include "spreadsheet/model/objects/ssConditionalLock.h"
#include "spreadsheet/model/styles/ssCellStyle.h"
#include "spreadsheet/model/styles/ssStyleEditors.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "spreadsheet/view/ssSheetViewInfo.h"
#include "spreadsheet/viewcontrol/ssSheetView.h"
#include "spreadsheet/viewcontrol/ssShownWorkbook.h"
#include "support/spreadsheet/TabColours.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace {

// The host of the view's tests: the logging host with the widget questions.
class TViewHost : public TLoggingHost, public IssSheetViewWidgetHost {
public:
    // Null stands for a sheet that offers no menu, and the tool button then stays hidden even if
    // the host enables it. The tests leave AltMenu null, so the alternative button is expected to
    // stay hidden throughout.
    QMenu* Menu = nullptr;
    QMenu* AltMenu = nullptr;
    // Lists whose line the user may type into, as a list with manual input.
    bool EditableLists = false;
    // The choices put into the drop-down editor each time it is prepared; a test that needs other
    // items replaces the list before it opens the editor.
    QStringList ListItems{QStringLiteral("Oui"), QStringLiteral("Non")};
    // The picture behind a sheet whose background flag is set.
    QImage BackgroundPicture;
    // The part of BackgroundPicture that is shown, in picture pixels. Its top-left corner lies at
    // the view's top-left corner, so a source starting at (25, 15) shows picture pixel (25, 15) at
    // view pixel (0, 0).
    TRect BackgroundSource{};
    TssSheetBackground Background(TssSheet*) override { return {BackgroundPicture, BackgroundSource}; }
    QMenu* GetToolMenu(TssSheet*, bool alternative) override { return alternative ? AltMenu : Menu; }
    // Logs the question with the cell as the model counts it, so a click on view cell (1, 1) is
    // logged as "2,2". For a list it also fills the editor, because the view leaves the choice of
    // items to its host.
    void PrepareEditor(TssSheet*, int col, int row, TssEditorKind kind, IssInplaceEdit& editor) override
    {
        Write(QStringLiteral("PrepareEditor %1,%2 kind %3").arg(col).arg(row).arg(int(kind)));
        if (kind == TssEditorKind::DropDownList) {
            // The cast rests on the kind: a drop-down list is edited in the combo, so no other
            // editor may be announced with this kind. The combo is emptied first, since the same
            // editor serves one cell after another and would otherwise gather the items of earlier
            // edits.
            auto& combo = static_cast<TssInplaceCombo&>(editor);
            combo.clear();
            combo.addItems(ListItems);
            combo.setEditable(EditableLists);
        }
    }
};

// Collects the messages in the order they come instead of opening a dialog, which would wait for a
// user. The other arguments are dropped, as the tests compare the message alone.
class TErrorDouble : public IErrorDialogPresenter {
public:
    void ShowError(const QString& message, const QString&, const QString&, QObject*) override { Shown << message; }
    QStringList Shown;
};

// Switches the formula engine on from a constructor. As a base class of the fixture it is built
// before the fixture's members, so the engine is in place when the workbook member is constructed;
// a call in the fixture's own constructor body would come after that.
struct TEngine {
    TEngine() { UseFormulaEngine(); }
};

// Holds one workbook shown in one window, built anew for each test. The tests reach the view
// through the references at the end of the class and give it input through the helpers, whose
// cells count from 0: (1, 1) is B2.
class SheetViewTest : public ::testing::Test, private TEngine {
protected:
    // Shows the window and waits until it is exposed, because focus, visibility and the cell
    // rectangles are read from a view on screen. Then the cells are laid out for the final window
    // size. The check is an EXPECT, as a fatal ASSERT returns from its function and cannot be used
    // in a constructor.
    SheetViewTest()
    {
        window.resize(700, 420);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        view.ViewInfo().Recalculate();
        view.Refresh();
    }
    // The error presenter is global. A test that installed its own would otherwise leave it behind
    // for the tests that run after it.
    ~SheetViewTest() override { SetErrorDialogPresenter(nullptr); }

    // Gives the middle of a cell in viewport pixels. The layout is recalculated first, so a scroll
    // or a changed size since the last paint is taken into account. The cell must be in view: for
    // one scrolled away FindCellRect fails, the test is marked failed and the point is of no use.
    QPoint Center(int col, int row)
    {
        view.ViewInfo().Recalculate();
        TRect r;
        EXPECT_TRUE(view.ViewInfo().FindCellRect(col, row, r)) << col << "," << row;
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // Delivers one mouse event straight to the viewport and returns after it has been handled. As
    // in Qt, the button is the one whose state changed and the buttons are those held after the
    // event. A press thus passes the button twice, a move passes NoButton with the held ones, and
    // a release passes the button with none held.
    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), button, buttons, mods);
        QApplication::sendEvent(view.viewport(), &event);
    }
    // The point is worked out once, before the press. If the press scrolls the view or opens
    // something, the release still arrives where the press did, and the pair is no drag.
    void Click(int col, int row, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint at = Center(col, row);
        Send(QEvent::MouseButtonPress, at, button, button, mods);
        Send(QEvent::MouseButtonRelease, at, button, Qt::NoButton, mods);
    }
    // A press, a single move and a release at the end point. One move is enough because the view
    // selects up to the cell under the pointer, without needing the cells on the way.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, mods);
        Send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, mods);
        Send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, mods);
    }
    // Sends a press and a release to the widget with the focus, or to the view when none has it.
    // The focus is asked for anew before the release, since the press may have opened an editor
    // that took it or closed one that gave it back. Events queued by the two are then run, so the
    // caller sees the finished state.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : &view, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : &view, &release);
        QApplication::processEvents();
    }
    // Types one character at a time through Key. Qt's codes for letters and digits equal their
    // upper-case Latin characters, so "x" is sent as Key_X with the text "x". No Shift is
    // reported, not even for a capital; the text argument alone carries the case.
    void Type(const QString& text)
    {
        for (const QChar c : text)
            Key(c.toUpper().unicode(), Qt::NoModifier, QString(c));
    }
    // Keys as the display delivers them: to the open pop-up, which holds the
    // keyboard (the offscreen platform grabs nothing and gives them to the focus).
    QWidget* KeyTarget()
    {
        // Within the pop-up the widget that has its focus comes first. The pop-up itself is the
        // target if none does.
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup->focusWidget() ? popup->focusWidget() : popup;
        return QApplication::focusWidget() ? QApplication::focusWidget() : &view;
    }
    // The target is asked for again before every character, because keys move it: the first may
    // open a list that takes the keyboard, and a later one may close that list and hand the
    // keyboard back to the line. The characters must be Latin-1, as keyClick takes a char here.
    void TypeIntoPopup(const QString& text)
    {
        for (const QChar c : text) {
            QTest::keyClick(KeyTarget(), c.toLatin1());
            QApplication::processEvents();
        }
    }
    // The same for a key without a character, such as Return or Esc, aimed at whatever has the
    // keyboard at that moment.
    void KeyIntoPopup(Qt::Key key)
    {
        QTest::keyClick(KeyTarget(), key);
        QApplication::processEvents();
    }
    // The selection as left, top, right and bottom, counted from 0 with both ends included: {2, 1,
    // 4, 2} is C2:E3. Tests compare the whole vector, so the order of the ranges counts too.
    std::vector<TRect> Ranges() const { return sheet->Selection().Ranges(); }
    // Reads the text an editor would start from rather than the formatted display. That is why a
    // line break comes back as "\n" in the comparisons.
    QString Text(int col, int row) const { return sheet->GetCellEditText(col + 1, row + 1); }
    // Enters text as if typed, but directly into the model, so neither an editor nor the view's
    // validation is involved. The flag for a circular reference is required by the call and not
    // looked at here.
    void Put(int col, int row, const QString& text)
    {
        bool circular = false;
        sheet->SetInput(col + 1, row + 1, text, circular);
    }
    // Attaches information to the cell that makes the view open this kind of editor there, or
    // treat the cell as a check box, radio group or scroll bar.
    void SetKind(int col, int row, TssEditorKind kind)
    {
        sheet->Cells().CellInfos().SetCellInfo(col + 1, row + 1, new TKindInfo(kind));
    }
    // Locks a cell by a condition that is true everywhere. The lock is set up in a local object,
    // and what the cell refers to is the entry that Intern returns from the workbook's table, not
    // that local object.
    void Lock(int col, int row)
    {
        auto lock = workbook.LockTable().CreateLock();
        QString error;
        lock->SetupFromWorkbookText(error, QStringLiteral("=TRUE"), QString(), 0, ckExpression);
        sheet->Cells().ConditionalLocks().SetConditionalLock(col + 1, row + 1, workbook.LockTable().Intern(*lock));
    }
    // Records the area among the sheet's merged cells and marks the style of each covered cell as
    // merged; both are set here, so a merged area needs both calls. The two count differently: the
    // area goes in from 1, hence the + 1, whereas TssCellStyle takes the 0-based column and row as
    // they are.
    void Merge(int left, int top, int right, int bottom)
    {
        sheet->Cells().MergedCells().Add(ssRect(left + 1, top + 1, right + 1, bottom + 1));
        for (int c = left; c <= right; ++c)
            for (int r = top; r <= bottom; ++r)
                TssCellStyle(&workbook.StyleCache(), c, r, &sheet->Cells()).SetMerged(true);
    }

    // The order of these members matters. The host and the window come before the factory and the
    // workbook that point at them, and the references below can be bound once the workbook has
    // made its view. Destruction runs backwards, so the workbook and its view go while the window
    // still exists.
    TViewHost host;
    QWidget window;
    TssShownWorkbookFactory factory{&window};
    TssWorkbook workbook{flEN, &host, &factory};
    // The cast holds because this workbook was given the factory above, whose views are of this
    // class.
    TssShownWorkbook& shown = static_cast<TssShownWorkbook&>(*workbook.View());
    TssSheetView& view = *shown.View();
    TssSheet* sheet = workbook.GetSheet(0);
};

// Walks the selection with the keyboard around the merged area D2:E3. Shift+Right from C2 reaches
// column D; as that cell belongs to the area, the range grows over the whole of it, to {2, 1, 4,
// 2}. The following step goes on from its far edge to column 5 instead of stopping at E.
TEST_F(SheetViewTest, ArrowsPagesAndHomeMoveAndShiftExtendsPastMergedAreas)
{
    Merge(3, 1, 4, 2); // D2:E3
    Click(1, 1);
    Key(Qt::Key_Right);
    EXPECT_EQ(Ranges(), (std::vector<TRect>{{2, 1, 2, 1}}));
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Ranges(), (std::vector<TRect>{{2, 1, 4, 2}})) << "the merged area is taken whole";
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Ranges(), (std::vector<TRect>{{2, 1, 5, 2}})) << "the next step goes past it";
    // After the extension a plain Down gives up the range and lands in row 3, below the two rows
    // it covered, and in its first column. Row 2 would mean that the move had started from the
    // cell the range began at.
    Key(Qt::Key_Shift);
    Key(Qt::Key_Down);
    EXPECT_EQ(Ranges(), (std::vector<TRect>{{2, 3, 2, 3}}));
    Key(Qt::Key_Home);
    EXPECT_EQ(Ranges(), (std::vector<TRect>{{0, 3, 0, 3}}));
    // Paging keeps one row for orientation. After Page Down the former bottom row is the top one
    // and the selected cell is at the new bottom; Page Up brings that row back to the bottom and
    // selects the new top.
    const int bottom = view.ViewInfo().GetBottomRow();
    Key(Qt::Key_PageDown);
    EXPECT_EQ(view.ViewInfo().GetTopRow(), bottom);
    EXPECT_EQ(Ranges().at(0).Top, view.ViewInfo().GetBottomRow());
    Key(Qt::Key_PageUp);
    EXPECT_EQ(view.ViewInfo().GetBottomRow(), bottom);
    EXPECT_EQ(Ranges().at(0).Top, view.ViewInfo().GetTopRow());
}

// With TabToInputCells set, Tab visits the host's input cells rather than the neighbouring ones.
// The host counts from 1, so {2, 2}, {4, 2} and {2, 4} are the view's (1, 1), (3, 1) and (1, 3),
// in the order they are visited.
TEST_F(SheetViewTest, TabAndShiftTabWrapThroughTheInputCells)
{
    host.TabToInputCells = true;
    // A kind set at (3, 3) makes the area with cell information reach the model's row and column
    // 4, so that all three input cells lie inside it.
    SetKind(3, 3, TssEditorKind::Text); // the cell-information area: 4 x 4
    host.InputCells = {{2, 2}, {4, 2}, {2, 4}};
    Click(1, 1);
    Key(Qt::Key_Tab);
    EXPECT_EQ(Ranges(), (std::vector<TRect>{{3, 1, 3, 1}}));
    Key(Qt::Key_Tab);
    EXPECT_EQ(Ranges(), (std::vector<TRect>{{1, 3, 1, 3}}));
    Key(Qt::Key_Tab);
    EXPECT_EQ(Ranges(), (std::vector<TRect>{{1, 1, 1, 1}})) << "from the last back to the first";
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier still set;
    // this is what the view receives from a real keyboard.
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Ranges(), (std::vector<TRect>{{1, 3, 1, 3}})) << "Shift+Tab from the first: the last";
}

// TssCell counts from 1, so the format goes to the cell that Click(1, 1) selects. The typed 5 is
// completed to "5%" and the caret stays at position 1, before the sign, so a further digit 2 would
// make it "52%".
TEST_F(SheetViewTest, TypingInAPercentCellStartsWithItsPercentAndEnterCommits)
{
    TssCell(sheet, 2, 2).SetNumberFormat(workbook.NumberFormatter().RegisterFormat(QStringLiteral("0%")));
    Click(1, 1);
    // Drops what the click logged, because the list at the end is compared entry for entry.
    host.Take();
    Key(Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    ASSERT_TRUE(view.IsEditing());
    EXPECT_EQ(view.CurrentEditor(), &view.TextEditor());
    EXPECT_EQ(view.TextEditor().GetText(), QStringLiteral("5%"));
    EXPECT_EQ(view.TextEditor().textCursor().position(), 1) << "the caret after the 5";
    Key(Qt::Key_Return);
    EXPECT_FALSE(view.IsEditing());
    EXPECT_EQ(Text(1, 1), QStringLiteral("5%"));
    // The log pins the order in which the host is asked: before the edit, then for the editor's
    // preparation, then told of the changed text, then asked to validate the text before the cell
    // takes it, and told last that the input is done. Code that depends on the host must keep this
    // order.
    EXPECT_EQ(host.Take(), (QStringList{"ActiveSheetChanged 1", "BeforeEdit 2,2", "PrepareEditor 2,2 kind 1", "EditTextChanged 2,2 5%",
                                        "ValidateEdit 5%", "InputDone", "ActiveSheetChanged 1"}));
}

// Typed on a list cell, the keys go to the list the edit opens (the list holds
// the keyboard, as under X): a fixed list goes to the item typed; a list the
// user may type into keeps every key in its line, where its list dropped the
// text and left the cell as it was.
TEST_F(SheetViewTest, KeysTypedOnAListCellChooseAnItemOrStayInTheLineOfAnEditableList)
{
    // The items are "Oui" and "Non". In the fixed list "No" is the start of "Non" and chooses it.
    // The editable line keeps "boite", which starts no item, and "Nouveau", although its first key
    // N would already complete to "Non".
    const struct {
        bool Editable;
        const char* Typed;
        const char* Kept;
    } cases[] = {
        {false, "No", "Non"},
        {true, "boite", "boite"},
        {true, "Nouveau", "Nouveau"}, // past the item its first key completes to
    };
    SetKind(1, 1, TssEditorKind::DropDownList);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        host.EditableLists = c.Editable;
        // Each case starts from "Oui", so a key that got lost shows up as an unchanged cell and
        // cannot pass for the result of the case before.
        Put(1, 1, QStringLiteral("Oui"));
        Click(1, 1);
        TypeIntoPopup(QString::fromLatin1(c.Typed));
        ASSERT_TRUE(view.IsEditing());
        ASSERT_EQ(view.CurrentEditor(), &view.ListEditor());
        // Typing into an editable line closes its list, while a fixed list has to stay open, since
        // the open list is where its keys search.
        EXPECT_EQ(view.ListEditor().IsListOpen(), !c.Editable);
        KeyIntoPopup(Qt::Key_Return);
        EXPECT_FALSE(view.IsEditing());
        EXPECT_EQ(Text(1, 1), QString::fromLatin1(c.Kept));
    }
    // F2 opens the list of the editable one too; a character closes it and
    // adds to the line, and Esc puts the text back.
    Click(1, 1);
    // The cell still holds "Nouveau" from the last case and the host still makes its lists
    // editable. Typing x therefore gives "Nouveaux", a text that is in neither the cell nor the
    // items.
    KeyIntoPopup(Qt::Key_F2);
    ASSERT_TRUE(view.IsEditing());
    EXPECT_TRUE(view.ListEditor().IsListOpen());
    TypeIntoPopup(QStringLiteral("x"));
    EXPECT_FALSE(view.ListEditor().IsListOpen());
    EXPECT_EQ(view.ListEditor().GetText(), QStringLiteral("Nouveaux"));
    KeyIntoPopup(Qt::Key_Escape);
    EXPECT_FALSE(view.IsEditing());
    EXPECT_EQ(Text(1, 1), QStringLiteral("Nouveau"));
}

// A user types ahead of a slow program: every key already waits in the queue
// when the first one opens the list, and reaches the window in its turn (the
// open list's, as the display gives them, or the view's once it is closed).
TEST_F(SheetViewTest, KeysTypedAheadWhileAListOpensReachItInTheirOrder)
{
    SetKind(1, 1, TssEditorKind::DropDownList);
    SetKind(2, 1, TssEditorKind::DropDownList);
    SetKind(3, 1, TssEditorKind::Time);
    view.TimeEditor().setDisplayFormat(QStringLiteral("HH:mm"));
    Put(1, 1, QStringLiteral("Oui"));
    Put(2, 1, QStringLiteral("Non"));
    Click(1, 1);
    // Posts to the native window instead of a widget, so that Qt picks the receiver when the key
    // is delivered and not now, when no editor is open yet. The events are made with new because
    // postEvent takes them over and deletes them after delivery.
    const auto queue = [&](int key, const QString& text = QString()) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QCoreApplication::postEvent(window.windowHandle(), new QKeyEvent(type, key, Qt::NoModifier, text));
    };
    for (const QChar c : QStringLiteral("No"))
        queue(c.toUpper().unicode(), QString(c));
    queue(Qt::Key_Return);
    queue(Qt::Key_Tab);
    for (const QChar c : QStringLiteral("Ou"))
        queue(c.toUpper().unicode(), QString(c));
    queue(Qt::Key_Return);
    // The time editor's first section takes the first key before the next.
    queue(Qt::Key_Tab);
    queue(Qt::Key_1, QStringLiteral("1"));
    queue(Qt::Key_4, QStringLiteral("4"));
    queue(Qt::Key_Return);
    // The first pass delivers the waiting keys. The second gives a turn to what their handling may
    // have queued in the meantime, such as a late focus change.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(view.IsEditing());
    EXPECT_EQ(Text(1, 1), QStringLiteral("Non"));
    EXPECT_EQ(Text(2, 1), QStringLiteral("Oui"));
    EXPECT_TRUE(Text(3, 1).startsWith(QStringLiteral("14:00"))) << Text(3, 1).toStdString();
    EXPECT_EQ(Ranges(), (std::vector<TRect>{TRect{3, 1, 3, 1}}));
}

// A fixed list searches as list controls do: the keys typed together spell an
// item's start, a pause starts over, and one letter typed again steps to the
// next item it starts. The pause is that of the keys' own times.
TEST_F(SheetViewTest, AFixedListStartsOverAfterAPauseAndStepsOnTheSameLetter)
{
    host.ListItems = {QStringLiteral("Oui"), QStringLiteral("Non"), QStringLiteral("Nouveaux"), QStringLiteral("Ne sait pas")};
    SetKind(1, 1, TssEditorKind::DropDownList);
    // A little longer than the interval within which Qt counts keys as typed together. It is read
    // from the application because the platform may set it.
    const quint64 pause = quint64(QApplication::keyboardInputInterval()) + 100;
    const struct {
        const char* Name;
        std::vector<std::pair<char, quint64>> Keys; // a key and its time
        // "Nou" narrows from "Non" to "Nouveaux". N and O apart start over and give "Oui", where
        // "NO" typed together would stay on "Non". N three times steps through "Non", "Nouveaux"
        // and "Ne sait pas", and a fourth, small n comes round to "Non" again. N after a pause
        // looks on from the item already chosen, so it ends on "Nouveaux" and not on "Non".
        const char* Chosen;
    } cases[] = {
        {"typed together", {{'N', 1000}, {'o', 1050}, {'u', 1100}}, "Nouveaux"},
        {"after a pause", {{'N', 1000}, {'O', 1000 + pause}}, "Oui"},
        {"the same letter steps", {{'N', 1000}, {'N', 1050}, {'N', 1100}}, "Ne sait pas"},
        {"and wraps round", {{'N', 1000}, {'N', 1050}, {'N', 1100}, {'n', 1150}}, "Non"},
        {"a letter again after a pause", {{'N', 1000}, {'N', 1000 + pause}}, "Nouveaux"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Empties the cell, so that the list opens with no item chosen and the first N finds the
        // first match.
        Put(1, 1, QString());
        Click(1, 1);
        for (const auto& [character, time] : c.Keys) {
            const QString text = QString(QLatin1Char(character));
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent key(type, int(QChar::fromLatin1(character).toUpper().unicode()), Qt::NoModifier, text);
                // The list measures the pause by the event's own time stamp. Set by hand, it makes
                // the cases independent of how fast the test runs.
                key.setTimestamp(time);
                // The press of the first key opens the list, so its release, and the keys after
                // it, already have another target than the press had.
                QApplication::sendEvent(KeyTarget(), &key);
            }
            QApplication::processEvents();
        }
        ASSERT_TRUE(view.IsEditing());
        KeyIntoPopup(Qt::Key_Return);
        EXPECT_FALSE(view.IsEditing());
        EXPECT_EQ(Text(1, 1), QString::fromLatin1(c.Chosen));
    }
}

// F2 opens the editor on the cell's text with the caret at its end, so "xy" is appended to "abc".
// Esc discards the typed text and returns the focus to the view, which the next key needs.
TEST_F(SheetViewTest, F2EditsAndEscPutsTheTextBack)
{
    Put(1, 1, QStringLiteral("abc"));
    Click(1, 1);
    Key(Qt::Key_F2);
    ASSERT_TRUE(view.IsEditing());
    EXPECT_EQ(view.TextEditor().GetText(), QStringLiteral("abc"));
    Type(QStringLiteral("xy"));
    EXPECT_EQ(view.TextEditor().GetText(), QStringLiteral("abcxy"));
    Key(Qt::Key_Escape);
    EXPECT_FALSE(view.IsEditing());
    EXPECT_EQ(Text(1, 1), QStringLiteral("abc"));
    EXPECT_TRUE(view.hasFocus());
}

// Over the sheet's background picture the text editor of a cell without a
// fill shows the picture beneath it, as the view shows it around the editor;
// a cell's fill colour, solid or patterned, stays the editor's colour, and a
// sheet without the picture keeps the white editor.
TEST_F(SheetViewTest, TheTextEditorOverTheBackgroundPictureShowsThePictureBeneathIt)
{
    QImage picture(900, 600, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * 3 + y) % 256));
    host.BackgroundPicture = picture;
    host.BackgroundSource = TRect{25, 15, 25 + 800, 15 + 500};
    // Red is in the lowest byte, then green, then blue, so 0x0000FFFF is red 255 and green 255:
    // the QColor(255, 255, 0) of the cases below.
    const TssColor yellowBgr = 0x0000FFFF;
    // The styles count from 0 here, so these are the cells in columns 3 and 4 of row 1 that the
    // cases click. Column 1 is left without a fill.
    TssCellStyle(&workbook.StyleCache(), 3, 1, &sheet->Cells()).GetBrush()->SetBrush(fsSolid, yellowBgr, ssAutoColor);
    TssCellStyle(&workbook.StyleCache(), 4, 1, &sheet->Cells()).GetBrush()->SetBrush(fsGray125, yellowBgr, ssAutoColor);
    const struct {
        const char* Name;
        bool Transparent;
        int Col;
        bool ShowsPicture;
        QColor Fill;
    } cases[] = {
        {"automatic fill over the picture", true, 1, true, Qt::white},
        {"solid fill over the picture", true, 3, false, QColor(255, 255, 0)},
        {"patterned fill over the picture", true, 4, false, QColor(255, 255, 0)},
        {"no picture", false, 1, false, Qt::white},
    };
    Put(1, 1, QStringLiteral("text"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The picture stays with the host in all the cases. This flag of the sheet decides whether
        // it is shown, which is what sets the last case apart from the first.
        sheet->Transparent = c.Transparent;
        view.Refresh();
        Click(c.Col, 1);
        Key(Qt::Key_F2);
        ASSERT_TRUE(view.IsEditing());
        QWidget* shown = view.TextEditor().viewport();
        const QImage image = shown->grab().toImage();
        // A pixel near the lower right corner, away from the short text and the caret at the left,
        // so that it shows the editor's ground and no letter.
        const QPoint at(image.width() - 4, image.height() - 4);
        // The picture is fixed to the view, not to the editor, so the pixel is carried over into
        // view coordinates before the picture is looked up.
        const QPoint inView = shown->mapTo(view.viewport(), at);
        const QColor expected =
            c.ShowsPicture ? picture.pixelColor(QPoint(25, 15) + inView) : c.Fill;
        EXPECT_EQ(image.pixelColor(at).name().toStdString(), expected.name().toStdString());
        // With HX_SHEETVIEW_SHOTS naming a folder, the view with its open editor goes there.
        if (const QString folder = qEnvironmentVariable("HX_SHEETVIEW_SHOTS"); !folder.isEmpty())
            view.viewport()->grab().save(QStringLiteral("%1/editor-over-picture-%2.png").arg(folder).arg(&c - cases));
        Key(Qt::Key_Escape);
        ASSERT_FALSE(view.IsEditing());
    }
}

// Alt+Enter is handled by the editor as a line break, while the plain Return after it commits.
// Both lines end up in one cell, as "a\nb".
TEST_F(SheetViewTest, AltEnterKeepsTheEditorOpenAndCommitsALineBreak)
{
    Click(1, 1);
    Type(QStringLiteral("a"));
    Key(Qt::Key_Return, Qt::AltModifier);
    EXPECT_TRUE(view.IsEditing());
    Type(QStringLiteral("b"));
    Key(Qt::Key_Return);
    EXPECT_FALSE(view.IsEditing());
    EXPECT_EQ(Text(1, 1), QStringLiteral("a\nb"));
}

// The commit fails on the formula, so the cell keeps 7 and the editor keeps the text, to be
// corrected. In "=1+]" the first three characters are valid and the bracket is the token that
// cannot be read; it is selected so that typing replaces it.
TEST_F(SheetViewTest, AnInvalidFormulaKeepsTheOldContentAndTheEditorOpenAtTheError)
{
    Put(1, 1, QStringLiteral("7"));
    Click(1, 1);
    host.Take();
    Key(Qt::Key_F2);
    view.TextEditor().SetText(QStringLiteral("=1+]"));
    Key(Qt::Key_Return);
    EXPECT_EQ(Text(1, 1), QStringLiteral("7"));
    ASSERT_TRUE(view.IsEditing());
    EXPECT_EQ(view.TextEditor().GetText(), QStringLiteral("=1+]"));
    EXPECT_EQ(view.TextEditor().textCursor().selectedText(), QStringLiteral("]")) << "the invalid token's first character";
    EXPECT_TRUE(host.Log.contains(QStringLiteral("FormulaError 2,2 =1+]")));
}

// EndEdit tells by its result whether the editor could be closed. After a refusal by the host it
// returns false, and the cell must still be empty; the same editor then accepts another text. A
// caller that goes on to another cell has to look at that result.
TEST_F(SheetViewTest, ARefusedInputStaysInItsOpenEditor)
{
    host.RefusedTexts = {QStringLiteral("no")};
    Click(1, 1);
    Type(QStringLiteral("no"));
    EXPECT_FALSE(view.EndEdit());
    EXPECT_TRUE(view.IsEditing());
    EXPECT_EQ(Text(1, 1), QString());
    view.TextEditor().SetText(QStringLiteral("yes"));
    EXPECT_TRUE(view.EndEdit());
    EXPECT_EQ(Text(1, 1), QStringLiteral("yes"));
}

// A locked cell opens no editor, neither by F2 nor by typing. Delete over a range works cell by
// cell: with (1, 1) locked and (2, 1) free, it empties the second and leaves the first.
TEST_F(SheetViewTest, LockedCellsOpenNoEditorAndDeleteLeavesThem)
{
    Put(1, 1, QStringLiteral("kept"));
    Put(2, 1, QStringLiteral("gone"));
    Lock(1, 1);
    Click(1, 1);
    Key(Qt::Key_F2);
    Type(QStringLiteral("x"));
    EXPECT_FALSE(view.IsEditing());
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Text(1, 1), QStringLiteral("kept"));
    EXPECT_EQ(Text(2, 1), QString());
}

// The key that opens the time editor must also arrive in it. In "HH:mm" a 9 fills the hour section
// as "09"; if it served only to open the editor, the old hour would still stand there.
TEST_F(SheetViewTest, AKeyTypedAsATimeEditorOpensReachesIt)
{
    SetKind(1, 1, TssEditorKind::Time);
    view.TimeEditor().setDisplayFormat(QStringLiteral("HH:mm"));
    Click(1, 1);
    Key(Qt::Key_9, Qt::NoModifier, QStringLiteral("9"));
    QApplication::processEvents();
    ASSERT_TRUE(view.IsEditing());
    EXPECT_EQ(view.CurrentEditor(), &view.TimeEditor());
    EXPECT_TRUE(view.TimeEditor().GetText().startsWith(QStringLiteral("09"))) << view.TimeEditor().GetText().toStdString();
}

// Some kinds of cell are worked by keys without an editor. Space goes to the next radio option and
// ticks a check box, Esc clears the chosen option, and plus and minus move a scroll bar. The cell
// texts and the host's log together show that a key did its work once.
TEST_F(SheetViewTest, WidgetCellsTakeSpaceEscAndTheScrollKeys)
{
    SetKind(1, 1, TssEditorKind::RadioGroup);
    SetKind(2, 1, TssEditorKind::CheckBox);
    SetKind(3, 1, TssEditorKind::ScrollBar);
    host.Captions = {QStringLiteral("a"), QStringLiteral("b")};
    // The second of two options is chosen, so Space has to wrap to index 0, whose caption "a"
    // becomes the cell's text. Esc afterwards is reported as index -1, meaning no option, and
    // empties the cell.
    host.SelectedCaption = 1;
    Click(1, 1);
    host.Take();
    Key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(Text(1, 1), QStringLiteral("a")) << "after the last option: the first";
    Key(Qt::Key_Escape);
    EXPECT_EQ(Text(1, 1), QString());
    EXPECT_EQ(host.TakeActions(), (QStringList{"ListItemSelect 2,2 0", "InputDone", "ListItemSelect 2,2 -1", "InputDone"}));
    EXPECT_EQ(Ranges(), (std::vector<TRect>{{1, 1, 1, 1}})) << "Esc did not move";
    Click(2, 1);
    host.Take();
    Key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(Text(2, 1), workbook.GetBooleanText(true));
    Click(3, 1);
    // The host decides the number after a step: the cell takes what it answers, here 6 for plus
    // and then 4 for minus. The view passes the direction as the part of the bar, 2 for plus and 0
    // for minus.
    host.NextNumber = 6;
    host.Take();
    Key(Qt::Key_Plus, Qt::KeypadModifier, QStringLiteral("+"));
    host.NextNumber = 4;
    Key(Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"));
    EXPECT_EQ(Text(3, 1), QStringLiteral("4"));
    EXPECT_EQ(host.TakeActions(),
              (QStringList{"NumberChange 4,2 0 5 part 2", "InputDone", "NumberChange 4,2 0 5 part 0", "InputDone"}));
    EXPECT_FALSE(view.IsEditing()) << "a sign on a scroll bar opens no editor";
}

// Runs the same two gestures under each mode. With 2, Ctrl+click adds a second range; with 1 it
// replaces the first, yet dragging still selects an area; with 0 even a drag from (1, 1) to (3, 2)
// leaves just the cell where it began.
TEST_F(SheetViewTest, SelectionModesDecideWhatCtrlAndDraggingDo)
{
    struct Case {
        const char* name;
        uint8_t mode;
        std::vector<TRect> afterCtrlClick;
        std::vector<TRect> afterDrag;
    };
    const Case cases[] = {
        {"several ranges", 2, {{1, 1, 1, 1}, {3, 3, 3, 3}}, {{1, 1, 3, 2}}},
        {"one range", 1, {{3, 3, 3, 3}}, {{1, 1, 3, 2}}},
        {"single cells", 0, {{3, 3, 3, 3}}, {{1, 1, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        workbook.SelectionScrollMode = c.mode;
        // A plain click first, so that the ranges left by the drag of the case before do not count
        // in this one.
        Click(1, 1);
        Click(3, 3, Qt::ControlModifier);
        EXPECT_EQ(Ranges(), c.afterCtrlClick);
        Drag(Center(1, 1), Center(3, 2));
        EXPECT_EQ(Ranges(), c.afterDrag);
    }
}

// Holds the pointer still 20 px below the viewport with the button down. Nothing more is sent
// while the test waits, so whatever scrolls in that time comes from the timer.
TEST_F(SheetViewTest, ADragPastTheCellsScrollsOnTheTimerUntilReleased)
{
    const QPoint start = Center(1, 1);
    const QPoint below(start.x(), view.viewport()->height() + 20);
    const int bottom = view.ViewInfo().GetBottomRow();
    Send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseMove, below, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(view.AutoScrollRunning());
    QTest::qWait(60);
    // More than one row is asked for, because a single one could come from the move itself. The
    // release must stop the timer, or the view would go on scrolling with no button held.
    EXPECT_GT(view.ViewInfo().GetBottomRow(), bottom + 1) << "the timer replays the move";
    Send(QEvent::MouseButtonRelease, below, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(view.AutoScrollRunning());
    EXPECT_EQ(Ranges().at(0).Left, 1);
    EXPECT_EQ(Ranges().at(0).Top, 1);
    EXPECT_GT(Ranges().at(0).Bottom, bottom) << "the range followed the scrolling";
}

// The comment is set through TssCell at (3, 3), which is the view's cell (2, 2). Moves without a
// button show its window over that cell and hide it elsewhere; with Shift held it is not shown at
// all, even on the commented cell.
TEST_F(SheetViewTest, RestingOnACommentedCellShowsItsCommentAndLeavingHidesIt)
{
    TssComment comment;
    comment.Box = TRect{0, 0, 160, 50};
    comment.Content = QByteArray("{\\rtf1 Note}");
    // Intern puts the comment into the workbook's table and gives the entry for the cell, so the
    // local object need not outlive this call.
    TssCell(sheet, 3, 3).SetComment(workbook.CommentTable().Intern(comment));
    view.Refresh();
    Send(QEvent::MouseMove, Center(2, 2), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(view.CommentWindows().Content().isVisible());
    Send(QEvent::MouseMove, Center(4, 4), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(view.CommentWindows().Content().isVisible());
    Send(QEvent::MouseMove, Center(2, 2), Qt::NoButton, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_FALSE(view.CommentWindows().Content().isVisible()) << "not while a key is held";
}

// A right click inside a selected area must not disturb it, since a context menu acts on the
// selection. If a single cell is selected there is no area to keep, and the selection moves to the
// clicked cell.
TEST_F(SheetViewTest, ARightClickKeepsASelectedRange)
{
    Drag(Center(1, 1), Center(3, 3));
    Click(2, 2, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(Ranges(), (std::vector<TRect>{{1, 1, 3, 3}}));
    Click(1, 1);
    Click(4, 4, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(Ranges(), (std::vector<TRect>{{4, 4, 4, 4}})) << "a single cell follows the right click";
}

TEST_F(SheetViewTest, AResizeOfZeroPixelsAddsOneAndAFarDragStopsAtTheMinimum)
{
    view.ViewInfo().Recalculate();
    // In the layout, column 0 of the bricks holds the row headers and row 0 the column headers.
    // Brick (0, 2) is thus the header of the second row, which the sheet numbers 1.
    const TRect rowHeader = view.ViewInfo().Data().Brick(0, 2).CellRect; // row 1 (0-based)
    const QPoint boundary(rowHeader.Left + 5, rowHeader.Bottom);
    const int before = sheet->RowHeader().GetScaledSize(1);
    host.Take();
    Send(QEvent::MouseButtonPress, boundary, Qt::LeftButton, Qt::LeftButton);
    // A move to the point of the press is enough to start the resize and show the hint. The size
    // is already one pixel more than before, although the pointer has not moved, and the release
    // takes over the size the hint showed.
    Send(QEvent::MouseMove, boundary, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(view.ResizeHint().isVisible());
    EXPECT_EQ(view.ResizeHint().text(), QString::number(before + 1));
    Send(QEvent::MouseButtonRelease, boundary, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(view.ResizeHint().isVisible());
    EXPECT_EQ(sheet->RowHeader().GetScaledSize(1), before + 1);
    EXPECT_EQ(host.Take(), QStringList{"SizeChanging row 1"});

    // The row is one pixel taller now, so its lower edge has moved and the boundary has to be
    // looked up again before the second drag.
    view.ViewInfo().Recalculate();
    const TRect again = view.ViewInfo().Data().Brick(0, 2).CellRect;
    const QPoint start(again.Left + 5, again.Bottom);
    Send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // Upwards by 300 px, far more than the row is high. The size would come out negative and is
    // held at the view's minimum, which keeps the row on screen and its edge within reach.
    Send(QEvent::MouseMove, start - QPoint(0, 300), Qt::NoButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, start - QPoint(0, 300), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(sheet->RowHeader().GetScaledSize(1), view.MinimumItemSize());
}

// Fits column B to a long text and then a row that was made too high. Each double-click is sent as
// Qt delivers one: press, release, then a double-click event in place of the second press, and a
// last release.
TEST_F(SheetViewTest, DoubleClicksOnBoundariesFitTheColumnAndTheRowAbove)
{
    Put(1, 1, QStringLiteral("a text far wider than a default column"));
    view.Refresh();
    view.ViewInfo().Recalculate();
    // Column B is number 1 of the sheet and, after the brick of the headers, number 2 of the
    // layout.
    const TRect colHeader = view.ViewInfo().Data().Brick(2, 0).CellRect; // column B
    const QPoint colBoundary(colHeader.Right, colHeader.Top + 5);
    const int narrow = sheet->ColHeader().GetScaledSize(1);
    Send(QEvent::MouseButtonPress, colBoundary, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, colBoundary, Qt::LeftButton, Qt::NoButton);
    Send(QEvent::MouseButtonDblClick, colBoundary, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, colBoundary, Qt::LeftButton, Qt::NoButton);
    EXPECT_GT(sheet->ColHeader().GetScaledSize(1), narrow);

    // A height well above what one line of text needs, so that fitting the row has to shrink it.
    sheet->RowHeader().SetScaledSize(1, 60);
    view.Refresh();
    const TRect rowHeader = view.ViewInfo().Data().Brick(0, 2).CellRect; // row 2
    const QPoint rowBoundary(rowHeader.Left + 5, rowHeader.Bottom - 1);
    Send(QEvent::MouseButtonPress, rowBoundary, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, rowBoundary, Qt::LeftButton, Qt::NoButton);
    Send(QEvent::MouseButtonDblClick, rowBoundary, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, rowBoundary, Qt::LeftButton, Qt::NoButton);
    EXPECT_LT(sheet->RowHeader().GetScaledSize(1), 60);
    // Off the headers a double-click may open the editor of a cell; on a boundary it must only fit
    // the size.
    EXPECT_FALSE(view.IsEditing());
}

// A column fits what its cells show: each laid out left-aligned as it shows
// (its own wrap setting) in a rectangle of no width as high as its row, the
// line's left and width (a wrapped text's widest word), the
// conditional-format icon beside it, 2 more; at most 255 times the widest
// digit of the workbook's font.
TEST_F(SheetViewTest, AColumnFitsWhatItsCellsShowAndTheirIcons)
{
    const QString words = QStringLiteral("alpha beta gamma delta");
    // The font a cell is drawn with, after zoom. The expected widths are measured in it, so they
    // hold for whatever font the machine has. The column comes in from 0 and goes on to TssCell
    // from 1.
    const auto fontOf = [&](int col, const QString& text) {
        TssCellStyleRec* style = TssCell(sheet, col + 1, 1).GetStyleRec();
        return workbook.GetZoomFont(text, *style->Font, sheet->GetZoom())->Handle;
    };
    // Fits the column and returns its new width, so an expectation reads as one expression.
    // Fitting the same column again gives the same width, which the wrapped case relies on.
    const auto fitted = [&](int col) {
        view.AutoFitColumnWidth(col);
        return sheet->ColHeader().GetScaledSize(col);
    };
    // B: a plain text; C: a number with an icon; D and E: the same words,
    // wrapped in D; F: a text past the cap.
    Put(1, 0, QStringLiteral("Total des charges"));
    Put(2, 0, QStringLiteral("5"));
    Put(3, 0, words);
    Put(4, 0, words);
    TssCellStyle(&workbook.StyleCache(), 3, 0, &sheet->Cells()).SetWrapText(true);
    Put(5, 0, QString(400, u'W'));
    auto format = std::make_unique<TssMFC>(sheet);
    // Here the range counts from 1, so (3, 1) is C1, the cell holding 5 that the other calls name
    // as column 2 and row 0.
    format->Ranges().Add(ssRect(3, 1, 3, 1));
    auto* icons = format->AddRule<TssMFCRuleIconSet>();
    icons->Priority = 1;
    icons->IconSet = uint8_t(IconSetFromName(QStringLiteral("3Arrows")));
    // The three thresholds lie at 0, 33.3 and 66.7 percent, one for each icon of the set.
    for (int i = 0; i < 3; ++i)
        icons->AddThreshold(mvPercent, 100.0 * i / 3);
    sheet->MFCTable().Add(std::move(format));
    sheet->MFCTable().RebuildRuleStorage();

    const QString total = QStringLiteral("Total des charges");
    EXPECT_EQ(fitted(1), 3 + QFontMetrics(fontOf(1, total)).horizontalAdvance(total) + 2);

    TssMFCCellResult shown;
    QString five;
    // Returns both what the conditional formats add to the cell and the text it shows. The test
    // needs the icon for its width and the text for its font.
    TssCell(sheet, 3, 1).GetDisplayInfo(shown, five);
    ASSERT_TRUE(shown.HasIcon);
    int iconHeight = 0, iconWidth = 0, list = 0;
    // The size of an icon follows the height of the text beside it, so it is asked for with the
    // cell's font instead of being assumed.
    ASSERT_TRUE(TssMFCRessources::GetIconSize(shown.IconSet, shown.IconIndex, QFontMetrics(fontOf(2, five)).height(),
                                              iconHeight, iconWidth, list));
    EXPECT_GT(iconWidth, 0);
    // The sum in the order it lies in the cell: 3 px to the start of the text, the text, the icon,
    // and 2 px at the end.
    EXPECT_EQ(fitted(2), 3 + QFontMetrics(fontOf(2, five)).horizontalAdvance(five) + iconWidth + 2);

    const int whole = fitted(4);
    EXPECT_EQ(whole, 3 + QFontMetrics(fontOf(4, words)).horizontalAdvance(words) + 2);
    // Wrapped, the words go on lines of their own: the widest one counts.
    int widestWord = 0;
    // The wrapped text may break at each space, so its column needs no more room than its longest
    // word. The unwrapped copy in the next column needs the whole line.
    for (const QString& word : words.split(u' '))
        widestWord = std::max(widestWord, QFontMetrics(fontOf(3, words)).horizontalAdvance(word));
    EXPECT_EQ(fitted(3), 3 + widestWord + 2);
    EXPECT_LT(fitted(3), whole) << "a wrapped cell is not measured as one line";

    // Makes sure that 400 letters W really are wider than the cap in this font. Otherwise the last
    // check would pass for a column that was never cut.
    const int cap = 255 * workbook.StyleCache().GetMaxDigitWidth();
    ASSERT_GT(3 + QFontMetrics(fontOf(5, QString(400, u'W'))).horizontalAdvance(QString(400, u'W')) + 2, cap);
    EXPECT_EQ(fitted(5), cap);
}

// Rows 1 to 3 form one group of level 1. Two buttons are expected for one level: the first leaves
// the level above the group and hides its rows, the second shows them again. Row 4, next after the
// hidden run, carries the collapsed mark.
TEST_F(SheetViewTest, OutlineLevelButtonsHideAndShowTheirRows)
{
    TssSheetHeader& rows = sheet->RowHeader();
    for (int r = 1; r <= 3; ++r)
        rows.SetOutlineLevel(r, 1);
    rows.SetMaxOutlineLevel(1);
    view.Refresh();
    // A copy, since every press lays the sheet out anew and would change the list behind a
    // reference.
    const std::vector<TRect> buttons = view.ViewInfo().Data().RowOutline.Buttons;
    ASSERT_GE(buttons.size(), 2u);
    auto press = [&](const TRect& b) {
        const QPoint at((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
        Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    };
    host.Take();
    press(buttons[0]);
    EXPECT_EQ(host.TakeActions(), QStringList{"OutlineChanged rows"});
    EXPECT_TRUE(rows.IsVisible(0));
    EXPECT_FALSE(rows.IsVisible(1));
    EXPECT_FALSE(rows.IsVisible(3));
    EXPECT_TRUE(rows.IsVisible(4));
    EXPECT_TRUE(rows.IsCollapsed(4)) << "the row after the hidden run";
    press(buttons[1]);
    EXPECT_TRUE(rows.IsVisible(1));
    EXPECT_TRUE(rows.IsVisible(3));
    EXPECT_FALSE(rows.IsCollapsed(4));
}

// A chart that names the part under the pointer: its left half is "Series 1",
// its right half has no hint.
class TChartDouble : public FakeChart, public IssDrawingHints {
public:
    using FakeChart::FakeChart;
    // The double answers for its own hints, so the view finds them by asking the chart.
    IssDrawingHints* Hints() override { return this; }
    // Notes every question, also those it answers with no, so a test can tell that the view asked
    // at all and with which x. At x = 59 it still gives the hint, at x = 60 no longer.
    bool GetHintText(int x, int, QString& text) override
    {
        asked.push_back(x);
        if (x >= halfWidth)
            return false;
        text = QStringLiteral("Series 1");
        return true;
    }
    // Half the width of 120 px that AddChart gives the chart.
    int halfWidth = 60;
    std::vector<int> asked;
};

// An absolute chart of 120 x 80 px whose top-left lies at (x, y) px on the sheet.
std::shared_ptr<TChartDouble> AddChart(TssSheet* sheet, int x, int y)
{
    // The sheet and the test share the chart, which lets a test look at what was asked of it while
    // the sheet still holds it.
    auto chart = std::make_shared<TChartDouble>(sheet);
    TssDrawingAnchor a;
    a.Kind = TssAnchorKind::Absolute;
    // The anchor counts 9525 units to a pixel: the 120 px of the width are 1143000 units.
    a.FromX = x * 9525, a.FromY = y * 9525, a.Width = 120 * 9525, a.Height = 80 * 9525;
    chart->SetAnchor(a);
    sheet->Charts().push_back(chart);
    return chart;
}

// The +/- button of the group that `item` closes.
QPoint GroupButton(TssSheetView& view, TssSheetHeader& header, int item)
{
    // Folding and unfolding move the rows, so the button is looked up in a fresh layout each time
    // and no earlier position is kept.
    view.ViewInfo().Recalculate();
    const TssViewInfoData& data = view.ViewInfo().Data();
    // Starts at 1 to pass over the brick of the column headers. A row is taken if it is the wanted
    // one and OutlineGroupButton finds a button there; that call also fills in its square.
    for (int i = 1; i < data.UsedRows; ++i) {
        TRect square;
        bool plus = false;
        if (data.Brick(0, i).Row == item && OutlineGroupButton(data, header, true, i, square, plus))
            return QPoint((square.Left + square.Right) / 2, (square.Top + square.Bottom) / 2);
    }
    // The helper returns a point, so it cannot use a fatal check; it records the failure and gives
    // back an empty point.
    ADD_FAILURE() << "no group button on row " << item;
    return {};
}

// The outline bands as the view paints them: the level buttons' box edged in
// the button-shadow colour across each band, and the bar of a group reaching
// its minus button from the start of the item that closes it.
TEST_F(SheetViewTest, OutlineBandsDrawTheLevelBoxEdgesAndTheMinusConnector)
{
    // Groups rows and columns alike, so that one loop can check both bands. In each, items 1 to 3
    // are grouped and item 4 closes the group.
    TssSheetHeader& rows = sheet->RowHeader();
    TssSheetHeader& cols = sheet->ColHeader();
    for (int i = 1; i <= 3; ++i) {
        rows.SetOutlineLevel(i, 1);
        cols.SetOutlineLevel(i, 1);
    }
    rows.SetMaxOutlineLevel(1);
    cols.SetMaxOutlineLevel(1);
    // A row taller than its button, as a column is wider.
    rows.SetSize(4, 40);
    view.Refresh();
    view.ViewInfo().Recalculate();
    const QImage drawn = view.viewport()->grab().toImage();
    const QRgb shadow = SystemColors().ButtonShadow.rgb();
    const TssViewInfoData& data = view.ViewInfo().Data();
    for (const bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "rows" : "columns");
        const TRect& box = (vertical ? data.RowOutline : data.ColOutline).ButtonBox;
        ASSERT_GT(RectWidth(box), 0);
        const int midX = (box.Left + box.Right) / 2, midY = (box.Top + box.Bottom) / 2;
        // The first and the last pixel of the box across the band. Rectangles end one past their
        // last pixel, hence the - 1 at the bottom and the right.
        const QPoint edges[2] = {vertical ? QPoint(midX, box.Top) : QPoint(box.Left, midY),
                                 vertical ? QPoint(midX, box.Bottom - 1) : QPoint(box.Right - 1, midY)};
        // The mask drops the alpha byte, so the comparison is about the colour alone.
        for (const QPoint& at : edges)
            EXPECT_EQ(drawn.pixel(at) & 0xFFFFFF, shadow & 0xFFFFFF) << at.x() << "," << at.y();
        // Item 4 closes the group of items 1 to 3: its minus button, away from its start.
        const TssSheetHeader& header = vertical ? rows : cols;
        const int count = vertical ? data.UsedRows : data.UsedCols;
        bool found = false;
        for (int i = 1; i < count && !found; ++i) {
            const TssInfoBrick& b = vertical ? data.Brick(0, i) : data.Brick(i, 0);
            TRect square;
            // Begins as true, so that the check below shows the call has really reported a minus
            // button for the open group.
            bool plus = true;
            if ((vertical ? b.Row : b.Col) != 4 || !OutlineGroupButton(data, header, vertical, i, square, plus))
                continue;
            found = true;
            ASSERT_FALSE(plus);
            // Halfway between where item 4 starts and where its button starts. The check that
            // follows makes sure that the gap is more than 2 px, so this point cannot lie on the
            // button's frame.
            const QPoint between = vertical ? QPoint((square.Left + square.Right) / 2, (b.CellRect.Top + square.Top) / 2)
                                            : QPoint((b.CellRect.Left + square.Left) / 2, (square.Top + square.Bottom) / 2);
            ASSERT_GT(vertical ? square.Top - b.CellRect.Top : square.Left - b.CellRect.Left, 2);
            EXPECT_EQ(drawn.pixel(between) & 0xFFFFFF, 0u) << "the connector, at " << between.x() << "," << between.y();
        }
        // Without this the test would pass if no item 4 had been laid out or had no button, as the
        // checks inside the loop would then never run.
        EXPECT_TRUE(found);
    }
}

// Presses the buttons of two nested groups and reads the visibility of rows 0 to 5 as a string.
// Folding the inner group gives "++--++", folding the outer one after it "+----+", and opening the
// outer one "++--++" again, since the inner group keeps its own collapsed mark on row 4.
TEST_F(SheetViewTest, GroupButtonsFoldTheirRunAndKeepFoldedInnerGroupsFolded)
{
    // Rows 1-4 form the outer group (closed by row 5), rows 2-3 an inner one (closed by row 4).
    TssSheetHeader& rows = sheet->RowHeader();
    for (int r = 1; r <= 4; ++r)
        rows.SetOutlineLevel(r, r == 2 || r == 3 ? 2 : 1);
    rows.SetMaxOutlineLevel(2);
    view.Refresh();
    auto press = [&](QPoint at) {
        Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    };
    auto shown = [&] {
        QString s;
        for (int r = 0; r <= 5; ++r)
            s += rows.IsVisible(r) ? QLatin1Char('+') : QLatin1Char('-');
        return s;
    };
    // A chart lies on the sheet so that its count of invalidations shows whether folding rows
    // tells it to be drawn again.
    const auto chart = AddChart(sheet, 300, 200);
    host.Take();
    press(GroupButton(view, rows, 4));
    EXPECT_EQ(host.TakeActions(), QStringList{"OutlineChanged rows"});
    EXPECT_EQ(shown(), QStringLiteral("++--++"));
    EXPECT_GE(chart->invalidations, 1) << "charts follow the rows they sit on";
    EXPECT_TRUE(rows.IsCollapsed(4));
    press(GroupButton(view, rows, 5));
    EXPECT_EQ(shown(), QStringLiteral("+----+"));
    EXPECT_TRUE(rows.IsCollapsed(5));
    // A row folded to nothing comes back at the default height.
    rows.SetSize(1, 0);
    press(GroupButton(view, rows, 5));
    EXPECT_EQ(shown(), QStringLiteral("++--++")) << "the inner group stays folded";
    EXPECT_FALSE(rows.IsCollapsed(5));
    EXPECT_EQ(rows.GetSize(1), rows.GetDefaultSize());
    press(GroupButton(view, rows, 4));
    EXPECT_EQ(shown(), QStringLiteral("++++++"));
    EXPECT_FALSE(rows.IsCollapsed(4));

    // The bare band beside the rows is no button: pressing it folds nothing.
    const TssViewInfoData& data = view.ViewInfo().Data();
    // One pixel into the band from its left, at the height of row 1: within the outline area but
    // beside any button.
    const QPoint bare(data.RowOutline.Area.Left + 1, Center(0, 1).y());
    ISheetDrawingPtr drawing;
    TssHitTestInfo info;
    // Confirms that the point does hit the outline area. A press elsewhere would fold nothing
    // either and prove nothing.
    ASSERT_EQ(view.ViewInfo().HitTest(bare.x(), bare.y(), drawing, info), uint32_t(htOutline));
    host.Take();
    press(bare);
    EXPECT_EQ(shown(), QStringLiteral("++++++"));
    EXPECT_EQ(host.TakeActions(), QStringList{});
}

// Moves the pointer over a chart whose left half alone has a hint, and watches Qt's tooltip. The
// chart must be asked with coordinates of its own, not of the view.
TEST_F(SheetViewTest, HoveringAChartShowsTheHintOfThePartUnderThePointer)
{
    const auto chart = AddChart(sheet, 300, 200);
    view.Refresh();
    // Where the chart lies in the view: the first point, scanning, that hits it.
    QPoint origin(-1, -1);
    // Steps of 2 px are fine enough for a chart of 120 x 80 px. The hit test gives the point
    // within the drawing, and taking it from the view's point yields the chart's corner. The inner
    // break ends the row; the outer loop ends because origin.x() is no longer negative.
    for (int y = 0; y < view.viewport()->height() && origin.x() < 0; y += 2)
        for (int x = 0; x < view.viewport()->width(); x += 2) {
            ISheetDrawingPtr drawing;
            TssHitTestInfo info;
            view.ViewInfo().HitTest(x, y, drawing, info);
            if (drawing == chart) {
                origin = QPoint(x - info.Point.X, y - info.Point.Y);
                break;
            }
        }
    ASSERT_GE(origin.x(), 0) << "the chart is not in view";
    auto move = [&](int x, int y) { Send(QEvent::MouseMove, origin + QPoint(x, y), Qt::NoButton, Qt::NoButton); };

    move(10, 10);
    ASSERT_FALSE(chart->asked.empty());
    EXPECT_EQ(chart->asked.back(), 10) << "asked relative to the chart";
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Series 1"));
    move(90, 10);
    // Qt hides a tooltip after a short delay, so the test waits for it, at most 2 seconds, instead
    // of asking once.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000)) << "no hint on that part";
    move(20, 10);
    EXPECT_TRUE(QToolTip::isVisible()) << "back on the part: shown again";
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Series 1"));
    // The tooltip belongs to the application, not to the window of this test, and would still be
    // there in the next one.
    QToolTip::hideText();
}

// The range of the bar follows the rows a user can reach. An empty sheet gives 0 to 0; a text in
// row 199 extends it until that row can be shown; hidden and frozen rows take away from its two
// ends.
TEST_F(SheetViewTest, TheVerticalBarRunsFromTheFirstScrollableRowToTheLastUsedOne)
{
    QScrollBar& bar = *view.verticalScrollBar();
    TssSheetHeader& rows = sheet->RowHeader();
    view.Refresh();
    EXPECT_EQ(bar.minimum(), 0);
    EXPECT_EQ(bar.maximum(), 0) << "an empty sheet does not scroll";

    Put(0, 199, QStringLiteral("last"));
    view.Refresh();
    EXPECT_EQ(bar.minimum(), 0);
    // Kept as the sheet's own answer, since the end depends on how many rows fit into the window.
    // What counts is that scrolling there brings row 199 into view.
    const int fullEnd = bar.maximum();
    view.Scroll(true, TssScrollCode::ThumbPosition, fullEnd);
    EXPECT_GE(view.ViewInfo().GetBottomRow(), 199) << "the bar's end shows the last used row";
    view.Scroll(true, TssScrollCode::ThumbPosition, 0);

    // Hidden rows at the end do not count; hidden rows at the start cannot be scrolled to.
    for (int r = 150; r <= 199; ++r)
        rows.SetVisible(r, false);
    // With rows 0 to 2 hidden the first row that can be at the top is 3, so the bar's minimum and
    // its value both move up to it.
    for (int r = 0; r <= 2; ++r)
        rows.SetVisible(r, false);
    view.Refresh();
    EXPECT_EQ(bar.minimum(), 3);
    EXPECT_LE(bar.maximum(), 150) << "ends at the last visible used row";
    EXPECT_EQ(bar.value(), 3);

    // Frozen rows never scroll away.
    sheet->SetFlapRow(5);
    view.Refresh();
    EXPECT_EQ(bar.minimum(), 5);
}

// The view remembers the cell last edited, even if that edit was given up with Esc and another
// cell has been selected since. FocusView(true) selects this cell again and opens its editor on
// the stored text.
TEST_F(SheetViewTest, FocusViewReopensTheEditorOnTheLastEditedCell)
{
    Put(2, 3, QStringLiteral("abc"));
    view.setFocus();
    view.SelectCell(2, 3, false);
    Key(Qt::Key_F2);
    ASSERT_TRUE(view.IsEditing());
    Key(Qt::Key_Escape);
    ASSERT_FALSE(view.IsEditing());
    view.SelectCell(0, 0, false);
    window.setFocus();

    EXPECT_TRUE(view.FocusView(true));
    EXPECT_EQ(Ranges(), std::vector<TRect>{MakeRect(2, 3, 2, 3)});
    ASSERT_TRUE(view.IsEditing());
    EXPECT_EQ(view.EditCell(), (TPoint{2, 3}));
    EXPECT_EQ(view.CurrentEditor()->GetText(), QStringLiteral("abc"));
    EXPECT_TRUE(view.TextEditor().hasFocus());
    EXPECT_TRUE(view.EndEdit());

    // Without reopening nothing opens; a view that cannot take the focus says so.
    EXPECT_TRUE(view.FocusView(false));
    EXPECT_FALSE(view.IsEditing());
    window.setFocus();
    // A disabled widget does not accept the focus in Qt, which makes FocusView report false. The
    // view is enabled again at the end.
    view.setEnabled(false);
    EXPECT_FALSE(view.FocusView(false));
    view.setEnabled(true);
}

// The clipboard as the view's tests see it: the last content put, in memory.
class TClipboardDouble : public IssClipboardService {
public:
    // Counts the calls besides keeping the last content, which shows whether a chord copied once,
    // twice or not at all.
    void Put(const QString& t, const QString& m, const QByteArray& d) override
    {
        ++puts;
        text = t, mime = m, data = d;
    }
    QString Text() const override { return text; }
    // Answers for the type that was put and gives nothing for another, as a clipboard does for a
    // format it does not hold.
    QByteArray Data(const QString& m) const override { return m == mime ? data : QByteArray(); }
    int puts = 0;
    QString text, mime;
    QByteArray data;
};

TEST_F(SheetViewTest, CtrlCCopiesTheOneSelectedRangeAsTextAndCells)
{
    // The service and the test share this object. Between the cases it is reset by assignment, so
    // the registered service stays the same and merely loses its content.
    auto clipboard = std::make_shared<TClipboardDouble>();
    SetClipboardService(clipboard);
    Put(0, 0, QStringLiteral("1"));
    Put(1, 0, QStringLiteral("x"));
    Put(0, 1, QStringLiteral("2"));
    Put(1, 1, QStringLiteral("3"));
    view.setFocus();
    // A platform may report Ctrl+C with the control character 3 as its text, or with the plain
    // letter. Both must copy, and the letter must not be taken for typed input that would open an
    // editor.
    struct Case {
        const char* why;
        std::vector<TRect> ranges;
        bool allowCopy;
        QString keyText; // how the platform reports the chord
        bool copied;
    } cases[] = {
        {"one range", {MakeRect(0, 0, 1, 1)}, true, QStringLiteral("\x03"), true},
        {"the chord reported as its letter", {MakeRect(0, 0, 1, 1)}, true, QStringLiteral("c"), true},
        {"two ranges", {MakeRect(0, 0, 0, 0), MakeRect(1, 1, 1, 1)}, true, QStringLiteral("\x03"), false},
        {"a sheet that forbids copying", {MakeRect(0, 0, 1, 1)}, false, QStringLiteral("\x03"), false},
    };
    for (const Case& c : cases) {
        *clipboard = TClipboardDouble();
        sheet->AllowCopyToClipBoard = c.allowCopy;
        sheet->Selection().Clear();
        for (const TRect& r : c.ranges)
            sheet->Selection().Add(r);
        Key(Qt::Key_C, Qt::ControlModifier, c.keyText);
        EXPECT_EQ(clipboard->puts, c.copied ? 1 : 0) << c.why;
        if (!c.copied)
            continue;
        // A tab between the cells, a line break of two characters between the rows and none after
        // the last one.
        EXPECT_EQ(clipboard->text, QStringLiteral("1\tx\r\n2\t3")) << c.why;
        EXPECT_EQ(clipboard->mime, ssClipboardMimeType) << c.why;
        // The cells travel beside the text in a format of their own, here compared byte for byte
        // with a stream written for the same range.
        EXPECT_EQ(clipboard->data, WriteClipboardStream(*sheet, MakeRect(0, 0, 1, 1))) << c.why;
        EXPECT_FALSE(view.IsEditing()) << c.why << ": the chord is no typed character";
    }
    // The service is global; without this call the next test would copy into this one's double.
    SetClipboardService(nullptr);
}

// The view does not paste by itself: it asks the host, naming the top-left cell of the selection.
// {2, 4, 3, 5} starts at column 2 and row 4, which the model calls 3 and 5.
TEST_F(SheetViewTest, CtrlVAsksTheHostToPasteAtTheVisibleTopLeftCell)
{
    view.setFocus();
    sheet->Selection().Clear();
    sheet->Selection().Add(MakeRect(2, 4, 3, 5));
    host.Take();
    Key(Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    EXPECT_EQ(host.TakeActions(), QStringList{"Paste 3,5"}) << "the model cell, as every host question";
    EXPECT_EQ(view.MouseState(), 0);

    // If the column of that cell is hidden, the user would not see where the content goes, and the
    // host is not asked at all.
    sheet->ColHeader().SetVisible(2, false);
    Key(Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    EXPECT_EQ(host.TakeActions(), QStringList{}) << "hidden top-left column";
}

// Each value is the share of the track already covered, applied to the range. With the point at 35
// on a track from 10 to 110 it is 25 / 100 of 10, or 2.5, and gives 2; at 45 it is 3.5 and gives
// 4. A track whose start and stop are equal would divide by zero, so there the answer is no value.
TEST_F(SheetViewTest, ThumbDragsOfferAValueOnlyWhenTheTrackHasRoom)
{
    struct Case {
        int point, start, stop, minimum, maximum;
        std::optional<double> value;
    };
    const Case cases[] = {
        {10, 10, 110, 0, 100, 0.0},
        {60, 10, 110, 0, 100, 50.0},
        {110, 10, 110, 0, 100, 100.0},
        {35, 10, 110, 0, 10, 2.0}, // 2.5 rounds to even
        {45, 10, 110, 0, 10, 4.0}, // 3.5 rounds to even
        {50, 30, 30, 0, 100, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThumbDragValue(c.point, c.start, c.stop, c.minimum, c.maximum), c.value) << c.point;
}

// A step of the wheel is 120 units and changes the zoom by 15, held between 25 and 400. From 390
// it goes to 400 and not to 405, and from 30 down to 25 and not to 15.
TEST_F(SheetViewTest, CtrlWheelZoomsBy15InsideItsBoundsAndHighResolutionDeltasAddUp)
{
    auto wheel = [&](int delta, Qt::KeyboardModifiers mods) {
        QWheelEvent event(QPointF(100, 100), view.viewport()->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    };
    sheet->SetZoom(390);
    host.Take();
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(view.GetZoom(), 400);
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(view.GetZoom(), 400);
    // Two steps were sent and one change is logged. The second left the zoom at 400, and a zoom
    // that stays the same is not reported.
    EXPECT_EQ(host.Take(), QStringList{"ZoomChanged 390 400"});
    sheet->SetZoom(30);
    wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(view.GetZoom(), 25);
    sheet->SetZoom(100);
    // Fine wheels and touch pads send parts of a step. The view must add them up: 3 * 40 = 120 is
    // one step, whereas each part alone would round to nothing.
    for (int i = 0; i < 3; ++i)
        wheel(40, Qt::ControlModifier);
    EXPECT_EQ(view.GetZoom(), 115) << "three 40-unit deltas make one step";
    const int top = view.ViewInfo().GetTopRow();
    wheel(-120, Qt::NoModifier);
    EXPECT_EQ(view.ViewInfo().GetTopRow(), top + QApplication::wheelScrollLines());
}

// Goes to the far corner of the sheet, column 4095 and row 1048575, and steps on. The top-left
// cell must stay where it is; a step back still works and moves by one row.
TEST_F(SheetViewTest, LineDownAtTheLastRowOrColumnDoesNothing)
{
    view.ViewInfo().ScrollToBottomRight(4095, 1048575);
    view.Refresh();
    // The last row and column the layout shows.
    ASSERT_GE(view.ViewInfo().GetBottomRow(), 1048574);
    ASSERT_GE(view.ViewInfo().GetRightCol(), 4094);
    const TPoint before = view.ViewInfo().GetTopLeftCell();
    view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    view.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(view.ViewInfo().GetTopLeftCell(), before);
    view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(view.ViewInfo().GetTopRow(), before.Y - 1);
}

// A row (column) taller than the room one step frees still comes into view, whichever way the
// user steps down: the wheel, the scroll bar's arrow or a pan.
TEST_F(SheetViewTest, EveryLineDownStepsOntoAndPastAnItemTallerThanTheRoom)
{
    // The way of stepping is a function, so that the wheel, the arrows and the pans all go through
    // the same loop.
    struct Case {
        const char* way;
        bool vertical;
        std::function<void()> step;
    };
    auto wheel = [&] {
        QWheelEvent event(QPointF(100, 100), view.viewport()->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    };
    auto arrow = [&](bool vertical) {
        // The inner function is called after arrow has returned. It therefore keeps a copy of
        // vertical, whose parameter is gone by then, and refers to the view, which lives as long
        // as the test.
        return [&, vertical] {
            (vertical ? view.verticalScrollBar() : view.horizontalScrollBar())->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        };
    };
    auto pan = [&](bool vertical) {
        return [&, vertical] {
            // Each step is a gesture of its own, so its 10 px are measured from zero. That is
            // above what either direction needs to move by one item.
            view.Pan(Qt::GestureStarted, QPointF(0, 0));
            view.Pan(Qt::GestureUpdated, vertical ? QPointF(0, -10) : QPointF(-10, 0));
        };
    };
    const Case cases[] = {
        {"wheel", true, wheel},
        {"row arrow", true, arrow(true)},
        {"column arrow", false, arrow(false)},
        {"vertical pan", true, pan(true)},
        {"horizontal pan", false, pan(false)},
    };
    // Rows of different heights, then one far taller than the view.
    sheet->RowHeader().SetScaledSize(1, 40);
    sheet->RowHeader().SetScaledSize(2, 12);
    sheet->RowHeader().SetScaledSize(3, 2000);
    sheet->ColHeader().SetScaledSize(1, 150);
    sheet->ColHeader().SetScaledSize(2, 5000);
    for (const Case& c : cases) {
        view.ViewInfo().SetTopLeftCell(0, 0);
        view.Refresh();
        auto at = [&] { return c.vertical ? view.ViewInfo().GetTopRow() : view.ViewInfo().GetLeftCol(); };
        const int tall = c.vertical ? 3 : 2;
        // The tall item must lie beyond the visible part at the start, or the test would not show
        // that stepping brings it in.
        ASSERT_LT(c.vertical ? view.ViewInfo().GetBottomRow() : view.ViewInfo().GetRightCol(), tall) << c.way;
        // At one item a step it takes four steps to pass row 3 and three to pass column 2. Six
        // leave some room, and the bound ends the loop if the view does not move.
        for (int i = 0; i < 6 && at() <= tall; ++i)
            c.step();
        EXPECT_GT(at(), tall) << c.way << ": steps past the tall item";
    }
}

// Follows the offsets of one gesture. Sideways -5 px do nothing and -6 px scroll by one column;
// from there -11 is again only 5 px away, while going back to 0 is 6 px and returns the column.
// Upwards and downwards 2 px are enough.
TEST_F(SheetViewTest, APanMovesOneItemOncePastItsThreshold)
{
    view.ViewInfo().SetTopLeftCell(5, 5);
    view.Pan(Qt::GestureStarted, QPointF(0, 0));
    view.Pan(Qt::GestureUpdated, QPointF(-5, 0));
    EXPECT_EQ(view.ViewInfo().GetLeftCol(), 5) << "5 px is not enough";
    view.Pan(Qt::GestureUpdated, QPointF(-6, 1));
    EXPECT_EQ(view.ViewInfo().GetLeftCol(), 6) << "a movement left shows what lies right";
    view.Pan(Qt::GestureUpdated, QPointF(-11, 0));
    EXPECT_EQ(view.ViewInfo().GetLeftCol(), 6) << "measured from where it last scrolled";
    view.Pan(Qt::GestureUpdated, QPointF(0, 0));
    EXPECT_EQ(view.ViewInfo().GetLeftCol(), 5);
    // Starts a new gesture, so that the vertical offsets are measured from zero.
    view.Pan(Qt::GestureStarted, QPointF(0, 0));
    view.Pan(Qt::GestureUpdated, QPointF(0, 1));
    EXPECT_EQ(view.ViewInfo().GetTopRow(), 5);
    view.Pan(Qt::GestureUpdated, QPointF(0, 2));
    EXPECT_EQ(view.ViewInfo().GetTopRow(), 4) << "vertical pans need 2 px";
}

// A commit request names the sheet it is meant for. The view compares it with the sheet it shows
// and leaves the open editor alone for another one, as the typed text belongs to the active sheet.
TEST_F(SheetViewTest, ACommitRequestForAnInactiveSheetIsIgnored)
{
    TssSheet* other = workbook.AddSheet(QStringLiteral("Other"));
    // Settles which sheet is active, whatever adding one did to that.
    workbook.ActivateSheet(sheet);
    Click(1, 1);
    Type(QStringLiteral("v"));
    ASSERT_TRUE(view.IsEditing());
    TssCommitEditEvent notMine(other);
    QApplication::sendEvent(&view, &notMine);
    EXPECT_TRUE(view.IsEditing());
    TssCommitEditEvent mine(sheet);
    QApplication::sendEvent(&view, &mine);
    EXPECT_FALSE(view.IsEditing());
    EXPECT_EQ(Text(1, 1), QStringLiteral("v"));
}

// A tool button appears if the host both enables it and has a menu for it; either alone is not
// enough. It stands 4 px to the right of the selected cell, level with its top.
TEST_F(SheetViewTest, ToolButtonsShowOnlyWhenEnabledAndGivenAMenu)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Do"));
    struct Case {
        const char* name;
        bool enabled;
        QMenu* menu;
        bool shown;
    };
    const Case cases[] = {
        {"enabled with a menu", true, &menu, true},
        {"enabled without a menu", true, nullptr, false},
        {"a menu but not enabled", false, &menu, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.ToolEnabledAnswer = c.enabled;
        host.Menu = c.menu;
        Click(2, 2);
        EXPECT_EQ(view.ToolButton(false).isVisible(), c.shown);
        EXPECT_FALSE(view.ToolButton(true).isVisible());
        if (c.shown) {
            TRect cell;
            view.ViewInfo().FindCellRect(2, 2, cell);
            EXPECT_EQ(view.ToolButton(false).pos(), QPoint(cell.Right + 4, cell.Top));
        }
    }
    host.ToolEnabledAnswer = true;
    host.Menu = &menu;
    Click(2, 2);
    Type(QStringLiteral("t"));
    ASSERT_TRUE(view.IsEditing());
    EXPECT_FALSE(view.ToolButton(false).isVisible()) << "the editor covers their place";
    // Closing the editor brings the button back without another click, so the end of an edit has
    // to place the buttons again.
    Key(Qt::Key_Escape);
    EXPECT_TRUE(view.ToolButton(false).isVisible());
    view.ViewInfo().SetTopLeftCell(10, 10);
    // The buttons are widgets of their own and do not move with the painted cells. After scrolling
    // they are placed anew, and hidden if their cell is out of view.
    view.PlaceToolButtons();
    EXPECT_FALSE(view.ToolButton(false).isVisible()) << "scrolled out of view";
}

// Puts together inputs at the edge: a text of 32767 characters, a row and a column without size, a
// listener whose events are off, and a host that throws on a click. The long text must come back
// whole, and the repaints must get through both it and the empty row and column.
TEST_F(SheetViewTest, BadInputLosesNothingAndAThrowingHostIsShown)
{
    const QString longText(32767, QLatin1Char('x'));
    Click(1, 1);
    Type(QStringLiteral("x"));
    view.TextEditor().SetText(longText);
    EXPECT_TRUE(view.EndEdit());
    EXPECT_EQ(Text(1, 1), longText);
    view.Refresh();
    view.viewport()->repaint();

    sheet->RowHeader().SetSize(2, 0);
    sheet->ColHeader().SetSize(2, 0);
    view.Refresh();
    view.viewport()->repaint();
    Click(1, 1);
    Key(Qt::Key_Down);
    Key(Qt::Key_Right);
    EXPECT_NE(Ranges().at(0).Top, 2) << "a row of 0 px is stepped over";

    // With the listener's events off, F2 and a click still do their work in the view, but nothing
    // may reach the host. They are switched on again, as the next step needs the host to be
    // called.
    workbook.Listener()->DisableEvents();
    host.Take();
    Key(Qt::Key_F2);
    Click(3, 3);
    EXPECT_TRUE(host.Take().isEmpty()) << "a muted listener asks nothing";
    workbook.Listener()->EnableEvents();

    auto errors = std::make_shared<TErrorDouble>();
    SetErrorDialogPresenter(errors);
    // The exception must not leave the event handler, since Qt does not carry exceptions through
    // its event delivery. The view catches it and passes its message to the error presenter.
    host.ThrowOnClick = true;
    Click(4, 4);
    EXPECT_EQ(errors->Shown, QStringList{"the host failed"});
}

// While the workbook is locked it refuses to change its active sheet. The tab bar has already
// moved by then, so it has to be set back, or it would name another sheet than the one shown.
TEST_F(SheetViewTest, ALockedWorkbookKeepsItsTab)
{
    TssSheet* two = workbook.AddSheet(QStringLiteral("Two"));
    workbook.ActivateTab(0);
    ASSERT_EQ(shown.TabBar()->count(), 2);
    ASSERT_EQ(shown.TabBar()->currentIndex(), 0);
    workbook.Lock();
    shown.TabBar()->setCurrentIndex(1);
    EXPECT_EQ(shown.TabBar()->currentIndex(), 0) << "the tab bar goes back";
    EXPECT_EQ(workbook.GetActiveSheet(), sheet);
    // After unlocking, the same call goes through, which shows that it was the lock that held the
    // tab.
    workbook.Unlock(TssRecalcMode::None);
    shown.TabBar()->setCurrentIndex(1);
    EXPECT_EQ(shown.TabBar()->currentIndex(), 1);
    EXPECT_EQ(workbook.GetActiveSheet(), two);
}

// The sheet tabs overlap by their slants, each drawn over the one before it
// and the selected one over both its neighbours: a click where two overlap
// goes to the one drawn on top there.
TEST_F(SheetViewTest, SheetTabsOverlapAndAClickGoesToTheTabDrawnOnTop)
{
    for (const char* name : {"Budget", "Notes", "Totals"})
        workbook.AddSheet(QString::fromLatin1(name));
    const QColor navy(0, 0, 0x80);
    // Colours have blue in the third byte, so 0x800000 is the navy defined above and not a dark
    // red.
    workbook.GetSheet(3)->SetTabColor(0x800000);
    workbook.ActivateTab(0);
    QApplication::processEvents();
    QTabBar& bar = *shown.TabBar();
    ASSERT_EQ(bar.count(), 4);
    // Where the tabs overlap, near the side they hang from.
    const auto overlapOf = [&bar](int tab) { return QPoint(bar.tabRect(tab).left() + 3, 1); };
    const auto click = [&bar](QPoint at) {
        QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    };
    // The first tab, selected, lies over the second.
    click(overlapOf(1));
    EXPECT_EQ(bar.currentIndex(), 0);
    EXPECT_EQ(workbook.GetActiveSheet(), workbook.GetSheet(0));
    // The last tab lies over the third: drawn so, and clicked so.
    const QImage drawn = bar.grab().toImage();
    QDir().mkpath(QCoreApplication::applicationDirPath() + "/screenshots");
    drawn.save(QCoreApplication::applicationDirPath() + "/screenshots/sheet-tabs.png");
    EXPECT_EQ(drawn.pixelColor(overlapOf(3)).name().toStdString(), navy.name().toStdString());
    click(overlapOf(3));
    EXPECT_EQ(bar.currentIndex(), 3);
    EXPECT_EQ(workbook.GetActiveSheet(), workbook.GetSheet(3));
    click(overlapOf(2));
    EXPECT_EQ(bar.currentIndex(), 2);

    // Each tab reaches over the next by what the painter's spacing says.
    const auto* slanted = dynamic_cast<const TssSlantedTabBar*>(&bar);
    ASSERT_NE(slanted, nullptr);
    // The spacing between tabs is negative, since they overlap; with its sign turned it is the
    // overlap in pixels.
    const int overlap =
        -TabSpacing(false, TssTabControlPainter::SlantedSides, TssTabControlPainter::SlantWidth).width();
    // QRect::right() is the last pixel inside, hence the + 1 before the start of the next tab is
    // taken away.
    for (int i = 0; i + 1 < bar.count(); ++i)
        EXPECT_EQ(slanted->TabShape(i).right() + 1 - slanted->TabShape(i + 1).left(), overlap) << i;
    // The clicks have left tab 2 selected, so it covers the start of tab 3. Tab 1 is an ordinary
    // neighbour of tab 0 now and lies over it.
    EXPECT_EQ(slanted->TabUnder(overlapOf(3)), 2) << "the selected tab";
    EXPECT_EQ(slanted->TabUnder(overlapOf(1)), 1);
}

// A click on the tabs where two overlap goes to the tab whose body is drawn
// under the pointer: the one on top, or on its slant the one beneath, whose
// body shows there; a click between two slants, on neither, selects none.
// Every pixel of every overlap is found on the tab it shows, the first tab
// selected (over the second) and each other tab over the one before it; and a
// click on each kind of pixel of each overlap selects that tab.
TEST_F(SheetViewTest, AClickOnATabsSlantGoesToTheTabDrawnThere)
{
    for (const char* name : {"Budget", "Notes", "Totals"})
        workbook.AddSheet(QString::fromLatin1(name));
    const std::vector<QColor> colours = {QColor(0xFF, 0, 0), QColor(0, 0xFF, 0), QColor(0, 0, 0xFF), QColor(0xFF, 0, 0xFF)};
    // Gives every tab a colour of its own, so that the colour of a drawn pixel tells which tab it
    // shows. Red goes into the low byte and blue into the third.
    for (int i = 0; i < 4; ++i) {
        const QColor& c = colours[size_t(i)];
        workbook.GetSheet(i)->SetTabColor(TssColor(c.red() | c.green() << 8 | c.blue() << 16));
    }
    workbook.ActivateTab(0);
    QApplication::processEvents();
    QTabBar& bar = *shown.TabBar();
    ASSERT_EQ(bar.count(), 4);
    const auto* slanted = dynamic_cast<const TssSlantedTabBar*>(&bar);
    const auto* style = dynamic_cast<const TssTabControlPainter*>(bar.style());
    ASSERT_TRUE(slanted && style);
    const QImage drawn = bar.grab().toImage();
    const int overlap = 12;
    for (int tab = 1; tab < bar.count(); ++tab) {
        const QRect step = bar.tabRect(tab);
        // Counts how many pixels of each kind have been met. Clicking on the first of a kind is
        // enough, while TabUnder is checked for all of them.
        std::map<int, int> clicked; // a tab shown (-1: none) -> pixels of it clicked
        for (int x = step.left(); x < step.left() + overlap; ++x)
            for (int y = step.top(); y <= step.bottom(); ++y) {
                const QColor pixel = drawn.pixelColor(x, y);
                const int shows = hxtest::TabShowing(pixel, colours);
                // A pixel that shows no tab may be the room between two slants or the outline of a
                // tab. The outline belongs to neither kind and is left out.
                if (shows < 0 && pixel.rgb() == style->FrameColor().rgb())
                    continue; // a tab's outline: a pixel wide
                ASSERT_EQ(slanted->TabUnder(QPoint(x, y)), shows) << "at " << x << "," << y << " on " << pixel.name().toStdString();
                if (clicked[shows]++ > 0)
                    continue;
                QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
                QApplication::processEvents();
                // In the room between the slants a click hits no tab, and the first one, selected
                // before, stays selected.
                EXPECT_EQ(bar.currentIndex(), shows < 0 ? 0 : shows) << "clicked at " << x << "," << y;
                // Back to tab 0, because the drawing was made with it selected and the order in
                // which the tabs overlap depends on the selection.
                bar.setCurrentIndex(0);
                QApplication::processEvents();
            }
        // Each overlap holds both tabs' bodies and the room between their slants.
        EXPECT_GT(clicked[tab - 1], 0) << tab;
        EXPECT_GT(clicked[tab], 0) << tab;
        EXPECT_GT(clicked[-1], 0) << tab;
    }
    EXPECT_EQ(workbook.GetActiveSheet(), workbook.GetSheet(0));
}

// A long line read right to left, with numbers and a Latin word, shows in
// the sheet as the whole line drawn where its cell's layout puts it would,
// pixel for pixel, centred, left- or right-aligned: the view painted with the
// lines, against each whole line drawn alone, clipped to its text rectangle.
TEST_F(SheetViewTest, ALongRightToLeftLineShowsAsTheWholeLineWould)
{
    const QString line = QStringLiteral(u"\u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645 2024 "
                                        u"\u0645\u0631\u062D\u0628\u0627 lorem \u0643\u062A\u0627\u0628 \u0661\u0662 ")
                             .repeated(80);
    // Over empty neighbours up to a text further on, or to the sheet's edge (a
    // line read right to left starts at its right: its other end shows on
    // the left).
    const struct {
        // Each alignment has its own row, with an empty row between. The cells of the
        // right-aligned lines are in column 3 and the others in column 1, so that the text can run
        // over empty cells, up to an "x" in columns 0 and 4 where there are neighbours.
        uint8_t align;
        bool neighbours;
    } cells[] = {{haCenter, true}, {haLeft, true}, {haRight, true}, {haLeft, false}, {haRight, false}};
    const int count = int(std::size(cells));
    for (int k = 0; k < count; ++k) {
        const int row = 1 + 2 * k;
        if (cells[k].neighbours) {
            Put(0, row, QStringLiteral("x"));
            Put(4, row, QStringLiteral("x"));
        }
        TssCellStyle(&workbook.StyleCache(), cells[k].align == haRight ? 3 : 1, row, &sheet->Cells()).SetHorzAlign(cells[k].align);
    }
    // Refresh brings the layout up to date and repaint draws at once. The image is copied, because
    // the next paint goes into the same back buffer.
    auto paint = [&] {
        view.Refresh();
        view.viewport()->repaint();
        return view.BackBuffer().copy();
    };
    // The same sheet, styles and neighbours without the long lines. It shows later which pixels
    // belong to grid lines and other texts.
    const QImage empty = paint();
    for (int k = 0; k < count; ++k)
        Put(cells[k].align == haRight ? 3 : 1, 1 + 2 * k, line);
    const QImage drawn = paint();
    int found = 0;
    const TssViewInfoData& data = view.ViewInfo().Data();
    for (int c = 1; c <= data.UsedCols; ++c)
        for (int r = 1; r <= data.UsedRows; ++r) {
            const TssInfoBrick& b = data.Bricks[size_t(c)][size_t(r)];
            // Picks the cells that hold the long line by its first line of text. The "x" cells and
            // the empty ones are passed over.
            if (b.Text.Lines.empty() || b.Text.Lines.front().Text != line)
                continue;
            ++found;
            SCOPED_TRACE("alignment " + std::to_string(b.Text.HorzAlign) + ", row " + std::to_string(r));
            // The whole line on white, clipped to its cell's text rectangle.
            const QRect clip(QPoint(b.TextRect.Left, b.TextRect.Top), QPoint(b.TextRect.Right - 1, b.TextRect.Bottom - 1));
            QImage whole(clip.size(), QImage::Format_ARGB32_Premultiplied);
            whole.fill(Qt::white);
            {
                // The block ends the painter before the pixels are read. The translation lets it
                // draw in the view's coordinates, so no position needs converting.
                QPainter painter(&whole);
                painter.translate(-clip.topLeft());
                painter.setPen(Qt::black);
                painter.setFont(b.Text.Font);
                painter.setClipRect(clip);
                const TssTextLine& at = b.Text.Lines.front();
                const QFontMetrics metrics(b.Text.Font);
                const int width = metrics.horizontalAdvance(line);
                const uint8_t align = b.Text.HorzAlign;
                // The line's X means something different for each alignment: its centre, its right
                // edge or its left edge. With X at 300 and a width of 1000, a centred line starts
                // at 300 - 500 = -200, left of the view.
                const int start = align == haCenter ? at.X - width / 2 : align == haRight ? at.X - width : at.X;
                // drawText wants the baseline, whereas the layout gives the top of the line, so
                // the ascent is added.
                painter.drawText(QPoint(start, at.Y + metrics.ascent()), line);
            }
            // Compared where the empty sheet is white: the grid lines a line
            // hides over its neighbours are the view's own.
            const QImage emptyPart = empty.copy(clip).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const QImage drawnPart = drawn.copy(clip).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const QRgb white = QColor(Qt::white).rgba();
            int ink = 0;
            int differing = 0;
            for (int y = 0; y < clip.height(); ++y) {
                const auto* e = reinterpret_cast<const QRgb*>(emptyPart.constScanLine(y));
                const auto* d = reinterpret_cast<const QRgb*>(drawnPart.constScanLine(y));
                const auto* w = reinterpret_cast<const QRgb*>(whole.constScanLine(y));
                for (int x = 0; x < clip.width(); ++x)
                    if (e[x] == white) {
                        // Counts the pixels the whole line inks. If there were next to none, two
                        // blank images would agree and the comparison would say nothing.
                        ink += w[x] != white;
                        differing += d[x] != w[x];
                    }
            }
            EXPECT_GT(ink, 200);
            EXPECT_EQ(differing, 0);
        }
    // All five cells must have been found and compared; a line missed by the search would
    // otherwise go unnoticed.
    ASSERT_EQ(found, count);
}

// The shown workbook's tab list and its tab bar are the workbook's sheets in
// order (caption with "&" doubled, visibility, colour), the active sheet's tab
// selected; the sheet shown is never one that has gone.
void ExpectTabsFollow(TssWorkbook& workbook, TssShownWorkbook& shown)
{
    // Compares three things that have to agree: the workbook's sheets, the list of tabs and the
    // tab bar. The counts come first, since the loop uses the same index for all three.
    const TssSheetTabs& tabs = shown.Tabs();
    const QTabBar& bar = *shown.TabBar();
    ASSERT_EQ(tabs.Count(), workbook.GetSheetCount());
    ASSERT_EQ(bar.count(), tabs.Count());
    for (int i = 0; i < tabs.Count(); ++i) {
        const TssSheet& sheet = *workbook.GetSheet(i);
        EXPECT_EQ(tabs.Tab(i).Caption, TssSheetTabs::CaptionOf(sheet.Name())) << i;
        EXPECT_EQ(tabs.Tab(i).Visible, sheet.IsVisible()) << i;
        EXPECT_EQ(tabs.Tab(i).Color, sheet.GetTabColor()) << i;
        EXPECT_EQ(bar.tabText(i), tabs.Tab(i).Caption) << i;
        EXPECT_EQ(bar.isTabVisible(i), sheet.IsVisible()) << i;
    }
    // A workbook without sheets has no active one, and the list of tabs gives -1 for that.
    const int active = workbook.GetSheetCount() > 0 ? workbook.IndexOfSheet(workbook.GetActiveSheet()) : -1;
    EXPECT_EQ(tabs.SelectedIndex(), active);
    if (active >= 0)
        EXPECT_EQ(bar.currentIndex(), active);
    // Looks up the shown sheet in the workbook by its address alone, so the check does not read
    // from a sheet that may be gone.
    EXPECT_TRUE(!shown.GetSheet() || workbook.IndexOfSheet(shown.GetSheet()) >= 0);
}

// The steps build on one another, and the tabs are compared after each. After the additions the
// order is "R&D", the first sheet, "C", "B"; removing the sheet at 0 takes "R&D" away, and the
// copy is put in at 1 and removed again.
TEST_F(SheetViewTest, TheTabsFollowTheWorkbook)
{
    TssSheet* copied = nullptr;
    const struct {
        const char* step;
        std::function<void()> run;
    } steps[] = {
        {"added last", [&] { workbook.AddSheet(QStringLiteral("B")); }},
        {"added first, with an ampersand", [&] { workbook.AddSheet(QStringLiteral("R&D"), 0); }},
        {"added in the middle", [&] { workbook.AddSheet(QStringLiteral("C"), 2); }},
        {"renamed", [&] { workbook.SetSheetName(workbook.FindSheet(QStringLiteral("B")), QStringLiteral("B&B")); }},
        {"coloured", [&] { workbook.GetSheet(1)->SetTabColor(0x123456); }},
        {"activated", [&] { workbook.ActivateTab(1); }},
        {"the active one hidden", [&] { workbook.GetSheet(1)->Hide(0); }},
        {"shown again", [&] { workbook.GetSheet(1)->Unhide(0); }},
        {"a sheet before the active one removed", [&] { workbook.RemoveSheet(workbook.GetSheet(0), TssRemoveSheetMode::Delete); }},
        {"copied", [&] { copied = workbook.CopySheet(*workbook.GetSheet(0), QStringLiteral("Copy"), 1); }},
        {"the shown sheet removed", [&] {
             // A new sheet is active but not yet shown.
             workbook.ActivateTab(0);
             workbook.ActivateSheet(copied);
             ASSERT_EQ(shown.GetSheet(), copied);
             workbook.RemoveSheet(copied, TssRemoveSheetMode::Delete);
             EXPECT_EQ(shown.GetSheet(), workbook.GetActiveSheet());
         }},
        {"the last sheet detached", [&] {
             // A detached sheet leaves the workbook without being deleted and belongs to the
             // caller. The pointer takes it over and deletes it when the step ends.
             std::unique_ptr<TssSheet> gone(workbook.GetSheet(workbook.GetSheetCount() - 1));
             workbook.RemoveSheet(gone.get(), TssRemoveSheetMode::Detach);
         }},
        {"cleared", [&] { workbook.Clear(); }},
        {"a sheet after clearing", [&] { workbook.AddSheet(QStringLiteral("New")); }},
    };
    ExpectTabsFollow(workbook, shown);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.run();
        ExpectTabsFollow(workbook, shown);
    }
    // The visibility is asked relative to the window, which gives what the bar itself was told.
    workbook.BeginLoading();
    EXPECT_FALSE(shown.TabBar()->isVisibleTo(&window)) << "the bar is hidden while the sheets are read";
    workbook.EndLoading();
    EXPECT_TRUE(shown.TabBar()->isVisibleTo(&window));

    // What happens to the sheets while they are read reaches the bar once, at
    // the end: each sheet added no longer rebuilds every tab before it.
    const int before = shown.TabBar()->count();
    // All three sheets go in at place 1, so the later ones push the earlier ones on: "L&3", "L2",
    // "L1". A rename, a hidden sheet and a removal follow, so the single update at the end has to
    // bring more than additions.
    workbook.BeginLoading();
    for (const char* name : {"L1", "L2", "L&3"})
        workbook.AddSheet(QString::fromLatin1(name), 1);
    workbook.SetSheetName(workbook.FindSheet(QStringLiteral("L2")), QStringLiteral("L2b"));
    workbook.GetSheet(0)->Hide(0);
    workbook.RemoveSheet(workbook.FindSheet(QStringLiteral("L1")), TssRemoveSheetMode::Delete);
    EXPECT_EQ(shown.TabBar()->count(), before) << "the bar waits for the end of the load";
    // The list of tabs keeps up with the workbook during the load; it is the bar alone that lags
    // behind.
    EXPECT_EQ(shown.Tabs().Count(), workbook.GetSheetCount());
    workbook.EndLoading();
    ExpectTabsFollow(workbook, shown);
}

// A hidden sheet is never drawn: when the active sheet is hidden a line says
// so in place of the view, in the interface language (that no sheet is
// visible, when none is), until a visible sheet is shown again.
TEST_F(SheetViewTest, NoHiddenSheetIsDrawnAndALineSaysWhenNoneIsVisible)
{
    SetLanguages(std::make_shared<TLanguageManager>());
    // The line is found by its object name, which therefore must stay as it is.
    auto* line = shown.Container()->findChild<QLabel*>(QStringLiteral("lblNoSheet"));
    ASSERT_NE(line, nullptr);
    TssSheet* two = workbook.AddSheet(QStringLiteral("Two"));
    two->Hide(1);
    workbook.ActivateTab(0);
    ASSERT_TRUE(view.isVisibleTo(&window));
    EXPECT_FALSE(line->isVisibleTo(&window));
    const struct {
        unsigned char language;
        bool otherVisible;
        const char* text;
    } cases[] = {
        {lgFrench, false, "Aucune feuille à afficher : toutes les feuilles sont masquées."},
        {lgEnglish, false, "No sheet to show: every sheet is hidden."},
        {lgFrench, true, "Cette feuille est masquée."},
        {lgEnglish, true, "This sheet is hidden."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Languages()->SetLanguage(c.language);
        // As a workbook not yet shown stores it: the workbook keeps one tab
        // visible, but a sheet may come hidden.
        two->StoreVisibility(c.otherVisible ? 0 : ssHiddenByCondition);
        // The active sheet is hidden in all the cases. Whether the other one can be seen decides
        // between the two sentences, each tried in both languages.
        sheet->StoreVisibility(ssHiddenByCondition);
        workbook.ShowActiveSheet();
        EXPECT_FALSE(view.isVisibleTo(&window));
        EXPECT_TRUE(line->isVisibleTo(&window));
        EXPECT_EQ(line->text(), QString::fromUtf8(c.text));
        // No sheet counts as shown while the line is there, so that nothing can be painted or
        // edited on the hidden one.
        EXPECT_EQ(shown.GetSheet(), nullptr);
        sheet->StoreVisibility(0);
        workbook.ShowActiveSheet();
        EXPECT_TRUE(view.isVisibleTo(&window));
        EXPECT_FALSE(line->isVisibleTo(&window));
        EXPECT_EQ(shown.GetSheet(), sheet);
    }
    // The language is put back before the manager is taken out, for the tests that come after.
    Languages()->SetLanguage(lgFrench);
    SetLanguages(nullptr);
}

// Changing the tab activates the sheet, and activating a sheet sets the tab. The single entry in
// the log shows that this circle is cut and the host hears of the change once.
TEST_F(SheetViewTest, ATabClickTellsTheHostOnce)
{
    TssSheet* two = workbook.AddSheet(QStringLiteral("Two"));
    workbook.ActivateTab(0);
    host.Take();
    shown.TabBar()->setCurrentIndex(1);
    EXPECT_EQ(workbook.GetActiveSheet(), two);
    EXPECT_EQ(shown.GetSheet(), two);
    EXPECT_EQ(host.Take(), QStringList{"ActiveSheetChanged 1"});
}

TEST_F(SheetViewTest, NextAndPreviousGoFromTheShownSheetPastHiddenOnes)
{
    TssSheet* b = workbook.AddSheet(QStringLiteral("B"));
    TssSheet* c = workbook.AddSheet(QStringLiteral("C"));
    TssSheet* d = workbook.AddSheet(QStringLiteral("D"));
    c->Hide(0);
    workbook.ActivateSheet(sheet);
    const struct {
        int direction;
        TssSheet* next;
    } cases[] = {{1, b}, {1, d}, {1, sheet}, {-1, d}, {-3, b}, {0, b}};
    // Each case goes on from the sheet the last one reached. Forward it is B, then D past the
    // hidden C, then round to the first sheet; back from there it is D. The sign of the number
    // alone counts, so -3 goes one visible sheet back, from D to B, and 0 stays.
    for (const auto& k : cases) {
        shown.ActivateAdjacentSheet(k.direction);
        EXPECT_EQ(workbook.GetActiveSheet(), k.next) << k.direction;
        EXPECT_EQ(shown.GetSheet(), k.next) << k.direction;
        EXPECT_EQ(shown.TabBar()->currentIndex(), workbook.IndexOfSheet(k.next)) << k.direction;
    }
}

TEST(ShownWorkbook, TheFirstSheetIsNamedByTheInterfaceLanguageAndShownInTheTabBar)
{
    UseFormulaEngine();
    SetLanguages(std::make_shared<TLanguageManager>());
    struct Case {
        unsigned char language;
        const char* name;
    };
    // A new workbook for each language, because the first sheet gets its name when the workbook is
    // made and the language must be set before that.
    for (const Case& c : {Case{lgFrench, "Feuil1"}, Case{lgEnglish, "Sheet1"}}) {
        Languages()->SetLanguage(c.language);
        QWidget parent;
        TssShownWorkbookFactory factory(&parent);
        TssWorkbook workbook(flEN, nullptr, &factory);
        auto& shown = static_cast<TssShownWorkbook&>(*workbook.View());
        EXPECT_EQ(workbook.GetSheet(0)->Name(), QString::fromLatin1(c.name));
        ASSERT_EQ(shown.TabBar()->count(), 1);
        EXPECT_EQ(shown.TabBar()->tabText(0), QString::fromLatin1(c.name));
        EXPECT_EQ(shown.Container()->parentWidget(), &parent);
        workbook.AddSheet(QStringLiteral("Second"));
        workbook.ShowActiveSheet();
        EXPECT_EQ(shown.TabBar()->count(), 2);
    }
    Languages()->SetLanguage(lgFrench);
    SetLanguages(nullptr);
}

// Sheets read in one load reach the bar at its end, in one batch: the bar
// then shows what it shows when the same sheets come one by one on screen,
// tab for tab (caption, hidden tabs, places and sizes), the same tab selected
// and scrolled into view, the scroll arrows shown.
TEST(ShownWorkbook, TabsReadInOneLoadShowAsTabsAddedOneByOne)
{
    UseFormulaEngine();
    // A window with a workbook of its own, so that two of them can be compared. The window is 500
    // px wide, too narrow for all the tabs, which brings out the scroll arrows.
    struct TShown {
        TShown()
        {
            window.resize(500, 300);
            window.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        }
        QWidget window;
        TssShownWorkbookFactory factory{&window};
        TssWorkbook workbook{flEN, nullptr, &factory};
        QTabBar& Bar() { return *static_cast<TssShownWorkbook&>(*workbook.View()).TabBar(); }
    };
    // Used for both workbooks, so that they differ in nothing but the load around it. With the
    // first sheet there are 121, and those at 0, 7, 14 and so on are hidden.
    const auto fill = [](TssWorkbook& workbook) {
        for (int i = 1; i <= 120; ++i)
            workbook.AddSheet(QStringLiteral("Site %1").arg(i));
        for (int i = 0; i < workbook.GetSheetCount(); i += 7)
            workbook.GetSheet(i)->Hide(0);
    };
    TShown oneByOne, loaded;
    fill(oneByOne.workbook);
    loaded.workbook.BeginLoading();
    fill(loaded.workbook);
    loaded.workbook.EndLoading();
    for (TShown* shown : {&oneByOne, &loaded}) {
        // Tab 60 is visible, as 60 is no multiple of 7, and far enough along that the bar must
        // scroll to show it.
        shown->workbook.ActivateTab(60);
        QApplication::processEvents();
    }
    QTabBar& expected = oneByOne.Bar();
    QTabBar& bar = loaded.Bar();
    ASSERT_EQ(bar.count(), expected.count());
    // Each bar scrolls as far as its own moves took it.
    const int scrolled = bar.tabRect(1).left() - expected.tabRect(1).left();
    for (int i = 0; i < bar.count(); ++i) {
        EXPECT_EQ(bar.tabText(i), expected.tabText(i)) << i;
        EXPECT_EQ(bar.isTabVisible(i), i % 7 != 0) << i;
        // A hidden tab has an empty rectangle, which is why it is compared with QRect() and not
        // with a shifted one.
        EXPECT_EQ(bar.tabRect(i), bar.isTabVisible(i) ? expected.tabRect(i).translated(scrolled, 0) : QRect()) << i;
    }
    EXPECT_EQ(bar.currentIndex(), 60);
    EXPECT_TRUE(bar.rect().intersects(bar.tabRect(60))) << "the selected tab is scrolled into view";
    EXPECT_EQ(bar.size(), expected.size());
    int arrows = 0;
    for (const QWidget* arrow : bar.findChildren<QWidget*>())
        arrows += arrow->isVisible() ? 1 : 0;
    EXPECT_GE(arrows, 2) << "the scroll arrows show";
}

} // namespace
