#pragma once
// A message cut to the room a dialog has on its screen. A message may carry
// what no screen holds (a formula of thousands of arguments, a server's
// whole reply): shown whole, the dialog runs off the screen and its buttons
// cannot be reached. The dialogs show the cut message and keep the whole text
// behind their details button.

#include <QFont>
#include <QList>
#include <QSize>
#include <QString>

class QWidget;

struct TFittedMessage {
    QString Text;
    // Something was left out: the dialog offers the whole text in its details.
    bool Cut = false;
    // Each line of the message shown (not the one saying that more follows):
    // where it starts in Text and in the message, and its length.
    struct TLine {
        qsizetype Shown = 0;
        qsizetype Written = 0;
        qsizetype Length = 0;
    };
    QList<TLine> Lines;
};

// `text` (paragraphs broken by line feeds) wrapped in `font` at
// `room.width()` as a word-wrapping label wraps it, at word boundaries, a
// word wider than the room broken where it reaches the edge: the lines are
// joined by line feeds, so that a label at least that wide shows those very
// lines. Only the lines past what `room.height()` holds are left out; the
// last line that fits then says that more follows (MoreInTheDetails).
TFittedMessage FitMessage(const QString& text, const QFont& font, const QSize& room);

// What the characters `from` to `to` of `fitted`'s text stand for in the
// message `written` it was fitted from: what a copy of them holds, without
// the line breaks the fitting added and with the spaces it took out.
QString WrittenPart(const TFittedMessage& fitted, const QString& written, qsizetype from, qsizetype to);

// The last line of a cut message: more follows, in the details.
QString MoreInTheDetails();

// What a dialog may show of `text`: its first MostDetailsCharacters, and a
// last line saying that the text was cut and how long it was. A message may
// quote a user's data whole (a formula of megabytes): a text box of that
// much takes minutes to lay out, where 64 Ki characters (the longest
// expanded formula's error, some pages of a server's reply) take moments.
QString BoundedDetails(const QString& text);
inline constexpr qsizetype MostDetailsCharacters = 65536;

// The part of the screen a dialog over `owner` may take (the owner's screen,
// the primary one without an owner), without what the desktop keeps for its
// panels.
QRect DialogScreenArea(const QWidget* owner);
