#pragma once
// Asks the server when a page's data last changed (0 models, 1 actions,
// 2 campaigns, 3 history, 4 messages); the reply is an XML date-time in UTC.
// The server accepts it without token.

#include "hxclient/commands/HxCommand.h"

class THxCommandClientRefresh : public THxCommand {
public:
    explicit THxCommandClientRefresh(unsigned char page = 0) : Page(page) { }
    qint32 GetCode() const override { return 3; }
    QString BuildRequest(const THxSession& session) override;

    unsigned char Page;
};
