/*
 * Produces the content-types XML of the package from a fixed table of file extensions and a list
 * of single parts. AddOverride collects the parts in call order, and Write lists the defaults
 * first, then one Override for each collected part. Parts must therefore be registered before
 * Write is called; Write itself changes nothing and can be repeated.
 */
#include "spreadsheet/xlsx/ssXLSXContentTypes.h"

#include "common/xml/SimpleXMLWriter.h"
#include "spreadsheet/xlsx/ssXLSXPackage.h"

void TssXLSXContentTypes::AddOverride(const QString& partName, const QString& contentType)
{
    m_parts.push_back({partName, contentType});
}

QByteArray TssXLSXContentTypes::Write() const
{
    // An extension stands for the type of the parts that have no Override of their own; where both
    // apply, the Override wins. Spellings such as "jpeg" and "jpg" need separate entries.
    static const char* const defaults[][2] = {
        {"rels", "application/vnd.openxmlformats-package.relationships+xml"},
        {"xml", "application/xml"},
        {"vml", "application/vnd.openxmlformats-officedocument.vmlDrawing"},
        {"jpeg", "image/jpeg"},
        {"jpg", "image/jpeg"},
        {"png", "image/png"},
        {"bmp", "image/x-MS-bmp"},
        {"tif", "image/tiff"},
        {"tiff", "image/tiff"},
        {"gif", "image/gif"},
        {"wmf", "image/x-wmf"},
        {"emf", "image/x-emf"},
    };
    return WriteXmlPart([&](TSimpleXMLWriter& xml) {
        xml.StartElement(QStringLiteral("Types"));
        xml.AddAttribute(QStringLiteral("xmlns"), ssXLSXNs::ContentTypes);
        for (const auto& d : defaults) {
            xml.StartElement(QStringLiteral("Default"));
            xml.AddAttribute(QStringLiteral("Extension"), QString::fromLatin1(d[0]));
            xml.AddAttribute(QStringLiteral("ContentType"), QString::fromLatin1(d[1]));
            xml.EndElement();
        }
        for (const TssXLSXContentPart& part : m_parts) {
            xml.StartElement(QStringLiteral("Override"));
            xml.AddAttribute(QStringLiteral("PartName"), part.partName);
            xml.AddAttribute(QStringLiteral("ContentType"), part.contentType);
            xml.EndElement();
        }
        xml.EndElement();
    });
}
