/*
 * Checks the protection settings of a sheet from their defaults through loading from an XML
 * element to copying. Each test builds a sheetProtection element in memory from name and value
 * pairs, loads it and reads the public fields back. The salt links the tests: it is random at
 * first, read from base64 on loading, and must be exactly sixteen bytes long.
 */
#include "common/base/HxException.h"
#include "common/xml/SAXElement.h"
#include "spreadsheet/model/sheet/ssXLSXSheetProtection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

std::unique_ptr<TSAXElement> Protection(std::initializer_list<std::pair<QString, QString>> attrs)
{
    auto element = std::make_unique<TSAXElement>("sheetProtection");
    for (const auto& [name, value] : attrs)
        element->AddAttribute(new TSAXAttribute(name, value));
    return element;
}

} // namespace

TEST(TssXLSXSheetProtection, DefaultsAndRandomSalt)
{
    TssXLSXSheetProtection p;
    EXPECT_FALSE(p.Enabled);
    EXPECT_EQ(p.SpinCount, 100000);
    EXPECT_TRUE(p.HashValue.isEmpty());
    EXPECT_EQ(p.Options, 3);
    // The salt is random, so no exact value can be expected; the rule checked is that none of its
    // bytes is zero.
    EXPECT_TRUE(std::none_of(p.Salt.begin(), p.Salt.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(SheetProtectionOptionName(0), "selectLockedCells");
    EXPECT_EQ(SheetProtectionOptionName(14), "scenarios");
    EXPECT_TRUE(SheetProtectionOptionName(15).isEmpty());
}

TEST(TssXLSXSheetProtection, LoadFromXml)
{
    TssXLSXSheetProtection p;
    const QString salt = "AAECAwQFBgcICQoLDA0ODw==";   // bytes 0..15
    p.LoadFromXml(*Protection({{"sheet", "1"},
                               {"spinCount", "5000"},
                               {"hashValue", "abc=="},
                               {"saltValue", salt},
                               {"sheetProtection", "65541"}}),
                  true);
    EXPECT_TRUE(p.Enabled);
    EXPECT_EQ(p.SpinCount, 5000);
    EXPECT_EQ(p.HashValue, "abc==");
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p.Salt[i], i);
    EXPECT_EQ(p.SaltToBase64(), salt);
    EXPECT_EQ(p.Options, 5);   // low 16 bits of 65541

    // Loading again into the same object keeps nothing of the first load: without their
    // attributes, Enabled is false and the salt all zeros. With false as second argument the 7
    // does not reach Options.
    p.LoadFromXml(*Protection({{"sheetProtection", "7"}}), false);
    EXPECT_FALSE(p.Enabled);
    EXPECT_EQ(p.Options, 3);
    EXPECT_TRUE(std::all_of(p.Salt.begin(), p.Salt.end(), [](uint8_t b) { return b == 0; }));

    TssXLSXSheetProtection copy;
    copy.Assign(p);
    EXPECT_EQ(copy.Salt, p.Salt);
}

TEST(TssXLSXSheetProtection, SaltMustBeSixteenBytes)
{
    TssXLSXSheetProtection p;
    // This text is valid base64 but decodes to only four bytes, 0 to 3.
    EXPECT_THROW(p.LoadFromXml(*Protection({{"saltValue", "AAECAw=="}}), false), EAssertionFailed);
    EXPECT_THROW(p.LoadFromXml(*Protection({{"saltValue", "not base64!"}}), false), EAssertionFailed);
}
