#pragma once
// Two small records the server sends in lists: a polling run (one pass of the
// server over the answer mailbox) and a session history entry (one logon of a
// user, with its logoff). Neither is ever written back.
//
// Polling run XML: children Id (64-bit), StartTimeStamp, EndTimeStamp and
// Status (any integer), all required. Session XML: children Id, Login, IP, HName,
// Privilege, On, Out, ALO and ClientCode, all optional.

#include "common/base/DateTime.h"
#include "hxclient/objects/HxObject.h"
#include "hxclient/objects/HxOwnedList.h"
#include "hxclient/xml/HxXmlNode.h"

#include <QString>
#include <cstdint>

// Labels: GetPollingStatusText; the server may send any other integer, which a
// run keeps as it stands and shows as its number. The polling wait box asks
// again while the run is in progress.
enum : std::int32_t {
    hxpsOK = 0,
    hxpsStopped = 1,
    hxpsError = 2,
    hxpsWarnings = 3,
    hxpsInProgress = 4,
};

class THxPolling : public THxObject {
public:
    using THxObject::THxObject;

    // Local date-times.
    TDateTime StartTimeStamp = 0;
    TDateTime EndTimeStamp = 0;
    std::int32_t Status = hxpsOK;

    // A missing value, an identifier or status that is not an integer or a
    // malformed time raises naming the element and
    // the value; the run is then left as it was.
    void LoadFromXml(const THxXmlNode& node);
};

class THxPollingList : public THxOwnedList<THxPolling> {
public:
    THxPollingList() : THxOwnedList("THxPollingList") {}

    // One run per child element, in document order. Any failure raises and
    // leaves the list as it was.
    void LoadFromXml(const THxXmlNode& node);
};

class THxSessionHisto {
public:
    // The entry's identifier as the server sends it.
    QString Id;
    QString Login;
    // The user's privilege at logon (values of THxUser::Privilege).
    std::int32_t Privilege = 0;
    // Local date-times of the logon and the logoff; 0 when not sent (a
    // session still open has no logoff).
    TDateTime On = 0;
    TDateTime Out = 0;
    QString IP;
    QString HName;
    // Closed automatically by the server.
    bool ALO = false;
    // The client program the session was opened with; "?" when unknown.
    QString ClientKind = QStringLiteral("?");

    // A privilege or flag that is not an integer, or a malformed time, raises
    // naming the element and the value; the entry is then left as it was. A
    // client code is never an error: anything but a known code reads as "?".
    void LoadFromXml(const THxXmlNode& node);

    // The program of a client code, "?" for a code outside 100..104; 100 is
    // this program, the code it announces at logon.
    static QString ClientKindName(std::int64_t code);
};

class THxSessionHistoList : public THxOwnedList<THxSessionHisto> {
public:
    THxSessionHistoList() : THxOwnedList("THxSessionHistoList") {}

    // One entry per child element, in document order. Any failure raises and
    // leaves the list as it was.
    void LoadFromXml(const THxXmlNode& node);
};
