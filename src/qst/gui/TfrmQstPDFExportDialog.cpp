/*
 * Builds the three-tab PDF export dialog in code and moves an options record into its controls and
 * back. The constructor creates the controls with empty captions and connects them, then has
 * Retranslate fill in the texts and UpdateControls settle what is enabled or visible. Execute is
 * the whole round trip: it builds a dialog, loads the caller's options, runs it modally and saves
 * back only after OK. Between loading and saving, the controls themselves hold the values. The
 * free text and password fields share a length bound that keeps characters whole.
 */
#include "qst/gui/TfrmQstPDFExportDialog.h"

#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/lang/PrintingTexts.h"
#include "common/text/Graphemes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr TLanguageStrings OkText{u"OK", u"OK"};
constexpr TLanguageStrings CancelText{u"Annuler", u"Cancel"};
// Both methods write AES-256; they differ in the permissions they offer, as
// the 40- and 128-bit keys of older files did.
constexpr TLanguageStrings MethodStandard{u"Standard (AES 256 bits)", u"Standard (AES 256-bit)"};
constexpr TLanguageStrings MethodExtended{u"Étendue (AES 256 bits)", u"Extended (AES 256-bit)"};

QString Text(TPrintingTextId id) { return PrintingText(id); }

// A field's bound in UTF-16 units, kept without cutting a character: what
// does not fit of a typed or pasted text is left out from its end, a pair of
// units, a letter with its marks or an emoji with its parts whole (the line
// edit's own bound cuts between any two units, half an emoji among them).
class TCharacterBound : public QValidator {
public:
    // `most` counts UTF-16 units and must not be negative, or the clamp in validate would get a
    // lower limit above its upper one.
    TCharacterBound(qsizetype most, QObject* parent) : QValidator(parent), m_most(most) {}
    State validate(QString& input, int& pos) const override
    {
        // With most at 5, pasting XYZ after the b of abcde gives abXYZcde with the cursor at 5.
        // The excess is 3, so units 2 to 4 go and abcde is left.
        const qsizetype excess = input.size() - m_most;
        // Acceptable is the answer even for a text that had to be cut, because Invalid would make
        // the line edit refuse the whole insertion instead of keeping the part that fits.
        if (excess <= 0)
            return Acceptable;
        // What was just put in ends at the cursor.
        const qsizetype end = std::clamp<qsizetype>(pos, excess, input.size());
        // The cut may start earlier than the excess demands. With most at 3, an emoji of two units
        // typed after ab makes four units; end - excess is 3, inside the pair, so the boundary
        // falls back to 2 and both units go. The clamp keeps end at least as large as excess, so
        // this position is not negative.
        const qsizetype from = CharacterBoundaryAtOrBefore(input, end - excess);
        input.remove(from, end - from);
        pos = int(from);
        return Acceptable;
    }

private:
    qsizetype m_most;
};

void BoundBetweenCharacters(QLineEdit* edit, qsizetype most)
{
    // The edit is made the validator's parent and so deletes it; setValidator alone takes no
    // ownership.
    edit->setValidator(new TCharacterBound(most, edit));
}

QLineEdit* NewPlainEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    // A document's information is plain text of bounded length.
    BoundBetweenCharacters(edit, 1000);
    return edit;
}

} // namespace

TfrmQstPDFExportDialog::TfrmQstPDFExportDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmQstPDFExportDialog"));
    auto* root = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    root->addWidget(m_tabs);

    // Document information.
    auto* info = new QWidget(m_tabs);
    auto* infoLayout = new QFormLayout(info);
    m_author = NewPlainEdit(info);
    m_subject = NewPlainEdit(info);
    m_keywords = NewPlainEdit(info);
    m_creator = NewPlainEdit(info);
    m_authorLabel = new QLabel(info);
    m_subjectLabel = new QLabel(info);
    m_keywordsLabel = new QLabel(info);
    m_creatorLabel = new QLabel(info);
    infoLayout->addRow(m_authorLabel, m_author);
    infoLayout->addRow(m_subjectLabel, m_subject);
    infoLayout->addRow(m_keywordsLabel, m_keywords);
    infoLayout->addRow(m_creatorLabel, m_creator);
    // Tabs are added without captions, and Retranslate and SetPagesTabVisible address them by
    // position: 0 for the information, 1 for the pages, 2 for security. Changing the order here
    // means changing those indexes too.
    m_tabs->addTab(info, QString());

    // Pages.
    m_pagesTab = new QWidget(m_tabs);
    auto* pagesLayout = new QVBoxLayout(m_pagesTab);
    // The three radio buttons share one parent widget, and that makes them exclude each other.
    // Putting the third in a row with its edit changes the layout, not the parent.
    m_allPages = new QRadioButton(m_pagesTab);
    m_currentPage = new QRadioButton(m_pagesTab);
    m_pageRanges = new QRadioButton(m_pagesTab);
    m_pageRangesEdit = new QLineEdit(m_pagesTab);
    // The line edit's own bound is enough here, since the validator admits only characters of one
    // unit. The validator checks characters and not syntax: both 1-3,5 and ,,- pass.
    m_pageRangesEdit->setMaxLength(1000);
    // Digits, commas and hyphens only (backspace edits as usual).
    m_pageRangesEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,\\-]*")), m_pageRangesEdit));
    m_pageRangesHint = new QLabel(m_pagesTab);
    m_pageRangesHint->setTextFormat(Qt::PlainText);
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(m_pageRanges);
    rangeRow->addWidget(m_pageRangesEdit, 1);
    pagesLayout->addWidget(m_allPages);
    pagesLayout->addWidget(m_currentPage);
    pagesLayout->addLayout(rangeRow);
    pagesLayout->addWidget(m_pageRangesHint);
    pagesLayout->addStretch(1);
    m_allPages->setChecked(true);
    m_tabs->addTab(m_pagesTab, QString());

    // Security.
    auto* security = new QWidget(m_tabs);
    auto* securityLayout = new QVBoxLayout(security);
    m_enabled = new QCheckBox(security);
    securityLayout->addWidget(m_enabled);
    m_securityGroup = new QGroupBox(security);
    auto* groupLayout = new QFormLayout(m_securityGroup);
    m_method = new QComboBox(m_securityGroup);
    // Two empty items fix the indexes, 0 for standard and 1 for extended; Retranslate can only
    // rename items that exist.
    m_method->addItem(QString());
    m_method->addItem(QString());
    m_methodLabel = new QLabel(m_securityGroup);
    m_userPassword = new QLineEdit(m_securityGroup);
    m_ownerPassword = new QLineEdit(m_securityGroup);
    for (QLineEdit* edit : {m_userPassword, m_ownerPassword}) {
        // Passwords are never shown, nor copied out of their field.
        edit->setEchoMode(QLineEdit::Password);
        BoundBetweenCharacters(edit, 127);
    }
    m_userPasswordLabel = new QLabel(m_securityGroup);
    m_ownerPasswordLabel = new QLabel(m_securityGroup);
    groupLayout->addRow(m_methodLabel, m_method);
    groupLayout->addRow(m_userPasswordLabel, m_userPassword);
    groupLayout->addRow(m_ownerPasswordLabel, m_ownerPassword);
    m_allowPrint = new QCheckBox(m_securityGroup);
    m_allowChanging = new QCheckBox(m_securityGroup);
    m_allowComments = new QCheckBox(m_securityGroup);
    m_allowCopying = new QCheckBox(m_securityGroup);
    m_allowAssembly = new QCheckBox(m_securityGroup);
    m_allowHighResolution = new QCheckBox(m_securityGroup);
    for (QCheckBox* box : {m_allowPrint, m_allowChanging, m_allowComments, m_allowCopying, m_allowAssembly,
                           m_allowHighResolution})
        groupLayout->addRow(box);
    securityLayout->addWidget(m_securityGroup);
    securityLayout->addStretch(1);
    m_tabs->addTab(security, QString());

    // Open after export, beside the buttons.
    auto* bottom = new QHBoxLayout;
    m_openAfterExport = new QCheckBox(this);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    bottom->addWidget(m_openAfterExport);
    bottom->addStretch(1);
    bottom->addWidget(m_buttons);
    root->addLayout(bottom);

    GuardedConnect(m_buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    GuardedConnect(m_buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    GuardedConnect(m_enabled, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    GuardedConnect(m_method, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    for (QRadioButton* radio : {m_allPages, m_currentPage, m_pageRanges})
        GuardedConnect(radio, &QRadioButton::toggled, this, [this] { UpdateControls(); });
    Retranslate();
    UpdateControls();
}

void TfrmQstPDFExportDialog::Retranslate()
{
    setWindowTitle(Text(ptPdfExportOptions));
    m_tabs->setTabText(0, Text(ptPdfTabDocumentInformation));
    m_tabs->setTabText(1, Text(ptPdfTabPages));
    m_tabs->setTabText(2, Text(ptPdfTabSecurity));
    m_authorLabel->setText(Text(ptPdfAuthor));
    m_subjectLabel->setText(Text(ptPdfSubject));
    m_keywordsLabel->setText(Text(ptPdfKeywords));
    m_creatorLabel->setText(Text(ptPdfCreator));
    m_allPages->setText(Text(ptPrintDlgAll));
    m_currentPage->setText(Text(ptPrintDlgCurrentPage));
    m_pageRanges->setText(Text(ptPrintDlgPages));
    // The text may break lines with a line feed followed by a carriage return; the label needs the
    // line feed alone.
    m_pageRangesHint->setText(Text(ptPrintDlgPageRangesHint).replace(QStringLiteral("\n\r"), QStringLiteral("\n")));
    m_enabled->setText(Text(ptPdfSecurityEnabled));
    m_securityGroup->setTitle(Text(ptPdfSecuritySettings));
    m_methodLabel->setText(Text(ptPdfSecurityMethod));
    m_method->setItemText(0, LangText(MethodStandard));
    m_method->setItemText(1, LangText(MethodExtended));
    m_userPasswordLabel->setText(Text(ptPdfUserPassword));
    m_ownerPasswordLabel->setText(Text(ptPdfOwnerPassword));
    m_allowPrint->setText(Text(ptPdfAllowPrint));
    m_allowChanging->setText(Text(ptPdfAllowChanging));
    m_allowComments->setText(Text(ptPdfAllowComments));
    m_allowCopying->setText(Text(ptPdfAllowCopying));
    m_allowAssembly->setText(Text(ptPdfAllowAssembly));
    m_allowHighResolution->setText(Text(ptPdfAllowPrintHighResolution));
    m_openAfterExport->setText(Text(ptPdfOpenAfterExport));
    // button() returns null for a button the box was not created with, so both must stay in the
    // flags given in the constructor.
    m_buttons->button(QDialogButtonBox::Ok)->setText(LangText(OkText));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(LangText(CancelText));
}

void TfrmQstPDFExportDialog::UpdateControls()
{
    // Disabling the group disables its children, passwords and permissions alike, without clearing
    // them.
    m_securityGroup->setEnabled(m_enabled->isChecked());
    const bool extended = m_method->currentIndex() == 1;
    // These two permissions are offered with the extended method only. Hiding keeps their ticks,
    // and SaveOptions still reads them, so changing the method there and back loses nothing.
    m_allowAssembly->setVisible(extended);
    m_allowHighResolution->setVisible(extended);
    m_pageRangesEdit->setEnabled(m_pageRanges->isChecked());
}

void TfrmQstPDFExportDialog::SetPagesTabVisible(bool visible) { m_tabs->setTabVisible(1, visible); }

// PageRangeKind 1 selects the current page and 2 the ranges; any other value falls back to all
// pages. KeyLength is read as the index of the method and not as a number of bits: 1 is extended,
// anything else standard.
void TfrmQstPDFExportDialog::LoadOptions(const TQstPDFExportOptions& options)
{
    m_author->setText(options.Author);
    m_subject->setText(options.Subject);
    m_creator->setText(options.Creator);
    m_keywords->setText(options.Keywords);
    (options.PageRangeKind == 1 ? m_currentPage : options.PageRangeKind == 2 ? m_pageRanges : m_allPages)
        ->setChecked(true);
    m_pageRangesEdit->setText(options.PageRanges);
    m_openAfterExport->setChecked(options.OpenDocumentAfterExport);
    const TQstPDFExportOptionsSecurity& s = options.Security;
    m_enabled->setChecked(s.Enabled);
    m_method->setCurrentIndex(s.KeyLength == 1 ? 1 : 0);
    m_userPassword->setText(s.UserPassword);
    m_ownerPassword->setText(s.OwnerPassword);
    m_allowPrint->setChecked(s.AllowPrint);
    m_allowChanging->setChecked(s.AllowContentEdit);
    m_allowComments->setChecked(s.AllowComment);
    m_allowCopying->setChecked(s.AllowContentCopy);
    m_allowAssembly->setChecked(s.AllowDocumentAssemble);
    m_allowHighResolution->setChecked(s.AllowPrintHighResolution);
    UpdateControls();
}

void TfrmQstPDFExportDialog::SaveOptions(TQstPDFExportOptions& options) const
{
    options.Author = m_author->text();
    options.Subject = m_subject->text();
    options.Creator = m_creator->text();
    options.Keywords = m_keywords->text();
    options.PageRangeKind = m_currentPage->isChecked() ? 1 : m_pageRanges->isChecked() ? 2 : 0;
    // With another kind chosen, the ranges string of `options` stays as it was, so ranges typed
    // and then abandoned are dropped.
    if (options.PageRangeKind == 2)
        options.PageRanges = m_pageRangesEdit->text();
    options.OpenDocumentAfterExport = m_openAfterExport->isChecked();
    TQstPDFExportOptionsSecurity& s = options.Security;
    s.Enabled = m_enabled->isChecked();
    s.KeyLength = m_method->currentIndex() == 1 ? 1 : 0;
    s.UserPassword = m_userPassword->text();
    s.OwnerPassword = m_ownerPassword->text();
    s.AllowPrint = m_allowPrint->isChecked();
    s.AllowContentEdit = m_allowChanging->isChecked();
    s.AllowComment = m_allowComments->isChecked();
    s.AllowContentCopy = m_allowCopying->isChecked();
    s.AllowDocumentAssemble = m_allowAssembly->isChecked();
    s.AllowPrintHighResolution = m_allowHighResolution->isChecked();
}

// The dialog lives on the stack for one run, and `options` is not written before exec returns
// Accepted. When the pages tab is hidden its controls are still loaded and saved, so the caller's
// page choice passes through.
bool TfrmQstPDFExportDialog::Execute(TQstPDFExportOptions& options, bool showPages, QWidget* parent)
{
    TfrmQstPDFExportDialog dialog(parent);
    dialog.SetPagesTabVisible(showPages);
    dialog.LoadOptions(options);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.SaveOptions(options);
    return true;
}
