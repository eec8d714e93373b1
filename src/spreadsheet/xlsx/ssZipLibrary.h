#pragma once
// The program's binding to libzip, loaded at the first call into it: libzip
// brings libcrypto with it, which a start must not load (packages are written
// and questionnaire archives read long after the first window shows).

class TOnDemandLibrary;

TOnDemandLibrary& Libzip();
