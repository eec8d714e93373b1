#pragma once
// The worksheet functions of the category "Logic": AND, FALSE, IF, IFERROR, NOT, OR, TRUE.

class TssFunctionRepository;

void RegisterLogicFunctions(TssFunctionRepository& repository);
