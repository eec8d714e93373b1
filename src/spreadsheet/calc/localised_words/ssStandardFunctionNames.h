#pragma once
// The localised names of the standard worksheet functions, compiled in from
// function-names.tsv: a header line of language codes, then one line per
// function with its name in each formula language, separated by tabs, UTF-8.

const char* StandardFunctionNamesTsv();
