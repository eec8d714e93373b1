#pragma once
// The runs of actions as the server lists them (ListActionExecStatus). The
// item's Id is the run's execution id ("ACSId").

#include "common/base/DateTime.h"
#include "hxclient/objects/HxObjectList.h"
#include "hxclient/xml/HxXmlNode.h"

#include <QString>
#include <cstdint>

// Run states; labels by GetActionExecStatusText. The server may send any other
// integer, which a run keeps as it stands and shows as its number.
enum : std::int32_t {
    aesPending = 0,
    aesInProgress = 1,
    aesCompleted = 2,
    aesError = 3,
    aesPrepared = 4,
    aesDiagnostic = 5,
};

class THxActionExecItem : public THxObject {
public:
    explicit THxActionExecItem(std::int64_t id = 0) : THxObject(id) {}

    QString Name;
    std::int64_t AId = 0;
    // The action type as sent (its low byte), even one no action class has.
    std::uint8_t Type = 0;
    std::int32_t Status = aesPending;
    TDateTime QueuedTimeStamp = 0;
    TDateTime StartTimeStamp = 0;
    TDateTime EndTimeStamp = 0;
    TDateTime DateArrete = 0;
    TDateTime PreparedTimeStamp = 0;
    QString ErrorText;
    std::int32_t ErrorCode = 0;
    QString Login;
    bool HasWarning = false;

    // Missing or unreadable values take their defaults; a state outside 0..5
    // raises EConvertError and leaves the item as it was.
    void LoadFromXml(const THxXmlNode& element);
};

class THxActionExecItemList : public THxObjectListOf<THxActionExecItem> {
public:
    // Every child element is a run; a malformed one raises and leaves the
    // list as it was.
    void LoadFromXml(const THxXmlNode& element);
};
