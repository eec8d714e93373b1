#pragma once
// A user account of the server: identity, privilege, role flags and rights.
//
// XML read: children UId, Login, Identifier, EMail, Privilege, IsGest,
// RightsCount, Locked, MustChangePwd (all optional; rights are not part of
// it). XML written: UId, Login, Identifier, Privilege, EMail, MustChangePwd and,
// when a new password is set, CypheredPwd and CypheredInit.

#include "hxclient/objects/HxObject.h"
#include "hxclient/objects/HxRights.h"
#include "hxclient/xml/HxXmlNode.h"

#include <QString>
#include <cstdint>
#include <memory>

// 0 none, 1 administrator, 2 developer (labels: GetPrivilegeText).
enum : std::uint8_t { hxpNone = 0, hxpAdministrator = 1, hxpDeveloper = 2 };

// The privilege byte of a value the server sends: one outside a byte reads as
// none rather than as a wrapped-around value, and never refuses the reply.
std::uint8_t PrivilegeOf(std::int32_t value);

class THxUser : public THxObject {
public:
    explicit THxUser(std::int64_t id = 0);

    QString Login;
    QString Identifier;
    QString EMail;
    std::uint8_t Privilege = hxpNone;
    bool IsManager = false;
    bool IsValidator = false;
    bool Locked = false;
    bool MustChangePwd = false;
    THxRights Rights;
    // Set by the user editor when the password is to be changed; never read
    // from the server.
    QString NewPassword;

    // Administrator or developer: granted everything without the rights.
    bool IsPrivileged() const { return Privilege != hxpNone; }
    // "Administrateur", "Développeur", else "Gestionnaire" for a manager,
    // "Valideur" for a validator, else empty.
    QString RoleText() const;

    // Copies everything but IsManager and IsValidator.
    void Assign(const THxUser& source);
    std::unique_ptr<THxUser> Clone() const;

    void LoadFromXml(const THxXmlNode& node);
    // Raises "Crypographic error" when the new password cannot be enciphered.
    void SaveToXml(const THxXmlNode& node) const;

    // Lower-case hexadecimal SHA-1 of the text's UTF-8 bytes.
    static QString Sha1Hex(const QString& text);
};
