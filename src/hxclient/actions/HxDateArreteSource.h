#pragma once
// Where a campaign's statement date is read from in the client database: a
// table and one of its columns. Configurations carry it as a child
// "DateArrete" with the attributes Table and Column.

#include "hxclient/objects/HxClientMetadata.h"
#include "hxclient/xml/HxXmlNode.h"

#include <QString>
#include <QStringList>

class THxDateArreteSource {
public:
    QString Table;
    QString Column;

    bool IsEmpty() const { return Table.isEmpty() && Column.isEmpty(); }
    void Clear();
    // Clears, then takes each attribute that is present.
    void LoadFromXml(const THxXmlNode& element);
    // Writes both attributes, an empty part too.
    void SaveToXml(const THxXmlNode& element) const;
    // True for an empty source; with both parts, whether the database has the
    // column (`message` says what is missing); with one part, false and
    // `message` untouched.
    bool Check(const THxClientDatabase& database, QString& message) const;

    // A configuration's child "DateArrete", written only when the source is
    // not empty.
    void WriteConfigChild(const THxXmlNode& parent) const;
    // Reads the configuration's child (cleared when absent). With metadata, a
    // source that fails its check is cleared and the reason joins `warnings`;
    // a half-filled source names the part it lacks.
    void ReadConfigChild(const THxXmlNode& parent, const THxClientMetadata* metadata, QStringList& warnings);
};
