// The PDF export options dialog: what it loads and saves, its rules (the
// security controls follow "Enabled", two permissions only for the extended
// method, the page ranges only with "Pages" and only digits, commas and
// hyphens), masked passwords, Escape, and its texts in both languages.

#include "common/lang/LanguageManager.h"
#include "common/lang/PrintingTexts.h"
#include "qst/gui/TfrmQstPDFExportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class PdfExportDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Languages())
            SetLanguages(std::make_shared<TLanguageManager>());
        InstallPrintingTexts(*Languages());
        Languages()->SetLanguage(lgFrench);
    }
    void TearDown() override
    {
        Languages()->SetLanguage(lgFrench);
        UninstallPrintingTexts(*Languages());
        ResetPrintingTexts();
    }
    static TQstPDFExportOptions Sample()
    {
        TQstPDFExportOptions o;
        o.Author = QStringLiteral("Ana");
        o.Subject = QStringLiteral("Survey");
        o.Keywords = QStringLiteral("k1, k2");
        o.Creator = QStringLiteral("Campaign 7");
        o.OpenDocumentAfterExport = false;
        o.PageRangeKind = 2;
        o.PageRanges = QStringLiteral("1,3-4");
        o.Security.Enabled = true;
        o.Security.KeyLength = 1;
        o.Security.UserPassword = QStringLiteral("user");
        o.Security.OwnerPassword = QStringLiteral("owner");
        o.Security.SetPermissions(qpdfAllowPrint | qpdfAllowComment | qpdfAllowDocumentAssembly);
        return o;
    }
};

} // namespace

TEST_F(PdfExportDialog, LoadsAndSavesEveryOption)
{
    TfrmQstPDFExportDialog dialog;
    const TQstPDFExportOptions sample = Sample();
    dialog.LoadOptions(sample);
    EXPECT_EQ(dialog.Author()->text(), QStringLiteral("Ana"));
    EXPECT_TRUE(dialog.PageRanges()->isChecked());
    EXPECT_EQ(dialog.Method()->currentIndex(), 1);
    EXPECT_FALSE(dialog.OpenAfterExport()->isChecked());
    TQstPDFExportOptions saved;
    dialog.SaveOptions(saved);
    EXPECT_EQ(saved.Author, sample.Author);
    EXPECT_EQ(saved.Subject, sample.Subject);
    EXPECT_EQ(saved.Keywords, sample.Keywords);
    EXPECT_EQ(saved.Creator, sample.Creator);
    EXPECT_EQ(saved.PageRangeKind, 2);
    EXPECT_EQ(saved.PageRanges, QStringLiteral("1,3-4"));
    EXPECT_FALSE(saved.OpenDocumentAfterExport);
    EXPECT_TRUE(saved.Security.Enabled);
    EXPECT_EQ(saved.Security.KeyLength, 1);
    EXPECT_EQ(saved.Security.UserPassword, QStringLiteral("user"));
    EXPECT_EQ(saved.Security.OwnerPassword, QStringLiteral("owner"));
    EXPECT_EQ(saved.Security.Permissions(), sample.Security.Permissions());
    // The range text is kept only for page ranges.
    dialog.CurrentPage()->setChecked(true);
    TQstPDFExportOptions current;
    current.PageRanges = QStringLiteral("untouched");
    dialog.SaveOptions(current);
    EXPECT_EQ(current.PageRangeKind, 1);
    EXPECT_EQ(current.PageRanges, QStringLiteral("untouched"));
}

TEST_F(PdfExportDialog, Rules)
{
    TfrmQstPDFExportDialog dialog;
    dialog.LoadOptions(TQstPDFExportOptions());
    // Security controls only while "Enabled" is ticked.
    for (bool enabled : {false, true, false}) {
        dialog.SecurityEnabled()->setChecked(enabled);
        for (QWidget* w : std::initializer_list<QWidget*>{dialog.Method(), dialog.UserPassword(), dialog.OwnerPassword(),
                                                          dialog.AllowPrint(), dialog.AllowChanging(),
                                                          dialog.AllowComments(), dialog.AllowCopying()})
            EXPECT_EQ(w->isEnabledTo(&dialog), enabled) << w->metaObject()->className();
    }
    // Assembly and high-resolution printing only with the second method.
    for (int method : {0, 1, 0}) {
        dialog.Method()->setCurrentIndex(method);
        EXPECT_EQ(!dialog.AllowAssembly()->isHidden(), method == 1);
        EXPECT_EQ(!dialog.AllowPrintHighResolution()->isHidden(), method == 1);
    }
    // The range edit only with "Pages", and only digits, commas and hyphens.
    dialog.AllPages()->setChecked(true);
    EXPECT_FALSE(dialog.PageRangesEdit()->isEnabled());
    dialog.PageRanges()->setChecked(true);
    EXPECT_TRUE(dialog.PageRangesEdit()->isEnabled());
    dialog.PageRangesEdit()->clear();
    QTest::keyClicks(dialog.PageRangesEdit(), QStringLiteral("1a,3-5 x;9"));
    EXPECT_EQ(dialog.PageRangesEdit()->text(), QStringLiteral("1,3-59"));
    QTest::keyClick(dialog.PageRangesEdit(), Qt::Key_Backspace);
    EXPECT_EQ(dialog.PageRangesEdit()->text(), QStringLiteral("1,3-5"));
    // Passwords never show.
    EXPECT_EQ(dialog.UserPassword()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.OwnerPassword()->echoMode(), QLineEdit::Password);
    // The page tab can be hidden (the options asked outside an export).
    dialog.SetPagesTabVisible(false);
    EXPECT_FALSE(dialog.Tabs()->isTabVisible(1));
}

TEST_F(PdfExportDialog, EscapeCancelsAndOkKeepsTheChanges)
{
    TQstPDFExportOptions options = Sample();
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<TfrmQstPDFExportDialog*>(w); d && d->isVisible()) {
                d->Author()->setText(QStringLiteral("changed"));
                QTest::keyClick(d, Qt::Key_Escape);
            }
    });
    EXPECT_FALSE(TfrmQstPDFExportDialog::Execute(options, true, nullptr));
    EXPECT_EQ(options.Author, QStringLiteral("Ana"));
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<TfrmQstPDFExportDialog*>(w); d && d->isVisible()) {
                EXPECT_FALSE(d->Tabs()->isTabVisible(1));
                d->Author()->setText(QStringLiteral("changed"));
                d->Buttons()->button(QDialogButtonBox::Ok)->click();
            }
    });
    EXPECT_TRUE(TfrmQstPDFExportDialog::Execute(options, false, nullptr));
    EXPECT_EQ(options.Author, QStringLiteral("changed"));
}

TEST_F(PdfExportDialog, FrenchAndEnglishTexts)
{
    const struct {
        unsigned char language;
        const char16_t *caption, *security, *author, *open, *ok, *cancel;
    } cases[] = {
        {lgFrench, u"Options d'export PDF", u"&Sécurité", u"Auteur", u"Ouvrir après l'export", u"OK", u"Annuler"},
        {lgEnglish, u"PDF Export Options", u"&Security", u"Author", u"Open After Export", u"OK", u"Cancel"},
    };
    for (const auto& c : cases) {
        Languages()->SetLanguage(c.language);
        TfrmQstPDFExportDialog dialog;
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf16(c.caption));
        EXPECT_EQ(dialog.Tabs()->tabText(2), QString::fromUtf16(c.security));
        EXPECT_EQ(dialog.OpenAfterExport()->text(), QString::fromUtf16(c.open));
        EXPECT_EQ(dialog.Buttons()->button(QDialogButtonBox::Ok)->text(), QString::fromUtf16(c.ok));
        EXPECT_EQ(dialog.Buttons()->button(QDialogButtonBox::Cancel)->text(), QString::fromUtf16(c.cancel));
        EXPECT_FALSE(dialog.Method()->itemText(0).isEmpty());
        if (!qEnvironmentVariableIsEmpty("HX_SCREENSHOT_DIR")) {
            dialog.LoadOptions(Sample());
            dialog.Tabs()->setCurrentIndex(2);
            dialog.resize(dialog.sizeHint());
            dialog.grab().save(qEnvironmentVariable("HX_SCREENSHOT_DIR") +
                               (c.language == lgFrench ? QStringLiteral("/pdf-options-fr.png")
                                                       : QStringLiteral("/pdf-options-en.png")));
        }
    }
}
