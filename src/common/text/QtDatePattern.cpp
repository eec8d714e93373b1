/*
 * Turns a date or time pattern into a list of field and literal tokens, then searches that list
 * for the text standing between two chosen fields. The tokenizer scans left to right with one
 * index that every branch moves forward. Literal pieces are merged as they arrive, so two literal
 * tokens never stand side by side.
 */
#include "common/text/QtDatePattern.h"

namespace {

bool IsFieldLetter(QChar c)
{
    static const QString letters = QStringLiteral("dMyhHmszt");
    return letters.contains(c);
}

bool IsBidiControlMark(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x200E || u == 0x200F || u == 0x061C;
}

void AppendLiteral(QList<TQtPatternToken>& tokens, const QString& text)
{
    if (text.isEmpty()) return;
    if (!tokens.isEmpty() && !tokens.back().IsField) {
        tokens.back().Text += text;
        return;
    }
    TQtPatternToken t;
    t.Text = text;
    tokens.append(t);
}

// Reads a quoted literal starting after the opening quote at `i`; returns the
// position after the closing quote. "''" inside stands for one quote.
qsizetype ReadQuoted(const QString& p, qsizetype i, QString& text)
{
    while (i < p.size()) {
        if (p[i] != u'\'') {
            text += p[i++];
            continue;
        }
        if (i + 1 < p.size() && p[i + 1] == u'\'') {
            text += u'\'';
            i += 2;
            continue;
        }
        return i + 1;
    }
    // An unclosed quote is no error: the literal runs to the end of the pattern.
    return i;
}

} // namespace

QList<TQtPatternToken> TokenizeQtPattern(const QString& pattern)
{
    QList<TQtPatternToken> tokens;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            // Tested before ReadQuoted, which would take the second quote as the closing one and
            // yield an empty literal.
            if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
                AppendLiteral(tokens, QStringLiteral("'"));
                i += 2;
                continue;
            }
            QString text;
            i = ReadQuoted(pattern, i + 1, text);
            AppendLiteral(tokens, text);
            continue;
        }
        // Any spelling of the marker ("a", "AP", "aP") becomes one field with letter 'a', so
        // callers list only the lower-case letter.
        if (c == u'a' || c == u'A') {
            TQtPatternToken t{true, u'a', 1, QString()};
            const bool ap = i + 1 < pattern.size() && (pattern[i + 1] == u'p' || pattern[i + 1] == u'P');
            i += ap ? 2 : 1;
            tokens.append(t);
            continue;
        }
        if (!IsFieldLetter(c)) {
            AppendLiteral(tokens, QString(c));
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < pattern.size() && pattern[j] == c) ++j;
        tokens.append(TQtPatternToken{true, c, static_cast<int>(j - i), QString()});
        i = j;
    }
    return tokens;
}

QString SeparatorAfterFirstField(const QString& pattern, const QString& fieldLetters)
{
    const QList<TQtPatternToken> tokens = TokenizeQtPattern(pattern);
    qsizetype first = -1;
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        // Unlisted fields are passed over, but the literals on both sides of them are still
        // joined: "dd/MM/yyyy" with letters "dy" gives "//".
        if (!tokens[k].IsField || !fieldLetters.contains(tokens[k].Letter)) continue;
        if (first < 0) {
            first = k;
            continue;
        }
        QString sep;
        for (qsizetype m = first + 1; m < k; ++m)
            if (!tokens[m].IsField) sep += tokens[m].Text;
        sep.removeIf(IsBidiControlMark);
        return sep;
    }
    return QString();
}
