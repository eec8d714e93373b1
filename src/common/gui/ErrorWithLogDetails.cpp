/*
 * Shows an error whose details can be folded out. The constructor makes the controls at fixed
 * places; Prepare then fits the message to the screen, moves the buttons under it and records the
 * collapsed height, which btnDetailsClick returns to when the details are hidden. Each change of
 * size is made between SetResizable(true) and SetResizable(false), because a fixed size would hold
 * back resize. Showing the dialog centres it on its owner and keeps it on the screen.
 */
#include "common/gui/ErrorWithLogDetails.h"

#include "common/gui/ApplicationMainForm.h"
#include "common/gui/ControlAnchors.h"
#include "common/gui/FittedMessage.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenPixelsPerInch.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <memory>

namespace {

const TLanguageStrings kOKText = {u"OK", u"OK"};
// The details button reads the same in both languages.
const TLanguageStrings kShowDetails = {u"Details >>", u"Details >>"};
const TLanguageStrings kHideDetails = {u"<< Details", u"<< Details"};

constexpr int kClientWidth = 497;
constexpr int kClientHeight = 278;

// Texts of the server and of the log break lines with a carriage return.
QString WithLineFeeds(QString text)
{
    // Pairs go first; otherwise each "\r\n" would end up as two line feeds.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QFont DialogFont(bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    font.setBold(bold);
    return font;
}

} // namespace

QString DetailsButtonText(bool detailsShown)
{
    return LangText(detailsShown ? kHideDetails : kShowDetails);
}

TfrmErrorWithLogDetails::TfrmErrorWithLogDetails(QWidget* owner)
    : QDialog(owner ? owner : ApplicationMainForm(),
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setFont(DialogFont(false));
    resize(kClientWidth, kClientHeight);
    CreateControls();
    SetResizable(false);
}

void TfrmErrorWithLogDetails::CreateControls()
{
    imgError = new QLabel(this);
    imgError->setGeometry(8, 8, 32, 32);
    imgError->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));

    lblMsg = new QLabel(this);
    // Markup in a message is shown as typed, not interpreted.
    lblMsg->setTextFormat(Qt::PlainText);
    lblMsg->setFont(DialogFont(true));
    lblMsg->move(52, 10);

    btnOK = new QPushButton(this);
    btnOK->setGeometry(4, 51, 75, 25);
    btnOK->setDefault(true);
    GuardedConnect(btnOK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });

    btnDetails = new QPushButton(this);
    btnDetails->setGeometry(85, 51, 75, 25);
    // Keeps Details from becoming the default button when it gets the focus, so OK keeps that
    // role.
    btnDetails->setAutoDefault(false);
    GuardedConnect(btnDetails, &QPushButton::clicked, this, [this] { btnDetailsClick(); });

    memoDetails = new QPlainTextEdit(this);
    memoDetails->setReadOnly(true);
    memoDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The height matters even while hidden: MessageRoom reserves it and the first opening adds it
    // to the dialog.
    memoDetails->setGeometry(0, 82, 495, 195);
}

// Fixing takes the size of the moment, so callers resize first and fix afterwards. The resizable
// minimum keeps both buttons in view.
void TfrmErrorWithLogDetails::SetResizable(bool resizable)
{
    m_resizable = resizable;
    if (resizable) {
        setMinimumSize(btnDetails->x() + btnDetails->width() + ScaledPixels4(), m_collapsedHeight);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        setFixedSize(size());
    }
}

void TfrmErrorWithLogDetails::Prepare(const QString& message, const QString& details, const QString& caption)
{
    SetResizable(true);
    setWindowTitle(caption.isEmpty() ? GetMessageBoxCaption() : caption);
    const int s = ScaledPixels4();
    // A message longer than the screen holds is cut; its whole text leads the details.
    // Neither the message nor the details hold more than some pages of text.
    const QString whole = BoundedDetails(WithLineFeeds(message));
    const TFittedMessage shown = FitMessage(whole, lblMsg->font(), MessageRoom(s));
    lblMsg->setText(shown.Text);
    lblMsg->adjustSize();
    memoDetails->hide();
    QString memo = BoundedDetails(WithLineFeeds(details));
    // A cut message is repeated in full above the details, a blank line between them.
    if (shown.Cut)
        memo = memo.isEmpty() ? whole : whole + QStringLiteral("\n\n") + memo;
    memoDetails->setPlainText(memo);

    // The buttons move down only for a tall message. With s = 4 and the label at y 10, a label 14
    // high gives 36, so 51 holds; one 60 high gives 82.
    btnOK->move(s, std::max(51, 3 * s + lblMsg->y() + lblMsg->height()));
    btnDetails->move(s + btnOK->x() + btnOK->width(), btnOK->y());
    m_collapsedHeight = s + btnDetails->y() + btnDetails->height();
    // The width only grows here: with s = 4, a label 600 wide at x 52 asks for 656.
    const int width = std::max(this->width(), s + lblMsg->x() + lblMsg->width());
    resize(width, m_collapsedHeight);

    btnOK->setText(LangText(kOKText));
    btnDetails->setText(DetailsButtonText(false));
    SetResizable(false);
}

// Subtracts from the screen what surrounds the label in the opened dialog: the margins, the button
// row and the details. On a 1920 by 1040 area with s = 4, a button 25 high and details 195 high,
// 1672 by 646 remains. Prepare must call it before the text is fitted.
QSize TfrmErrorWithLogDetails::MessageRoom(int s) const
{
    // The dialog with its details shown keeps within nine tenths of the
    // screen, a title bar of some 40 pixels included.
    const QRect area = DialogScreenArea(parentWidget());
    const int width = area.width() * 9 / 10 - (s + lblMsg->x());
    const int height = area.height() * 9 / 10 - 40 - lblMsg->y() - 3 * s - btnOK->height() - 2 * s -
                       memoDetails->height();
    return {width, height};
}

bool TfrmErrorWithLogDetails::DetailsShown() const
{
    // isHidden reads the details' own flag; isVisible would also be false while the dialog itself
    // is not shown yet.
    return !memoDetails->isHidden();
}

void TfrmErrorWithLogDetails::btnDetailsClick()
{
    const int s = ScaledPixels4();
    TControlAnchors& anchors = TControlAnchors::Of(this);
    if (!DetailsShown()) {
        SetResizable(true);
        // The height from the last time, so a box the user enlarged opens at that height again.
        const int memoHeight = memoDetails->height();
        resize(width(), height() + s + memoHeight);
        // Below the buttons, across the whole width; it grows with the dialog.
        memoDetails->setGeometry(0, height() - memoHeight, width(), memoHeight);
        // Anchored only after the dialog has grown and the box is in place, since the distances
        // are taken at this moment.
        anchors.Anchor(memoDetails, akAll);
        memoDetails->show();
        btnDetails->setText(DetailsButtonText(true));
        // A dialog not shown yet gets its place in showEvent.
        if (isVisible())
            KeepOnTheScreen();
        return;
    }
    // Must come before the dialog shrinks. Opened from 80 with s = 4, the box has its top at 84;
    // still anchored, it would be squeezed to height 0 and open empty the next time.
    anchors.Release(memoDetails);
    memoDetails->hide();
    // Back to the height the dialog opened with.
    resize(width(), m_collapsedHeight);
    btnDetails->setText(DetailsButtonText(false));
    SetResizable(false);
}

void TfrmErrorWithLogDetails::CentreOnOwner()
{
    const QWidget* owner = parentWidget();
    // Without an owner the position is left to the window system.
    if (!owner)
        return;
    const QRect area = owner->frameGeometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    KeepOnTheScreen();
}

void TfrmErrorWithLogDetails::KeepOnTheScreen()
{
    // Whatever the owner's place or the details' height, the whole dialog
    // and its buttons stay within reach.
    const QRect screen = DialogScreenArea(this);
    const QRect frame = frameGeometry();
    QPoint at = pos();
    // right() is the last pixel inside, hence the + 1: on a screen from 0 to 1919, a frame 500
    // wide starts at 1420 at most. The outer max wins when the frame is larger than the screen, so
    // the left and top edges stay visible. The last term keeps the offset between pos() and the
    // frame.
    at.setX(std::max(screen.left(), std::min(frame.left(), screen.right() + 1 - frame.width())) + (at.x() - frame.left()));
    at.setY(std::max(screen.top(), std::min(frame.top(), screen.bottom() + 1 - frame.height())) + (at.y() - frame.top()));
    if (at != pos())
        move(at);
}

void TfrmErrorWithLogDetails::showEvent(QShowEvent* event)
{
    // Centring waits until the show because it needs the size set by Prepare.
    CentreOnOwner();
    QDialog::showEvent(event);
}

void TfrmErrorWithLogDetails::ShowError(const QString& message, const QString& details, const QString& caption,
                                        QWidget* owner)
{
    // Frees the dialog also when Prepare or exec throws, rather than leaving it to its parent.
    auto dialog = std::make_unique<TfrmErrorWithLogDetails>(owner);
    dialog->Prepare(message, details, caption);
    dialog->exec();
}
