#pragma once
// The on/off settings of an action as its "Params" element holds them: each
// action lists its flags once, in the order they are written, and reads and
// writes them through that table.

#include "hxclient/actions/HxAction.h"
#include "hxclient/xml/HxXmlUtils.h"

#include <cstddef>

template <typename TConfig>
struct THxActionFlag {
    const char16_t* Name;
    bool TConfig::*Member;
};

// "Params" under `parent`, with one "0"/"1" child per flag, in table order.
template <typename TConfig, std::size_t N>
void WriteActionFlags(const THxXmlNode& parent, const TConfig& config, const THxActionFlag<TConfig> (&flags)[N])
{
    const THxXmlNode params = parent.AddChild(u"Params");
    for (const THxActionFlag<TConfig>& flag : flags)
        params.AddChildText(flag.Name, FlagText(config.*flag.Member));
}

// The flags of `element`'s "Params"; a flag left out reads as `missing`.
// Without "Params" the configuration keeps its flags.
template <typename TConfig, std::size_t N>
void ReadActionFlags(const THxXmlNode& element, TConfig& config, const THxActionFlag<TConfig> (&flags)[N],
                     bool missing)
{
    const THxXmlNode params = element.FindChild(u"Params");
    if (!params)
        return;
    for (const THxActionFlag<TConfig>& flag : flags)
        config.*flag.Member = ChildBool(params, flag.Name, missing);
}
