#pragma once
// Changes the connected user's password: code TAB token TAB the old
// password's cipher text TAB its vector TAB the new password's cipher text TAB
// its vector (AES with the program's logon key, Base64). Neither password
// travels nor is logged in clear.

#include "hxclient/commands/HxCommand.h"

class THxCommandUserPasswordChange : public THxCommand {
public:
    qint32 GetCode() const override { return 1101; }
    // Raises "Crypographic error" when a password cannot be enciphered.
    void PrepareParams() override;

    QString OldPassword;
    QString NewPassword;
};
