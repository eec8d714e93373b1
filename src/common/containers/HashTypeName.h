#pragma once
// Readable names of template instances, for the containers' error messages
// ("TCustomDictionary<int,long long>.GetValue: key not found").

#include <QString>
#include <typeinfo>

QString HashTypeName(const std::type_info& type);

template <typename T>
QString HashTypeName()
{
    return HashTypeName(typeid(T));
}
