#pragma once
// A campaign action: a job the server runs for one questionnaire model. This
// base holds what every type shares (the common fields, the run's choices and
// the prepare reply's messages); each type plugs in its configuration and its
// run parameters through the virtual operations, which keep this order:
// constructor, GetConfigClass, GetActionType, LoadPrepareReply,
// LoadPreviewReply, AddExecuteParams, AddPrepareParams, WriteXml, ReadXml.
//
// Replies are untrusted: a reply or an "Action" element that cannot be read
// raises the program's exception and leaves the action as it was.

#include "common/base/DateTime.h"
#include "hxclient/actions/HxActionConfig.h"
#include "hxclient/commands/HxRequestText.h"
#include "hxclient/objects/HxMessage.h"
#include "hxclient/objects/HxNamedObject.h"
#include "hxclient/xml/HxXmlDocument.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class THxAction;
class THxActionPreviewData;

// A reply that is not what the protocol sends (no document, no "Action").
class EHxActionReplyError : public Exception {
public:
    using Exception::Exception;
};

// A class reference of an action: its name, its type byte (the class
// operation GetActionType) and its virtual constructor.
struct THxActionClassInfo {
    const char* ClassName;
    std::uint8_t ActionType;
    std::unique_ptr<THxAction> (*Create)(std::int64_t id);
};
using THxActionClass = const THxActionClassInfo*;

// The class reference of T, which names itself in `kClassName` and its type in
// `kActionType`.
template <typename T>
THxActionClass HxActionClassOf()
{
    static const THxActionClassInfo info{T::kClassName, T::kActionType,
                                         [](std::int64_t id) -> std::unique_ptr<THxAction> {
                                             return std::make_unique<T>(id);
                                         }};
    return &info;
}

class THxAction : public THxNamedObject {
public:
    explicit THxAction(std::int64_t id = 0);
    ~THxAction() override;
    THxAction(const THxAction&) = delete;
    THxAction& operator=(const THxAction&) = delete;

    QString ModelName;
    QString BlobName;
    QString Project;
    QString Description;
    std::int64_t MId = 0;
    // Local time; 0 when unknown.
    TDateTime CreateTimeStamp = 0;
    QString CreateLogin;
    TDateTime UpdateTimeStamp = 0;
    QString UpdateLogin;
    // None until ReadXml or SetMetadata makes one.
    std::unique_ptr<THxActionConfig> Config;
    // The run that the last ExecuteAction started.
    std::int64_t ExecId = 0;
    // Sent back unchanged by the edit command.
    std::int64_t SyncActId = 0;
    bool Preview = false;
    // None until a preview reply was read.
    std::unique_ptr<THxActionPreviewData> PreviewData;
    // The run's statement date (a whole day).
    TDateTime DateArrete = 0;
    // What the configuration's checks against the metadata found.
    QStringList Warnings;
    // The model's templates offered for the run.
    THxMessageList Messages;
    // The template chosen for the run: one of Messages, not owned. A new
    // prepare reply replaces Messages and so resets it to none.
    THxMessage* Message = nullptr;
    bool DiagMode = false;
    // The root compartment's axes, from the prepare reply.
    QStringList RootAxes;
    // Seconds the server may spend on the action's commands.
    std::int32_t CommandTimeout = 600;

    virtual THxActionConfigClass GetConfigClass() const = 0;
    virtual std::uint8_t GetActionType() const = 0;
    // `text`: the PrepareAction reply's payload.
    virtual void LoadPrepareReply(const QString& text) = 0;
    // `text`: the PreviewAction reply's payload; the base reads nothing.
    virtual void LoadPreviewReply(const QString& text);
    // Appends ExecuteAction's parameters after the action id; the base only
    // makes sure that a diagnostic run is never a preview.
    virtual void AddExecuteParams(THxParameters& params);
    // Appends PrepareAction's parameters after the action id; base: none.
    virtual void AddPrepareParams(THxParameters& params);
    // Fills the "Action" element of the insert and edit commands; the base
    // writes the attribute CommandTimeout.
    virtual void WriteXml(const THxXmlNode& element) const;
    // Reads the configuration from an "Action" element against `metadata`
    // (none allowed; ownership passes to the new configuration). Everything is
    // read aside and taken at the end, so that a failure changes nothing.
    virtual void ReadXml(const THxXmlNode& element, std::unique_ptr<THxClientMetadata> metadata);

    QString GetTypeText() const;
    // The common fields of an action list item.
    void ReadBaseXml(const THxXmlNode& element);
    // A new configuration of the type's class, owning `metadata`.
    void SetMetadata(std::unique_ptr<THxClientMetadata> metadata);
    // RootAxes from the child "Compartments" of `element` (emptied when none).
    void LoadRootAxes(const THxXmlNode& element);
    // The text after the first TAB, or the whole text when it holds none.
    static QString ReplyPayload(const QString& text);

protected:
    // What reading an "Action" element produces before the action takes it.
    struct TConfigRead {
        std::unique_ptr<THxActionConfig> Config;
        QStringList Warnings;
        std::int32_t CommandTimeout = 600;
    };
    TConfigRead ReadConfig(const THxXmlNode& element, std::unique_ptr<THxClientMetadata> metadata) const;
    // The type's part of the "Action" element into `config` (a configuration
    // of GetConfigClass); checks against config.Metadata add to `warnings`.
    // Overrides call their base first. Base: nothing.
    virtual void ReadConfigXml(const THxXmlNode& element, THxActionConfig& config, QStringList& warnings) const;
    void TakeConfig(TConfigRead&& read) noexcept;

    // The prepare reply's "Messages" and root axes, read aside.
    struct TPrepareCommon {
        THxMessageList Messages;
        QStringList RootAxes;
    };
    static void ReadPrepareCommon(const THxXmlNode& root, TPrepareCommon& into);
    // Takes them; Message, which pointed into the old list, becomes none.
    void TakePrepareCommon(TPrepareCommon& read) noexcept;

    static QStringList ReadRootAxes(const THxXmlNode& element);
    // The reply's document, parsed as every reply is (ParseReplyDocument);
    // raises EHxActionReplyError when it has no document element and
    // EXmlException when it is not XML or asks too much work.
    static THxXmlDocumentPtr LoadReplyDocument(const QString& text, const char* what);
    // The chosen message; a missing one is a broken invariant (EAssertionFailed).
    const THxMessage& RequiredMessage() const;
    // Appends the text of `doc` as one XML parameter.
    static void AddDocument(THxParameters& params, const THxXmlDocument& doc);
    // The "root" document of PrepareAction and ExecuteAction.
    static THxXmlDocumentPtr NewParamsDocument(THxXmlNode& root);
};

// The configuration as class T; a configuration of another class (or none) is
// a broken invariant.
template <typename T>
T& ConfigAs(THxActionConfig* config)
{
    T* typed = dynamic_cast<T*>(config);
    HX_CHECK(typed != nullptr);
    return *typed;
}

// The child as a time stamp in local time; 0 when absent or written badly, so
// that one bad stamp does not fail the whole list it came in.
TDateTime TimeStampOrZero(const THxXmlNode& element, QStringView name);

// "0" or "1", the way run parameters and configurations write flags.
inline QString FlagText(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }
