/*
 * Turns a type's runtime name into readable text through the C++ ABI demangler, or returns the raw
 * name when demangling fails.
 */
#include "common/containers/HashTypeName.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

QString HashTypeName(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    if (status != 0 || !demangled)
        return QString::fromLatin1(type.name());
    return QString::fromUtf8(demangled.get());
}
