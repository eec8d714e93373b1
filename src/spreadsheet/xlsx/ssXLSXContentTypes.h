#pragma once
// The content-types part ("[Content_Types].xml"): the default type of each
// extension and an override for each part that has a type of its own, in the
// order the parts were added.

#include <QByteArray>
#include <QString>

#include <vector>

struct TssXLSXContentPart {
    QString partName;
    QString contentType;
};

class TssXLSXContentTypes {
public:
    void AddOverride(const QString& partName, const QString& contentType);
    const std::vector<TssXLSXContentPart>& Parts() const { return m_parts; }
    QByteArray Write() const;

private:
    std::vector<TssXLSXContentPart> m_parts;
};
