/*
 * Keeps the set of rights as one byte per right and converts it to and from its text form.
 * ToString and FromString mirror positions in the same way, so a text written by one is read back
 * unchanged by the other.
 */
#include "hxclient/objects/HxRights.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"

namespace {

// Blanks and control characters at both ends go, as the server's texts may
// carry a line break.
QString TrimBlanksAndControls(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Anything up to U+0020 is trimmed at the ends only; a text of nothing else becomes empty.
    while (first < last && text[first].unicode() <= u' ')
        ++first;
    while (last > first && text[last - 1].unicode() <= u' ')
        --last;
    return text.mid(first, last - first);
}

} // namespace

bool THxRights::GetBit(int number) const
{
    if (number < 0 || number >= Count)
        throw EArgumentOutOfRangeException(Format(QStringLiteral("THxRights.GetBit: index %d of out bounds"), number));
    return m_bits[static_cast<std::size_t>(number)] != 0;
}

void THxRights::SetBit(int number, bool value)
{
    if (number < 0 || number >= Count)
        throw EArgumentOutOfRangeException(Format(QStringLiteral("THxRights.SetBit: index %d of out bounds"), number));
    m_bits[static_cast<std::size_t>(number)] = value ? 1 : 0;
}

QString THxRights::ToString() const
{
    QString text(Count, QLatin1Char('0'));
    for (int i = 0; i < Count; ++i) {
        // Position 0 shows right 127 and position 127 shows right 0.
        if (m_bits[static_cast<std::size_t>(Count - 1 - i)])
            text[i] = QLatin1Char('1');
    }
    return text;
}

void THxRights::FromString(const QString& text)
{
    QString bits = TrimBlanksAndControls(text);
    // Checked before Clear, so a refused text changes nothing.
    if (bits.size() > Count)
        throw Exception(Format(QStringLiteral("Invalid rights bit string length: %d"), static_cast<int>(bits.size())));
    // Padding on the left keeps the last character on right 0: "101" sets rights 0 and 2, and an
    // empty text clears all rights.
    bits = QString(Count - bits.size(), QLatin1Char('0')) + bits;
    Clear();
    for (int i = 0; i < Count; ++i)
        m_bits[static_cast<std::size_t>(Count - 1 - i)] = bits[i] != QLatin1Char('0') ? 1 : 0;
}
