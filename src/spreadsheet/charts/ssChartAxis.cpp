#include "spreadsheet/charts/ssChartAxis.h"

#include "spreadsheet/charts/ssChartXml.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"

#include "common/base/HxException.h"

std::uint32_t ReadUInt32Val(const TssColorXmlElement& element)
{
    const QString text = element.GetAttr(QStringLiteral("val"));
    bool ok = false;
    const qulonglong value = text.trimmed().toULongLong(&ok);
    if (!ok || value > 0xFFFFFFFFull)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return std::uint32_t(value);
}

std::unique_ptr<TssChartAxis> TssChartAxis::Clone(TssChartPlotArea* plotArea) const
{
    auto copy = std::make_unique<TssChartAxis>(plotArea, m_kind);
    copy->m_id = m_id;
    copy->m_crossAxisId = m_crossAxisId;
    copy->m_deleted = m_deleted;
    copy->m_position = m_position;
    copy->m_crossBetween = m_crossBetween;
    copy->m_scaling.Assign(m_scaling);
    return copy;
}

QString TssChartAxis::ElementName() const
{
    return m_kind == Value ? QStringLiteral("valAx") : QStringLiteral("catAx");
}

void TssChartAxis::LoadFromXml(const TssColorXmlElement& element)
{
    for (const auto& child : element.Children()) {
        const QString& name = child->LocalName();
        if (name == QLatin1String("axId"))
            m_id = ReadUInt32Val(*child);
        else if (name == QLatin1String("crossAx"))
            m_crossAxisId = ReadUInt32Val(*child);
        else if (name == QLatin1String("delete"))
            m_deleted = ReadChartBool(*child, true);
        else if (name == QLatin1String("axPos"))
            m_position = ParseAxisPosition(child->GetAttr(QStringLiteral("val")));
        else if (name == QLatin1String("crossBetween"))
            m_crossBetween = child->GetAttr(QStringLiteral("val")) == QLatin1String("midCat") ? MidCat : Between;
        else if (name == QLatin1String("scaling"))
            m_scaling.LoadFromXml(*child);
    }
}

void TssChartAxis::SaveToXml(IChartXmlWriter& writer) const
{
    writer.StartElement(ElementName());
    WriteChartVal(writer, QStringLiteral("axId"), QString::number(m_id));
    m_scaling.SaveToXml(writer, false);
    WriteChartBool(writer, QStringLiteral("delete"), m_deleted);
    WriteChartVal(writer, QStringLiteral("axPos"), ToText(m_position));
    WriteChartVal(writer, QStringLiteral("crossAx"), QString::number(m_crossAxisId));
    if (m_kind == Value)
        WriteChartVal(writer, QStringLiteral("crossBetween"),
                      m_crossBetween == MidCat ? QStringLiteral("midCat") : QStringLiteral("between"));
    writer.EndElement();
}
