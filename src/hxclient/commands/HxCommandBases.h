#pragma once
// The intermediate bases of the business commands: list commands, commands
// about one action, inserts (which read back the new object's id), answer
// validations, imports of an export file and commands about one campaign.

#include "hxclient/commands/HxCommandWithId.h"

#include <QIODevice>
#include <QString>

class THxAction;
class THxCampagne;
class THxXmlNode;

// The server pages its lists; the client always asks for everything: "0", "0".
class THxCommandListOf : public THxCommand {
public:
    void PrepareParams() override;
};

// Commands about one action; its run parameters come from the action.
class THxCommandAction : public THxCommand {
public:
    void PrepareParams() override;

    THxAction* Action = nullptr; // not owned, required
};

class THxCommandInsert : public THxCommand {
public:
    // The new object's id: the payload, or only its part after the first TAB
    // when that TAB stands after the first character. Raises EConvertError
    // when that text is not a signed 64-bit decimal number.
    qint64 GetNewId() const;
};

// Validation commands about one answer: its id, then a "root" document whose
// one child "Comment" holds the comment.
class THxCommandValidation : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    void PrepareParams() override;

    QString Comment;
};

// Sends a server export file, Base64 in a CDATA section of a "root" document.
class THxCommandImportBase : public THxCommand {
public:
    // The transports refuse messages past this length; a request that would
    // pass it is refused before it is built.
    static constexpr qint64 DefaultMaxRequestBytes = 256 * 1024 * 1024;

    void PrepareParams() override;
    // Adds what a derived import sends before the data; nothing here.
    virtual void AddImportXml(const THxXmlNode& root);

    QIODevice* Data = nullptr; // not owned, required
    qint64 MaxRequestBytes = DefaultMaxRequestBytes;
};

// Commands about one campaign: its model id and statement date come first.
class THxCommandCampaign : public THxCommand {
public:
    void PrepareParams() override;

    const THxCampagne* Campaign = nullptr; // not owned, required
};
