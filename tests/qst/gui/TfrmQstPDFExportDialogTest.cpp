// The PDF export options dialog: what it loads and saves, its rules (the
// security controls follow "Enabled", two permissions only for the extended
// method, the page ranges only with "Pages" and only digits, commas and
// hyphens), masked passwords, Escape, and its texts in both languages.

#include "common/lang/LanguageManager.h"
#include "common/lang/PrintingTexts.h"
#include "qst/gui/TfrmQstPDFExportDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeyEvent>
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

// The fields keep their bound (1,000 units for the information, 127 for the
// passwords) without cutting a character in two: typed, pasted or loaded, a
// character that does not fit whole is left out whole, and what is saved is
// valid UTF-16.
TEST_F(PdfExportDialog, FieldsAreBoundedBetweenCharacters)
{
    const QString thumb = QStringLiteral("\U0001F44D");
    const QString toned = thumb + QStringLiteral("\U0001F3FD");
    TfrmQstPDFExportDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // An emoji typed as the input method delivers it: both units in one key event.
    auto typeCharacter = [](QLineEdit* edit, const QString& character) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, character);
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, character);
        QApplication::sendEvent(edit, &release);
    };
    const struct {
        const char* name;
        QLineEdit* edit;
        qsizetype most;
    } fields[] = {{"author", dialog.Author(), 1000}, {"keywords", dialog.Keywords(), 1000},
                  {"user password", dialog.UserPassword(), 127}};
    dialog.SecurityEnabled()->setChecked(true);
    for (const auto& f : fields) {
        SCOPED_TRACE(f.name);
        dialog.Tabs()->setCurrentIndex(f.edit == dialog.UserPassword() ? 2 : 0);
        f.edit->setFocus();
        f.edit->clear();
        // Typed one by one up to one unit short of the bound: the emoji does not fit, a letter does.
        QTest::keyClicks(f.edit, QString(f.most - 1, u'a'));
        typeCharacter(f.edit, thumb);
        EXPECT_EQ(f.edit->text(), QString(f.most - 1, u'a'));
        QTest::keyClicks(f.edit, QStringLiteral("b"));
        EXPECT_EQ(f.edit->text().size(), f.most);
        // Typed in the middle of a full field: nothing changes.
        f.edit->setCursorPosition(3);
        typeCharacter(f.edit, thumb);
        EXPECT_EQ(f.edit->text(), QString(f.most - 1, u'a') + u'b');
        // Pasted: the part that fits, cut before the toned emoji, not inside it.
        f.edit->clear();
        QApplication::clipboard()->setText(QString(f.most - 2, u'c') + toned + QStringLiteral("dd"));
        QTest::keyClick(f.edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(f.edit->text(), QString(f.most - 2, u'c'));
    }
    // Loaded from kept options.
    TQstPDFExportOptions options;
    options.Author = QString(999, u'a') + thumb;
    options.Keywords = QString(998, u'k') + toned;
    dialog.LoadOptions(options);
    TQstPDFExportOptions saved;
    dialog.SaveOptions(saved);
    EXPECT_EQ(saved.Author, QString(999, u'a'));
    EXPECT_EQ(saved.Keywords, QString(998, u'k'));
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
