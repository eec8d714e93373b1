#pragma once
// The input constraint of text and list components: alphanumeric with a
// maximum length, or an integer or decimal number between optional bounds.

#include "common/base/FormatSettings.h"

#include <QString>

#include <cstdint>

class TSAXElement;
class TSimpleXMLWriter;

class TQstEditConstraint {
public:
    enum Type : uint8_t { Alphanumeric = 0, Integer = 1, Numeric = 2 };

    void Reset();
    // The "constraint" child of a component element; without one, the defaults.
    void LoadFromXml(const TSAXElement* element);
    void SaveToXml(TSimpleXMLWriter& writer) const;

    bool IsNumeric() const { return Kind != Alphanumeric; }
    int GetMaxLength() const { return IsNumeric() ? 0 : MaxLength; }
    // 1 integer, 2 decimal, 0 text.
    int GetValueKind() const { return Kind == Integer ? 1 : Kind == Numeric ? 2 : 0; }
    // True when `text` passes; otherwise the reasons, joined by carriage returns.
    bool Validate(const QString& text, const TFormatSettings& settings, QString& message, bool percentAllowed) const;
    QString Describe() const;

    uint8_t Kind = Alphanumeric;
    double Min = 0;
    bool MinSet = false;
    double Max = 0;
    bool MaxSet = false;
    int MaxLength = 50;
};
