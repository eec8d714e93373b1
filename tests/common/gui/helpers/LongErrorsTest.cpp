// An error far longer than a screen holds (an expanded formula of thousands
// of references, a server's whole reply) in the error dialog and in a message
// box: the dialog stays on the screen with its buttons within reach, its
// message cut, and the whole text behind its details button.

#include "common/gui/ErrorWithLogDetails.h"
#include "common/gui/FittedMessage.h"
#include "common/gui/QtMessageBoxPresenter.h"
#include "common/messages/MessageBoxPresenter.h"

#include "GuiFixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include <memory>

namespace {

class LongErrors : public GuiFixture {};

// The error of a multi-sheet call over 3,000 sheets: one line of kilobytes.
QString LongFormulaError()
{
    QString text = QStringLiteral("Invalid formula: HXMS.SUM(");
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("'Site %1'!B3,").arg(i);
    text.chop(1);
    return text + u')';
}

// Hundreds of short lines.
QString ManyLines()
{
    QStringList lines;
    for (int i = 1; i <= 400; ++i)
        lines << QStringLiteral("line %1 of the server's reply").arg(i);
    return lines.join(u'\r');
}

// The whole window, its frame included, on the screen's free area.
void ExpectOnTheScreen(const QWidget& window)
{
    const QRect area = DialogScreenArea(&window);
    EXPECT_TRUE(area.contains(window.frameGeometry())) << window.frameGeometry().width() << "x"
                                                       << window.frameGeometry().height() << " on " << area.width()
                                                       << "x" << area.height();
    for (const QPushButton* button : window.findChildren<QPushButton*>())
        if (button->isVisible())
            EXPECT_TRUE(window.rect().contains(QRect(button->mapTo(&window, QPoint()), button->size())))
                << button->text().toStdString();
}

TEST_F(LongErrors, TheErrorDialogStaysOnTheScreenAndKeepsTheWholeTextInItsDetails)
{
    for (const QString& message : {LongFormulaError(), ManyLines(), LongFormulaError() + u'\r' + ManyLines()}) {
        TfrmErrorWithLogDetails dialog;
        dialog.Prepare(message, QStringLiteral("ERR\t1\tdetails of the log"), QString());
        dialog.show();
        QApplication::processEvents();
        ExpectOnTheScreen(dialog);
        EXPECT_LT(dialog.lblMsg->text().size(), message.size());
        EXPECT_TRUE(dialog.lblMsg->text().endsWith(MoreInTheDetails()));
        // The whole message first, then the log's details.
        QString whole = message;
        whole.replace(u'\r', u'\n');
        EXPECT_EQ(dialog.memoDetails->toPlainText(), whole + QStringLiteral("\n\nERR\t1\tdetails of the log"));
        dialog.btnDetailsClick();
        QApplication::processEvents();
        EXPECT_TRUE(dialog.DetailsShown());
        ExpectOnTheScreen(dialog);
        dialog.hide();
    }
    // A message that fits is shown whole, the details as they were.
    TfrmErrorWithLogDetails dialog;
    dialog.Prepare(QStringLiteral("Error 3013"), QStringLiteral("log"), QString());
    EXPECT_EQ(dialog.lblMsg->text(), QStringLiteral("Error 3013"));
    EXPECT_EQ(dialog.memoDetails->toPlainText(), QStringLiteral("log"));
}

TEST_F(LongErrors, AMessageBoxStaysOnTheScreenWithTheWholeTextBehindItsDetailsButton)
{
    for (const QString& text : {LongFormulaError(), ManyLines()}) {
        std::unique_ptr<QMessageBox> box(TQtMessageBoxPresenter::CreateBox(text, QStringLiteral("Hexwell "), 16));
        QString whole = text;
        whole.replace(u'\r', u'\n');
        EXPECT_EQ(box->detailedText(), whole);
        EXPECT_LT(box->text().size(), whole.size());
        QAbstractButton* details = nullptr;
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::ActionRole)
                details = button;
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(details->text(), DetailsButtonText(false));
        box->show();
        QApplication::processEvents();
        ExpectOnTheScreen(*box);
        details->click();
        QApplication::processEvents();
        EXPECT_EQ(details->text(), DetailsButtonText(true));
        ExpectOnTheScreen(*box);
        details->click();
        QApplication::processEvents();
        EXPECT_EQ(details->text(), DetailsButtonText(false));
        box->hide();
    }
    // A short text has no details.
    std::unique_ptr<QMessageBox> box(TQtMessageBoxPresenter::CreateBox(QStringLiteral("Saved."), QString(), 64));
    EXPECT_EQ(box->text(), QStringLiteral("Saved."));
    EXPECT_TRUE(box->detailedText().isEmpty());
}

// A message that quotes a user's data whole (a formula of megabytes) is cut
// before any dialog lays it out: the message, the error dialog's details and
// the message box's each hold the text's first 64 Ki characters and a line
// saying how long it was (a details box of the whole froze the program).
TEST_F(LongErrors, ATextOfMegabytesIsCutBeforeADialogHoldsIt)
{
    const QString huge = QStringLiteral("Invalid formula at A1: ") + QString(4 << 20, u'7');
    const QString said = QStringLiteral("(texte coupé : il compte %1 caractères)").arg(huge.size());
    TfrmErrorWithLogDetails dialog;
    dialog.Prepare(huge, huge, QString());
    const QString memo = dialog.memoDetails->toPlainText();
    EXPECT_LE(memo.size(), 3 * MostDetailsCharacters);
    EXPECT_TRUE(memo.startsWith(huge.left(MostDetailsCharacters) + QStringLiteral("\u2026\n") + said))
        << memo.left(200).toStdString();
    EXPECT_TRUE(memo.endsWith(said));
    EXPECT_LT(dialog.lblMsg->text().size(), MostDetailsCharacters);
    std::unique_ptr<QMessageBox> box(TQtMessageBoxPresenter::CreateBox(huge, QString(), 16));
    EXPECT_EQ(box->detailedText(), huge.left(MostDetailsCharacters) + QStringLiteral("\u2026\n") + said);
    EXPECT_LT(box->text().size(), MostDetailsCharacters);
    // A surrogate pair at the cut is kept whole or left out.
    const QString pairs = QString(MostDetailsCharacters - 1, u'x') + QStringLiteral("\U0001F600").repeated(4);
    EXPECT_TRUE(BoundedDetails(pairs).startsWith(QString(MostDetailsCharacters - 1, u'x') + QStringLiteral("\u2026")));
}

TEST(FittedMessage, ParagraphsAreWrappedAtWordsAndOnlyWhatPassesTheRoomIsLeftOut)
{
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    const int line = metrics.lineSpacing();
    const int twoWords = metrics.horizontalAdvance(QStringLiteral("un deux"));
    const struct {
        const char* name;
        QString text;
        QSize room;
        QString shown;
        bool cut;
    } cases[] = {
        {"fits", QStringLiteral("a\nb"), {400, 2 * line}, QStringLiteral("a\nb"), false},
        {"one line too many", QStringLiteral("a\nb\nc"), {400, 2 * line}, QStringLiteral("a\n") + MoreInTheDetails(),
         true},
        {"no room for two", QStringLiteral("a\nb"), {400, 0}, MoreInTheDetails(), true},
        {"empty", QString(), {400, line}, QString(), false},
        {"wrapped at words", QStringLiteral("un deux trois\n\nquatre"), {twoWords, 4 * line},
         QStringLiteral("un deux\ntrois\n\nquatre"), false},
        {"wrapped past the room", QStringLiteral("un deux trois quatre cinq"), {twoWords, 2 * line},
         QStringLiteral("un deux\n") + metrics.elidedText(MoreInTheDetails(), Qt::ElideRight, twoWords), true},
    };
    for (const auto& c : cases) {
        const TFittedMessage fitted = FitMessage(c.text, font, c.room);
        EXPECT_EQ(fitted.Text, c.shown) << c.name;
        EXPECT_EQ(fitted.Cut, c.cut) << c.name;
    }
    // A word wider than the room is broken where it reaches the edge.
    const TFittedMessage wide = FitMessage(QString(100000, u'W'), font, {300, 10 * line});
    EXPECT_TRUE(wide.Cut);
    QStringList lines = wide.Text.split(u'\n');
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines.takeLast(), MoreInTheDetails());
    for (const QString& shown : lines) {
        EXPECT_LE(metrics.horizontalAdvance(shown), 300);
        EXPECT_GT(metrics.horizontalAdvance(shown + u'W'), 300);
    }
}

} // namespace
