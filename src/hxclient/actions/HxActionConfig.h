#pragma once
// The configuration of an action: what its editor changes and the insert and
// edit commands send in the "Action" element. Each action type has its own
// class; they are made by class reference, the way the action classes are.

#include "hxclient/objects/HxClientMetadata.h"

#include <memory>

class THxCompartmentList;

class THxActionConfig {
public:
    // Takes ownership of `metadata` (none for a configuration read without the
    // client database's description).
    explicit THxActionConfig(std::unique_ptr<THxClientMetadata> metadata = nullptr);
    virtual ~THxActionConfig();
    THxActionConfig(const THxActionConfig&) = delete;
    THxActionConfig& operator=(const THxActionConfig&) = delete;

    // The description the configuration was read against; freed with it.
    std::unique_ptr<THxClientMetadata> Metadata;
    // Set by the editors when the model's message templates were changed;
    // the save commands then send the metadata model's messages too.
    bool ModelMessagesChanged = false;
};

// The attachments of the actions that mail a message (follow-up, closing).
class THxActionAttachmentsConfig : public THxActionConfig {
public:
    using THxActionConfig::THxActionConfig;

    bool AttachQst = false;
    bool AttachHisto = false;
    bool AttachPDF = false;
};

// A class reference of a configuration: its name and its virtual constructor.
struct THxActionConfigClassInfo {
    const char* ClassName;
    std::unique_ptr<THxActionConfig> (*Create)(std::unique_ptr<THxClientMetadata> metadata);
};
using THxActionConfigClass = const THxActionConfigClassInfo*;

// HxActionConfigClassOf<THxActionRelanceConfig>(): the class reference of T,
// which names itself in a static `kClassName`.
template <typename T>
THxActionConfigClass HxActionConfigClassOf()
{
    static const THxActionConfigClassInfo info{
        T::kClassName, [](std::unique_ptr<THxClientMetadata> metadata) -> std::unique_ptr<THxActionConfig> {
            return std::make_unique<T>(std::move(metadata));
        }};
    return &info;
}

// The configurations that carry compartments. No reference counting: the
// configuration lives as long as its action, and the compartment editor only
// borrows it.
class IActionConfigCompartmented {
public:
    // Owned by the configuration.
    virtual THxCompartmentList* GetCompartments() const = 0;
    // Frees the configuration's list and takes ownership of `compartments`.
    virtual void SetCompartments(std::unique_ptr<THxCompartmentList> compartments) = 0;

protected:
    ~IActionConfigCompartmented() = default;
};
