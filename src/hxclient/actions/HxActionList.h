#pragma once
// The actions of the server as ListAction lists them: common fields only, no
// configuration until an action is viewed.

#include "hxclient/actions/HxAction.h"
#include "hxclient/objects/HxNamedObjectList.h"

class THxActionFactory;

class THxActionList : public THxObjectListOf<THxAction, THxNamedObjectList> {
public:
    // Every child element is an action of the class its "Type" (low byte)
    // names in `factory`. A type no class has raises EHxUnknownActionType,
    // and any failure leaves the list as it was.
    void LoadFromXml(const THxXmlNode& element, const THxActionFactory& factory);
    // The same with the standard action classes.
    void LoadFromXml(const THxXmlNode& element);
};
