/*
 * Prepares the requests of the remaining commands and decodes their replies. Structured requests
 * are written as one XML document whose elements come from the caller's objects, after a check
 * that those are set; simple ones append plain parameters. Getters return nothing unless
 * SucceededForDecoding agrees, and decoding errors end up in DecodeError.
 */
#include "hxclient/commands/HxOtherCommands.h"

#include "hxclient/commands/HxReplyDecoders.h"
#include "hxclient/commands/HxXmlParameters.h"
#include "hxclient/objects/HxCompartment.h"
#include "hxclient/objects/HxModel.h"

namespace {

QString Flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

void THxCommandExport::PrepareParams()
{
    THxCommand::PrepareParams();
    HX_CHECK(ExportParams != nullptr);
    Parameters.AddXml(RootDocument([&](const THxXmlNode& root) {
        root.AddChildText(u"DefaultMessages", Flag(ExportParams->DefaultMessages));
        root.AddChildText(u"Models", Flag(ExportParams->Models));
        // Without models, the ModelActions and List elements are left out altogether, whatever
        // ModelActions and ModelIds hold.
        if (!ExportParams->Models)
            return;
        root.AddChildText(u"ModelActions", Flag(ExportParams->ModelActions));
        // An empty ModelIds still yields a List element, with no MId in it.
        const THxXmlNode list = root.AddChild(u"List");
        for (const qint64 id : ExportParams->ModelIds)
            list.AddChildText(u"MId", QString::number(id));
    }));
}

std::unique_ptr<QBuffer> THxCommandExport::GetData()
{
    if (!SucceededForDecoding())
        return nullptr;
    // The null argument means that the blob name is not wanted.
    return DecodeDataStream(Response->Text, nullptr, DecodeError);
}

std::unique_ptr<THxModelList> THxCommandPrepareImport::GetModels()
{
    if (!SucceededForDecoding())
        return nullptr;
    return DecodeImportModels(AfterFirstTab(Response->Text), DecodeError);
}

void THxCommandImport::AddImportXml(const THxXmlNode& root)
{
    // The list itself is required but may be empty: the request then carries an empty ToUpdate
    // element. Only the ids of its models are sent.
    HX_CHECK(ToUpdate != nullptr);
    const THxXmlNode toUpdate = root.AddChild(u"ToUpdate");
    for (int i = 0; i < ToUpdate->Count(); ++i)
        toUpdate.AddChildText(u"MId", QString::number(ToUpdate->GetItem(i)->Id));
}

void THxCommandGetCompartmentSQL::PrepareParams()
{
    THxCommand::PrepareParams();
    // ModelId starts at 0, so a caller that forgets to set it is stopped here before a request is
    // built.
    HX_CHECK(ModelId > 0);
    HX_CHECK(Compartment != nullptr);
    Parameters.AddXml(RootDocument([&](const THxXmlNode& root) {
        root.AddChildText(u"MId", QString::number(ModelId));
        root.AddChildText(u"MO", Compartment->MO);
        root.AddChildText(u"PB", Compartment->PB);
        root.AddChildText(u"TR", Compartment->TR);
    }));
}

std::unique_ptr<QStringList> THxCommandGetCompartmentSQL::GetSQL()
{
    if (!SucceededForDecoding())
        return nullptr;
    return DecodeTextLines(Response->Text, DecodeError);
}

void THxCommandViewTableData::PrepareParams()
{
    THxCommand::PrepareParams();
    Parameters.Add(QString::number(MaxRows));
    Parameters.Add(TableName);
}

std::unique_ptr<THxViewTableData> THxCommandViewTableData::GetTableData()
{
    // Reset before the success check, so that a failed call does not leave the row count of an
    // earlier reply.
    TotalCount = 0;
    if (!SucceededForDecoding())
        return nullptr;
    return DecodeTableData(Response->Text, TotalCount, DecodeError);
}

void THxCommandCloseQst::PrepareParams()
{
    THxCommandWithId::PrepareParams();
    // Sent as a decimal number after the id, since the unsigned char is promoted to an integer.
    Parameters.Add(QString::number(PastAndFuture));
}
