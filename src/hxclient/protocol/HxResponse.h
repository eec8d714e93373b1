#pragma once
// One server reply split into its status word, its error code and its payload.
//
// Replies look like "OK" TAB payload, "ERR" TAB code TAB message, "ACK" TAB
// payload (a success) or "NPR" TAB payload (a failure); the status word is
// compared without regard to case.

#include "common/base/HxException.h"

#include <QString>
#include <cstdint>
#include <memory>

// Status of a reply (THxResponse::Status).
enum : std::uint8_t { hxrOK = 0, hxrERR = 1, hxrACK = 2, hxrNPR = 3 };

// A reply whose status word is none of the four: "Invalid response: " and the
// word as ShownServerText gives it.
class EHxInvalidResponse : public Exception {
public:
    using Exception::Exception;
};

class THxResponse {
public:
    THxResponse() = default;
    // A response made by the client itself (a transport failure: ERR with a
    // client-side code and a diagnostic payload).
    THxResponse(std::uint8_t status, std::int32_t errorCode, QString text);

    // Splits `reply`; raises EHxInvalidResponse on an unknown status word (the
    // empty word included). The message of an ERR is kept as ShownServerText
    // gives it: it is only ever shown.
    // Taken by value: a reply handed over whole gives its payload up in place.
    static std::unique_ptr<THxResponse> Parse(QString reply);

    std::uint8_t Status = hxrOK;
    std::int32_t ErrorCode = 0;
    QString Text;
    // Set by a transport whose request went out whole and whose answer never
    // came (a read time-out, a connection closed or a reply that could not be
    // read): the server may have done what was asked. Unset when the request
    // could not be sent, and in every reply the server gave.
    bool AnswerLost = false;

    // OK and ACK are successes; ERR and NPR failures.
    bool IsSuccess() const { return Status == hxrOK || Status == hxrACK; }
    std::unique_ptr<THxResponse> Clone() const { return std::make_unique<THxResponse>(*this); }
};
