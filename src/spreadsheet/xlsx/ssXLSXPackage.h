#pragma once
// The pieces of an Open XML package that every part shares: the archive
// built in memory, the content-type list and the relationship lists.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TSimpleXMLWriter;

struct zip;
struct zip_source;

// A ZIP archive built in memory. Entries keep the order they were added in,
// are deflated and carry a fixed time and fixed attributes, so the same parts
// always give the same bytes.
class TssXLSXArchive {
public:
    TssXLSXArchive();
    ~TssXLSXArchive();
    TssXLSXArchive(const TssXLSXArchive&) = delete;
    TssXLSXArchive& operator=(const TssXLSXArchive&) = delete;

    // Raises on a libzip failure.
    void Add(const QString& name, const QByteArray& bytes, bool compress = true);
    // Completes the archive and gives its bytes; nothing may be added afterwards.
    QByteArray Finish();
    QStringList Names() const;

private:
    zip_source* m_source = nullptr;
    zip* m_archive = nullptr;
    // The entries' bytes must live until the archive is closed.
    std::vector<QByteArray> m_pending;
    QStringList m_names;
};

struct TssXLSXContentPart {
    QString partName;
    QString contentType;
};

class TssXLSXContentTypes {
public:
    void Clear() { m_parts.clear(); }
    void AddOverride(const QString& partName, const QString& contentType);
    const std::vector<TssXLSXContentPart>& Parts() const { return m_parts; }
    void SaveToArchive(TssXLSXArchive& archive) const;

private:
    std::vector<TssXLSXContentPart> m_parts;
};

struct TssXLSXRelationShip {
    QString id;
    QString type;
    QString target;
};

class TssXLSXRelationShips {
public:
    void Add(const QString& id, const QString& type, const QString& target);
    int GetCount() const { return int(m_items.size()); }
    // No entry at all for an empty list.
    void SaveToArchive(const QString& partName, TssXLSXArchive& archive) const;

private:
    std::vector<TssXLSXRelationShip> m_items;
};

QString FormatRelationshipId(int number);

// One XML part: the writer's declaration, `body`, and a check that every
// element was closed (raises otherwise).
QByteArray WriteXmlPart(const std::function<void(TSimpleXMLWriter&)>& body);

namespace ssXLSXNs {
extern const QString Main;
extern const QString Relationships;
extern const QString MarkupCompatibility;
extern const QString ContentTypes;
extern const QString PackageRelationships;
// Relationship type of `kind` ("worksheet", "styles", ...).
QString RelType(const QString& kind);
} // namespace ssXLSXNs
