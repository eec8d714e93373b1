/*
 * Tests a set of small GUI helpers: dialog button layout, action hints, list column rectangles,
 * message boxes, the busy cursor, font names and system icons. The layout tests share a form with
 * a 300 by 200 panel and two 75 by 25 buttons, and work out the expected positions from those
 * sizes and the margin. The message box test first inspects boxes without showing them, then
 * answers a modal one.
 */
#include "common/gui/DialogLayout.h"
#include "common/gui/FontNames.h"
#include "common/gui/PatchedListView.h"
#include "common/gui/QtMessageBoxPresenter.h"
#include "common/gui/QtScreenCursor.h"
#include "common/gui/SystemIcons.h"
#include "common/system/SystemIconIndex.h"

#include "GuiFixture.h"

#include <QAction>
#include <QMessageBox>
#include <QPushButton>

namespace {

class DialogButtons : public GuiFixture {
protected:
    void SetUp() override
    {
        // The base goes first: it installs the language manager that the captions need and sets 96
        // pixels per inch.
        GuiFixture::SetUp();
        // The form owns the panel and the buttons as their parent, so the raw pointers need no
        // delete.
        panel = new QWidget(&form);
        panel->resize(300, 200);
        ok = new QPushButton(&form);
        ok->resize(75, 25);
        cancel = new QPushButton(&form);
        cancel->resize(75, 25);
    }
    QWidget form;
    QWidget* panel = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

TEST_F(DialogButtons, RightOfThePanel)
{
    Languages()->SetLanguage(lgEnglish);
    // Placement 0 puts the buttons in a column to the right: x = 4 + 300 + 4 = 308, and the second
    // at y = 4 + 25 + 4 = 33. The form is 4 + 200 + 4 = 208 high.
    LayoutDialogButtons(&form, panel, ok, 0, cancel);
    EXPECT_EQ(panel->pos(), QPoint(4, 4));
    EXPECT_EQ(ok->pos(), QPoint(308, 4));
    EXPECT_EQ(cancel->pos(), QPoint(308, 33));
    EXPECT_EQ(form.size(), QSize(308 + 4 + 75, 208));
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(cancel->text(), "Cancel");
    // Panel anchored on all sides, buttons to the top and right.
    form.show();
    // The form grows by 100 each way from 387 by 208: the panel takes up both, while the buttons
    // move right and keep their height.
    form.resize(487, 308);
    EXPECT_EQ(panel->geometry(), QRect(4, 4, 400, 300));
    EXPECT_EQ(ok->pos(), QPoint(408, 4));
    EXPECT_EQ(cancel->pos(), QPoint(408, 33));
}

TEST_F(DialogButtons, BelowThePanelAt144PixelsPerInch)
{
    TScreenMetrics::SetPixelsPerInch(144);
    // Placement 1 puts the buttons in a row below. The margin is 6 at this resolution, so y = 6 +
    // 200 + 6 = 212 and the second x = 6 + 75 + 6 = 87.
    LayoutDialogButtons(&form, panel, ok, 1, cancel);
    EXPECT_EQ(panel->pos(), QPoint(6, 6));
    EXPECT_EQ(ok->pos(), QPoint(6, 212));
    EXPECT_EQ(cancel->pos(), QPoint(87, 212));
    EXPECT_EQ(form.size(), QSize(312, 6 + 212 + 25));
    EXPECT_EQ(cancel->text(), "Annuler");
    form.show();
    form.resize(412, 343);
    EXPECT_EQ(panel->geometry(), QRect(6, 6, 400, 300));
    EXPECT_EQ(ok->pos(), QPoint(6, 312));
    EXPECT_EQ(cancel->pos(), QPoint(87, 312));
}

TEST_F(DialogButtons, WithoutCancelOrWithAnotherPlacement)
{
    form.resize(500, 500);
    // Any value other than 0 and 1, here 7, still places the panel and captions the button but
    // leaves the form's size alone. The next call lays out the same form again, so the helper can
    // be repeated.
    LayoutDialogButtons(&form, panel, ok, 7);
    EXPECT_EQ(panel->pos(), QPoint(4, 4));
    EXPECT_EQ(form.size(), QSize(500, 500));
    EXPECT_EQ(ok->text(), "OK");
    LayoutDialogButtons(&form, panel, ok, 1);
    EXPECT_EQ(form.size(), QSize(308, 4 + 208 + 25));
}

TEST(ActionCaption, HintLosesTheTrailingEllipsis)
{
    QAction action;
    SetActionCaptionAndHint(&action, "Export...");
    EXPECT_EQ(action.text(), "Export...");
    EXPECT_EQ(action.toolTip(), "Export");
    SetActionCaptionAndHint(&action, "Open");
    EXPECT_EQ(action.toolTip(), "Open");
}

TEST(ListViewColumn, SubItemRectangle)
{
    TPatchedListView list;
    list.setColumnCount(3);
    list.setColumnWidth(0, 100);
    list.setColumnWidth(1, 50);
    list.setColumnWidth(2, 70);
    auto* item = new QTreeWidgetItem(&list, QStringList{"a", "b", "c"});
    list.resize(400, 200);
    QRect rect;
    // The left edge is the sum of the columns before it, 100 + 50; top comes from the item's own
    // row.
    ListViewColumnRect(list, item, 2, rect);
    EXPECT_EQ(rect.left(), 150);
    EXPECT_EQ(rect.width(), 70);
    EXPECT_EQ(rect.top(), list.visualItemRect(item).top());
}

TEST(QtMessageBox, IconsButtonsAndAnswers)
{
    // The flags add an icon to a button set, as for the Win32 MessageBox: 48 is the warning and 4
    // is Yes and No. The markup must appear as typed, and the carriage return becomes a line
    // break.
    std::unique_ptr<QMessageBox> box(TQtMessageBoxPresenter::CreateBox("<b>a</b>\rb", "Hexwell HXClient", 48 + 4));
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), "<b>a</b>\nb");
    EXPECT_EQ(box->windowTitle(), "Hexwell HXClient");
    box.reset(TQtMessageBoxPresenter::CreateBox("t", "c", 16));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    box.reset(TQtMessageBoxPresenter::CreateBox("t", "c", 64 + 3));
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.reset(TQtMessageBoxPresenter::CreateBox("t", "c", 1));
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
    // The default button (the one Enter presses) is the one the flags name,
    // the first when they name none.
    const struct {
        unsigned Flags;
        QMessageBox::StandardButton Default;
    } defaults[] = {
        {48 + 3, QMessageBox::Yes},
        {48 + 3 + MB_DEFBUTTON2, QMessageBox::No},
        {48 + 3 + MB_DEFBUTTON3, QMessageBox::Cancel},
        {48 + 4 + MB_DEFBUTTON2, QMessageBox::No},
        {1 + MB_DEFBUTTON2, QMessageBox::Cancel},
        {4 + MB_DEFBUTTON3, QMessageBox::Yes},   // no third button: the first
        {0 + MB_DEFBUTTON2, QMessageBox::Ok},
    };
    for (const auto& d : defaults) {
        box.reset(TQtMessageBoxPresenter::CreateBox("t", "c", d.Flags));
        // defaultButton gives a widget, so the expected standard button is looked up in the same
        // box; the flags are printed to tell which row failed.
        EXPECT_EQ(box->defaultButton(), box->button(d.Default)) << d.Flags;
    }

    // Armed before Show, which blocks until a button is clicked and then returns that button's
    // Win32 identifier.
    WhenModalShows([](QWidget* modal) {
        auto* shown = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(shown, nullptr);
        shown->button(QMessageBox::No)->click();
    });
    TQtMessageBoxPresenter presenter;
    EXPECT_EQ(presenter.Show("Continue?", "Hexwell ", 48 + 4), IDNO);
}

TEST(QtScreenCursor, BusyCursorOverridesAndRestores)
{
    SetScreenCursorService(std::make_shared<TQtScreenCursor>());
    // Each call returns the cursor that was in force, and the caller hands it back. The nested
    // call returns the busy one, so restoring it keeps the override; only restoring crDefault
    // removes it. Restore in reverse order.
    const TCursor previous = ShowBusyCursor();
    EXPECT_EQ(previous, crDefault);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    const TCursor again = ShowBusyCursor();   // nested: still one override
    RestoreCursor(again);
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    RestoreCursor(previous);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    SetScreenCursorService(nullptr);
}

TEST(FontNames, InstalledScalableFamiliesOnly)
{
    // With false an unknown name passes through unchanged; with true it is replaced by the
    // fallback family.
    EXPECT_EQ(ValidateFontName("No Such Font", false), "No Such Font");
    EXPECT_EQ(ValidateFontName("No Such Font", true), "Microsoft Sans Serif");
    const QStringList& families = InstalledFontFamilies();
    ASSERT_FALSE(families.isEmpty());
    const QString lower = families.first().toLower();
    // Families match whatever their case, and the caller's own spelling comes back.
    EXPECT_EQ(ValidateFontName(lower, true), lower);
    QStringList sorted = families;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(families, sorted);
}

TEST(SystemIcons, EveryIndexHasAnIcon)
{
    EXPECT_FALSE(SystemIcon(GetSystemIconIndex("a.pdf")).isNull());
    // An index that did not come from GetSystemIconIndex must still give a usable icon.
    EXPECT_FALSE(SystemIcon(12345).isNull());
}

} // namespace
