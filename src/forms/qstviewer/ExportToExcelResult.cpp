/*
 * Builds the message box shown after a workbook export and lets the user open the file from it.
 * Execute calls Prepare, which composes the message and the details text and resets the view to
 * collapsed, then runs the box modally. Arrange computes the layout by hand from the size of the
 * message, so it has to run again whenever the text or m_detailsShown changes; Prepare and
 * ToggleDetails both end with it. The file name kept by Prepare is what the open button later
 * hands to the desktop.
 */
#include "forms/qstviewer/ExportToExcelResult.h"

#include "common/gui/ErrorWithLogDetails.h"
#include "common/gui/FittedMessage.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/support/DesktopServices.h"

#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace {

constexpr TLanguageStrings kGenerated{u"Le fichier \"%s\" a été généré.", u"File \"%s\" was generated."};
// Both placeholders receive the same word, so each translation must keep exactly two.
constexpr TLanguageStrings kWarning{
    u"Toutefois, ce classeur %s ne pourra pas être utilisé en tant que matrice de saisie\rcar certains noms "
    u"d'objets ou listes de validation sont incompatibles avec %s.\rContactez le développeur de ce "
    u"questionnaire.\rCliquez sur le bouton \"détails\" pour obtenir la liste des noms posant problème.",
    u"However, this %s workbook cannot be user as an input matrix\rbecause some component names or validation "
    u"lists are not compatible with %s.\rGet in touch with the questionnaire's developper.\rClick on "
    u"\"Details\" to view the full list."};
// What cells lost comes before anything else, whatever the document asks.
constexpr TLanguageStrings kLosses{u"Certaines cellules ne tiennent pas entières dans le classeur :",
                                   u"Some cells do not fit whole in the workbook:"};
// The number is what remains after the first LossesInMessage entries.
constexpr TLanguageStrings kMoreLosses{u"… et %d de plus, listées sous \"Détails\".",
                                       u"… and %d more, listed under \"Details\"."};
// The file goes to the desktop's program for workbooks, whichever it is.
constexpr TLanguageStrings kOpen{u"Ouvrir le fichier", u"Open the file"};
constexpr TLanguageStrings kCannotOpen{u"Impossible d'ouvrir le fichier \"%s\".",
                                       u"Unable to open the file \"%s\"."};
constexpr TLanguageStrings kTitle{u"Export Excel", u"Export to Excel"};

} // namespace

TfrmExportToExcelResult::TfrmExportToExcelResult(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmExportToExcelResult"));
    imgError = new QLabel(this);
    imgError->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    // File names and losses are shown literally; anything in them that looks like markup is not
    // interpreted.
    lblMsg->setTextFormat(Qt::PlainText);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    btnDetails = new QPushButton(DetailsButtonText(false), this);
    bbtnXLOpen = new QPushButton(this);
    memoDetails = new QPlainTextEdit(this);
    memoDetails->setReadOnly(true);
    memoDetails->hide();
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    GuardedConnect(btnDetails, &QPushButton::clicked, this, [this] { ToggleDetails(); });
    GuardedConnect(bbtnXLOpen, &QPushButton::clicked, this, [this] { OpenFile(); });
}

// Can be called again on the same box: it replaces the whole text and collapses the details left
// open by an earlier use.
void TfrmExportToExcelResult::Prepare(const QStringList& losses, const QStringList& details, const QString& fileName,
                                      bool warning)
{
    m_fileName = fileName;
    setWindowTitle(LangText(kTitle));
    bbtnXLOpen->setText(LangText(kOpen));
    // The message shows the bare name, while m_fileName keeps the full path needed to open the
    // file.
    QString message = LangTextFmt(kGenerated, QFileInfo(fileName).fileName());
    if (!losses.isEmpty()) {
        message += QStringLiteral("\r\r") + LangText(kLosses);
        for (qsizetype i = 0; i < std::min<qsizetype>(losses.size(), LossesInMessage); ++i)
            message += QStringLiteral("\r") + losses[i];
        // With 7 losses the message lists 5 and announces 2 more; with exactly 5 this line is left
        // out.
        if (losses.size() > LossesInMessage)
            message += QStringLiteral("\r") + LangTextFmt(kMoreLosses, int64_t(losses.size() - LossesInMessage));
    }
    // The names count only when the document asks for the warning; otherwise they appear neither
    // in the message nor in the details.
    const bool withNames = warning && !details.isEmpty();
    if (withNames) {
        const QString excel = QStringLiteral("Excel");
        message += QStringLiteral("\r\r") + LangTextFmt(kWarning, excel, excel);
    }
    const bool withDetails = withNames || !losses.isEmpty();
    // The texts break lines with carriage returns; a label breaks on line feeds.
    lblMsg->setText(message.replace(u'\r', u'\n'));
    // The details repeat all losses, including those already in the message, followed by the names
    // when these apply.
    memoDetails->setPlainText(BoundedDetails((withNames ? losses + details : losses).join(u'\n')));
    btnDetails->setVisible(withDetails);
    m_detailsShown = false;
    memoDetails->hide();
    btnDetails->setText(DetailsButtonText(false));
    Arrange();
}

int TfrmExportToExcelResult::Execute(const QStringList& losses, const QStringList& details, const QString& fileName,
                                     bool warning)
{
    Prepare(losses, details, fileName, warning);
    return exec();
}

// Sizes each control to its content first, then places it from the edges of those already placed.
// The order matters, as the button row depends on the message and the width on both.
void TfrmExportToExcelResult::Arrange()
{
    const int margin = ScaledPixels4();
    imgError->adjustSize();
    imgError->move(margin, margin);
    lblMsg->adjustSize();
    lblMsg->move(imgError->geometry().right() + 2 * margin, margin);
    btnOK->adjustSize();
    btnDetails->adjustSize();
    bbtnXLOpen->adjustSize();
    // Below the taller of icon and message, so a one-line text does not let the buttons overlap
    // the icon.
    const int buttonsTop = std::max(lblMsg->geometry().bottom(), imgError->geometry().bottom()) + 3 * margin;
    btnOK->move(margin, buttonsTop);
    btnDetails->move(btnOK->geometry().right() + margin, buttonsTop);
    // The widest of three: the message, the row of three buttons, and a floor of 360 pixels.
    const int width = std::max({lblMsg->geometry().right() + margin,
                                btnDetails->geometry().right() + bbtnXLOpen->width() + 3 * margin, 360});
    bbtnXLOpen->move(width - margin - bbtnXLOpen->width(), buttonsTop);
    // Height of the collapsed box; the details, when shown, are added beneath it.
    int height = btnOK->geometry().bottom() + margin;
    if (m_detailsShown) {
        memoDetails->setGeometry(margin, height + margin, width - 2 * margin, 160);
        height = memoDetails->geometry().bottom() + margin;
    }
    if (m_detailsShown) {
        setMinimumSize(width, height);
        // The collapsed state fixes the size, which caps the maximum too. The cap must be lifted
        // before resize, or the box could not grow, and the user may then enlarge it.
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(width, height);
    } else {
        setFixedSize(width, height);
    }
}

void TfrmExportToExcelResult::ToggleDetails()
{
    m_detailsShown = !m_detailsShown;
    memoDetails->setVisible(m_detailsShown);
    btnDetails->setText(DetailsButtonText(m_detailsShown));
    Arrange();
}

void TfrmExportToExcelResult::OpenFile()
{
    const TShellOpenResult opened = ShellOpenDocument(m_fileName, this);
    // The reason given by the desktop is preferred; the general text with the full path stands in
    // when there is none.
    if (!opened.Opened())
        ErrorBox(opened.Reason.isEmpty() ? LangTextFmt(kCannotOpen, m_fileName) : opened.Reason);
    // The box closes whether or not the file could be opened.
    accept();
}
