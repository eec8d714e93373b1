/*
 * Converts the small numbers a questionnaire uses for its choices to display names and back, and
 * reads or assembles a few short texts. The names go through two table lookups, one by position
 * and one by text, and both compare or return the current language's wording. A name must
 * therefore be read back under the language it was produced in. Nothing here keeps state between
 * calls.
 */
#include "qst/core/document/QstTexts.h"

#include "common/lang/LanguageManager.h"
#include "common/text/NumberText.h"
#include "spreadsheet/model/references/RefText.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

#include <iterator>

namespace {
// An entry's position is the number it stands for, in this table and the next ones, so reordering
// or inserting entries changes what existing numbers mean.
constexpr TLanguageStrings NumberTypes[] = {{u"Aucun", u"None"}, {u"Numérique entier", u"Integer"},
                                            {u"Numérique réel", u"Float"}};
constexpr TLanguageStrings ScrollPositions[] = {
    {u"Minimum", u"Minimum"}, {u"Maximum", u"Maximum"}, {u"Moyenne", u"Average"}, {u"Personalisée", u"Custom"}};
constexpr TLanguageStrings SortOrders[] = {{u"Aucun", u"None"}, {u"Ascendant", u"Ascending"},
                                           {u"Descendant", u"Descending"}};
// These kinds count from 1, so the lookup is told to start there.
constexpr TLanguageStrings DataSourceKinds[] = {{u"Entête d'un motif", u"Header from a Pattern"},
                                                {u"Range", u"Range"},
                                                {u"Formule", u"Formula"},
                                                {u"Fixe", u"Fixed"}};

// `first` is the number of the table's first entry. With first = 1, value 3 reads entry 2
// (\"Formula\"), while value 0 gives -1 and so an empty text.
template <size_t N>
QString NameOf(const TLanguageStrings (&table)[N], int value, int first = 0)
{
    const int i = value - first;
    return i >= 0 && i < int(N) ? LangText(table[i]) : QString();
}

// The match is exact, case included. An unknown text gives 0, the same answer as the first entry,
// so a caller cannot tell the two apart.
template <size_t N>
int ValueOf(const TLanguageStrings (&table)[N], const QString& text)
{
    for (size_t i = 0; i < N; ++i)
        if (LangText(table[i]) == text)
            return int(i);
    return 0;
}

// Colours are written as the platform's 0x00BBGGRR value.
QColor ColorFromBGR(uint32_t bgr)
{
    // Red is the lowest byte: 0x000000FF gives pure red and 0x00FF0000 pure blue. The top byte is
    // ignored.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QString CheckedFace(const QString& face, bool check)
{
    // The installed faces are known only to a running GUI application.
    if (!check || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return face;
    // A match returns the face as the caller spelled it, not as the system lists it.
    for (const QString& family : QFontDatabase::families())
        if (family.compare(face, Qt::CaseInsensitive) == 0)
            return face;
    return QStringLiteral("Microsoft Sans Serif");
}
} // namespace

QString QstBoolToText(bool value) { return LangText(value ? QstText::True : QstText::False); }

bool QstTextToBool(const QString& text) { return text == LangText(QstText::True); }

void QstNumberTypeToText(int value, QString& text)
{
    if (value >= 0 && value < int(std::size(NumberTypes)))
        text = LangText(NumberTypes[value]);
}

int QstTextToNumberType(const QString& text) { return ValueOf(NumberTypes, text); }

QString QstScrollPositionToText(int value) { return NameOf(ScrollPositions, value); }

int QstTextToScrollPosition(const QString& text) { return ValueOf(ScrollPositions, text); }

QString QstSortOrderToText(int value) { return NameOf(SortOrders, value); }

int QstTextToSortOrder(const QString& text) { return ValueOf(SortOrders, text); }

QString QstDataSourceKindToText(int value) { return NameOf(DataSourceKinds, value, 1); }

QString QstInputUndoCaption(int col, int row, const QString& input)
{
    const QString where = CellRefToStr(col, row, false, false);
    if (input.isEmpty())
        return LangTextFmt(QstText::DeleteCaption, where);
    // A caption shows at most 20 characters of the input: 20 fit whole, while 21 or more become
    // the first 17 and three dots.
    const QString shown = input.size() > 20 ? input.left(17) + QStringLiteral("...") : input;
    return LangTextFmt(QstText::InputCaption, shown, where);
}

bool QstFontFromText(const QString& text, QFont& font, QColor& color, bool check)
{
    const QStringList fields = text.split(QLatin1Char(','));
    // A face name holding a comma makes a sixth field and is refused.
    if (fields.size() != 5)
        return false;
    int charset = 0, size = 0, style = 0;
    int64_t bgr = 0;
    // The \"$\" put before the colour makes it read as hexadecimal. The charset must be a number
    // but is not applied to the font. The colour is read into 64 bits so that its range can be
    // checked before it is narrowed to 32.
    if (!TryStrToInt(fields[1].trimmed(), charset) || !TryStrToInt(fields[2].trimmed(), size) ||
        !TryStrToInt(fields[3].trimmed(), style) || !TryStrToInt64(QLatin1Char('$') + fields[4].trimmed(), bgr) ||
        size <= 0 || size > 1638 || bgr < 0 || bgr > 0xFFFFFFFF)
        return false;
    // Every field has been accepted by now, which is why the outputs are untouched on failure.
    font.setFamily(CheckedFace(fields[0], check));
    font.setPointSize(size);
    // The style is a sum of bits: 5 is 1 + 4, bold and underlined. Bits above 8 are ignored.
    font.setBold(style & 1);
    font.setItalic(style & 2);
    font.setUnderline(style & 4);
    font.setStrikeOut(style & 8);
    color = ColorFromBGR(uint32_t(bgr));
    return true;
}

bool QstSplitAtQuestionMark(const QString& text, QString& head, QString& tail)
{
    const qsizetype at = text.indexOf(QLatin1Char('?'));
    // \"a?b?c\" gives \"a\" and \"b?c\", since only the first mark splits. \"?b\" is not split:
    // the head is emptied and the tail keeps the whole text, mark included.
    if (at >= 1) {
        head = text.left(at);
        tail = text.mid(at + 1);
        return true;
    }
    head.clear();
    tail = text;
    return false;
}

void QstAppendLine(const QString& line, QString& text)
{
    // Empty lines added to an empty text leave no trace, so the result does not start with a
    // separator unless a line itself does.
    if (text.isEmpty())
        text = line;
    else
        text += QLatin1Char('\r') + line;
}

QString QstCheckedFontFace(const QString& face) { return CheckedFace(face, true); }
