/*
 * Collects the links that one part of an XLSX package has to other parts and writes them as a
 * single relationships part. Callers fill a list with Add and then call AddTo, which writes the
 * links in the order they were added; a link added after that call does not reach the package. The
 * package's own list, through which readers find the workbook, is built here from fixed entries.
 */
#include "spreadsheet/xlsx/ssXLSXRelationships.h"

#include "common/xml/SimpleXMLWriter.h"
#include "spreadsheet/xlsx/ssXLSXPackage.h"

// The id is taken as given. Keeping ids unique within one list is up to the caller, since readers
// look a link up by its id.
void TssXLSXRelationShips::Add(const QString& id, const QString& type, const QString& target)
{
    m_items.push_back({id, type, target});
}

void TssXLSXRelationShips::AddTo(TssXLSXPackage& package, const QString& partName) const
{
    if (m_items.empty())
        return;
    package.AddPart(partName, WriteXmlPart([&](TSimpleXMLWriter& xml) {
                        xml.StartElement(QStringLiteral("Relationships"));
                        xml.AddAttribute(QStringLiteral("xmlns"), ssXLSXNs::PackageRelationships);
                        for (const TssXLSXRelationShip& r : m_items) {
                            xml.StartElement(QStringLiteral("Relationship"));
                            xml.AddAttribute(QStringLiteral("Id"), r.id);
                            xml.AddAttribute(QStringLiteral("Type"), r.type);
                            xml.AddAttribute(QStringLiteral("Target"), r.target);
                            xml.EndElement();
                        }
                        xml.EndElement();
                    }));
}

void TssXLSXRelationShips::WritePackageRelationships(TssXLSXPackage& package)
{
    TssXLSXRelationShips rels;
    rels.Add(FormatRelationshipId(1), ssXLSXNs::RelType(QStringLiteral("officeDocument")),
             QStringLiteral("xl/workbook.xml"));
    // LibreOffice reads ADDRESS, INDIRECT and their kin with the Excel
    // reference syntax ("Sheet!A1") only for a package that names Excel as
    // its application; without it the same formulas give "Sheet.A1".
    rels.Add(FormatRelationshipId(2),
             QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties"),
             QStringLiteral("docProps/app.xml"));
    rels.AddTo(package, QStringLiteral("_rels/.rels"));
}

// Number 3 gives "rId3"; the same number used twice in one list would give two links the same id.
QString FormatRelationshipId(int number) { return QStringLiteral("rId%1").arg(number); }
