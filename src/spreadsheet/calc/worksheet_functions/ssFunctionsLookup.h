#pragma once
// The worksheet functions of the category "Lookup & Reference": ADDRESS,
// CHOOSE, COLUMN, COLUMNS, HLOOKUP, INDEX, INDIRECT, MATCH, LOOKUP, OFFSET,
// ROW, ROWS, VLOOKUP.

class TssFunctionRepository;

void RegisterLookupReferenceFunctions(TssFunctionRepository& repository);
