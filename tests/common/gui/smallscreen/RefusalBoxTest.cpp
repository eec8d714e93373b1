// A refusal in the message box on a laptop's screen: a message of some lines
// shows whole, wrapped at words; one longer than the screen holds is cut at
// a word, saying that more follows in the details.

#include "common/gui/FittedMessage.h"
#include "common/gui/QtMessageBoxPresenter.h"
#include "common/gui/helpers/GuiFixture.h"
#include "common/messages/MessageBoxPresenter.h"
#include "qst/core/document/QstObjects.h"
#include "qst/core/io/QstDocumentBudget.h"

#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

class RefusalBox : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The screen is set up before the application starts: a run without it looks at nothing.
        ASSERT_EQ(screen.size(), QSize(1366, 768)) << "a screen of 1366 x 768 is needed";
    }

    // The box as the program shows it, and its text's label.
    static std::unique_ptr<QMessageBox> Shown(const QString& text)
    {
        std::unique_ptr<QMessageBox> box(
            TQtMessageBoxPresenter::CreateBox(text, QStringLiteral("Hexwell"), MB_OK | MB_ICONERROR));
        box->show();
        QApplication::processEvents();
        return box;
    }
    static const QLabel& TextOf(const QMessageBox& box)
    {
        const QLabel* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        EXPECT_NE(label, nullptr);
        return *label;
    }

    // The box and its buttons on the screen; each line of the label within
    // its width, so that the label shows the lines the message was fitted in.
    static void ExpectWithinTheScreen(const QMessageBox& box)
    {
        const QRect area = DialogScreenArea(&box);
        EXPECT_TRUE(area.contains(box.frameGeometry()))
            << box.frameGeometry().width() << "x" << box.frameGeometry().height();
        for (const QPushButton* button : box.findChildren<QPushButton*>())
            if (button->isVisible())
                EXPECT_TRUE(box.rect().contains(QRect(button->mapTo(&box, QPoint()), button->size())));
        const QLabel& label = TextOf(box);
        const QStringList lines = label.text().split(u'\n');
        for (const QString& line : lines)
            EXPECT_LE(label.fontMetrics().horizontalAdvance(line), label.contentsRect().width()) << line.toStdString();
        EXPECT_LE(label.heightForWidth(label.width()), int(lines.size()) * label.fontMetrics().lineSpacing());
    }
};

// The refusal of a document past the memory budget, as the load raises it:
// a picture, fonts and texts counted in, then the sheets that pass it.
QString BudgetRefusal()
{
    TQstDocumentBudget budget;
    budget.Charge(TQstDocumentBudget::Texts, 4'000'000);
    budget.Charge(TQstDocumentBudget::Fonts, 4096);
    budget.ChargeBytes(TQstDocumentBudget::Pictures, 1, std::int64_t(244) << 20);
    try {
        budget.Charge(TQstDocumentBudget::Sheets, 4090);
    } catch (const EQstOpenError& refusal) {
        return refusal.Message();
    }
    ADD_FAILURE() << "the budget let the sheets through";
    return {};
}

TEST_F(RefusalBox, TheBudgetsRefusalShowsWholeWithItsLargestShares)
{
    const struct {
        unsigned char language;
        const char* shares;
        const char* shot;
    } cases[] = {
        {lgFrench, "images : 1 (244 Mo) ; feuilles : 4090 (56 Mo) ; caractères de texte : 4000000 (8 Mo) ; "
                   "polices : 4096 (2 Mo).",
         "refusal-budget-fr"},
        {lgEnglish, "pictures: 1 (244 MB); sheets: 4090 (56 MB); characters of text: 4000000 (8 MB); "
                    "fonts: 4096 (2 MB).",
         "refusal-budget-en"},
    };
    for (const auto& c : cases) {
        Languages()->SetLanguage(c.language);
        const QString message = BudgetRefusal();
        ASSERT_TRUE(message.endsWith(QString::fromUtf8(c.shares))) << message.toStdString();
        const std::unique_ptr<QMessageBox> box = Shown(message);
        SaveScreenshot(box.get(), QString::fromLatin1(c.shot));
        // Broken into lines at spaces only, nothing left out: no details.
        QString shown = TextOf(*box).text();
        EXPECT_GT(shown.count(u'\n'), 0);
        shown.replace(u'\n', u' ');
        EXPECT_EQ(shown, message);
        EXPECT_TRUE(box->detailedText().isEmpty());
        ExpectWithinTheScreen(*box);
    }
    Languages()->SetLanguage(lgFrench);
}

TEST_F(RefusalBox, ATextLongerThanTheScreenIsCutAtAWordAndSaysMoreFollows)
{
    QStringList words;
    for (int i = 1; i <= 3000; ++i)
        words << QStringLiteral("mot%1").arg(i);
    const QString text = words.join(u' ');
    const std::unique_ptr<QMessageBox> box = Shown(text);
    SaveScreenshot(box.get(), QStringLiteral("refusal-cut"));
    QStringList lines = TextOf(*box).text().split(u'\n');
    ASSERT_GT(lines.size(), 10);
    EXPECT_EQ(lines.takeLast(), MoreInTheDetails());
    // The lines shown are the text's first words, each whole.
    const QString start = lines.join(u' ');
    EXPECT_TRUE(text.startsWith(start + u' ')) << start.right(40).toStdString();
    EXPECT_EQ(box->detailedText(), text);
    ExpectWithinTheScreen(*box);
}

// Ctrl+C in the box copies the message as written: not the lines it was
// wrapped in, nor a path wider than the box broken at its edge.
TEST_F(RefusalBox, ACopyOfTheBoxHoldsTheMessageAsWritten)
{
    const QString path = QStringLiteral("/home/utilisateur/Documents/") + QStringLiteral("dossier-des-justificatifs/").repeated(8) +
                         QStringLiteral("justificatif.txt");
    const QString message = QStringLiteral("Impossible d'écrire le fichier ") + path +
                            QStringLiteral(" : vérifiez qu'il n'est pas en lecture seule ou utilisé par un autre programme.");
    const std::unique_ptr<QMessageBox> box = Shown(message);
    ASSERT_GT(TextOf(*box).text().count(u'\n'), 1);
    // With nothing selected, the whole message.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(box.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), message);
    // What the mouse selected in the label, from the path's start to the
    // third line: the message's own characters there, the path unbroken.
    QLabel& label = const_cast<QLabel&>(TextOf(*box));
    const QString shown = label.text();
    const qsizetype from = shown.indexOf(QStringLiteral("/home"));
    const qsizetype to = shown.indexOf(u'\n', shown.indexOf(u'\n', from) + 1);
    ASSERT_GT(from, 0);
    ASSERT_GT(to, from);
    label.setSelection(int(from), int(to - from));
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&label, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(message.mid(message.indexOf(u'/')).startsWith(copied)) << copied.toStdString();
    EXPECT_FALSE(copied.contains(u'\n'));
    // The line break the path was cut at is not the path's.
    EXPECT_EQ(copied.size(), to - from - 1);
    // The box still shows the lines it was fitted in.
    EXPECT_EQ(label.text(), shown);
}

} // namespace
