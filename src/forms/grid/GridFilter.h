#pragma once
// A list column's custom filter: one or two conditions joined by and/or, as
// the user sets them in the custom filter dialog or picks "(Blanks)" and
// "(NonBlanks)" from a column's filter list. Conditions compare a cell by the
// column's value type (dates without their time) and match texts with the
// wildcards '_' (one character) and '%' (any series of characters).

#include <QString>
#include <QVariant>

#include <optional>

enum class TGridValueType : unsigned char;

enum class TGridFilterOperator : unsigned char {
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    Like,
    NotLike,
    Blank,
    NotBlank,
};

// The operators in the order the custom filter dialog lists them.
inline constexpr TGridFilterOperator kGridFilterOperators[] = {
    TGridFilterOperator::Equal,       TGridFilterOperator::NotEqual,       TGridFilterOperator::Less,
    TGridFilterOperator::LessOrEqual, TGridFilterOperator::Greater,        TGridFilterOperator::GreaterOrEqual,
    TGridFilterOperator::Like,        TGridFilterOperator::NotLike,        TGridFilterOperator::Blank,
    TGridFilterOperator::NotBlank,
};

// The operator's name in the dialog, in the current language.
QString GridFilterOperatorText(TGridFilterOperator op);
// Whether the operator compares with a value typed by the user.
bool GridFilterOperatorTakesValue(TGridFilterOperator op);

struct TGridFilterCondition {
    TGridFilterOperator Operator = TGridFilterOperator::Equal;
    // The value as the user typed it.
    QString Text;
    // Text read by the column's value type (a number, a date's day); null for
    // the operators without value and for text matches.
    QVariant Value;
};

struct TGridCustomFilter {
    TGridFilterCondition First;
    std::optional<TGridFilterCondition> Second;
    // The two conditions are joined by "or" rather than "and".
    bool Or = false;
};

// The condition for `text` read as a value of the column's type; none when
// the text is not one (a comparison of a number column with a word).
std::optional<TGridFilterCondition> MakeGridFilterCondition(TGridFilterOperator op, const QString& text,
                                                            TGridValueType type);

// Whether a cell passes: `value` is the cell's stored value (a date as its
// day), `text` the text the filter list shows for it.
bool GridConditionPasses(const TGridFilterCondition& condition, const QVariant& value, const QString& text);
bool GridCustomFilterPasses(const TGridCustomFilter& filter, const QVariant& value, const QString& text);

// `text` matched against `pattern` without regard to case: '_' stands for one
// character, '%' for any series (also none).
bool GridLikeMatches(const QString& text, const QString& pattern);

// The filter as the filter box shows it, with the column's caption.
QString GridCustomFilterText(const QString& caption, const TGridCustomFilter& filter);
