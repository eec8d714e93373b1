#include "common/gui/FittedMessage.h"

#include "common/lang/LanguageManager.h"
#include "common/text/Graphemes.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QList>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>

namespace {

const QString kEllipsis = QStringLiteral("\u2026");
const TLanguageStrings kLeftOut{u"(texte coupé : il compte %d caractères)", u"(text cut: it holds %d characters)"};
const TLanguageStrings kMoreInTheDetails{u"\u2026 (la suite dans les détails)", u"\u2026 (more in the details)"};
// A unit after a number ("256 Mo", "56 MB"): a short word of letters only.
bool IsUnitAt(const QString& text, qsizetype at)
{
    qsizetype end = at;
    while (end < text.size() && text[end].isLetter())
        ++end;
    return end > at && end - at <= 3 && (end == text.size() || !text[end].isLetterOrNumber());
}

// Whether a line ending at `at` would leave a number's unit ("256 Mo") at
// the start of the next line: then the line ends before the number.
qsizetype KeptWithItsNumber(const QString& text, qsizetype from, qsizetype at)
{
    qsizetype word = at;
    while (word > from && text[word - 1].isSpace())
        --word;
    if (word == at || word == from || !text[word - 1].isDigit() || !IsUnitAt(text, at))
        return at;
    while (word > from && !text[word - 1].isSpace())
        --word;
    return word > from ? word : at;
}

// The line from `from` to `to` as the label shows it: the spaces it breaks
// after take no room there.
QString LineText(const QString& text, qsizetype from, qsizetype to)
{
    while (to > from && text[to - 1].isSpace())
        --to;
    return text.mid(from, to - from);
}

// The last place in [`lo`, `hi`] (`lo` one of them, always taken) among
// those `placeAtOrBefore` gives, at which `fits` holds: searched by halves, a
// line's widths growing with its length, so that a line of a thousand
// characters is measured some ten times, not a thousand.
template <typename TPlace, typename TFits>
qsizetype LastFitting(qsizetype lo, qsizetype hi, TPlace placeAtOrBefore, TFits fits)
{
    while (lo < hi) {
        qsizetype mid = placeAtOrBefore(lo + (hi - lo + 1) / 2);
        if (mid <= lo) // none between `lo` and the middle: the first past `lo`
            mid = placeAtOrBefore(hi);
        if (mid <= lo)
            break;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// The end of the line from `from` that the layout ended at `end`, made
// sound: between characters as the text has them (Qt's finder places
// boundaries inside pairs and emoji sequences next to some scripts), not
// between a number and its unit, and within the room when the line is
// measured alone, as the label draws it (a word of joined letters cut short
// takes other shapes than in the whole word's layout): after the last word
// that fits, else, when the first word alone passes the room, after its last
// character that fits.
qsizetype SoundLineEnd(const QString& text, qsizetype from, qsizetype end, const QFontMetricsF& metrics, int width)
{
    const qsizetype least = NextCharacterBoundary(text, from);
    end = std::max(least, CharacterBoundaryAtOrBefore(text, end));
    if (end < text.size())
        end = KeptWithItsNumber(text, from, end);
    const auto fits = [&](qsizetype to) { return metrics.horizontalAdvance(LineText(text, from, to)) <= width; };
    if (end <= least || fits(end))
        return end;
    // The ends of words: after a space, with a word before it.
    QList<qsizetype> words;
    bool word = false;
    for (qsizetype at = from + 1; at < end; ++at) {
        word = word || !text[at - 1].isSpace();
        if (word && text[at - 1].isSpace() && !text[at].isSpace())
            words.push_back(at);
    }
    if (!words.isEmpty() && fits(words.front())) {
        // The index of the last word end that fits.
        const qsizetype k = LastFitting(
            0, words.size() - 1, [](qsizetype at) { return at; }, [&](qsizetype i) { return fits(words[i]); });
        return words[k];
    }
    const qsizetype wordEnd = words.isEmpty() ? end : words.front();
    return LastFitting(
        least, wordEnd, [&](qsizetype at) { return CharacterBoundaryAtOrBefore(text, at); }, fits);
}

// The first `lineCount` lines at most of `paragraph` wrapped at `width`, each
// with where it starts, and whether the paragraph holds more. The layout
// breaks lines where a word-wrapping label would, at word boundaries or, for
// a word wider than the room, anywhere; a line whose end had to be moved is
// followed by a new layout from there.
bool WrapParagraph(const QString& paragraph, const QFont& font, int width, qsizetype lineCount, QStringList& lines,
                   QList<qsizetype>& starts)
{
    if (paragraph.isEmpty()) {
        lines << QString();
        starts << 0;
        return false;
    }
    const QFontMetricsF metrics(font);
    // No line shows more units than it has pixels but for marks that take no
    // room (such a line is shown shorter), and a layout holds four lines at
    // most: what is laid out stays near what is shown, however long the
    // paragraph, even when every line's end has to be moved.
    const qsizetype perLine = std::max<qsizetype>(64, width);
    qsizetype from = 0;
    qsizetype added = 0;
    while (from < paragraph.size() && added < lineCount) {
        const qsizetype window = std::min(paragraph.size() - from, std::min<qsizetype>(lineCount - added, 4) * perLine);
        const bool whole = from + window == paragraph.size();
        QTextLayout layout(paragraph.mid(from, window), font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.setCacheEnabled(false);
        layout.beginLayout();
        qsizetype at = from;
        for (QTextLine line = layout.createLine(); line.isValid() && added < lineCount; line = layout.createLine()) {
            line.setLineWidth(width);
            const qsizetype end = from + line.textStart() + line.textLength();
            // A line the window cut is laid out again with what follows it.
            if (!whole && end >= from + window && at > from)
                break;
            const qsizetype sound = SoundLineEnd(paragraph, at, end, metrics, width);
            lines << LineText(paragraph, at, sound);
            starts << at;
            ++added;
            at = sound;
            if (sound != end)
                break;
        }
        layout.endLayout();
        from = at;
    }
    return from < paragraph.size();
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
