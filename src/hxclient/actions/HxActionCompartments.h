#pragma once
// What the launch, restitution and integration configurations share about
// their compartments: reading them against the client database of the
// metadata, and telling which of them the model no longer has.

#include "hxclient/actions/HxActionConfig.h"
#include "hxclient/objects/HxClientMetadata.h"
#include "hxclient/objects/HxCompartment.h"
#include "hxclient/xml/HxXmlNode.h"

#include <QStringList>

#include <memory>

// The compartments part of a configuration, reached by the compartment
// editor through IActionConfigCompartmented.
class THxConfigCompartments : public IActionConfigCompartmented {
public:
    // Never none: handing over none leaves an empty list.
    std::unique_ptr<THxCompartmentList> Compartments = std::make_unique<THxCompartmentList>();

    THxCompartmentList* GetCompartments() const override { return Compartments.get(); }
    void SetCompartments(std::unique_ptr<THxCompartmentList> compartments) override
    {
        Compartments = compartments ? std::move(compartments) : std::make_unique<THxCompartmentList>();
    }

protected:
    ~THxConfigCompartments() = default;
};

// Fills `into` from the child "Compartments" of `element` (left empty when
// there is none), checked against the metadata's client database when there
// is metadata; `integration`: the import methods' names are checked too.
void ReadActionCompartments(const THxXmlNode& element, const THxClientMetadata* metadata, bool integration,
                            THxCompartmentList& into, QStringList& warnings);

// One warning per compartment whose key is not in the model's compartment
// tree; nothing without metadata or without a tree. The compartments stay.
void AddDeletedCompartmentWarnings(const THxCompartmentList& compartments, const THxClientMetadata* metadata,
                                   QStringList& warnings);
