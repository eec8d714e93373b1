/*
 * Builds the XML as one growing string. StartElement leaves its tag open so that AddAttribute can
 * add to it; a child, text or the element's end then completes it. Attributes must therefore come
 * before content, and each EndElement needs an element still open.
 */
#pragma once
// A chart XML writer for tests: well-formed XML text with the writer's
// prefixes, attribute values and text escaped, written in the form its
// context names (the questionnaire's own by default).

#include "spreadsheet/charts/ssChartWriteContext.h"

#include <QStringList>

class TChartXmlTestWriter : public IssChartXmlWriter {
public:
    TChartXmlTestWriter() = default;
    explicit TChartXmlTestWriter(TssChartForm form) { WriteContext.Form = form; }
    explicit TChartXmlTestWriter(bool xlsx) : TChartXmlTestWriter(xlsx ? TssChartForm::Package : TssChartForm::Questionnaire) {}
    TssChartWriteContext WriteContext;
    const TssChartWriteContext& Context() const override { return WriteContext; }

    void StartElement(const QString& name) override
    {
        CloseStartTag();
        // The prefix is fixed here and kept with the name, so switching it before EndElement does
        // not change the closing tag.
        const QString qualified = m_prefix.isEmpty() ? name : m_prefix + u':' + name;
        m_text += u'<' + qualified;
        m_open.append(qualified);
        m_startTagOpen = true;
    }
    void AddAttribute(const QString& name, const QString& value) override
    {
        // Escapes quotes as well as angle brackets and ampersands, so a value cannot end its
        // attribute.
        m_text += u' ' + name + QStringLiteral("=\"") + value.toHtmlEscaped() + u'"';
    }
    void EndElement() override
    {
        const QString name = m_open.takeLast();
        // The conditional binds more loosely than the additions: an element without content ends
        // in "/>", another in "</", its name and ">".
        m_text += m_startTagOpen ? QStringLiteral("/>") : QStringLiteral("</") + name + u'>';
        m_startTagOpen = false;
    }
    void WriteText(const QString& text) override
    {
        CloseStartTag();
        m_text += text.toHtmlEscaped();
    }
    QString CurrentPrefix() const override { return m_prefix; }
    void SwitchPrefix(const QString& prefix) override { m_prefix = prefix; }
    const QString& Text() const { return m_text; }

private:
    void CloseStartTag()
    {
        if (m_startTagOpen)
            m_text += u'>';
        m_startTagOpen = false;
    }

    QString m_text;
    QString m_prefix;
    QStringList m_open;
    // True between StartElement and the first content or end.
    bool m_startTagOpen = false;
};

// The namespaces chart fragments use, declared on a wrapping root.
inline QString ChartFragmentDocument(const QString& fragment)
{
    return QStringLiteral("<root xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
                          "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">") +
           fragment + QStringLiteral("</root>");
}
