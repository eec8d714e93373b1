/*
 * Maps an action's type byte to its class and creates actions from it. The constructor fills a
 * vector with class references, FindClass searches it from the front, and CreateAction turns a
 * missing match into an exception. StandardActionFactory shares one constant instance.
 */
#include "hxclient/actions/HxActionFactory.h"

#include "common/base/HxFormat.h"
#include "hxclient/actions/HxActionCloseCamp.h"
#include "hxclient/actions/HxActionExecSQL.h"
#include "hxclient/actions/HxActionIntCamp.h"
#include "hxclient/actions/HxActionLctCamp.h"
#include "hxclient/actions/HxActionRelance.h"
#include "hxclient/actions/HxActionRestitutionQst.h"
#include "hxclient/actions/HxActionXLOmbSimple.h"

EHxUnknownActionType::EHxUnknownActionType(std::uint8_t type)
    // The text is the one the server's tools and logs know, misspelling kept.
    : Exception(Format(QStringLiteral("Unkown action class type: %d"), int(type)))
{
}

THxActionFactory::THxActionFactory()
{
    // Registration order is also the index order of GetClass: the launch, type 0, is at index 0
    // and the SQL action, type 5, at index 5.
    RegisterClass(HxActionClassOf<THxActionLctCamp>());
    RegisterClass(HxActionClassOf<THxActionIntCamp>());
    RegisterClass(HxActionClassOf<THxActionXLOmbSimple>());
    RegisterClass(HxActionClassOf<THxActionRelance>());
    RegisterClass(HxActionClassOf<THxActionCloseCamp>());
    RegisterClass(HxActionClassOf<THxActionExecSQL>());
    RegisterClass(HxActionClassOf<THxActionRestitutionQst>());
}

const THxActionFactory& StandardActionFactory()
{
    // Built once, on the first call; the const reference keeps callers from registering further
    // classes in the shared instance.
    static const THxActionFactory factory;
    return factory;
}

void THxActionFactory::RegisterClass(THxActionClass actionClass)
{
    // FindClass dereferences every entry without a check, so a null reference must never enter the
    // vector.
    if (!actionClass)
        throw EArgumentNullException(QStringLiteral("THxActionFactory.RegisterClass: no class"));
    m_classes.push_back(actionClass);
}

THxActionClass THxActionFactory::GetClass(int index) const
{
    if (index < 0 || index >= Count())
        throw EArgumentOutOfRangeException(
            Format(QStringLiteral("THxActionFactory.GetClass: index %d out of bounds"), index));
    return m_classes[static_cast<std::size_t>(index)];
}

THxActionClass THxActionFactory::FindClass(std::uint8_t type) const
{
    // The first match wins: a second class registered with the same type still counts and is
    // reachable by index, but is never returned here.
    for (THxActionClass actionClass : m_classes) {
        if (actionClass->ActionType == type)
            return actionClass;
    }
    return nullptr;
}

std::unique_ptr<THxAction> THxActionFactory::CreateAction(std::uint8_t type, std::int64_t id) const
{
    const THxActionClass actionClass = FindClass(type);
    if (!actionClass)
        throw EHxUnknownActionType(type);
    return actionClass->Create(id);
}
