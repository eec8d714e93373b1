#pragma once
// The small element forms every chart element reads and writes: a child
// holding one "val" attribute, and the text form of numbers in chart parts.

#include <QString>

class IChartXmlWriter;
class TssColorXmlElement;

void WriteChartVal(IChartXmlWriter& writer, const QString& name, const QString& value);
void WriteChartVal(IChartXmlWriter& writer, const QString& name, int value);
void WriteChartBool(IChartXmlWriter& writer, const QString& name, bool value);
// "val" as a Boolean; `defaultValue` when absent.
bool ReadChartBool(const TssColorXmlElement& element, bool defaultValue);
// "val" as an integer; `defaultValue` when absent; bad text raises EConvertError.
int ReadChartInt(const TssColorXmlElement& element, int defaultValue);
// Non-negative remainder: a negative index still lands inside a table of `count` entries.
inline int TableIndex(long long n, int count)
{
    const long long r = n % count;
    return int(r < 0 ? r + count : r);
}

#include "spreadsheet/charts/ssChartWriteContext.h"

// The writer's prefix switched for an element's content and put back after it.
class TChartPrefixScope {
public:
    TChartPrefixScope(IChartXmlWriter& writer, const QString& prefix) : m_writer(writer), m_saved(writer.CurrentPrefix())
    {
        m_writer.SwitchPrefix(prefix);
    }
    ~TChartPrefixScope() { m_writer.SwitchPrefix(m_saved); }
    TChartPrefixScope(const TChartPrefixScope&) = delete;
    TChartPrefixScope& operator=(const TChartPrefixScope&) = delete;

private:
    IChartXmlWriter& m_writer;
    QString m_saved;
};

// The Office 2012 chart extension namespace ("c15").
inline const QString ChartC15Namespace = QStringLiteral("http://schemas.microsoft.com/office/drawing/2012/chart");
