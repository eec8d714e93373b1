#pragma once
// A server object with a name, and the checks every editor runs on names
// before a save.

#include "hxclient/objects/HxObject.h"

#include <QString>
#include <QStringList>

class THxNamedObject : public THxObject {
public:
    explicit THxNamedObject(std::int64_t id = 0) : THxObject(id) {}

    QString Name;

    // False with the empty-name text for an empty name; false with the
    // invalid-name text (naming the name) at the first control character,
    // character forbidden in file names, or ";". A name that passes returns
    // true; `message` then still holds the invalid-name text.
    static bool CheckName(const QString& name, QString& message);
    // Whether `name` is absent from `names` once one occurrence of
    // `currentName` (the name before the edit) is removed; case is ignored.
    static bool IsNameUnique(const QString& name, const QStringList& names, const QString& currentName);
};
