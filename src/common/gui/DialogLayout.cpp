/*
 * Sets the screen scale, lays out dialogs with one panel, and serves small needs of actions and
 * lists. LayoutDialogButtons first moves the panel and sets the captions, then sizes the form
 * around panel and buttons, and last anchors them. The sizes of panel and buttons are inputs and
 * must be set before the call.
 */
#include "common/gui/DialogLayout.h"

#include "common/gui/ControlAnchors.h"
#include "common/gui/PatchedListView.h"
#include "common/lang/LanguageManager.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "common/text/TextUtils.h"

#include <QAction>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include <cmath>

namespace {

const TLanguageStrings kOK = {u"OK", u"OK"};
const TLanguageStrings kCancel = {u"Annuler", u"Cancel"};

// The panel's own offset serves as every gap. With a 200 by 100 panel at (4, 4) and 75 by 25
// buttons, OK goes to (208, 4), Cancel to (208, 33), and the form becomes 287 by 108.
void PlaceRight(QWidget* form, QWidget* panel, QPushButton* ok, QPushButton* cancel)
{
    ok->move(2 * panel->x() + panel->width(), panel->y());
    if (cancel)
        cancel->move(ok->x(), 2 * ok->y() + ok->height());
    form->resize(ok->x() + panel->x() + ok->width(), 2 * panel->y() + panel->height());
}

// With s = 4 and the same sizes, OK goes to (4, 108), Cancel to (83, 108), and the form becomes
// 208 by 137. The width follows the panel alone, not the button row.
void PlaceBelow(QWidget* form, QWidget* panel, QPushButton* ok, QPushButton* cancel, int s)
{
    ok->move(s, 2 * s + panel->height());
    if (cancel)
        cancel->move(2 * s + ok->width(), ok->y());
    form->resize(2 * s + panel->width(), s + ok->y() + ok->height());
}

} // namespace

void InitScreenPixelsPerInch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the scale stays as it was.
    if (screen)
        TScreenMetrics::SetPixelsPerInch(static_cast<int>(std::lround(screen->logicalDotsPerInchY())));
}

void LayoutDialogButtons(QWidget* form, QWidget* panel, QPushButton* okButton, int placement, QPushButton* cancelButton)
{
    const int s = ScaledPixels4();
    panel->move(s, s);
    okButton->setText(LangText(kOK));
    if (cancelButton)
        cancelButton->setText(LangText(kCancel));
    TControlAnchors& anchors = TControlAnchors::Of(form);
    unsigned buttonSides = 0;
    if (placement == 0) {
        PlaceRight(form, panel, okButton, cancelButton);
        buttonSides = akTop | akRight;
    } else if (placement == 1) {
        PlaceBelow(form, panel, okButton, cancelButton, s);
        buttonSides = akLeft | akBottom;
    }
    // Anchors are taken from the final places, after the form has its size.
    anchors.Anchor(panel, akAll);
    // Any other placement: the buttons stay where the caller put them, without anchors.
    if (buttonSides == 0)
        return;
    anchors.Anchor(okButton, buttonSides);
    if (cancelButton)
        anchors.Anchor(cancelButton, buttonSides);
}

void SetActionCaptionAndHint(QAction* action, const QString& text)
{
    action->setText(text);
    const QString hint = RemoveTrailingEllipsis(text);
    action->setToolTip(hint);
    action->setStatusTip(hint);
}

void ListViewColumnRect(const TPatchedListView& listView, const QTreeWidgetItem* item, int column, QRect& rect)
{
    rect = listView.GetSubItemRect(item, column);
}
