#pragma once
// The worksheet functions of the category "Financial": NPV and XNPV.

class TssFunctionRepository;

void RegisterFinancialFunctions(TssFunctionRepository& repository);
