#include "common/gui/FittedMessage.h"

#include "common/lang/LanguageManager.h"
#include "common/text/Graphemes.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QList>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QWidget>

#include <algorithm>

namespace {

const QString kEllipsis = QStringLiteral("\u2026");
const TLanguageStrings kLeftOut{u"(texte coupé : il compte %d caractères)", u"(text cut: it holds %d characters)"};
const TLanguageStrings kMoreInTheDetails{u"\u2026 (la suite dans les détails)", u"\u2026 (more in the details)"};
// No line of a dialog shows more characters than this, nor more than it
// has pixels (but for marks that take no room): a paragraph is cut to what
// the lines left can hold before it is laid out, so that laying out a
// paragraph of megabytes costs what the shown lines hold.
constexpr qsizetype kLongestMeasuredLine = 4096;

// A unit after a number ("256 Mo", "56 MB"): a short word of letters only.
bool IsUnitAt(const QString& text, qsizetype at)
{
    qsizetype end = at;
    while (end < text.size() && text[end].isLetter())
        ++end;
    return end > at && end - at <= 3 && (end == text.size() || !text[end].isLetterOrNumber());
}

// Where a line of `text` may end: after the spaces that follow a word, as
// the line finder says, never inside a character, nor between a number and
// its unit.
QList<qsizetype> LineBreaks(const QString& text)
{
    QList<qsizetype> breaks;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size(); at = finder.toNextBoundary()) {
        if (!IsCharacterBoundary(text, at))
            continue;
        qsizetype word = at;
        while (word > 0 && text[word - 1].isSpace())
            --word;
        if (word < at && word > 0 && text[word - 1].isDigit() && IsUnitAt(text, at))
            continue;
        breaks << at;
    }
    breaks << text.size();
    return breaks;
}

// The line from `from` to `to` as the label shows it: the spaces it breaks
// after take no room there.
QString LineText(const QString& text, qsizetype from, qsizetype to)
{
    while (to > from && text[to - 1].isSpace())
        --to;
    return text.mid(from, to - from);
}

// The furthest of `ends` (ascending, all past `from`) whose line from
// `from` fits in `width`, found by doubling then halving so that the text
// measured stays near what one line holds; -1 when not even the first fits.
qsizetype FurthestFitting(const QString& text, qsizetype from, const QList<qsizetype>& ends, qsizetype first,
                          const QFontMetricsF& metrics, qreal width)
{
    const auto fits = [&](qsizetype k) { return metrics.horizontalAdvance(LineText(text, from, ends[k])) <= width; };
    if (first >= ends.size() || !fits(first))
        return -1;
    qsizetype good = first;
    qsizetype step = 1;
    qsizetype bad = ends.size();
    while (good + step < ends.size()) {
        if (!fits(good + step)) {
            bad = good + step;
            break;
        }
        good += step;
        step *= 2;
    }
    while (bad - good > 1) {
        const qsizetype middle = good + (bad - good) / 2;
        (fits(middle) ? good : bad) = middle;
    }
    return good;
}

// The first `lineCount` lines at most of `paragraph` wrapped at `width`,
// and whether it holds more. Lines end where a word ends, as a word-wrapping
// label breaks them; a word wider than the room is broken between its
// characters where it reaches the edge, so that it shows. Each line is
// measured as the label draws it, alone: every line fits, whatever the script
// (a word of joined letters cut short takes its own shapes).
bool WrapParagraph(const QString& paragraph, const QFont& font, int width, qsizetype lineCount, QStringList& lines,
                   QList<qsizetype>& starts)
{
    if (paragraph.isEmpty()) {
        lines << QString();
        starts << 0;
        return false;
    }
    const qsizetype kept = CharacterBoundaryAtOrBefore(
        paragraph, std::min(paragraph.size(), lineCount * std::min<qsizetype>(kLongestMeasuredLine, width)));
    const QString text = paragraph.left(kept);
    const QFontMetricsF metrics(font);
    const QList<qsizetype> breaks = LineBreaks(text);
    qsizetype from = 0;
    qsizetype nextBreak = 0;
    qsizetype added = 0;
    while (from < text.size() && added < lineCount) {
        while (breaks[nextBreak] <= from)
            ++nextBreak;
        const qsizetype k = FurthestFitting(text, from, breaks, nextBreak, metrics, width);
        qsizetype to = k >= 0 ? breaks[k] : from;
        if (k < 0) {
            // A word wider than the room: as many of its characters as fit,
            // one at least.
            QList<qsizetype> characters;
            const qsizetype wordEnd = std::min(breaks[nextBreak], from + kLongestMeasuredLine);
            for (qsizetype at = NextCharacterBoundary(text, from); at <= wordEnd;
                 at = NextCharacterBoundary(text, at)) {
                characters << at;
                if (at == text.size())
                    break;
            }
            if (characters.isEmpty())
                characters << NextCharacterBoundary(text, from);
            const qsizetype c = FurthestFitting(text, from, characters, 0, metrics, width);
            to = characters[std::max<qsizetype>(c, 0)];
        }
        lines << LineText(text, from, to);
        starts << from;
        ++added;
        from = to;
    }
    return from < text.size() || kept < paragraph.size();
}

} // namespace

QString MoreInTheDetails()
{
    return LangText(kMoreInTheDetails);
}

TFittedMessage FitMessage(const QString& text, const QFont& font, const QSize& room)
{
    TFittedMessage fitted;
    const QFontMetrics metrics(font);
    const int width = std::max(1, room.width());
    const qsizetype lineCount = std::max(1, room.height() / std::max(1, metrics.lineSpacing()));
    QStringList shown;
    QList<qsizetype> written;
    qsizetype from = 0;
    while (from <= text.size() && !fitted.Cut) {
        qsizetype to = text.indexOf(u'\n', from);
        if (to < 0)
            to = text.size();
        // One line more than the room holds tells whether anything is left out.
        QList<qsizetype> starts;
        fitted.Cut = WrapParagraph(text.mid(from, to - from), font, width, lineCount + 1 - shown.size(), shown,
                                   starts) ||
                     shown.size() > lineCount;
        for (const qsizetype start : starts)
            written << from + start;
        from = to + 1;
    }
    if (fitted.Cut) {
        // The last line that fits says that more follows.
        shown.resize(std::min(shown.size(), lineCount - 1));
        written.resize(shown.size());
    }
    qsizetype at = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        fitted.Lines.push_back({at, written[i], shown[i].size()});
        at += shown[i].size() + 1;
    }
    if (fitted.Cut)
        shown << metrics.elidedText(MoreInTheDetails(), Qt::ElideRight, width);
    fitted.Text = shown.join(u'\n');
    return fitted;
}

QString WrittenPart(const TFittedMessage& fitted, const QString& written, qsizetype from, qsizetype to)
{
    // A place in the text shown, in the message: past a line's end, its end.
    const auto place = [&](qsizetype shownAt) -> qsizetype {
        qsizetype result = 0;
        for (const TFittedMessage::TLine& line : fitted.Lines) {
            if (line.Shown > shownAt)
                break;
            result = line.Written + std::min(shownAt - line.Shown, line.Length);
        }
        return std::clamp<qsizetype>(result, 0, written.size());
    };
    const qsizetype start = place(from);
    return written.mid(start, std::max<qsizetype>(0, place(to) - start));
}

QRect DialogScreenArea(const QWidget* owner)
{
    const QScreen* screen = owner ? owner->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QString BoundedDetails(const QString& text)
{
    if (text.size() <= MostDetailsCharacters)
        return text;
    qsizetype kept = MostDetailsCharacters;
    // A character of two units is kept whole or left out.
    if (text[kept - 1].isHighSurrogate())
        --kept;
    return text.left(kept) + kEllipsis + u'\n' + LangTextFmt(kLeftOut, int64_t(text.size()));
}
