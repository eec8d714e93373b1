/*
 * Drives the four in-place cell editors (text, list, date and time) through simulated keys, focus
 * changes and popups, with a small host widget in the place of the sheet view. Keys that an editor
 * gives up reach the host through ForwardKey at once, whereas requests to commit are posted as
 * events and show up in the host's list after the event loop has run. The tests therefore call
 * processEvents before they look at commits, and clear the host's records before the step they
 * measure. Open starts an edit and then gives the editor the focus.
 */
#include "spreadsheet/editors/ssInplaceEditors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The view side of the editors: records the keys that leave an editor and
// the commit requests posted to it.
class TEditorHost : public QWidget, public IssInplaceEditHost {
public:
    TEditorHost() { setGeometry(50, 50, 500, 300); }
    void ForwardKey(QKeyEvent& key) override
    {
        // The key is recorded and nothing else happens: the host does not close the editor, so one
        // test can send several leaving keys in a row, and tests hide the editor themselves.
        Forwarded.push_back(key.key());
        ForwardedMods.push_back(key.modifiers());
    }
    // Commit requests are posted to this object, so they arrive in event() below.
    QObject* CommitTarget() override { return this; }
    // The address serves as the sheet's identity; the number stored in Sheet plays no part.
    const void* EditedSheet() const override { return &Sheet; }
    QRect ScrollBarFreeRect() const override { return FreeRect; }
    // A comma differs from the period of the key pressed, so the keypad test can tell that the
    // separator was asked for here.
    QChar DecimalSeparator() const override { return QLatin1Char(','); }
    bool ReadDate(const QString& text, QDate& date) const override
    {
        // One fixed form is read, with blanks around it allowed. 31/02/2026 has the right form but
        // is no day, so the date is invalid and the answer is false.
        date = QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
        return date.isValid();
    }
    QString DateText(const QDate& date) const override { return date.toString(QStringLiteral("dd/MM/yyyy")); }
    void EditTextChanged(const QString& text) override { Changes.push_back(text); }
    bool BackgroundPicture(QImage& picture, QRect& source) const override
    {
        if (Picture.isNull())
            return false;
        picture = Picture;
        source = Source;
        return true;
    }

    int Sheet = 0;
    // Narrower and lower than the 500 by 300 host by 20 pixels, as if scroll bars took the right
    // and bottom edges.
    QRect FreeRect{0, 0, 480, 280};
    std::vector<int> Forwarded;
    std::vector<Qt::KeyboardModifiers> ForwardedMods;
    std::vector<QString> Changes;
    std::vector<const void*> Commits;
    // The background picture and the part of it drawn from the host's corner.
    QImage Picture;
    QRect Source;

protected:
    bool event(QEvent* event) override
    {
        // The type is checked before the cast, since only then is the event known to be a commit
        // request. Other events go on to QWidget, which needs them for showing, painting and
        // focus.
        if (event->type() == kssCommitEditEvent) {
            Commits.push_back(static_cast<TssCommitEditEvent*>(event)->Sheet);
            return true;
        }
        return QWidget::event(event);
    }
};

// Members are destroyed in reverse order, so the editors go before the host they are built on.
// Declared the other way round, the host would delete child widgets that are members here and not
// heap objects.
class InplaceEditorsTest : public ::testing::Test {
protected:
    InplaceEditorsTest()
    {
        // The host is shown first because a child widget is not visible, and cannot hold the
        // focus, while its parent is hidden.
        host.show();
        text.move(10, 10);
        text.SetMinSize(60, 20);
    }
    void Open(IssInplaceEdit& editor, const QString& value, bool dropDown = false)
    {
        // The same value is passed as the text to restore on Esc and as the text to start with. A
        // test that needs the two to differ calls StartEdit itself.
        editor.StartEdit(value, value, dropDown);
        editor.Widget()->setFocus();
    }
    TEditorHost host;
    TssInplaceEdit text{host, &host};
    TssInplaceCombo combo{host, &host};
    TssInplaceDate date{host, &host};
    TssInplaceTime time{host, &host};
};

TEST_F(InplaceEditorsTest, TextReadsBackWithLineFeedsOnly)
{
    text.SetText(QStringLiteral("first\r\nsecond\nthird"));
    EXPECT_EQ(text.GetText(), QStringLiteral("first\nsecond\nthird"));
    text.SetCaret(2, 1);
    EXPECT_EQ(text.textCursor().position(), 6 + 2);
    text.SetSelLength(3);
    EXPECT_EQ(text.textCursor().selectedText(), QStringLiteral("con"));
    // Despite its name the call puts the caret after the last character, here position 18. Other
    // tests use it to go on typing at the end.
    text.CaretHome();
    EXPECT_EQ(text.textCursor().position(), int(text.GetText().size()));
}

TEST_F(InplaceEditorsTest, EscPutsBackTheRestoreTextInEveryEditorAndLeaves)
{
    // The list needs items that match both the restore text and the changed text, as the values
    // are looked up among them.
    combo.addItems({QStringLiteral("Oui"), QStringLiteral("Non")});
    struct Case {
        const char* name;
        IssInplaceEdit* editor;
        QString restore;
        QString changed;
    };
    const Case cases[] = {
        {"text", &text, QStringLiteral("old"), QStringLiteral("new text")},
        {"list", &combo, QStringLiteral("Oui"), QStringLiteral("Non")},
        {"date", &date, QStringLiteral("01/02/2025"), QStringLiteral("03/04/2026")},
        {"time", &time, QStringLiteral("10:30:00"), QStringLiteral("11:45:00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.Forwarded.clear();
        Open(*c.editor, c.restore);
        // The list opens by itself when its edit starts. It is closed here so that Esc is handled
        // by the editor and not by the open popup; for the other editors the call changes nothing.
        combo.hidePopup();
        c.editor->SetText(c.changed);
        // Without this check an editor that ignored SetText would pass the Esc test, because its
        // text would already be the restore text.
        ASSERT_EQ(c.editor->GetText(), c.changed);
        QTest::keyClick(c.editor->Widget(), Qt::Key_Escape);
        EXPECT_EQ(c.editor->GetText(), c.restore);
        EXPECT_EQ(host.Forwarded, std::vector<int>{Qt::Key_Escape});
        c.editor->Widget()->hide();
    }
}

TEST_F(InplaceEditorsTest, TabEnterAndPageDownLeaveEveryEditorAndTabNeverMovesTheFocus)
{
    QLineEdit neighbour(&host); // a focus-chain target Tab must not reach
    neighbour.show();
    IssInplaceEdit* editors[] = {&text, &combo, &date, &time};
    for (IssInplaceEdit* editor : editors) {
        SCOPED_TRACE(editor->Widget()->metaObject()->className());
        Open(*editor, QString());
        combo.hidePopup();
        // Cleared after the edit has started, so that only the keys sent below are counted.
        host.Forwarded.clear();
        QTest::keyClick(editor->Widget(), Qt::Key_Tab);
        QTest::keyClick(editor->Widget(), Qt::Key_Backtab, Qt::ShiftModifier);
        // Five keys are sent but four are expected: Ctrl+Tab is neither forwarded nor allowed to
        // move the focus.
        QTest::keyClick(editor->Widget(), Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyClick(editor->Widget(), Qt::Key_Return);
        QTest::keyClick(editor->Widget(), Qt::Key_PageDown);
        EXPECT_EQ(host.Forwarded,
                  (std::vector<int>{Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Return, Qt::Key_PageDown}));
        EXPECT_FALSE(neighbour.hasFocus());
        editor->Widget()->hide();
    }
    EXPECT_EQ(text.GetText(), QString()) << "Enter and Tab type nothing";
}

TEST_F(InplaceEditorsTest, AltEnterBreaksTheLineWhereTheCaretIs)
{
    struct Case {
        const char* name;
        QString start;
        int caret;
        QString after;
        int caretLine; // of the caret after the break
        int caretColumn;
    };
    // Positions count the line feed as one character, so in "ab\ncd" position 2 is the end of the
    // first line and 3 the start of the second. A break at either gives the same text, and the
    // caret's line, 1 or 2, is what tells the two cases apart.
    const Case cases[] = {
        {"end of a line adds an empty line after it", QStringLiteral("ab\ncd"), 2, QStringLiteral("ab\n\ncd"), 1, 0},
        {"column 0 adds an empty line before", QStringLiteral("ab\ncd"), 3, QStringLiteral("ab\n\ncd"), 2, 0},
        {"inside a line splits it", QStringLiteral("abcd"), 2, QStringLiteral("ab\ncd"), 1, 0},
        {"an empty editor", QString(), 0, QStringLiteral("\n"), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(text, c.start);
        // textCursor returns a copy, so the new position takes effect only when the cursor is set
        // back into the editor.
        QTextCursor cursor = text.textCursor();
        cursor.setPosition(c.caret);
        text.setTextCursor(cursor);
        host.Forwarded.clear();
        QTest::keyClick(&text, Qt::Key_Return, Qt::AltModifier);
        EXPECT_EQ(text.GetText(), c.after);
        EXPECT_EQ(text.textCursor().blockNumber(), c.caretLine);
        EXPECT_EQ(text.textCursor().positionInBlock(), c.caretColumn);
        // With Alt the Enter key belongs to the editor; a forwarded one would end the edit.
        EXPECT_TRUE(host.Forwarded.empty());
    }
}

TEST_F(InplaceEditorsTest, ASplitLineKeepsTheEditorsSizeUntilTheNextChange)
{
    Open(text, QStringLiteral("a fairly long line of text"));
    const QSize before = text.size();
    QTextCursor cursor = text.textCursor();
    // Position 8 is right after "a fairly", so the break leaves two lines that are both shorter
    // than the original.
    cursor.setPosition(8);
    text.setTextCursor(cursor);
    QTest::keyClick(&text, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(text.size(), before);
    // The typed character makes the editor fit itself again: the text is now narrower than the
    // single line was, and two lines high.
    QTest::keyClick(&text, Qt::Key_X);
    EXPECT_LT(text.width(), before.width());
    EXPECT_GT(text.height(), before.height());
}

TEST_F(InplaceEditorsTest, ArrowsLeaveTheTextEditorOnlyAtItsEdges)
{
    struct Case {
        const char* name;
        bool arrowsLeave;
        int caret; // in "ab\ncd\nef"
        Qt::Key key;
        bool leaves;
    };
    // In "ab\ncd\nef" the lines cover positions 0 to 2, 3 to 5 and 6 to 8. Left and Right leave at
    // a line's edge when ArrowsLeave is set, even on the middle line. Up and Down leave from the
    // first and last line with the flag clear, since no line is left to move to.
    const Case cases[] = {
        {"Left at column 0 of line 2, flag clear", false, 3, Qt::Key_Left, false},
        {"Left at column 0 of line 2, flag set", true, 3, Qt::Key_Left, true},
        {"Left inside a line, flag set", true, 4, Qt::Key_Left, false},
        {"Right at a line's end, flag set", true, 5, Qt::Key_Right, true},
        {"Right at a line's end, flag clear", false, 5, Qt::Key_Right, false},
        {"Up on the first line", false, 1, Qt::Key_Up, true},
        {"Up on the second line", false, 4, Qt::Key_Up, false},
        {"Down on the last line", false, 7, Qt::Key_Down, true},
        {"Down on the second line", false, 4, Qt::Key_Down, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(text, QStringLiteral("ab\ncd\nef"));
        text.ArrowsLeave = c.arrowsLeave;
        QTextCursor cursor = text.textCursor();
        cursor.setPosition(c.caret);
        text.setTextCursor(cursor);
        host.Forwarded.clear();
        QTest::keyClick(&text, c.key);
        EXPECT_EQ(!host.Forwarded.empty(), c.leaves);
    }
}

TEST_F(InplaceEditorsTest, TheKeypadDecimalKeyTypesTheWorkbooksSeparator)
{
    Open(text, QStringLiteral("3"));
    // Moves the caret behind the "3", so that the separator and the 5 are appended.
    text.CaretHome();
    QTest::keyClick(&text, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClick(&text, Qt::Key_5);
    EXPECT_EQ(text.GetText(), QStringLiteral("3,5"));
    // The host is told of the text while it is typed, and the last report has to match what the
    // editor holds.
    EXPECT_EQ(host.Changes.back(), QStringLiteral("3,5"));
}

TEST_F(InplaceEditorsTest, LosingTheFocusPostsOneCommitRequestUnlessTold)
{
    QLineEdit other(&host);
    other.show();
    Open(text, QStringLiteral("x"));
    // Runs whatever opening the editor left in the queue before the focus moves on.
    QApplication::processEvents();
    other.setFocus();
    QApplication::processEvents();
    // Exactly one entry is expected, so a second request for the same loss of focus would fail
    // here.
    EXPECT_EQ(host.Commits, std::vector<const void*>{&host.Sheet});

    host.Commits.clear();
    // Set before the focus moves, because the request is posted at the moment the focus is lost.
    text.SetNoExitNotice(true);
    text.setFocus();
    other.setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(host.Commits.empty());
}

TEST_F(InplaceEditorsTest, TheTextEditorFitsItsTextInsideTheFreeArea)
{
    Open(text, QStringLiteral("x"));
    // The cell is 60 wide and 20 high, and the editor comes out one pixel wider than it.
    EXPECT_EQ(text.size(), QSize(61, 20)) << "never below the cell";
    text.SetText(QStringLiteral("a line that is much wider than the cell it edits"));
    const int wide = text.width();
    EXPECT_GT(wide, 61);
    text.SetText(QStringLiteral("one\ntwo\nthree\nfour"));
    EXPECT_GT(text.height(), 20);
    // The free area ends the editor; a text that reaches it wraps when the edit starts.
    host.FreeRect = QRect(0, 0, 120, 280);
    // The editor's left edge is at 10, so a right edge of 120, which Qt counts as part of the
    // widget, means a width of 111. Too little for this text, hence the wrapping.
    text.StartEdit(QString(), QStringLiteral("a line that is much wider than the cell it edits"), false);
    EXPECT_EQ(text.geometry().right(), 120);
    EXPECT_EQ(text.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // Wrapping is decided anew when an edit starts; a short text after a long one must not inherit
    // it.
    text.StartEdit(QString(), QStringLiteral("short"), false);
    EXPECT_EQ(text.lineWrapMode(), QPlainTextEdit::NoWrap);
}

// Over the host's background picture the text editor of a cell without a
// fill of its own shows the part of the picture beneath it, as the host shows
// it around the editor; with a fill colour, or without a picture, it shows
// its colour.
TEST_F(InplaceEditorsTest, OverABackgroundPictureTheTextEditorShowsThePictureBeneathIt)
{
    // Neighbouring pixels differ in colour, so a background drawn even one pixel out of place is
    // noticed.
    QImage picture(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    // The source does not start at the picture's corner, so its offset has to be added to the
    // editor's own place in the host. The host's point (45, 55) shows the picture's pixel (75,
    // 75).
    const QRect source(30, 20, 480, 280);
    const QColor yellow(255, 255, 0);
    // A white base colour stands for a cell without a fill of its own, and any other colour covers
    // the picture.
    const struct {
        const char* Name;
        bool WithPicture;
        QColor Fill;
        bool ShowsPicture;
    } cases[] = {
        {"picture, automatic fill", true, Qt::white, true},
        {"picture, fill colour", true, yellow, false},
        {"no picture", false, Qt::white, false},
    };
    text.move(40, 50);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        host.Picture = c.WithPicture ? picture : QImage();
        host.Source = source;
        QPalette palette = text.palette();
        // The fill reaches the editor as the palette's Base colour, so it is set before the edit
        // starts.
        palette.setColor(QPalette::Base, c.Fill);
        text.setPalette(palette);
        text.SetMinSize(120, 40);
        Open(text, QStringLiteral("ab"));
        const QImage shown = text.viewport()->grab().toImage();
        // The viewport's origin is mapped to the host and not taken from move(), so a frame or
        // margin around the viewport is included.
        const QPoint origin = text.viewport()->mapTo(&host, QPoint(0, 0));
        // Right of and below the text, where only the background shows.
        for (const QPoint at : {QPoint(shown.width() - 3, shown.height() - 3), QPoint(shown.width() / 2, shown.height() - 5)}) {
            const QColor expected = c.ShowsPicture ? picture.pixelColor(source.topLeft() + origin + at) : c.Fill;
            // name() yields red, green and blue without alpha, so the comparison is about the
            // visible colour.
            EXPECT_EQ(shown.pixelColor(at).name().toStdString(), expected.name().toStdString()) << at.x() << "," << at.y();
        }
        text.hide();
    }
}

TEST_F(InplaceEditorsTest, CaretFromPointFindsTheCharacterAndLine)
{
    Open(text, QStringLiteral("abcdef\nxy"));
    const QFontMetrics metrics(text.font());
    const int lineHeight = metrics.size(0, QStringLiteral("Wg")).height();
    // -1 is no valid answer for either value, so an output that was not written shows up.
    int character = -1, line = -1;
    text.CaretFromPoint(0, 40, character, line);
    EXPECT_EQ(std::pair(character, line), std::pair(0, 0));
    // Two pixels past the width of "abc" is closer to the gap after the c than to the next one, so
    // the caret belongs at 3.
    text.CaretFromPoint(metrics.horizontalAdvance(QStringLiteral("abc")) + 2, 1, character, line);
    EXPECT_EQ(std::pair(character, line), std::pair(3, 0));
    text.CaretFromPoint(400, lineHeight + 1, character, line);
    EXPECT_EQ(std::pair(character, line), std::pair(2, 1)) << "past a line's end: its length";
    text.CaretFromPoint(5, lineHeight * 9, character, line);
    EXPECT_EQ(line, 1) << "below the text: the last line";
}

TEST_F(InplaceEditorsTest, TheListOpensOnStartAndAChosenItemCommits)
{
    combo.addItems({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
    // No drop-down flag is passed: the list opens on start without it, unlike the calendar.
    Open(combo, QStringLiteral("Alpha"));
    EXPECT_TRUE(combo.IsListOpen());
    EXPECT_TRUE(host.Commits.empty()) << "opening is not choosing";
    // A lower-case g finds "Gamma", so the search does not depend on case.
    combo.SearchTyped(QLatin1Char('g'));
    EXPECT_EQ(combo.view()->currentIndex().row(), 2) << "the typed character reaches the open list";
    // The key goes to the list's view, which handles the keyboard while the popup is open.
    QTest::keyClick(combo.view(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(combo.GetText(), QStringLiteral("Gamma"));
    EXPECT_FALSE(combo.IsListOpen());
    EXPECT_EQ(host.Commits, std::vector<const void*>{&host.Sheet});
}

TEST_F(InplaceEditorsTest, TheCalendarCancelledPutsBackTheDateAndHidesTheEditor)
{
    Open(date, QStringLiteral("01/02/2025"), true);
    ASSERT_TRUE(date.IsCalendarOpen());
    // Changes the text while the calendar is open, so that the cancel below has something to undo.
    date.SetText(QStringLiteral("05/06/2027"));
    QTest::keyClick(date.Calendar(), Qt::Key_Escape);
    EXPECT_FALSE(date.IsCalendarOpen());
    EXPECT_FALSE(date.isVisible());
    EXPECT_EQ(date.GetText(), QStringLiteral("01/02/2025"));

    Open(date, QStringLiteral("01/02/2025"), false);
    EXPECT_FALSE(date.IsCalendarOpen()) << "no calendar without the drop-down flag";
    date.DropDown();
    ASSERT_TRUE(date.IsCalendarOpen());
    host.Commits.clear();
    // Emitting the signal takes the place of a mouse click, which would need the day's position in
    // the grid.
    emit date.Calendar()->clicked(QDate(2025, 2, 14));
    QApplication::processEvents();
    EXPECT_EQ(date.GetText(), QStringLiteral("14/02/2025"));
    EXPECT_FALSE(date.IsCalendarOpen());
    EXPECT_FALSE(host.Commits.empty());
}

TEST_F(InplaceEditorsTest, AnEmptyDateOpensEmptyAndAHiddenEditorTakesItsCalendar)
{
    Open(date, QString(), true);
    // Both the visible line and the value read back are checked, as an editor could show a default
    // date and still report no value.
    EXPECT_TRUE(date.text().isEmpty()) << date.text().toStdString();
    EXPECT_EQ(date.GetText(), QString());
    ASSERT_TRUE(date.IsCalendarOpen());
    host.Commits.clear();
    // The calendar is a popup of its own, so hiding the editor has to close it as well or it would
    // stay on the screen.
    date.hide();
    EXPECT_FALSE(date.IsCalendarOpen());
    Open(time, QString());
    EXPECT_TRUE(time.text().isEmpty()) << time.text().toStdString();
}

// A day chosen in the calendar of an empty date editor, with the mouse or
// with the arrows and Enter, is the editor's value.
TEST_F(InplaceEditorsTest, ADayChosenInTheCalendarOfAnEmptyDateIsItsValue)
{
    const struct { const char* name; bool keys; } cases[] = {{"mouse", false}, {"arrows and Enter", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(date, QString(), true);
        ASSERT_TRUE(date.IsCalendarOpen());
        host.Commits.clear();
        // Selecting a day from code is the starting point for both cases and does not choose it.
        // The mouse case then clicks the 25th, while the keys go one day right from the 24th, so
        // both end on 25/11/2026.
        date.Calendar()->setSelectedDate(QDate(2026, 11, 24));
        if (c.keys) {
            // The calendar's days are shown by an inner item view that takes the keys, and it is
            // looked up by type.
            QWidget* grid = date.Calendar()->findChild<QAbstractItemView*>();
            ASSERT_NE(grid, nullptr);
            QTest::keyClick(grid, Qt::Key_Right);
            QTest::keyClick(grid, Qt::Key_Return);
        } else {
            emit date.Calendar()->clicked(QDate(2026, 11, 25));
        }
        QApplication::processEvents();
        EXPECT_FALSE(date.IsCalendarOpen());
        EXPECT_EQ(date.GetText(), QStringLiteral("25/11/2026"));
        EXPECT_FALSE(host.Commits.empty());
    }
    // Up on an empty date starts from today.
    Open(date, QString());
    QTest::keyClick(&date, Qt::Key_Up);
    EXPECT_EQ(date.GetText(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
}

// A click on a day first takes the focus from the editor into its calendar:
// that is no end of the edit, the day clicked is.
TEST_F(InplaceEditorsTest, TheFocusGoingIntoTheCalendarDoesNotEndTheEdit)
{
    Open(date, QStringLiteral("19/11/2026"), true);
    ASSERT_TRUE(date.IsCalendarOpen());
    host.Commits.clear();
    // The event is built by hand and sent straight to the editor, so the result does not depend on
    // which window is active. It is used again below with the calendar closed.
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(&date, &out);
    QApplication::processEvents();
    EXPECT_TRUE(host.Commits.empty());
    EXPECT_TRUE(date.IsCalendarOpen());
    emit date.Calendar()->clicked(QDate(2026, 11, 18));
    QApplication::processEvents();
    EXPECT_EQ(date.GetText(), QStringLiteral("18/11/2026"));
    // One request for the chosen day, and none for the loss of focus before it.
    EXPECT_EQ(host.Commits.size(), 1u);
    // Closed, the editor losing the focus ends the edit as before.
    Open(date, QStringLiteral("19/11/2026"));
    host.Commits.clear();
    QApplication::sendEvent(&date, &out);
    QApplication::processEvents();
    EXPECT_EQ(host.Commits.size(), 1u);
    date.hide();
}

// A list that offers no item for the cell's value, or from which nothing was
// chosen, keeps the value it opened with.
TEST_F(InplaceEditorsTest, AListWithNothingChosenKeepsItsValue)
{
    // With an empty list there is nothing to select, so the opening value has to be kept apart
    // from the list's current item.
    Open(combo, QStringLiteral("Moyenne"));
    combo.hidePopup();
    EXPECT_EQ(combo.GetText(), QStringLiteral("Moyenne")) << "no items at all";
    combo.addItems({QStringLiteral("Haute"), QStringLiteral("Basse")});
    Open(combo, QStringLiteral("Moyenne"));
    combo.hidePopup();
    // The value is not among the items, so no item may be preselected; falling back to the first
    // would turn an untouched cell into "Haute".
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.GetText(), QStringLiteral("Moyenne"));
    // Once an item is current, it takes precedence over the value the list opened with.
    combo.setCurrentIndex(0);
    EXPECT_EQ(combo.GetText(), QStringLiteral("Haute"));
    combo.hide();
}

TEST_F(InplaceEditorsTest, TimeSpinsWrapAndAnEmptyTimeReadsAsNoValue)
{
    Open(time, QStringLiteral("23:10:00"));
    // Places the caret in the hours, so Up goes from 23 to 00 while the minutes stay at 10 and no
    // other part is carried.
    time.CaretHome();
    QTest::keyClick(&time, Qt::Key_Up);
    EXPECT_EQ(time.GetText(), QStringLiteral("00:10:00"));
    time.SetNull();
    EXPECT_EQ(time.GetText(), QString());
    // Text that cannot be read as a time gives no value and does not raise; the editor is null
    // afterwards.
    time.SetText(QStringLiteral("not a time"));
    EXPECT_EQ(time.GetText(), QString());
    EXPECT_TRUE(time.IsNull());
}

TEST_F(InplaceEditorsTest, AKeyTypedAsADateOrTimeEditorOpensReachesIt)
{
    Open(time, QStringLiteral("10:30:00"));
    time.CaretHome();
    // Selects the two digits of the hour, so the 9 replaces them instead of being added.
    time.SetSelLength(2);
    // The key is posted, not sent, to arrive as it would when typed while the editor is still
    // opening. The event queue takes ownership of the event and deletes it, so it has to come from
    // new.
    QCoreApplication::postEvent(&time, new QKeyEvent(QEvent::KeyPress, Qt::Key_9, Qt::NoModifier, QStringLiteral("9")));
    QApplication::processEvents();
    EXPECT_TRUE(time.GetText().startsWith(QStringLiteral("09"))) << time.GetText().toStdString();

    // The view empties the date's line before it hands the character on.
    Open(date, QStringLiteral("01/02/2025"));
    date.SetNull();
    QCoreApplication::postEvent(&date, new QKeyEvent(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7")));
    QApplication::processEvents();
    // A lone 7 is no date, and still GetText returns it as typed instead of an empty value.
    EXPECT_EQ(date.GetText(), QStringLiteral("7"));
}

// A date is typed whole, as the user types it: the line holds every
// character, whatever the text reads as, and the calendar, open or not, takes
// none of them. What the text means is the commit's to say.
TEST_F(InplaceEditorsTest, ADateTypedKeyByKeyIsTheTextTyped)
{
    // Of these the host's ReadDate accepts just the first; the others have another form or, like
    // 31/02/2026, name no day. All must come back unchanged.
    const QString typed[] = {QStringLiteral("15/03/2027"), QStringLiteral("15/3/27"), QStringLiteral("31/02/2026"),
                             QStringLiteral("15032027"), QStringLiteral("15-03-2027"), QStringLiteral("15.03.2027")};
    // Inside the loop this name hides the fixture's text editor.
    for (const QString& text : typed) {
        SCOPED_TRACE(text.toStdString());
        Open(date, QStringLiteral("19/11/2026"));
        // With the whole date selected, the first character replaces it and the line holds nothing
        // but the typed text.
        date.selectAll();
        QTest::keyClicks(&date, text);
        EXPECT_EQ(date.GetText(), text);
        EXPECT_EQ(date.text(), text);
        date.hide();
    }
    // The calendar open (F2 and Alt+Down open it): the first character
    // closes it and starts the line over, the edit goes on in the line.
    for (const QString& text : typed) {
        SCOPED_TRACE(text.toStdString());
        Open(date, QStringLiteral("19/11/2026"), true);
        ASSERT_TRUE(date.IsCalendarOpen());
        QApplication::processEvents(); // the end of the edit before
        host.Commits.clear();
        QWidget* grid = date.Calendar()->findChild<QAbstractItemView*>();
        ASSERT_NE(grid, nullptr);
        // The first key goes to the grid, which has the keyboard while the calendar is open, and
        // must find its way to the line.
        QTest::keyClick(grid, text.at(0).toLatin1());
        QApplication::processEvents();
        EXPECT_FALSE(date.IsCalendarOpen());
        ASSERT_TRUE(date.isVisible());
        // A key typed quickly may still come to the closed calendar: it is the line's.
        QTest::keyClick(grid, text.at(1).toLatin1());
        // The line has the keyboard again (the view's window is the active one in the program).
        QTest::keyClicks(&date, text.mid(2));
        EXPECT_EQ(date.GetText(), text);
        EXPECT_TRUE(host.Commits.empty()) << "the typing is no end of the edit";
        // So is a late Enter: it commits the line, never the calendar's day.
        host.Forwarded.clear();
        // Forwarded like an Enter in the line itself. Were it to choose the calendar's day, the
        // typed text would be overwritten.
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_EQ(host.Forwarded, std::vector<int>{Qt::Key_Return});
        EXPECT_EQ(date.GetText(), text);
        date.hide();
    }
    // Emptied, the line is no value; Up then starts from today.
    Open(date, QStringLiteral("19/11/2026"));
    date.selectAll();
    // Deleting all the text leaves the editor null, the same state as after SetNull.
    QTest::keyClick(&date, Qt::Key_Delete);
    EXPECT_EQ(date.GetText(), QString());
    EXPECT_TRUE(date.IsNull());
    QTest::keyClicks(&date, QStringLiteral("  "));
    EXPECT_EQ(date.GetText(), QString()) << "blanks are no date either";
    date.SetText(QStringLiteral("19/11/2026"));
    // On a line that reads as a date, Up steps one day forward, from the 19th to the 20th.
    QTest::keyClick(&date, Qt::Key_Up);
    EXPECT_EQ(date.GetText(), QStringLiteral("20/11/2026"));
    date.SetText(QStringLiteral("no date"));
    QTest::keyClick(&date, Qt::Key_Up);
    EXPECT_EQ(date.GetText(), QStringLiteral("no date")) << "a text that is no date is not stepped";
    // The calendar opens on the day the line reads.
    date.SetText(QStringLiteral("15/03/2027"));
    date.DropDown();
    ASSERT_TRUE(date.IsCalendarOpen());
    EXPECT_EQ(date.Calendar()->selectedDate(), QDate(2027, 3, 15));
    date.hide();
}

} // namespace
