#pragma once
// libssl (OpenSSL's TLS), loaded at the program's first call into it.

class TOnDemandLibrary;

TOnDemandLibrary& Libssl();
