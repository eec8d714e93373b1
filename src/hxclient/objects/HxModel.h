#pragma once
// A model stored on the server: a questionnaire (type 0) or a restitution
// workbook (type 1), with its message templates and, when asked for, the bytes
// of its file.
//
// XML read: children Id, Name, BlobName, Project, the five flags, Type,
// CreateTimeStamp, UpdateTimeStamp, CreateLogin, UpdateLogin, Data (Base64 in
// a CDATA section, read only on request), Messages and Compartments (read
// without a client database check). XML written: a "Model" document with Name,
// BlobName, Project, the five flags, Type (when set), Data (when held) and
// Messages; the compartments go to the server through their own commands.

#include "common/base/DateTime.h"
#include "hxclient/objects/HxCompartment.h"
#include "hxclient/objects/HxMessage.h"
#include "hxclient/objects/HxNamedObjectList.h"
#include "hxclient/xml/HxXmlDocument.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

enum : std::int32_t { hxmtNone = -1, hxmtCampaign = 0, hxmtRestitution = 1 };

class THxModel : public THxNamedObject {
public:
    explicit THxModel(std::int64_t id = 0) : THxNamedObject(id) {}
    THxModel(const THxModel&) = delete;
    THxModel& operator=(const THxModel&) = delete;

    QString BlobName;
    QString Project;
    std::int32_t Type = hxmtNone;
    TDateTime CreateTimeStamp = 0;
    TDateTime UpdateTimeStamp = 0;
    QString CreateLogin;
    QString UpdateLogin;
    bool PollSendFirst = false;
    bool PollSendNext = false;
    bool PollSendRefusCampClosed = false;
    bool PollSendRefusQstClosed = false;
    bool UseAddrValidation = false;
    THxMessageList Messages;
    THxCompartmentList Compartments;
    // The bytes of the model's file; none for a model loaded without them.
    std::optional<QByteArray> Data;
    // A new file has been chosen in the model editor and not saved yet: the
    // compartments the model holds may no longer be the file's. Never sent.
    bool FileReplaced = false;

    void Assign(const THxModel& source);
    std::unique_ptr<THxModel> Clone() const;
    // Data counts only when both models hold some.
    bool SameAs(const THxModel& other) const;

    void FreeData() { Data.reset(); }
    // Replaces Data by the file's bytes; an unreadable file raises and keeps Data.
    void LoadDataFromFile(const QString& fileName);
    // Writes Data through a temporary file renamed into place, so that a failed
    // write leaves an existing file whole. Without Data: assertion failure.
    void SaveDataToFile(const QString& fileName) const;

    // Nothing is read from an element without children. A malformed element
    // raises (naming the element and the value) and leaves the model unchanged.
    void LoadFromXml(const THxXmlNode& node, bool withData);
    THxXmlDocumentPtr SaveToXml() const;
};

class THxModelList : public THxObjectListOf<THxModel, THxNamedObjectList> {
public:
    // The children of `node`, each of which must be named "Item" (EConvertError
    // otherwise); with `typeFilter` 0 or more only the items of that
    // type. Each model takes the identifier of its MId child and is read
    // without data. On any failure the list is unchanged.
    void LoadFromXml(const THxXmlNode& node, std::int32_t typeFilter = -1);
};
