#include "hxclient/protocol/ShownServerText.h"

#include <algorithm>

namespace {

const QString kCutMark = QStringLiteral("...");

// C0 and C1 controls and DEL; TAB and the line breaks keep their meaning.
bool IsEscaped(char16_t c)
{
    if (c == u'\t' || c == u'\r' || c == u'\n')
        return false;
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// How many characters `c` takes once shown.
qsizetype ShownWidth(char16_t c)
{
    return IsEscaped(c) ? 4 : 1;
}

void AppendShown(QString& out, char16_t c)
{
    if (!IsEscaped(c)) {
        out += QChar(c);
        return;
    }
    static const char kHex[] = "0123456789ABCDEF";
    out += u'\\';
    out += u'x';
    out += QLatin1Char(kHex[(c >> 4) & 0xF]);
    out += QLatin1Char(kHex[c & 0xF]);
}

// The number of characters of `text` whose shown form fits in `budget`,
// never ending between the two halves of a surrogate pair.
qsizetype PrefixThatFits(QStringView text, qsizetype budget)
{
    qsizetype used = 0;
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        used += ShownWidth(text[i].unicode());
        if (used > budget)
            break;
    }
    if (i < text.size() && i > 0 && text[i - 1].isHighSurrogate())
        --i;
    return i;
}

} // namespace

QString ShownServerText(QStringView text)
{
    // A text that fits whole is shown whole; one that does not loses its end
    // to the cut mark, so that the mark always fits.
    qsizetype take = PrefixThatFits(text, MaxShownServerText);
    const bool cut = take < text.size();
    if (cut)
        take = PrefixThatFits(text.left(take), MaxShownServerText - kCutMark.size());
    QString out;
    out.reserve(std::min<qsizetype>(MaxShownServerText, take * 4));
    for (qsizetype i = 0; i < take; ++i)
        AppendShown(out, text[i].unicode());
    if (cut)
        out += kCutMark;
    return out;
}
