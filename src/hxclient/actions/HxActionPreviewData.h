#pragma once
// What a preview run produced: one item per generated attachment, with the
// recipient's axis values.
//
// XML: <root><Items><Item><Id/><AttachName/><EMail/><VS>...</VS></Item>...</Items></root>

#include "hxclient/objects/HxAxisValues.h"
#include "hxclient/objects/HxNamedObjectList.h"

#include <memory>

class THxActionPreviewDataItem : public THxNamedObject {
public:
    explicit THxActionPreviewDataItem(std::int64_t id = 0);
    ~THxActionPreviewDataItem() override;

    // Never none. Its EMail holds the item's address only when that address
    // differs (ignoring case) from the recipient's e-mail axis value.
    std::unique_ptr<TAxesValues> Values;

    // A malformed value set raises and leaves the item as it was.
    void LoadFromXml(const THxXmlNode& element);
};

class THxActionPreviewData : public THxObjectListOf<THxActionPreviewDataItem, THxNamedObjectList> {
public:
    // Every child of "Items" is an item; no "Items" gives no item. A malformed
    // item raises and leaves the list as it was.
    void LoadFromXml(const THxXmlNode& documentElement);
};
