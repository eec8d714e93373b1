#pragma once
// Evaluates TEXT(value, format) cases through the number formatter, with the
// fixed en-US settings, until the formula evaluator can take every case. The
// value is a literal or a cell of the data block; the format a quoted text.

#include "CaseEvaluator.h"
#include "spreadsheet/calc/numfmt/NumberFormatter.h"

#include <memory>

class TssValue;

class TTextCaseEvaluator : public ICaseEvaluator {
public:
    TTextCaseEvaluator();
    ~TTextCaseEvaluator() override;
    TCaseResult Evaluate(const TCase& c, const TCaseFile& file) override;

    // TEXT with its value already resolved.
    TCaseResult Text(const TssValue& value, const QString& format);

private:
    class THost;
    std::unique_ptr<THost> m_host;
    std::unique_ptr<TNumberFormatter> m_formatter;
};
