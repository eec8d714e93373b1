#pragma once
// E-mail message templates of a model: their types and labels, the system
// variables a body may name between "[[" and "]]", which variables each type
// allows, and the checks the action editors run on a body.
//
// XML read (THxMessage): attributes Id (default 0), Name, Type (required, any
// integer); children Subject, BodyText, CC, BCC, ReplyTo, ToOverride and Auto,
// whose attributes To, CC and BCC (required when Auto is present, any integer) give the
// recipient modes. THxMessageWithModel reads everything as children.

#include "common/containers/CustomDictionary.h"
#include "hxclient/objects/HxNamedObject.h"
#include "hxclient/objects/HxNamedObjectList.h"
#include "hxclient/xml/HxXmlNode.h"

#include <QString>
#include <cstdint>
#include <memory>

// The types below have labels; the server may send any other integer, which
// a message keeps as it stands and shows as its number.
using THxMessageType = std::int32_t;
enum : THxMessageType {
    mtQstSend = 0,
    mtAnswerARFirst = 1,
    mtAnswerARNext = 2,
    mtAnswerRefusedCampClosed = 3,
    mtEndCampaign = 4,
    mtFollowUp = 5,
    mtXLSSend = 6,
    mtAnswerRefusedQstClosed = 7,
};
constexpr int kMessageTypeCount = 8;

using THxSysVar = std::uint8_t;
enum : THxSysVar {
    svModelName = 0,
    svModelFile = 1,
    svDateLaunch = 2,
    svDateAnswer = 3,
    svDateReception = 4,
    svDateRefus = 5,
    svDateArrete = 6,
    svAnswerStatus = 7,
    svUrlPublication = 8,
    svValidationComment = 9,
    svValidationValidator = 10,
    svValidationTime = 11,
};
constexpr int kSysVarCount = 12;

// Recipient modes of the To, CC and BCC fields (labels: GetRecipientModeText).
constexpr int kRecipientModeCount = 4;

// A set of system variables, one bit per variable.
struct THxSysVarSet {
    std::uint32_t Bits = 0;
    bool Contains(THxSysVar v) const { return v < kSysVarCount && (Bits >> v) & 1u; }
    void Include(THxSysVar v) { Bits |= 1u << v; }
};

// The variable's text as written between "[[" and "]]"; filled at start-up.
extern const TCustomDictionary<THxSysVar, QString>* SysVarNames;
// The variables each message type allows; filled at start-up.
extern const TCustomDictionary<THxMessageType, THxSysVarSet>* SysVarsByMessageType;
void InitSysVarTables();
void FreeSysVarTables();
// The variable's text without the tables (they may not be made yet in tests and
// tools); empty outside 0..11.
QString SysVarName(THxSysVar variable);

// The current language's label of a message type; outside 0..7 the type's number.
QString GetMessageTypeText(int type);

class THxMessage : public THxNamedObject {
public:
    explicit THxMessage(std::int64_t id = 0) : THxNamedObject(id) {}

    THxMessageType Type = mtQstSend;
    QString Subject;
    QString BodyText;
    QString CC;
    QString BCC;
    QString ReplyTo;
    // The custom address used when AutoTo is 3.
    QString ToOverride;
    // Recipient modes 0..3 (labels: GetRecipientModeText); any other integer
    // the server sends is kept as it stands and shows as its number.
    std::int32_t AutoTo = 0;
    std::int32_t AutoCC = 0;
    std::int32_t AutoBCC = 0;

    // Copies the message fields (never the model fields of a derived class).
    void Assign(const THxMessage& source);
    std::unique_ptr<THxMessage> Clone() const;
    bool SameAs(const THxMessage& other) const;

    QString GetTypeText() const { return GetMessageTypeText(Type); }
    static bool TypeHasRecipientChoice(THxMessageType type);
    bool HasRecipientChoice() const { return TypeHasRecipientChoice(Type); }

    // "[[NAME]]" occurs in the body, whatever the case the body writes it in.
    bool ContainsSysVar(THxSysVar variable) const;
    // The first occurrence stands apart: after the start or a tab, line feed,
    // carriage return or blank, and before the end or one of those or ! , . ; ?
    bool IsSysVarDelimited(THxSysVar variable) const;
    // Whether the body names the publish URL; `message` always gets the
    // "does not contain" text for the caller to show when it needs one.
    bool HasPublishUrl(QString& message) const;
    // False, with the message, when the publish URL is named but not apart.
    bool CheckPublishUrlSeparated(QString& message) const;

    // On a malformed element raises (naming the element and the value) and
    // leaves the message unchanged.
    void LoadFromXml(const THxXmlNode& node);
    // Attributes Id, Type and Name; with `full` the text children and Auto.
    void SaveToXml(const THxXmlNode& node, bool full) const;
    // A "Message" child of `parent`, written in full.
    void AddToXml(const THxXmlNode& parent) const;

protected:
    THxMessage(const THxMessage&) = default;
    THxMessage& operator=(const THxMessage&) = default;
};

class THxMessageList : public THxObjectListOf<THxMessage, THxNamedObjectList> {
public:
    std::unique_ptr<THxMessageList> Clone() const;
    void Assign(const THxMessageList& source);
    int CountOfType(THxMessageType type) const;
    // Same messages whatever their order (compared sorted by identifier, then
    // by name); the lists themselves are not reordered.
    bool SameAs(const THxMessageList& other) const;
    // One "Message" child of `parent` per message.
    void SaveToXml(const THxXmlNode& parent) const;
    // Every child element is a message; a null node gives an empty list. On a
    // malformed child raises and leaves the list unchanged.
    void LoadFromXml(const THxXmlNode& node);
    void Swap(THxMessageList& other);
};

class THxMessageWithModel : public THxMessage {
public:
    explicit THxMessageWithModel(std::int64_t id = 0) : THxMessage(id) {}

    std::int64_t ModelId = 0;
    QString ModelName;
    std::int32_t ModelType = 0;
    QString Project;

    // Raises on a malformed element and leaves the message unchanged.
    void LoadFromXml(const THxXmlNode& node);
};

class THxMessageWithModelList : public THxObjectListOf<THxMessageWithModel, THxNamedObjectList> {
public:
    // Every child element; a null node gives an empty list. Raises on a
    // malformed child and leaves the list unchanged.
    void LoadFromXml(const THxXmlNode& node);
};
