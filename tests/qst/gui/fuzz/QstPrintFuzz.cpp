// libFuzzer target of a questionnaire past its readers, as the viewer prints
// and exports it: the input's parts (QstDisplayFuzzInput.h) are packed into an
// archive and loaded as the viewer loads an answer; every page of every
// printable sheet is drawn as the print preview draws them, the preview's
// current page is exported to PDF, and the questionnaire to XLSX
// (QstPrintFuzzSteps.h). Showing the sheets has its own target
// (QstDisplayFuzz.cpp), and so has a questionnaire with one part changed
// (QstPartFuzz.cpp). Whatever the parts, each step ends with a message or a
// result, never a crash or a hang.
//
// The pages are drawn at the screen's resolution into the preview's page
// records and one page goes to PDF: under the sanitizers, each PDF page costs
// the PDF writer's large buffers, which the whole questionnaire's pages
// would multiply.

#include "QstDisplayFuzzInput.h"
#include "QstPrintFuzzSteps.h"

#include "qst/core/document/Questionnaire.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartQstDisplayTarget(argc, argv);
    StartQstPrintSteps();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RunQstPrintSteps(LoadQstDisplayInput(data, size, nullptr));
    return 0;
}
