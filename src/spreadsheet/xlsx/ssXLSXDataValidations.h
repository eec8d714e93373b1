#pragma once
// The worksheet's list validations ("dataValidations"), from the data sources
// its cells point at: one validation per cell, or one per source over the
// rows a questionnaire pattern repeats it in.

#include <QString>
#include <QStringList>

class TSimpleXMLWriter;
class TssCell;
class TssDataSource;
class TssSheet;
class TssXLSXContext;

class TssXLSXDataValidations {
public:
    // The longest list formula an office suite accepts, quotes included.
    static constexpr int MaxListFormulaLength = 260;

    // Lists that cannot be written as the model holds them are logged and reported to `warnings`.
    TssXLSXDataValidations(const TssXLSXContext& context, QStringList& warnings)
        : m_context(context), m_warnings(warnings)
    {
    }
    // Nothing for a sheet without data sources.
    void Write(TssSheet& sheet, TSimpleXMLWriter& xml);
    // One "dataValidation" element of type list for `sqref` (none without it);
    // nothing when the source gives no formula text at `cell`.
    void WriteValidation(const TssDataSource& source, const TssCell& cell, TSimpleXMLWriter& xml, const QString& sqref);
    // The list formula of the source at `cell`, or empty when there is none.
    QString ListFormula(const TssDataSource& source, const TssCell& cell);

private:
    QString FixedListFormula(const TssDataSource& source, const TssCell& cell);
    void Report(const QString& text);

    const TssXLSXContext& m_context;
    QStringList& m_warnings;
};
