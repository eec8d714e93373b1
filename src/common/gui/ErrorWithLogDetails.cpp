#include "common/gui/ErrorWithLogDetails.h"

#include "common/gui/ApplicationMainForm.h"
#include "common/gui/ControlAnchors.h"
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

const TLanguageStrings kOK = {u"OK", u"OK"};
const TLanguageStrings kShowDetails = {u"Détails >>", u"Details >>"};
const TLanguageStrings kHideDetails = {u"<< Détails", u"<< Details"};

constexpr int kClientWidth = 497;
constexpr int kClientHeight = 278;

// Texts of the server and of the log break lines with a carriage return.
QString WithLineFeeds(QString text)
{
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
    lblMsg->setTextFormat(Qt::PlainText);
    lblMsg->setFont(DialogFont(true));
    lblMsg->move(52, 10);

    btnOK = new QPushButton(this);
    btnOK->setGeometry(4, 51, 75, 25);
    btnOK->setDefault(true);
    GuardedConnect(btnOK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });

    btnDetails = new QPushButton(this);
    btnDetails->setGeometry(85, 51, 75, 25);
    btnDetails->setAutoDefault(false);
    GuardedConnect(btnDetails, &QPushButton::clicked, this, [this] { btnDetailsClick(); });

    memoDetails = new QPlainTextEdit(this);
    memoDetails->setReadOnly(true);
    memoDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoDetails->setGeometry(0, 82, 495, 195);
}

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
    lblMsg->setText(WithLineFeeds(message));
    lblMsg->adjustSize();
    memoDetails->hide();
    memoDetails->setPlainText(WithLineFeeds(details));

    const int s = ScaledPixels4();
    btnOK->move(s, std::max(51, 3 * s + lblMsg->y() + lblMsg->height()));
    btnDetails->move(s + btnOK->x() + btnOK->width(), btnOK->y());
    m_collapsedHeight = s + btnDetails->y() + btnDetails->height();
    const int width = std::max(this->width(), s + lblMsg->x() + lblMsg->width());
    resize(width, m_collapsedHeight);

    btnOK->setText(LangText(kOK));
    btnDetails->setText(DetailsButtonText(false));
    SetResizable(false);
}

bool TfrmErrorWithLogDetails::DetailsShown() const
{
    return !memoDetails->isHidden();
}

void TfrmErrorWithLogDetails::btnDetailsClick()
{
    const int s = ScaledPixels4();
    TControlAnchors& anchors = TControlAnchors::Of(this);
    if (!DetailsShown()) {
        SetResizable(true);
        const int memoHeight = memoDetails->height();
        resize(width(), height() + s + memoHeight);
        // Below the buttons, across the whole width; it grows with the dialog.
        memoDetails->setGeometry(0, height() - memoHeight, width(), memoHeight);
        anchors.Anchor(memoDetails, akAll);
        memoDetails->show();
        btnDetails->setText(DetailsButtonText(true));
        return;
    }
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
    if (!owner)
        return;
    const QRect area = owner->frameGeometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}

void TfrmErrorWithLogDetails::showEvent(QShowEvent* event)
{
    CentreOnOwner();
    QDialog::showEvent(event);
}

void TfrmErrorWithLogDetails::ShowError(const QString& message, const QString& details, const QString& caption,
                                        QWidget* owner)
{
    auto dialog = std::make_unique<TfrmErrorWithLogDetails>(owner);
    dialog->Prepare(message, details, caption);
    dialog->exec();
}
