/*
 * Copies, compares and converts models between memory, files and XML. Loading is all or nothing: a
 * model or a list is first built aside, and the target changes only once the whole input has been
 * read. THxModelList::LoadFromXml creates each model and hands its element to
 * THxModel::LoadFromXml, which relies on Assign both to seed its working copy and to take over the
 * result. The file bytes in Data are optional, so comparing, saving and loading each deal with
 * their absence.
 */
#include "hxclient/objects/HxModel.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"
#include "common/crypto/Base64.h"
#include "hxclient/objects/HxObjectRead.h"
#include "hxclient/xml/HxXmlUtils.h"

#include <QFile>
#include <QSaveFile>

namespace {

QString Flag01(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// A time child: kept when missing; a malformed text names the element.
TDateTime ReadTime(const THxXmlNode& node, QStringView name, TDateTime current)
{
    // A missing element keeps the current time, while one that is present but empty resets it to
    // 0.
    const THxXmlNode child = node.FindChild(name);
    if (child.IsNull())
        return current;
    const QString text = NodeText(child);
    return text.isEmpty() ? 0 : ReadDateTime(text, node.Name(), name);
}

QByteArray ReadData(const THxXmlNode& node, const THxXmlNode& dataNode)
{
    const QString text = NodeText(dataNode).trimmed();
    QByteArray bytes;
    bool ascii = true;
    // Characters above 255 have no Latin-1 form, so non-ASCII text is refused before toLatin1 can
    // alter it. The error quotes at most 64 characters, since the text may hold a whole file.
    for (QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (!ascii || !Base64Decode(text.toLatin1(), bytes))
        throw EConvertError(Format(QStringLiteral("%s: Data \"%s\" is not Base64"), node.Name(), text.left(64)));
    return bytes;
}

} // namespace

// A field added to the class has to be listed here too: Clone and LoadFromXml both go through this
// method, so one left out would be missing from clones and from loaded models.
void THxModel::Assign(const THxModel& source)
{
    if (&source == this)
        return;
    Id = source.Id;
    Name = source.Name;
    BlobName = source.BlobName;
    Project = source.Project;
    Type = source.Type;
    CreateTimeStamp = source.CreateTimeStamp;
    UpdateTimeStamp = source.UpdateTimeStamp;
    CreateLogin = source.CreateLogin;
    UpdateLogin = source.UpdateLogin;
    PollSendFirst = source.PollSendFirst;
    PollSendNext = source.PollSendNext;
    PollSendRefusCampClosed = source.PollSendRefusCampClosed;
    PollSendRefusQstClosed = source.PollSendRefusQstClosed;
    UseAddrValidation = source.UseAddrValidation;
    Data = source.Data;
    FileReplaced = source.FileReplaced;
    Messages.Assign(source.Messages);
    Compartments.Assign(source.Compartments);
}

std::unique_ptr<THxModel> THxModel::Clone() const
{
    auto model = std::make_unique<THxModel>(Id);
    model->Assign(*this);
    return model;
}

// Timestamps, logins, compartments and FileReplaced take no part in the comparison.
bool THxModel::SameAs(const THxModel& other) const
{
    if (Type != other.Type || Id != other.Id || Name != other.Name || BlobName != other.BlobName ||
        Project != other.Project)
        return false;
    if (PollSendFirst != other.PollSendFirst || PollSendNext != other.PollSendNext ||
        PollSendRefusCampClosed != other.PollSendRefusCampClosed ||
        PollSendRefusQstClosed != other.PollSendRefusQstClosed || UseAddrValidation != other.UseAddrValidation)
        return false;
    if (!Messages.SameAs(other.Messages))
        return false;
    // A model from THxModelList::LoadFromXml holds no bytes, so it can still equal the same model
    // loaded with its file.
    return !Data || !other.Data || *Data == *other.Data;
}

void THxModel::LoadDataFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(Format(QStringLiteral("Cannot read the model file \"%s\": %s"), fileName, file.errorString()));
    // readAll has no failure result and may return part of the file, so the error state is checked
    // before Data is replaced.
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Exception(Format(QStringLiteral("Cannot read the model file \"%s\": %s"), fileName, file.errorString()));
    Data = std::move(bytes);
}

void THxModel::SaveDataToFile(const QString& fileName) const
{
    HX_CHECK(Data.has_value());
    QSaveFile file(fileName);
    // The chain stops at the first failure, so a short write does not reach commit; without commit
    // QSaveFile discards what was written.
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(*Data) == Data->size() && file.commit();
    if (!ok)
        throw Exception(
            Format(QStringLiteral("Cannot write the model file \"%s\": %s"), fileName, file.errorString()));
}

void THxModel::LoadFromXml(const THxXmlNode& node, bool withData)
{
    if (node.ChildElements().empty())
        return;
    const QString element = node.Name();
    // Read into a copy and take it only once the whole element has been read.
    THxModel read(Id);
    // The current values serve as fallbacks: Type, the times and the logins survive when their
    // child is missing. Data and both lists start empty instead, so a load without data also drops
    // bytes held before, and a missing Messages child leaves no messages.
    read.Assign(*this);
    read.Data.reset();
    read.Messages.Clear();
    read.Compartments.Clear();

    read.Id = ReadOptionalInt64(node.ChildValue(u"Id"), element, u"Id", read.Id);
    read.Name = ChildText(node, u"Name");
    read.BlobName = ChildText(node, u"BlobName");
    read.Project = ChildText(node, u"Project");
    read.PollSendFirst = ChildBool(node, u"PollSendFirst", false);
    read.PollSendNext = ChildBool(node, u"PollSendNext", false);
    read.PollSendRefusCampClosed = ChildBool(node, u"PollSendRefusCampClosed", false);
    read.PollSendRefusQstClosed = ChildBool(node, u"PollSendRefusQstClosed", false);
    read.UseAddrValidation = ChildBool(node, u"UseAddrValidation", false);
    read.Type = ChildInt(node, u"Type", read.Type);
    read.CreateTimeStamp = ReadTime(node, u"CreateTimeStamp", read.CreateTimeStamp);
    read.UpdateTimeStamp = ReadTime(node, u"UpdateTimeStamp", read.UpdateTimeStamp);
    read.CreateLogin = ChildText(node, u"CreateLogin", read.CreateLogin);
    read.UpdateLogin = ChildText(node, u"UpdateLogin", read.UpdateLogin);
    if (withData) {
        const THxXmlNode data = node.FindChild(u"Data");
        if (!data.IsNull())
            read.Data = ReadData(node, data);
    }
    const THxXmlNode messagesNode = node.FindChild(u"Messages");
    if (!messagesNode.IsNull())
        read.Messages.LoadFromXml(messagesNode);
    const THxXmlNode compartmentsNode = node.FindChild(u"Compartments");
    if (!compartmentsNode.IsNull())
        read.Compartments.LoadFromXml(compartmentsNode);

    // Nothing can fail from here on; the lists and bytes are moved, not copied.
    THxMessageList messages;
    // The lists leave `read` before Assign, which then copies only empty ones. They are swapped in
    // after it, because Assign would overwrite them.
    messages.Swap(read.Messages);
    THxCompartmentList compartments;
    compartments.Swap(read.Compartments);
    std::optional<QByteArray> data = std::move(read.Data);
    // A moved-from optional still counts as holding a value, so it is emptied explicitly.
    read.Data.reset();
    Assign(read);
    Messages.Swap(messages);
    Compartments.Swap(compartments);
    Data = std::move(data);
}

THxXmlDocumentPtr THxModel::SaveToXml() const
{
    THxXmlDocumentPtr doc = NewXmlDocument();
    const THxXmlNode root = doc->CreateDocumentElement(u"Model");
    root.AddChildText(u"Name", Name);
    root.AddChildText(u"BlobName", BlobName);
    root.AddChildText(u"Project", Project);
    root.AddChildText(u"PollSendFirst", Flag01(PollSendFirst));
    root.AddChildText(u"PollSendNext", Flag01(PollSendNext));
    root.AddChildText(u"PollSendRefusCampClosed", Flag01(PollSendRefusCampClosed));
    root.AddChildText(u"PollSendRefusQstClosed", Flag01(PollSendRefusQstClosed));
    root.AddChildText(u"UseAddrValidation", Flag01(UseAddrValidation));
    // hxmtNone (-1) stands for no type and is left out; 0 and above are written.
    if (Type >= 0)
        root.AddChildText(u"Type", QString::number(Type));
    // Held but empty bytes still produce a Data element; only an absent value omits it.
    if (Data)
        root.AddChild(u"Data").AddCDataSection(QString::fromLatin1(Base64Encode(*Data)));
    Messages.SaveToXml(root.AddChild(u"Messages"));
    return doc;
}

void THxModelList::LoadFromXml(const THxXmlNode& node, std::int32_t typeFilter)
{
    THxModelList read;
    // The filter is compared as text: 1 matches a Type of "1" but not "01".
    const QString filter = QString::number(typeFilter);
    for (const THxXmlNode& child : node.ChildElements()) {
        // Runs before the filter, so a misnamed child raises even when its type would have been
        // skipped.
        RequireItemName(node, child, u"Item");
        if (typeFilter >= 0 && ChildText(child, u"Type") != filter)
            continue;
        // MId is the starting identifier; an Id child, when the item has one, replaces it during
        // the load.
        auto model = std::make_unique<THxModel>(ReadOptionalInt64(child.ChildValue(u"MId"), child.Name(), u"MId", 0));
        model->LoadFromXml(child, false);
        read.Add(std::move(model));
    }
    Clear();
    MoveListItems(read, *this);
}
