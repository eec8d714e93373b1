/*
 * Lets a chart save itself as XML on a device. An adapter passes the chart's writing calls on to
 * the simple XML writer unchanged and gives the chart the context by which its save methods choose
 * their form.
 */
#include "spreadsheet/charts/ssChartPartWriter.h"

#include "spreadsheet/charts/ssChart.h"

#include "common/xml/SimpleXMLWriter.h"

namespace {

// The chart writer's prefixes become the simple writer's.
class TSimpleChartXmlWriter final : public IssChartXmlWriter {
public:
    TSimpleChartXmlWriter(TSimpleXMLWriter& xml, const TssChartWriteContext& context) : m_xml(xml), m_context(context)
    {
    }
    void StartElement(const QString& name) override { m_xml.StartElement(name); }
    void AddAttribute(const QString& name, const QString& value) override { m_xml.AddAttribute(name, value); }
    void EndElement() override { m_xml.EndElement(); }
    void WriteText(const QString& text) override { m_xml.AddText(text); }
    QString CurrentPrefix() const override { return m_xml.Prefix(); }
    void SwitchPrefix(const QString& prefix) override { m_xml.SetPrefix(prefix); }
    const TssChartWriteContext& Context() const override { return m_context; }

private:
    // Both are held by reference, so the adapter must not outlive the writer and the context it
    // was built on.
    TSimpleXMLWriter& m_xml;
    const TssChartWriteContext& m_context;
};

} // namespace

bool WriteChartPart(TssChart& chart, QIODevice& stream, const TssChartWriteContext& context)
{
    TSimpleXMLWriter xml(&stream, false);
    TSimpleChartXmlWriter writer(xml, context);
    chart.SaveToXml(writer);
    // Asked last, once the chart has ended its elements.
    return xml.Finish();
}
