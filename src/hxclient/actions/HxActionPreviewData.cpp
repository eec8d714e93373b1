/*
 * Loads the attachments made by a preview, with the axis values of their recipients. Items are
 * read one by one into a temporary list, which replaces the current content once all have loaded.
 */
#include "hxclient/actions/HxActionPreviewData.h"

#include "hxclient/objects/HxObjectRead.h"
#include "hxclient/xml/HxXmlUtils.h"

THxActionPreviewDataItem::THxActionPreviewDataItem(std::int64_t id)
    : THxNamedObject(id), Values(std::make_unique<TAxesValues>())
{
}

THxActionPreviewDataItem::~THxActionPreviewDataItem() = default;

void THxActionPreviewDataItem::LoadFromXml(const THxXmlNode& element)
{
    // Filled apart from the member, so that an exception while loading the set leaves Values, Id
    // and Name untouched. Without "VS" it stays an empty set, never null.
    auto values = std::make_unique<TAxesValues>();
    if (const THxXmlNode set = element.FindChild(u"VS"))
        values->LoadFromXml(set);
    values->Order(true);
    const QString eMail = ChildText(element, u"EMail");
    // After this test a non-empty EMail means an address other than the recipient's axis value.
    // The else branch clears whatever the set itself may have loaded.
    if (eMail.compare(values->GetEMailValue(), Qt::CaseInsensitive) != 0)
        values->EMail = eMail;
    else
        values->EMail.clear();

    Id = ChildInt64(element, u"Id", 0);
    Name = ChildText(element, u"AttachName");
    Values = std::move(values);
}

void THxActionPreviewData::LoadFromXml(const THxXmlNode& documentElement)
{
    THxActionPreviewData read;
    if (const THxXmlNode items = documentElement.FindChild(u"Items")) {
        for (const THxXmlNode& child : items.ChildElements()) {
            auto item = std::make_unique<THxActionPreviewDataItem>(0);
            item->LoadFromXml(child);
            read.Add(std::move(item));
        }
    }
    Clear();
    MoveListItems(read, *this);
}
