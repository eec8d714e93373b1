#include "common/gui/FittedMessage.h"

#include "common/lang/LanguageManager.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace {

const QString kEllipsis = QStringLiteral("\u2026");
const TLanguageStrings kLeftOut{u"(texte coupé : il compte %d caractères)", u"(text cut: it holds %d characters)"};
// Past this a line is cut before it is measured: measuring a line costs its
// length, and no screen shows more characters than this on one line.
constexpr qsizetype kLongestMeasuredLine = 4096;

} // namespace

TFittedMessage FitMessage(const QString& text, const QFontMetrics& metrics, const QSize& room)
{
    TFittedMessage fitted;
    const int width = std::max(1, room.width());
    const int lineCount = std::max(1, room.height() / std::max(1, metrics.lineSpacing()));
    const QStringList lines = text.split(u'\n');
    QStringList shown;
    for (const QString& whole : lines) {
        if (shown.size() == lineCount) {
            // The last line that fits says that more follows.
            shown.back() = kEllipsis;
            fitted.Cut = true;
            break;
        }
        QString line = whole.left(kLongestMeasuredLine);
        if (line.size() < whole.size() || metrics.horizontalAdvance(line) > width) {
            line = metrics.elidedText(line + kEllipsis, Qt::ElideRight, width);
            fitted.Cut = true;
        }
        shown << line;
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
