#pragma once
// libcrypto (OpenSSL), loaded at the program's first call into it.

class TOnDemandLibrary;

TOnDemandLibrary& Libcrypto();
