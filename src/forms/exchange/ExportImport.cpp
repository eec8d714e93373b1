#include "forms/exchange/ExportImport.h"

#include "forms/campaigndialogs/CampaignDialogs.h"

bool ExportModels(QWidget*, THxSession*)
{
    throw EDialogUnavailable(QStringLiteral("Dialog not available: export"));
}

bool ImportModels(QWidget*, THxSession*)
{
    throw EDialogUnavailable(QStringLiteral("Dialog not available: import"));
}
