#pragma once
// The Open XML package the part writers fill: a ZIP archive built in memory,
// with the content type of each part listed as it is added.

#include "spreadsheet/xlsx/ssXLSXContentTypes.h"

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
    // One entry of the pieces one after the other, none of them copied.
    void Add(const QString& name, const std::vector<QByteArray>& pieces, bool compress = true);
    // Completes the archive and gives its bytes; nothing may be added afterwards.
    QByteArray Finish();
    QStringList Names() const;

private:
    void AddSource(const QString& name, zip_source* source, bool compress);

    zip_source* m_source = nullptr;
    zip* m_archive = nullptr;
    // The entries' bytes must live until the archive is closed.
    std::vector<QByteArray> m_pending;
    QStringList m_names;
};

class TssXLSXPackage {
public:
    // The part at `name` (no leading "/"); a part with a type of its own
    // (`contentType` not empty) is listed in the content types.
    // Pictures already compressed are stored as they are (`compress` false).
    void AddPart(const QString& name, const QByteArray& bytes, const QString& contentType = QString(),
                 bool compress = true);
    // The part made of the pieces one after the other (a large part written in parts).
    void AddPart(const QString& name, const std::vector<QByteArray>& pieces, const QString& contentType);
    // Adds the content-types part and gives the package's bytes.
    QByteArray Finish();

private:
    TssXLSXArchive m_archive;
    TssXLSXContentTypes m_contentTypes;
};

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
