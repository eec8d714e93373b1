// The client table picker: its entries, selection by exact name, the wheel
// and paste of its list, read-only mode, the magnifier's square and the
// look-alike list views draw.
#include "CompartmentsTestSupport.h"

#include "forms/compartments/HxClientTableComboBox.h"
#include "forms/compartments/HxViewTableDataForm.h"
#include "support/gui/ReadableWidgets.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QTreeWidget>
#include <QWheelEvent>

namespace {

// Four entries whose order the tests rely on: they are found by position, and a picker with an
// empty first entry holds each of them one place further down. They cover a table, a view, an
// entry of no kind and a name with markup.
std::unique_ptr<THxClientDatabase> SampleDatabase()
{
    return MakeDatabase({{hxctTable, "ENTITES", {QStringLiteral("CODE")}},
                         {hxctView, "V_TOTAL", {QStringLiteral("TOTAL")}},
                         {hxctNone, "UNKNOWN_KIND", {QStringLiteral("X")}},
                         {hxctTable, "<b>BUDGET</b>", {QStringLiteral("MONTANT")}}});
}

// The entry texts in list order. The empty entry comes out as an empty string, so its presence and
// place are compared too.
QStringList Entries(const THxClientTableComboBox& picker)
{
    QStringList out;
    for (int i = 0; i < picker.ItemCount(); ++i)
        out << picker.Combo()->itemText(i);
    return out;
}

TEST(TablePicker, FiltersKeepTheDatabaseOrder)
{
    TFormTestEnvironment env;
    TScopedStatusImages images;
    const auto database = SampleDatabase();
    QWidget owner;
    THxClientTableComboBox picker(&owner, false);
    // The entry of kind hxctNone passes neither the table nor the view filter and shows up under
    // ctfAll alone.
    const struct {
        bool WithEmpty;
        int Filter;
        QStringList Expected;
    } cases[] = {
        {true, ctfTables, {QString(), QStringLiteral("ENTITES"), QStringLiteral("<b>BUDGET</b>")}},
        {false, ctfViews, {QStringLiteral("V_TOTAL")}},
        {false, ctfAll, {QStringLiteral("ENTITES"), QStringLiteral("V_TOTAL"), QStringLiteral("UNKNOWN_KIND"), QStringLiteral("<b>BUDGET</b>")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Filter);
        // The same picker is filled again in each case, so the expected lists also prove that
        // SetTables replaces the old entries and leaves no table selected.
        picker.SetTables(database.get(), c.WithEmpty, c.Filter);
        EXPECT_EQ(Entries(picker), c.Expected);
        EXPECT_EQ(picker.GetSelectedTable(), nullptr);
    }
    picker.SetTables(database.get(), true, ctfAll);
    // The empty entry has no image and no table; the others their kind's image.
    EXPECT_TRUE(picker.Combo()->itemIcon(0).isNull());
    EXPECT_FALSE(picker.Combo()->itemIcon(1).isNull());
    picker.Combo()->setCurrentIndex(0);
    EXPECT_EQ(picker.GetSelectedTable(), nullptr);
    EXPECT_EQ(picker.GetSelectedTableName(), QString());
    // Entry 4 is the database's table 3, because the empty entry takes place 0.
    picker.Combo()->setCurrentIndex(4);
    // Compared by address: the picker hands out the database's own object, not a copy. The
    // database is declared before the picker and so outlives it.
    EXPECT_EQ(picker.GetSelectedTable(), database->GetTable(3));
    EXPECT_EQ(picker.GetSelectedTableName(), QStringLiteral("<b>BUDGET</b>"));
    // Markup in a name is shown as typed.
    EXPECT_EQ(picker.Combo()->currentText(), QStringLiteral("<b>BUDGET</b>"));
    // At the width it asks for, the list shows its entry whole, image and all,
    // beside the magnifier.
    picker.resize(picker.NeededWidth(), picker.height());
    owner.show();
    QApplication::processEvents();
    // Joined into one string so that a failure prints the lists that are cut.
    EXPECT_EQ(CutCombos(owner).join(u'\n').toStdString(), "");
    // The magnifier's area is as wide as the combo box is high.
    EXPECT_EQ(picker.ViewDataRect().width(), picker.Combo()->height());
    owner.hide();
    picker.Clear();
    EXPECT_EQ(picker.GetSelectedTable(), nullptr);
}

TEST(TablePicker, SelectsByExactNameAndFiresChangeOnlyWhenAsked)
{
    TFormTestEnvironment env;
    const auto database = SampleDatabase();
    QWidget owner;
    // The second argument is true here and false in the other tests; it gives the combo box
    // without a frame that is checked at the end.
    THxClientTableComboBox picker(&owner, true);
    int changes = 0;
    picker.SetOnChange([&] { ++changes; });
    picker.SetTables(database.get(), true, ctfAll);
    picker.SelectTable(QStringLiteral("V_TOTAL"));
    EXPECT_EQ(picker.GetSelectedTableName(), QStringLiteral("V_TOTAL"));
    // The name differs from ENTITES in case alone. A name that is not found clears the selection,
    // it does not keep V_TOTAL.
    picker.SelectTable(QStringLiteral("entites"));
    EXPECT_EQ(picker.GetSelectedTable(), nullptr);
    EXPECT_EQ(picker.Combo()->currentIndex(), -1);
    // Neither filling the list nor the two SelectTable calls, found or not, count as a change.
    EXPECT_EQ(changes, 0);
    picker.FireChange();
    EXPECT_EQ(changes, 1);
    // A user's choice fires it.
    picker.Combo()->setCurrentIndex(1);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(picker.Combo()->hasFrame());
}

TEST(TablePicker, TheWheelTurnsOnlyAnOpenListAndPasteSelectsAMatch)
{
    TFormTestEnvironment env;
    const auto database = SampleDatabase();
    QWidget owner;
    THxClientTableComboBox picker(&owner, false);
    picker.SetTables(database.get(), false, ctfAll);
    picker.SelectTable(QStringLiteral("V_TOTAL"));
    // One notch each way. V_TOTAL is the second of four entries, so a closed list that reacted
    // could move in either direction and would be noticed.
    for (const int delta : {-120, 120}) {
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(picker.Combo(), &wheel);
        EXPECT_EQ(picker.GetSelectedTableName(), QStringLiteral("V_TOTAL"));
    }
    // Paste through the keyboard, as the user does.
    QApplication::clipboard()->setText(QStringLiteral("ENTITES\n"));
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(picker.Combo(), &paste);
    EXPECT_EQ(picker.GetSelectedTableName(), QStringLiteral("ENTITES"));
    // Text that matches no entry leaves the selection alone, where SelectTable would clear it.
    // Case counts here too.
    for (const char* text : {"entites", "NOPE", ""}) {
        picker.Combo()->PasteText(QString::fromLatin1(text));
        EXPECT_EQ(picker.GetSelectedTableName(), QStringLiteral("ENTITES")) << text;
    }
    // Read-only stops both ways of changing the choice shown here, the paste and the opening of
    // the list.
    picker.SetReadOnly(true);
    picker.Combo()->PasteText(QStringLiteral("V_TOTAL"));
    EXPECT_EQ(picker.GetSelectedTableName(), QStringLiteral("ENTITES"));
    picker.DropDown(true);
    EXPECT_FALSE(picker.Combo()->Dropped());
    picker.SetReadOnly(false);
    // Counts the closings: one for DropDown(false) and one more for Tab further down.
    int closeUps = 0;
    picker.SetOnCloseUp([&] { ++closeUps; });
    picker.DropDown(true);
    EXPECT_TRUE(picker.Combo()->Dropped());
    picker.DropDown(false);
    EXPECT_FALSE(picker.Combo()->Dropped());
    EXPECT_EQ(closeUps, 1);
    // Tab in the open list takes the highlighted entry and closes the list.
    picker.DropDown(true);
    // This moves the highlight in the popup's view and leaves the combo box's own choice as it
    // was. With no empty entry, row 1 is V_TOTAL.
    picker.Combo()->view()->setCurrentIndex(picker.Combo()->model()->index(1, 0));
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // Sent to the view, which receives the keys while the list is open.
    QApplication::sendEvent(picker.Combo()->view(), &tab);
    EXPECT_EQ(picker.GetSelectedTableName(), QStringLiteral("V_TOTAL"));
    EXPECT_FALSE(picker.Combo()->Dropped());
    EXPECT_EQ(closeUps, 2);
}

TEST(TablePicker, TheMagnifierShowsTheRowsOnlyWithASessionAndATable)
{
    TFormTestEnvironment env;
    TDemoOracle server;
    ASSERT_EQ(server.Start(), QString());
    std::unique_ptr<THxSession> session = server.Logon(QStringLiteral("gestion"), QStringLiteral("Gestion#2026"));
    ASSERT_NE(session, nullptr);
    const auto database = SampleDatabase();
    QWidget owner;
    owner.resize(400, 100);
    THxClientTableComboBox picker(&owner, false);
    picker.resize(300, picker.height());
    picker.SetTables(database.get(), true, ctfAll);
    THxSession* given = nullptr;
    // Moves to the centre of the magnifier and clicks there. It returns whether the hand cursor
    // was shown, read before the press because the click may open a modal window.
    const auto click = [&] {
        const QPointF at = picker.ViewDataRect().center();
        QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&picker, &move);
        const bool hand = picker.cursor().shape() == Qt::PointingHandCursor;
        QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&picker, &press);
        QApplication::sendEvent(&picker, &release);
        return hand;
    };
    // Marked after the logon, so that Codes() lists what the clicks cause and nothing else.
    server.Mark();
    {
        // Counts modal windows that try to open while it lives. It has its own block so that it is
        // gone before the click that must open one.
        TModalRefuser refuser;
        // No handler, then no session, then no table.
        picker.SelectTable(QStringLiteral("ENTITES"));
        EXPECT_FALSE(click());
        // The handler is now there but still hands out a null session, as `given` is set two lines
        // further down.
        picker.OnGetSession = [&](THxClientTableComboBox*, THxSession*& s) { s = given; };
        EXPECT_FALSE(click());
        given = session.get();
        // Selects the empty entry: with a session at last, it is the table that is missing.
        picker.SelectTable(QString());
        EXPECT_FALSE(click());
        EXPECT_EQ(refuser.Refused(), 0);
    }
    EXPECT_TRUE(server.Codes().empty());
    picker.SelectTable(QStringLiteral("ENTITES"));
    QString caption;
    // Registered before the click, since the modal window runs inside it and the caption can be
    // read there alone.
    OnNextModal([&](QDialog& d) { caption = d.windowTitle(); });
    EXPECT_TRUE(click());
    EXPECT_EQ(caption, QStringLiteral("ENTITES: 3/3 ligne(s)"));
    // One click makes one request, for the rows.
    EXPECT_EQ(server.Codes(), std::vector<int>{1049});
    // Away from the square the cursor is the default one.
    const QPointF left(3, 3);
    QMouseEvent move(QEvent::MouseMove, left, left, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&picker, &move);
    EXPECT_NE(picker.cursor().shape(), Qt::PointingHandCursor);
}

TEST(TablePicker, TheParentShowsAroundTheMagnifier)
{
    TFormTestEnvironment env;
    TScopedStatusImages images;
    QWidget owner;
    owner.setAutoFillBackground(true);
    QPalette palette = owner.palette();
    // A colour the style is unlikely to use by itself, so any pixel that has it comes from the
    // parent.
    palette.setColor(QPalette::Window, QColor(10, 200, 30));
    owner.setPalette(palette);
    owner.resize(320, 60);
    THxClientTableComboBox picker(&owner, false);
    picker.resize(300, picker.height());
    const QImage shot = owner.grab().toImage();
    // Moved from the picker's coordinates to the owner's, since the picture is of the owner.
    const QRect square = picker.ViewDataRect().translated(picker.pos());
    // The corners lie outside the magnifier's drawing. A picker that filled its own background
    // would cover the parent's colour there.
    EXPECT_EQ(shot.pixelColor(square.topRight()), QColor(10, 200, 30));
    EXPECT_EQ(shot.pixelColor(square.bottomRight() - QPoint(0, 1)), QColor(10, 200, 30));
    // The magnifier itself is drawn in the square.
    bool drawn = false;
    for (int x = square.left(); x <= square.right(); ++x)
        for (int y = square.top(); y <= square.bottom(); ++y)
            drawn = drawn || shot.pixelColor(x, y) != QColor(10, 200, 30);
    EXPECT_TRUE(drawn);
}

TEST(TablePicker, ListViewsDrawALookAlike)
{
    TFormTestEnvironment env;
    TScopedStatusImages images;
    QTreeWidget list;
    list.setColumnCount(1);
    list.resize(300, 120);
    auto* plain = new QTreeWidgetItem(&list, {QString()});
    auto* chosen = new QTreeWidgetItem(&list, {QString()});
    list.setColumnWidth(0, 280);
    chosen->setSelected(true);
    // Shown and laid out first, because visualItemRect has to give the real rows.
    list.show();
    QApplication::processEvents();
    // As large as the viewport, so the rectangles of the items apply to the canvas without any
    // shift.
    QImage canvas(list.viewport()->size(), QImage::Format_ARGB32);
    // Grey is neither the white nor the highlight expected below, so a pixel still grey is one
    // that nothing was painted on.
    canvas.fill(Qt::gray);
    {
        // The block ends the painter before the pixels of the canvas are read.
        QPainter painter(&canvas);
        THxClientTableComboBox::DrawListItemPicker(list, plain, hxctTable, QStringLiteral("ENTITES"), painter);
        THxClientTableComboBox::DrawListItemPicker(list, chosen, -1, QStringLiteral("V_TOTAL"), painter);
    }
    for (QTreeWidgetItem* item : {plain, chosen}) {
        SCOPED_TRACE(item == chosen ? "selected" : "plain");
        const QRect row = list.visualItemRect(item);
        // The part of the row after the icon: it starts 19 pixels in and ends at the last pixel of
        // the 280 wide column.
        const QRect label(QPoint(row.left() + 19, row.top()), QPoint(row.left() + 279, row.bottom()));
        const QRect magnifier = THxClientTableComboBox::PickerCellMagnifierRect(label);
        EXPECT_EQ(magnifier.width(), 21);
        EXPECT_EQ(magnifier.right(), label.right());
        const QRect button = THxClientTableComboBox::PickerCellButtonRect(label);
        // Two free pixels between them: with the row at 0 the magnifier covers 259 to 279 and the
        // button ends at 256.
        EXPECT_EQ(button.right(), magnifier.left() - 3);
        EXPECT_EQ(button.top(), label.top() + 2);
        // Background: white, or the highlight of a selected row.
        const QColor back = item == chosen ? QApplication::palette().color(QPalette::Highlight) : QColor(Qt::white);
        // One pixel below the top of the label, above the button, which starts two pixels down.
        EXPECT_EQ(QColor(canvas.pixel(label.left() + 120, label.top() + 1)), back);
        // The magnifier stands out of the background.
        bool drawn = false;
        for (int x = magnifier.left(); x <= magnifier.right() && !drawn; ++x)
            for (int y = magnifier.top(); y <= magnifier.bottom() && !drawn; ++y)
                drawn = QColor(canvas.pixel(x, y)) != back;
        EXPECT_TRUE(drawn);
        // The icon of a kind is drawn; none for an image below 0.
        bool icon = false;
        // The first 16 pixels of the row, left of the label. With -1 they stay grey even in the
        // selected row, so the highlight does not reach them either.
        for (int x = row.left(); x < row.left() + 16; ++x)
            for (int y = row.top(); y <= row.bottom(); ++y)
                icon = icon || QColor(canvas.pixel(x, y)) != QColor(Qt::gray);
        EXPECT_EQ(icon, item == plain);
    }
}

} // namespace
