#pragma once
// A document the XML parser rejects. The message is the parser's own text.

#include "common/base/HxException.h"

class EXmlException : public Exception {
public:
    using Exception::Exception;
};
