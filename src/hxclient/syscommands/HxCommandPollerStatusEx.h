#pragma once
// The state of one polling run (Id): code TAB id, no token.

#include "hxclient/commands/HxCommandWithId.h"

class THxCommandPollerStatusEx : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 16; }
    QString BuildRequest(const THxSession& session) override;
    // After success: 0 OK, 1 stopped, 2 error, 3 warnings, 4 in progress (the
    // payload's low byte); 0 when the payload is not an integer.
    unsigned char GetStatus() const;
};
