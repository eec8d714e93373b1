/*
 * Writes and reads the chart elements that hold a single "val" attribute. Integers and Booleans
 * become text and pass through the string overload, the one place that touches the writer, while
 * the readers fall back to the caller's default.
 */
#include "spreadsheet/charts/ssChartXml.h"

#include "spreadsheet/drawingml/ChartXmlWriter.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"

void WriteChartVal(IChartXmlWriter& writer, const QString& name, const QString& value)
{
    writer.StartElement(name);
    writer.AddAttribute(QStringLiteral("val"), value);
    writer.EndElement();
}

void WriteChartVal(IChartXmlWriter& writer, const QString& name, int value)
{
    WriteChartVal(writer, name, QString::number(value));
}

void WriteChartBool(IChartXmlWriter& writer, const QString& name, bool value)
{
    // Booleans are written as digits: true gives val="1".
    WriteChartVal(writer, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool ReadChartBool(const TssColorXmlElement& element, bool defaultValue)
{
    return element.GetAttrBool(QStringLiteral("val"), defaultValue);
}

int ReadChartInt(const TssColorXmlElement& element, int defaultValue)
{
    return element.GetAttrInt(QStringLiteral("val"), defaultValue);
}
