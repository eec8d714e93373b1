#pragma once
// The owning list of named server objects; the model, message and action lists
// derive from it.

#include "hxclient/objects/HxNamedObject.h"
#include "hxclient/objects/HxObjectList.h"

class THxNamedObjectList : public THxObjectListOf<THxNamedObject, THxObjectList> {};
