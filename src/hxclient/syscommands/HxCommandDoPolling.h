#pragma once
// Starts a polling run of the answer mailbox: code TAB token.

#include "hxclient/commands/HxCommand.h"

class THxCommandDoPolling : public THxCommand {
public:
    qint32 GetCode() const override { return 1046; }
    // After success: the id of the run the server started; -1 when the
    // payload is empty or not an integer.
    qint64 GetPollingId() const;
};
