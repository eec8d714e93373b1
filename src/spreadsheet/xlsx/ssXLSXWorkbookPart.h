#pragma once
// The workbook part ("xl/workbook.xml") and its relationships: the view, the
// sheets with their package names and states, and the defined names (the
// workbook's, the sheets', the questionnaire's, the print areas).

#include <QStringList>

class TSimpleXMLWriter;
class TssXLSXContext;
class TssXLSXPackage;

class TssXLSXWorkbookPart {
public:
    // Names readers would refuse are reported to `warnings`.
    TssXLSXWorkbookPart(const TssXLSXContext& context, QStringList& warnings)
        : m_context(context), m_warnings(warnings)
    {
    }
    void Write(TssXLSXPackage& package);

private:
    void WriteDefinedNames(TSimpleXMLWriter& xml);

    const TssXLSXContext& m_context;
    QStringList& m_warnings;
};
