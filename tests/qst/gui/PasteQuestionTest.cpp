/*
 * Checks the form that asks how to paste a pattern, first on its own and then through
 * TQstPastePatternQuestion. Prepare turns three flags into enabled buttons and a proposed choice,
 * which GetChoice returns as a number; the tests compare both with a table of cases, then the
 * captions in French and English. Ask does not return until the form is answered, so the last test
 * queues its key presses before calling it. The language is shared by the whole program, so the
 * fixture sets French before and after its tests.
 */
#include "common/lang/LanguageManager.h"
#include "qst/gui/TfrmQstClipboardAskPastePattern.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class PasteQuestion : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Languages())
            SetLanguages(std::make_shared<TLanguageManager>());
        Languages()->SetLanguage(lgFrench);
    }
    void TearDown() override { Languages()->SetLanguage(lgFrench); }
};

TEST_F(PasteQuestion, ChoicesOfferedAndProposed)
{
    struct Case {
        bool defaultToReplace, firstItem, insertion;
        bool aboveEnabled, belowEnabled;
        int choice;
    };
    // Without insertion only pasting over is left, choice 2. With it, 0 (above) is proposed,
    // except on the first item, where "above" is disabled: there defaultToReplace decides between
    // 1 (below) and 2.
    const Case cases[] = {
        {false, false, true, true, true, 0},  {true, false, true, true, true, 0},
        {false, true, true, false, true, 1},  {true, true, true, false, true, 2},
        {false, false, false, false, false, 2}, {false, true, false, false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.defaultToReplace << c.firstItem << c.insertion);
        TfrmQstClipboardAskPastePattern form;
        form.Prepare(c.defaultToReplace, c.firstItem, c.insertion);
        EXPECT_EQ(form.rbtnInsertAndPasteAbove->isEnabled(), c.aboveEnabled);
        EXPECT_EQ(form.rbtnInsertAndPasteBelow->isEnabled(), c.belowEnabled);
        EXPECT_TRUE(form.rbtnPasteAndAdd->isEnabled());
        EXPECT_EQ(form.GetChoice(), c.choice);
        EXPECT_TRUE(form.btnOk->isDefault());
    }
}

// With HX_QST_SHOTS naming a folder, the form as shown is saved there.
void Shot(TfrmQstClipboardAskPastePattern& form, const char* name)
{
    const QByteArray folder = qgetenv("HX_QST_SHOTS");
    if (folder.isEmpty())
        return;
    form.show();
    QTest::qWaitForWindowExposed(&form);
    form.grab().save(QStringLiteral("%1/%2.png").arg(QString::fromLocal8Bit(folder), QLatin1String(name)));
    form.hide();
}

TEST_F(PasteQuestion, CaptionsInBothLanguages)
{
    TfrmQstClipboardAskPastePattern form;
    EXPECT_EQ(form.size(), QSize(459, 233));
    form.Prepare(false, true, true);
    Shot(form, "paste-question-fr");
    form.Prepare(false, false, true);
    EXPECT_EQ(form.rbtnInsertAndPasteAbove->text(), "Insérer et coller au dessus");
    EXPECT_EQ(form.rbtnInsertAndPasteBelow->text(), "Insérer et coller en dessous");
    EXPECT_EQ(form.rbtnPasteAndAdd->text(), "Coller et remplacer");
    EXPECT_EQ(form.btnCancel->text(), "Annuler");
    EXPECT_TRUE(form.rbtnPasteAndAdd->font().bold());
    // The form was built in French and is kept, so the English captions must reach a form that
    // already exists, not just a new one.
    Languages()->SetLanguage(lgEnglish);
    form.Prepare(true, false, false);
    Shot(form, "paste-question-en");
    form.Prepare(false, false, true);
    EXPECT_EQ(form.rbtnInsertAndPasteAbove->text(), "Insert and paste above");
    EXPECT_EQ(form.rbtnInsertAndPasteBelow->text(), "Insert and paste below");
    EXPECT_EQ(form.rbtnPasteAndAdd->text(), "Paste and replace");
    EXPECT_EQ(form.btnOk->text(), "OK");
    EXPECT_EQ(form.btnCancel->text(), "Cancel");
}

TEST_F(PasteQuestion, OkGivesTheChoiceAndEscapeGivesUp)
{
    TQstPastePatternQuestion question(nullptr);
    const auto answer = [](const std::function<void(TfrmQstClipboardAskPastePattern&)>& act) {
        // The zero timer fires inside the event loop that Ask runs. Queued after Ask it would come
        // too late, and the test would hang on the open form.
        QTimer::singleShot(0, [act] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* form = qobject_cast<TfrmQstClipboardAskPastePattern*>(w); form && form->isVisible())
                    act(*form);
        });
    };
    // Neither -1 nor the proposed 0 can pass for the expected 1, which must come from the button
    // checked below.
    int choice = -1;
    answer([](TfrmQstClipboardAskPastePattern& form) {
        form.rbtnInsertAndPasteBelow->setChecked(true);
        QTest::keyClick(&form, Qt::Key_Return);
    });
    EXPECT_TRUE(question.Ask(false, false, true, choice));
    EXPECT_EQ(choice, 1);
    answer([](TfrmQstClipboardAskPastePattern& form) { QTest::keyClick(&form, Qt::Key_Escape); });
    EXPECT_FALSE(question.Ask(false, false, true, choice));
}

} // namespace
