#pragma once
// What the questionnaires' printing asks of the program: its PDF options
// dialog, the choice of the file and the opening of the exported file.

#include <memory>

class IQstPrintingHost;

// The program's host of the questionnaires' printing.
std::shared_ptr<IQstPrintingHost> MakeQstPrintingHost();
