#pragma once
// What a chart's style objects ask of the package writer when a chart is
// saved into an XLSX package: a picture added to the package beside the chart
// part, answered by the id of the chart part's relationship to it. The XLSX
// drawings writer implements it; the chart layer cannot see that writer.

#include <QByteArray>
#include <QImage>
#include <QString>

class IssChartPictureWriter {
public:
    virtual ~IssChartPictureWriter() = default;
    // `picture` holds the encoded image, `extension` its file extension
    // without dot ("png"), `decoded` the image the chart shows from it when
    // it was decoded (null otherwise); the answer is the relationship id ("rId1").
    virtual QString AddPicture(const QByteArray& picture, const QString& extension, const QImage& decoded) = 0;
};
