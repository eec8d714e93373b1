/*
 * Builds the base action configuration around its metadata and frees both together.
 */
#include "hxclient/actions/HxActionConfig.h"

THxActionConfig::THxActionConfig(std::unique_ptr<THxClientMetadata> metadata) : Metadata(std::move(metadata)) {}

THxActionConfig::~THxActionConfig() = default;
