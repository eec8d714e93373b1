/*
 * Turns one chart into a chart part and the relationships part for its pictures. Write renders the
 * chart into a memory buffer, and the chart writer is given a TChartPartPictures to call for its
 * pictures: it stores a picture in the shared media and returns the relationship id that stands
 * for it. The two parts are added to the package only after rendering has succeeded.
 */
#include "spreadsheet/xlsx/ssXLSXChartPart.h"

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartPartWriter.h"
#include "spreadsheet/charts/ssChartPictureWriter.h"
#include "spreadsheet/xlsx/ssXLSXContext.h"
#include "spreadsheet/xlsx/ssXLSXDrawings.h"
#include "spreadsheet/xlsx/ssXLSXPackage.h"
#include "spreadsheet/xlsx/ssXLSXRelationships.h"

#include <QBuffer>

namespace {

// Every picture a fill adds is stored among the package's media and related to the part.
class TChartPartPictures final : public IssChartPictureWriter {
public:
    explicit TChartPartPictures(TssXLSXMedia& media) : m_media(media) {}
    QString AddPicture(const QByteArray& picture, const QString& extension, const QImage& decoded) override
    {
        // Ids are numbered from 1 within one chart part, since Write makes a new collector for
        // each call.
        const QString id = FormatRelationshipId(++m_count);
        // The target is relative to the folder of the chart part: from xl/charts, "../media/"
        // leads to xl/media.
        m_rels.Add(id, ssXLSXNs::RelType(QStringLiteral("image")),
                   QStringLiteral("../media/") + m_media.AddPicture(picture, extension, decoded));
        return id;
    }
    const TssXLSXRelationShips& Relationships() const { return m_rels; }

private:
    TssXLSXMedia& m_media;
    TssXLSXRelationShips m_rels;
    int m_count = 0;
};

} // namespace

TssXLSXChartPart::TssXLSXChartPart(const TssXLSXContext& context, TssXLSXMedia& media, ISheetChart& chart, int number)
    : m_context(context), m_media(media), m_chart(chart), m_number(number)
{
}

bool TssXLSXChartPart::Write(TssXLSXPackage& package)
{
    auto* chart = dynamic_cast<TssChart*>(&m_chart);
    if (!chart)
        return false;
    TChartPartPictures pictures(m_media);
    const TssChartWriteContext context{TssChartForm::Package, &pictures, &m_context};
    QBuffer part;
    part.open(QIODevice::ReadWrite);
    // The collector is filled during this call, so its relationships can be added to the package
    // only afterwards.
    if (!WriteChartPart(*chart, part, context))
        return false;
    // The relationships go first: the package keeps its parts in the order they were added.
    pictures.Relationships().AddTo(package, QStringLiteral("xl/charts/_rels/chart%1.xml.rels").arg(m_number));
    package.AddPart(QStringLiteral("xl/charts/chart%1.xml").arg(m_number), part.data(),
                    QStringLiteral("application/vnd.openxmlformats-officedocument.drawingml.chart+xml"));
    return true;
}
