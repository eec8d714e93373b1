#pragma once
// Asks the server for its password policy (no parameter). The password
// change form fetches it when it opens; no policy means no check on the
// client's side.

#include "hxclient/commands/HxCommand.h"
#include "hxclient/objects/HxPasswordPolicy.h"

#include <memory>

class THxCommandGetPasswordPolicy : public THxCommand {
public:
    static constexpr qint32 Code = 1105;
    qint32 GetCode() const override { return Code; }

    // The policy of the last reply: none when the command failed, the payload
    // is empty, or what follows its first TAB is not a policy. `error`, when
    // given, receives why a non-empty payload did not decode.
    std::unique_ptr<THxPasswordPolicy> GetPolicy(QString* error = nullptr) const;

    // Runs the command quietly on a clone of `session`, so that the caller's
    // session is not shared; a failure is shown in the error dialog and gives
    // none. The exceptions of Execute ("Invalid session", "Invalid response: ")
    // reach the caller.
    static std::unique_ptr<THxPasswordPolicy> Fetch(const THxSession* session);
};
