#pragma once
// A relationships part: what one part (or the package itself) points at, by
// identifier, type and target; and the package's own relationships.

#include <QString>

#include <vector>

class TssXLSXPackage;

struct TssXLSXRelationShip {
    QString id;
    QString type;
    QString target;
};

class TssXLSXRelationShips {
public:
    void Add(const QString& id, const QString& type, const QString& target);
    int GetCount() const { return int(m_items.size()); }
    // No part at all for an empty list.
    void AddTo(TssXLSXPackage& package, const QString& partName) const;

    // The package's relationships: the workbook and the application properties.
    static void WritePackageRelationships(TssXLSXPackage& package);

private:
    std::vector<TssXLSXRelationShip> m_items;
};

QString FormatRelationshipId(int number);
