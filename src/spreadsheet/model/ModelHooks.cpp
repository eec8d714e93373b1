/*
 * Holds one table behind every accessor, so a reference obtained earlier from ModelHooks() also
 * sees hooks that are installed later.
 */
#include "spreadsheet/model/ModelHooks.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"

namespace {
TssModelHooks g_hooks;
}

const TssModelHooks& ModelHooks() { return g_hooks; }

void SetModelHooks(const TssModelHooks& hooks) { g_hooks = hooks; }

TssModelHooks& EditModelHooks() { return g_hooks; }

void MissingModelHook(const char* name)
{
    throw Exception(Format("TssModelHooks: %s is not installed", name));
}
