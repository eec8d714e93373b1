#pragma once
// What one evaluator of cases gives back, and the interface through which
// evaluators plug into the case tool: each one answers the formulas it knows
// and reports the others as not supported, so the next evaluator may try.

#include "CaseFile.h"
#include "spreadsheet/model/values/ssValue.h"

#include <QString>

#include <memory>

struct TCaseResult {
    enum class Kind { Number, Text, Boolean, Error, Unsupported };
    Kind Type = Kind::Unsupported;
    double Number = 0;
    QString Text; // text, error name, or why the case is not supported
    bool Boolean = false;

    static TCaseResult Unsupported(const QString& why)
    {
        TCaseResult r;
        r.Text = why;
        return r;
    }
    static TCaseResult FromText(const QString& text)
    {
        TCaseResult r;
        r.Type = Kind::Text;
        r.Text = text;
        return r;
    }
    static TCaseResult FromError(const QString& name)
    {
        TCaseResult r;
        r.Type = Kind::Error;
        r.Text = name;
        return r;
    }
};

class ICaseEvaluator {
public:
    virtual ~ICaseEvaluator() = default;
    virtual TCaseResult Evaluate(const TCase& c, const TCaseFile& file) = 0;
};

// One output line: "<line>\t<kind>\t<payload>", the payload with backslash,
// tab, carriage return and line feed escaped as \\ \t \r \n.
QString CaseResultLine(const TCase& c, const TCaseResult& result);

// The engine's value for a literal of the data block; null for an error name
// the engine does not know.
TssValuePtr CaseLiteralValue(const TCaseLiteral& literal);
// What a computed value prints as; an empty value is the 0 a cell shows.
TCaseResult CaseResultOf(const TssValue& value);
