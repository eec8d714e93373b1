#include "common/gui/FittedMessage.h"

#include "common/lang/LanguageManager.h"

#include <QFontMetrics>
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
// No line of a dialog shows more characters than this, nor more than it
// has pixels (but for marks that take no room): a paragraph is cut to what
// the lines left can hold before it is laid out, so that laying out a
// paragraph of megabytes costs what the shown lines hold.
constexpr qsizetype kLongestMeasuredLine = 4096;

// The first `lineCount` lines at most of `paragraph` wrapped at `width`,
// and whether it holds more. The label of a dialog wraps at word
// boundaries; a word wider than the label goes on past its edge there, and
// is broken here where it reaches the edge instead, so that it shows.
bool WrapParagraph(const QString& paragraph, const QFont& font, int width, qsizetype lineCount, QStringList& lines)
{
    qsizetype kept = std::min(paragraph.size(), lineCount * std::min<qsizetype>(kLongestMeasuredLine, width));
    // A character of two units is kept whole or left out.
    if (kept < paragraph.size() && kept > 0 && paragraph[kept - 1].isHighSurrogate())
        --kept;
    const QString text = paragraph.left(kept);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    qsizetype added = 0;
    bool more = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (added == lineCount) {
            more = true;
            break;
        }
        line.setLineWidth(width);
        // The spaces a line breaks after take no room in the label.
        QString shown = text.mid(line.textStart(), line.textLength());
        while (!shown.isEmpty() && shown.back().isSpace())
            shown.chop(1);
        lines << shown;
        ++added;
    }
    layout.endLayout();
    return more || kept < paragraph.size();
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
    qsizetype from = 0;
    while (from <= text.size() && !fitted.Cut) {
        qsizetype to = text.indexOf(u'\n', from);
        if (to < 0)
            to = text.size();
        // One line more than the room holds tells whether anything is left out.
        fitted.Cut = WrapParagraph(text.mid(from, to - from), font, width, lineCount + 1 - shown.size(), shown) ||
                     shown.size() > lineCount;
        from = to + 1;
    }
    if (fitted.Cut) {
        // The last line that fits says that more follows.
        shown.resize(std::min(shown.size(), lineCount - 1));
        shown << metrics.elidedText(MoreInTheDetails(), Qt::ElideRight, width);
    }
    fitted.Text = shown.join(u'\n');
    return fitted;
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
