/*
 * Adds one small XML part to the package: a Properties root in the extended-properties namespace
 * whose single child names the application. The lambda given to WriteXmlPart produces the bytes,
 * which are handed to the package together with the content type of the part.
 */
#include "spreadsheet/xlsx/ssXLSXAppProperties.h"

#include "common/xml/SimpleXMLWriter.h"
#include "spreadsheet/xlsx/ssXLSXPackage.h"

void WriteXLSXAppProperties(TssXLSXPackage& package)
{
    // The application's name is what makes LibreOffice read references with
    // the Excel syntax (see the package relationships).
    package.AddPart(QStringLiteral("docProps/app.xml"), WriteXmlPart([](TSimpleXMLWriter& xml) {
                        xml.StartElement(QStringLiteral("Properties"));
                        xml.AddAttribute(
                            QStringLiteral("xmlns"),
                            QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"));
                        xml.AddTextElement(QStringLiteral("Application"), QStringLiteral("Microsoft Excel"));
                        xml.EndElement();
                    }),
                    QStringLiteral("application/vnd.openxmlformats-officedocument.extended-properties+xml"));
}
