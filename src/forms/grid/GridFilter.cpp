/*
 * Turns the operator and text a user chose into a condition, tests cells against it and words it
 * for display. MakeGridFilterCondition reads the text by the column's type once, so that
 * GridConditionPasses can compare typed values cell by cell without parsing again;
 * GridCustomFilterPasses joins two such results by and/or. The wording half looks operators up in
 * one table by their enum number. Nothing here keeps state: a filter is plain data handed in by
 * the caller.
 */
#include "forms/grid/GridFilter.h"

#include "common/lang/LibraryTexts.h"
#include "forms/grid/OmbrelGridTableView.h"

#include <cmath>
#include <iterator>

namespace {

// Each operator's library text (the dialog's) and the sign the filter box
// shows it by (none: the dialog's text), in the operators' order.
struct TOperatorTexts {
    const char* LibraryText;
    const char* Sign;
};
constexpr TOperatorTexts kOperatorTexts[] = {
    {"equals", "="},          {"does not equal", "<>"},
    {"is less than", "<"},    {"is less than or equal to", "<="},
    {"is greater than", ">"}, {"is greater than or equal to", ">="},
    {"like", nullptr},        {"not like", nullptr},
    {"is blank", nullptr},    {"is not blank", nullptr},
};
// The table is indexed by the operator's number, so an operator added without its texts would read
// past the end. The check covers the count; the order must be kept by hand.
static_assert(std::size(kOperatorTexts) == std::size(kGridFilterOperators));

bool IsBlank(const QVariant& value, const QString& text)
{
    // A cell with a value whose shown text is empty counts as blank too.
    return value.isNull() || !value.isValid() || text.isEmpty();
}

} // namespace

QString GridFilterOperatorText(TGridFilterOperator op)
{
    return GetLibraryText(QLatin1String(kOperatorTexts[static_cast<int>(op)].LibraryText));
}

bool GridFilterOperatorTakesValue(TGridFilterOperator op)
{
    return op != TGridFilterOperator::Blank && op != TGridFilterOperator::NotBlank;
}

std::optional<TGridFilterCondition> MakeGridFilterCondition(TGridFilterOperator op, const QString& text,
                                                            TGridValueType type)
{
    TGridFilterCondition condition{op, text, {}};
    // These operators look at the cell's blankness or its shown text, so Value stays null and any
    // text is accepted, whatever the column's type.
    if (!GridFilterOperatorTakesValue(op) || op == TGridFilterOperator::Like || op == TGridFilterOperator::NotLike)
        return condition;
    if (type == TGridValueType::String || type == TGridValueType::None) {
        condition.Value = text;
        return condition;
    }
    const QVariant value = ConvertGridValue(type, text);
    // A text the column's type cannot read stays a text: no cell of a number
    // or date column would ever compare with it.
    if (value.isNull() || value.typeId() == QMetaType::QString)
        return std::nullopt;
    // The time of day is cut off: 45000.75 becomes 45000, which equals a cell holding that day.
    condition.Value = type == TGridValueType::DateTime ? QVariant(std::floor(value.toDouble())) : value;
    return condition;
}

bool GridConditionPasses(const TGridFilterCondition& condition, const QVariant& value, const QString& text)
{
    const bool blank = IsBlank(value, text);
    switch (condition.Operator) {
    case TGridFilterOperator::Blank:
        return blank;
    case TGridFilterOperator::NotBlank:
        return !blank;
    case TGridFilterOperator::Like:
        return GridLikeMatches(text, condition.Text);
    case TGridFilterOperator::NotLike:
        return !GridLikeMatches(text, condition.Text);
    default:
        break;
    }
    // A blank cell is only ever different from a value.
    if (blank)
        return condition.Operator == TGridFilterOperator::NotEqual;
    const int c = CompareGridValues(value, condition.Value);
    switch (condition.Operator) {
    case TGridFilterOperator::Equal:
        return c == 0;
    case TGridFilterOperator::NotEqual:
        return c != 0;
    case TGridFilterOperator::Less:
        return c < 0;
    case TGridFilterOperator::LessOrEqual:
        return c <= 0;
    case TGridFilterOperator::Greater:
        return c > 0;
    case TGridFilterOperator::GreaterOrEqual:
        return c >= 0;
    default:
        return false;
    }
}

bool GridCustomFilterPasses(const TGridCustomFilter& filter, const QVariant& value, const QString& text)
{
    const bool first = GridConditionPasses(filter.First, value, text);
    if (!filter.Second)
        return first;
    // The first result settles it when true under "or" or false under "and"; otherwise the second
    // condition alone decides.
    if (filter.Or ? first : !first)
        return first;
    return GridConditionPasses(*filter.Second, value, text);
}

bool GridLikeMatches(const QString& text, const QString& pattern)
{
    // Greedy matching with one step back to the last '%': linear in most
    // cases, at worst the product of the lengths, never recursive.
    const QString t = text.toCaseFolded();
    const QString p = pattern.toCaseFolded();
    qsizetype ti = 0, pi = 0, starP = -1, starT = 0;
    // Text "xaab" against "%ab": 'x' and the first 'a' fail to start "ab", so each time the '%'
    // takes in one more character and the pattern resumes behind it, until "ab" meets the end of
    // the text.
    while (ti < t.size()) {
        if (pi < p.size() && p[pi] == QLatin1Char('%')) {
            starP = pi++;
            starT = ti;
        } else if (pi < p.size() && (p[pi] == QLatin1Char('_') || p[pi] == t[ti])) {
            ++pi;
            ++ti;
        } else if (starP >= 0) {
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    // With the text used up, '%' signs left over match nothing; anything else left means no match.
    // An empty text thus passes "%" but not "_".
    while (pi < p.size() && p[pi] == QLatin1Char('%'))
        ++pi;
    return pi == p.size();
}

namespace {

QString ConditionText(const QString& caption, const TGridFilterCondition& condition)
{
    const char* sign = kOperatorTexts[static_cast<int>(condition.Operator)].Sign;
    const QString op = sign ? QString::fromLatin1(sign) : GridFilterOperatorText(condition.Operator);
    if (!GridFilterOperatorTakesValue(condition.Operator))
        return caption + QLatin1Char(' ') + op;
    // The three texts go in by one call, so a "%1" inside a caption or value is not taken for a
    // place to fill.
    return QStringLiteral("%1 %2 '%3'").arg(caption, op, condition.Text);
}

} // namespace

QString GridCustomFilterText(const QString& caption, const TGridCustomFilter& filter)
{
    const QString first = ConditionText(caption, filter.First);
    if (!filter.Second)
        return first;
    const QString join = GetLibraryText(filter.Or ? QStringLiteral("or") : QStringLiteral("and"));
    return QStringLiteral("(%1 %2 %3)").arg(first, join, ConditionText(caption, *filter.Second));
}
