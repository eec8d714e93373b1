#pragma once
// What the launch, restitution and integration configurations share: their
// compartments (reached by the compartment editor through
// IActionConfigCompartmented) and the statement-date source, read against
// the metadata's client database, and the compartments the model no longer
// has. Both travel as consecutive children of "Action": "Compartments",
// then "DateArrete" when the source is set.

#include "hxclient/actions/HxActionConfig.h"
#include "hxclient/actions/HxDateArreteSource.h"
#include "hxclient/objects/HxClientMetadata.h"
#include "hxclient/objects/HxCompartment.h"
#include "hxclient/xml/HxXmlNode.h"

#include <QStringList>

#include <memory>

class THxCompartmentedConfig : public IActionConfigCompartmented {
public:
    // Never none: handing over none leaves an empty list.
    std::unique_ptr<THxCompartmentList> Compartments = std::make_unique<THxCompartmentList>();
    THxDateArreteSource DateArreteSource;

    THxCompartmentList* GetCompartments() const override { return Compartments.get(); }
    void SetCompartments(std::unique_ptr<THxCompartmentList> compartments) override
    {
        Compartments = compartments ? std::move(compartments) : std::make_unique<THxCompartmentList>();
    }

    // With metadata the compartments are checked against its client database
    // (`integration`: the import methods' names too), the source is checked,
    // and each compartment missing from the model's tree adds a warning (it
    // stays). Without metadata nothing is checked.
    void ReadCompartmentsAndSource(const THxXmlNode& element, const THxClientMetadata* metadata, bool integration,
                                   QStringList& warnings);
    void WriteCompartmentsAndSource(const THxXmlNode& element) const;

protected:
    ~THxCompartmentedConfig() = default;
};

// One warning per compartment whose key is not in the model's compartment
// tree; nothing without metadata or without a tree.
void AddDeletedCompartmentWarnings(const THxCompartmentList& compartments, const THxClientMetadata* metadata,
                                   QStringList& warnings);
