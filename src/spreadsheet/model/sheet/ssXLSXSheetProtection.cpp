/*
 * Reads a sheet's protection settings from XML attributes and gives the salt and option names back
 * as text. Each load starts from Reset, so nothing of a previously loaded sheet survives.
 */
#include "spreadsheet/model/sheet/ssXLSXSheetProtection.h"

#include "common/base/HxException.h"
#include "common/crypto/Base64.h"
#include "common/xml/SAXElement.h"

#include <QRandomGenerator>

namespace {


// The index is the bit number, so the order must follow the enum: entry 10, "sort", belongs to
// spoSort = 1 << 10.
const char* const kOptionNames[] = {"selectLockedCells", "selectUnlockedCells", "formatCells", "formatColumns",
                                    "formatRows",        "insertColumns",       "insertRows",  "insertHyperlinks",
                                    "deleteColumns",     "deleteRows",          "sort",        "autoFilter",
                                    "pivotTables",       "objects",             "scenarios"};

} // namespace

QString SheetProtectionOptionName(int bit)
{
    if (bit < 0 || bit >= int(std::size(kOptionNames)))
        return QString();
    return QString::fromLatin1(kOptionNames[bit]);
}

void TssXLSXSheetProtection::Reset()
{
    Enabled = false;
    // The upper bound of bounded is exclusive, hence 256 for a top value of 255.
    for (uint8_t& b : Salt)
        b = uint8_t(QRandomGenerator::global()->bounded(1, 256));
    SpinCount = 100000;
    HashValue.clear();
    Options = 3;
}

void TssXLSXSheetProtection::LoadFromXml(const TSAXElement& element, bool readOptions)
{
    Reset();
    Enabled = element.GetAttrBool(QStringLiteral("sheet"), false);
    SpinCount = element.GetAttrInt(QStringLiteral("spinCount"), 100000);
    HashValue = element.GetAttr(QStringLiteral("hashValue"), QString());
    // Drops the random salt that Reset has just made, which would have no relation to the loaded
    // hash.
    Salt.fill(0);
    if (element.HasAttribute(QStringLiteral("saltValue"))) {
        QByteArray bytes;
        const QByteArray text = element.GetAttr(QStringLiteral("saltValue"), QString()).toLatin1();
        // The length must be checked before the copy, which writes every decoded byte into a fixed
        // 16-byte array.
        HX_CHECK(Base64Decode(text, bytes) && bytes.size() == int(Salt.size()));
        std::copy(bytes.begin(), bytes.end(), Salt.begin());
    }
    // Without readOptions the 3 from Reset stays (selecting locked and unlocked cells); with it, a
    // missing attribute gives 0, which allows nothing.
    if (readOptions)
        Options = TssSheetProtectionOptions(element.GetAttrCardinal(QStringLiteral("sheetProtection"), 0) & 0xFFFFu);
}

QString TssXLSXSheetProtection::SaltToBase64() const
{
    return QString::fromLatin1(Base64Encode(QByteArrayView(reinterpret_cast<const char*>(Salt.data()), Salt.size())));
}
