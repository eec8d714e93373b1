#pragma once
// The program's binding to libxml2, which is loaded at the first call into it
// (any of its functions): loading initialises the parser and installs the
// process-wide external-entity loader that loads nothing, so no document can
// make the parser read a file or reach the network (external DTDs, external
// entities, XInclude and the like all fail inside libxml2).
//
// Because the loader is process-wide it also refuses the top-level document
// of libxml2's by-file-name entry points (xmlReadFile, xmlParseFile): code of
// the program reads files itself and hands libxml2 the bytes.

class TOnDemandLibrary;

TOnDemandLibrary& Libxml2();

// Loads and initialises libxml2 (EOnDemandLibrary when it cannot be loaded).
// Safe to call any number of times from any thread; the first call does the
// work. Every TXmlTextReader calls it.
void InitXmlLibrary();
