#pragma once
// What the chart and colour writers need of the program's streaming XML
// writer: elements (named with the writer's current prefix) and attributes on
// the open start tag. The streaming writer is adapted to it by the XLSX and
// chart part writers.

#include <QString>

class IChartXmlWriter {
public:
    virtual ~IChartXmlWriter() = default;
    virtual void StartElement(const QString& name) = 0;
    virtual void AddAttribute(const QString& name, const QString& value) = 0;
    virtual void EndElement() = 0;
    // Character content of the open element (escaped by the writer).
    virtual void WriteText(const QString& text) = 0;
    // The namespace prefix new elements take ("c", "a"; empty for none).
    // Writers without prefixes keep the defaults.
    virtual QString CurrentPrefix() const { return QString(); }
    virtual void SwitchPrefix(const QString& /*prefix*/) {}
};
