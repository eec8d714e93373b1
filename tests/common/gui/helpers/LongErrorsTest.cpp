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
#include <QFontMetricsF>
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

// No half of a pair of units stands alone in `line`.
bool WholeCharacters(const QString& line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i].isHighSurrogate() && !(i + 1 < line.size() && line[i + 1].isLowSurrogate()))
            return false;
        if (line[i].isLowSurrogate() && !(i > 0 && line[i - 1].isHighSurrogate()))
            return false;
    }
    return true;
}

// Texts of every script, with and without spaces: each line within the room,
// cut between characters, the lines the text's start in order.
TEST(FittedMessage, EveryScriptIsWrappedWithinTheRoomBetweenItsCharacters)
{
    const QFont font = QApplication::font();
    const QFontMetricsF metrics(font);
    const QString flags = QStringLiteral("\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA").repeated(512);
    const struct {
        const char* name;
        QString text;
        int width = 300;
    } cases[] = {
        {"flags", flags},
        {"a lone half of a flag before flags", QStringLiteral("\U0001F1EB") + flags},
        {"Arabic words", QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 ").repeated(300)},
        {"stacked marks", QStringLiteral("a\u0301\u0302\u0303").repeated(3000)},
        {"Thai without spaces", QStringLiteral("\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22\u0E01\u0E33").repeated(600)},
        {"Thai then smileys", QStringLiteral("\u0E01\u0E33") + QStringLiteral("\U0001F600").repeated(300)},
        {"Devanagari and emoji", QStringLiteral("\u0928\u092E\u0938\u094D\u0924\u0947\U0001F44D\U0001F3FD").repeated(300)},
        {"a family", QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467").repeated(400)},
        {"flags of subdivisions", QStringLiteral("\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F").repeated(1000)},
        {"halves of flags, an odd count", QStringLiteral("\U0001F1EB").repeated(2049)},
        {"keycaps", QStringLiteral("1\uFE0F\u20E3").repeated(1000)},
        // Its letters take other shapes where a line cuts it: a line measured
        // in the whole word's layout came out wider than the room.
        {"an Arabic word of joined letters longer than a line", QStringLiteral("\u0644\u0627\u0645\u0645\u0633\u062A\u0642\u064A\u0645").repeated(300)},
        {"rainbow flags", QStringLiteral("\U0001F3F3\uFE0F\u200D\U0001F308").repeated(500)},
        {"a right-to-left override before Thai", QStringLiteral("\u202E") + QStringLiteral("\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22\u0E01\u0E33").repeated(600)},
        {"flags in a wide room", flags.repeated(8), 1270},
        {"a right-to-left override before Thai in a wide room", QStringLiteral("\u202E") + QStringLiteral("\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22\u0E01\u0E33").repeated(2000), 1700},
    };
    for (const auto& c : cases) {
        const int width = c.width;
        const TFittedMessage fitted = FitMessage(c.text, font, {width, 12 * QFontMetrics(font).lineSpacing()});
        QStringList lines = fitted.Text.split(u'\n');
        ASSERT_TRUE(fitted.Cut) << c.name;
        lines.removeLast();
        ASSERT_FALSE(lines.isEmpty()) << c.name;
        QString joined;
        for (const QString& line : lines) {
            EXPECT_LE(metrics.horizontalAdvance(line), width) << c.name;
            EXPECT_TRUE(WholeCharacters(line)) << c.name;
            EXPECT_FALSE(line.isEmpty()) << c.name;
            joined += line;
        }
        QString text = c.text;
        EXPECT_TRUE(text.remove(u' ').startsWith(joined.remove(u' '))) << c.name;
    }
}

// A number and its unit are never split across two lines.
TEST(FittedMessage, ANumberKeepsItsUnitOnItsLine)
{
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    const QString text = QStringLiteral("plus que les 256 Mo autorisés");
    const int width = metrics.horizontalAdvance(QStringLiteral("plus que les 256")) + 2;
    const TFittedMessage fitted = FitMessage(text, font, {width, 4 * metrics.lineSpacing()});
    EXPECT_TRUE(fitted.Text.startsWith(QStringLiteral("plus que les\n256 Mo"))) << fitted.Text.toStdString();
    EXPECT_FALSE(fitted.Cut);
}

} // namespace
