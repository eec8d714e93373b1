#pragma once
// The worksheet functions of the category "Information": ERROR.TYPE, the IS
// functions, N, NA and TYPE.

class TssFunctionRepository;

void RegisterInformationFunctions(TssFunctionRepository& repository);
