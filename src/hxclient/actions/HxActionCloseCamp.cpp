/*
 * Builds the closing run's single XML parameter from the chosen message and the configuration's
 * flags.
 */
#include "hxclient/actions/HxActionCloseCamp.h"

#include "hxclient/xml/HxXmlUtils.h"

// The declared size of 4 must match these entries.
const THxActionFlag<THxActionCloseCampConfig> THxActionCloseCampConfig::kFlags[4] = {
    {u"DoSendMessage", &THxActionCloseCampConfig::DoSendMessage},
    {u"AttachQst", &THxActionCloseCampConfig::AttachQst},
    {u"AttachPDF", &THxActionCloseCampConfig::AttachPDF},
    {u"AttachHisto", &THxActionCloseCampConfig::AttachHisto},
};

void THxActionCloseCamp::AddExecuteParams(THxParameters& params)
{
    const TRunDocument run = BeginRunDocument(params);
    run.Message.AddToXml(run.Root);
    WriteFlags(run.Root);
    // Comes last because it appends the document's text as it stands.
    AddDocument(params, *run.Document);
}
