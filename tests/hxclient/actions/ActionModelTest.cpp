// What every action type shares: the class registry, the action list, the
// common fields, the statement-date source, the run list and preview data.

#include "ActionTestSupport.h"

#include "common/lang/LanguageManager.h"
#include "hxclient/actions/DateTimeList.h"
#include "hxclient/actions/HxActionCloseCamp.h"
#include "hxclient/actions/HxActionExecItem.h"
#include "hxclient/actions/HxActionExecSQL.h"
#include "hxclient/actions/HxActionFactory.h"
#include "hxclient/actions/HxActionList.h"
#include "hxclient/actions/HxActionPreviewData.h"
#include "hxclient/actions/HxActionRelance.h"
#include "hxclient/actions/HxActionWithKernel.h"
#include "hxclient/actions/HxDateArreteSource.h"

using namespace actiontest;

namespace {

// Pins down the behaviour common to the action classes by feeding small XML texts to the model and
// comparing the resulting fields. A factory turns a type number into an action, the action list
// uses such a factory while loading, and an action gets its configuration when metadata is set.
// The later tests cover the helpers around this: the statement-date source, the date list, the run
// list and the preview data. Many of them fill a field beforehand, so that a value left alone can
// be told from one reset to its default.
class ActionModel : public EnglishTexts {};

TEST_F(ActionModel, FactoryHoldsTheSevenClassesInTypeOrderWithTheirLabelsAndConfigurations)
{
    struct Row {
        const char* className;
        const char* configClassName;
        const char* label;
        bool withKernel;
    };
    // The position in this table is the type number, so the order of the rows matters. A new type
    // has to go at the end and raise the count of 7 used below.
    const Row rows[] = {
        {"THxActionLctCamp", "THxActionLctCampConfig", "Campaign Launch", true},
        {"THxActionIntCamp", "THxActionIntCampConfig", "Campaign integration", false},
        {"THxActionXLOmbSimple", "THxActionXLOmbSimpleConfig", "Reporting", true},
        {"THxActionRelance", "THxActionRelanceConfig", "Follow-up", false},
        {"THxActionCloseCamp", "THxActionCloseCampConfig", "Campaign closing", false},
        {"THxActionExecSQL", "THxActionExecSQLConfig", "SQL", false},
        {"THxActionRestitutionQst", "THxActionRestitutionQstConfig", "QSTX based reporting", true},
    };
    const THxActionFactory factory;
    ASSERT_EQ(factory.Count(), 7);
    for (int type = 0; type < 7; ++type) {
        SCOPED_TRACE(type);
        const Row& row = rows[type];
        EXPECT_STREQ(factory.GetClass(type)->ClassName, row.className);
        // Both lookups must return the same class object, not merely an equal one: the first goes
        // by position, the second by type number.
        ASSERT_EQ(factory.FindClass(static_cast<std::uint8_t>(type)), factory.GetClass(type));
        const std::unique_ptr<THxAction> action = factory.CreateAction(static_cast<std::uint8_t>(type), 42);
        EXPECT_EQ(action->Id, 42);
        EXPECT_EQ(action->GetActionType(), type);
        EXPECT_EQ(action->GetTypeText(), QString::fromUtf8(row.label));
        EXPECT_STREQ(action->GetConfigClass()->ClassName, row.configClassName);
        EXPECT_EQ(dynamic_cast<THxActionWithKernel*>(action.get()) != nullptr, row.withKernel);
        EXPECT_EQ(action->CommandTimeout, 600);
        // A fresh action has no configuration. SetMetadata creates it and hands the metadata over,
        // so code that needs Config must come after that call.
        EXPECT_EQ(action->Config, nullptr);
        action->SetMetadata(Metadata());
        ASSERT_NE(action->Config, nullptr);
        EXPECT_NE(action->Config->Metadata, nullptr);
        // The configuration follows the action: a kernel action gets a kernel configuration, and
        // the others must not.
        EXPECT_EQ(dynamic_cast<THxActionWithKernelConfig*>(action->Config.get()) != nullptr, row.withKernel);
    }
    // An unknown type gives null from the lookup but an exception from creation, so callers of
    // FindClass have to test the result.
    EXPECT_EQ(factory.FindClass(7), nullptr);
    EXPECT_THROW(factory.CreateAction(7, 1), EHxUnknownActionType);
}

TEST_F(ActionModel, KernelTypesSayWhetherTheyNeedADateAndSigning)
{
    const THxActionFactory factory;
    const struct {
        std::uint8_t type;
        bool date;
        bool signing;
    } rows[] = {{0, true, true}, {2, false, false}, {6, true, true}};
    for (const auto& row : rows) {
        const auto action = factory.CreateAction(row.type, 0);
        // The cast to a reference throws if the type is not a kernel one, which would fail the
        // test instead of going on with a null pointer.
        const auto& kernel = dynamic_cast<const THxActionWithKernel&>(*action);
        EXPECT_EQ(kernel.UsesDateArrete(), row.date) << int(row.type);
        EXPECT_EQ(kernel.UsesSigning(), row.signing) << int(row.type);
    }
}

// The type number is reduced modulo 256: 256 becomes 0, 263 becomes 7 and -253 becomes 3. Text
// that is no number, or empty, counts as 0, which is a valid type.
TEST_F(ActionModel, ListTypeIsTheLowByteAndAnUnknownOneFailsTheWholeList)
{
    const struct {
        const char* type;
        int expectedType; // -1: the list fails
    } rows[] = {
        {"3", 3}, {"256", 0}, {"7", -1}, {"263", -1}, {"", 0}, {"x", 0}, {"-253", 3},
    };
    const THxActionFactory factory;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        THxActionList list;
        // Gives the list one old entry, so the second load shows whether it replaces the content
        // or leaves it alone.
        list.LoadFromXml(Parse(QStringLiteral("<L><A><AId>1</AId><Type>5</Type></A></L>"))->DocumentElement(),
                         factory);
        // The valid entry stands before the tested one, so a loader that filled the list as it
        // read would be caught with Id 9 in it after a failure. The second element has another tag
        // name, as entries are taken whatever they are called.
        const QString xml = QStringLiteral("<L><A><AId>9</AId><Type>4</Type></A><Other><AId>12</AId><Type>%1</Type>"
                                           "<Name>Chosen</Name></Other></L>")
                                .arg(QLatin1String(row.type));
        const THxXmlDocumentPtr doc = Parse(xml);
        if (row.expectedType < 0) {
            try {
                list.LoadFromXml(doc->DocumentElement(), factory);
                ADD_FAILURE() << "no error";
            } catch (const EHxUnknownActionType& e) {
                // The message carries the reduced number, so the row with 263 reports 7 as well.
                EXPECT_EQ(e.Message(), QStringLiteral("Unkown action class type: 7"));
            }
            ASSERT_EQ(list.Count(), 1); // unchanged
            EXPECT_EQ(list[0]->Id, 1);
            continue;
        }
        list.LoadFromXml(doc->DocumentElement(), factory);
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(list[0]->GetActionType(), 4);
        EXPECT_EQ(list[1]->GetActionType(), row.expectedType);
        EXPECT_EQ(list[1]->Id, 12);
        EXPECT_EQ(list[1]->Name, QStringLiteral("Chosen"));
        // Loading the list fills in the common fields and leaves the configuration unset.
        EXPECT_EQ(list[1]->Config, nullptr);
    }
}

TEST_F(ActionModel, ListUsesTheStandardActionClasses)
{
    THxActionList list;
    // Without a factory argument the list falls back to the standard classes, here making type 5
    // an SQL action.
    list.LoadFromXml(Parse(QStringLiteral("<L><A><Type>5</Type></A></L>"))->DocumentElement());
    ASSERT_EQ(list.Count(), 1);
    EXPECT_NE(dynamic_cast<THxActionExecSQL*>(list[0]), nullptr);
}

TEST_F(ActionModel, BaseXmlReadsTheCommonFields)
{
    THxActionRelance action(0);
    // Set beforehand to show that the empty CreateLogin element below leaves the old value in
    // place.
    action.CreateLogin = QStringLiteral("kept");
    action.ReadBaseXml(Parse(QStringLiteral(
                                 "<A><AId>44</AId><Name>Remind</Name><Description>d</Description><BlobName>b.qst</BlobName>"
                                 "<ModelName>M</ModelName><Project>P</Project><MId>8</MId>"
                                 "<CreateTimeStamp>2024-01-05T10:20:30</CreateTimeStamp><CreateLogin/>"
                                 "<UpdateTimeStamp>not a date</UpdateTimeStamp><UpdateLogin>bob</UpdateLogin></A>"))
                           ->DocumentElement());
    EXPECT_EQ(action.Id, 44);
    EXPECT_EQ(action.Name, QStringLiteral("Remind"));
    EXPECT_EQ(action.Description, QStringLiteral("d"));
    EXPECT_EQ(action.BlobName, QStringLiteral("b.qst"));
    EXPECT_EQ(action.ModelName, QStringLiteral("M"));
    EXPECT_EQ(action.Project, QStringLiteral("P"));
    EXPECT_EQ(action.MId, 8);
    EXPECT_EQ(DateTimeToQDateTime(action.CreateTimeStamp).date(), QDate(2024, 1, 5));
    EXPECT_EQ(action.CreateLogin, QStringLiteral("kept")); // an empty element is not read
    // A time stamp that cannot be parsed becomes 0 and does not stop the fields after it from
    // being read.
    EXPECT_EQ(action.UpdateTimeStamp, 0);
    EXPECT_EQ(action.UpdateLogin, QStringLiteral("bob"));
}

// Missing, empty, non-numeric and too large values all end at 600; 99999999999 does not fit in 32
// bits.
TEST_F(ActionModel, CommandTimeoutReadsAsAnIntegerOr600)
{
    const struct {
        const char* attribute;
        int expected;
    } rows[] = {{"CommandTimeout=\"abc\"", 600}, {"", 600}, {"CommandTimeout=\"45\"", 45},
                {"CommandTimeout=\"\"", 600}, {"CommandTimeout=\"99999999999\"", 600}};
    for (const auto& row : rows) {
        THxActionExecSQL action(1);
        // Differs from the default, so a result of 600 proves that reading sets the value when the
        // attribute is absent or unusable.
        action.CommandTimeout = 3;
        action.ReadXml(Parse(QStringLiteral("<Action %1/>").arg(QLatin1String(row.attribute)))->DocumentElement(),
                       nullptr);
        EXPECT_EQ(action.CommandTimeout, row.expected) << row.attribute;
    }
}

// Only the first tab separates, so later tabs stay in the payload. Text without a tab is returned
// whole, and a lone tab gives an empty payload.
TEST_F(ActionModel, ReplyPayloadIsWhatFollowsTheFirstTab)
{
    const struct {
        const char* text;
        const char* payload;
    } rows[] = {{"12\t<a/>\tmore", "<a/>\tmore"}, {"<a/>", "<a/>"}, {"\t", ""}, {"", ""}};
    for (const auto& row : rows)
        EXPECT_EQ(THxAction::ReplyPayload(QString::fromUtf8(row.text)), QString::fromUtf8(row.payload)) << row.text;
}

// The compartment that has an MO element is passed over although it comes first and has an axis of
// its own. Loading replaces the previous axes, and a document without compartments empties them.
TEST_F(ActionModel, RootAxesComeFromTheCompartmentWithoutKey)
{
    THxActionCloseCamp action(1);
    action.RootAxes = QStringList{QStringLiteral("old")};
    action.LoadRootAxes(Parse(QStringLiteral("<r><Compartments>"
                                             "<Compartment><MO>A</MO><Axes><Axis Name=\"x\"/></Axes></Compartment>"
                                             "<Compartment><Axes><Axis Name=\"q1\"/><Axis Name=\"q2\"/></Axes></Compartment>"
                                             "</Compartments></r>"))
                            ->DocumentElement());
    EXPECT_EQ(action.RootAxes, (QStringList{QStringLiteral("q1"), QStringLiteral("q2")}));
    action.LoadRootAxes(Parse(QStringLiteral("<r/>"))->DocumentElement());
    EXPECT_TRUE(action.RootAxes.isEmpty());
}

// Both names empty is valid and means no source. When just one is set the check fails but leaves
// the message untouched, so the caller has to supply its own text for that case. With both set,
// the table is looked up before the column.
TEST_F(ActionModel, StatementDateSourceCheck)
{
    const std::unique_ptr<THxClientMetadata> metadata = Metadata();
    const struct {
        const char* table;
        const char* column;
        bool ok;
        const char* message; // after the check, starting from "untouched"
    } rows[] = {
        {"", "", true, "untouched"},
        {"Contacts", "Mail", true, "untouched"},
        {"Contacts", "", false, "untouched"},
        {"", "Mail", false, "untouched"},
        {"Nowhere", "Mail", false, "No table \"Nowhere\" in client database"},
        {"Contacts", "Age", false, "No column \"Age\" in table \"Contacts\""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.table + std::string("/") + row.column);
        THxDateArreteSource source;
        source.Table = QString::fromUtf8(row.table);
        source.Column = QString::fromUtf8(row.column);
        QString message = QStringLiteral("untouched");
        EXPECT_EQ(source.Check(metadata->Database, message), row.ok);
        EXPECT_EQ(message, QString::fromUtf8(row.message));
    }
}

// With metadata the source is checked on reading: a bad one is cleared and leaves a warning.
// Without metadata nothing can be checked, so a half-filled source is kept as read.
TEST_F(ActionModel, StatementDateSourceInAConfiguration)
{
    const struct {
        const char* child;
        bool withMetadata;
        const char* table;
        const char* column;
        const char* warning; // empty: none
    } rows[] = {
        {"", true, "", "", ""},
        {"<DateArrete Table=\"Contacts\" Column=\"Mail\"/>", true, "Contacts", "Mail", ""},
        {"<DateArrete Table=\"Contacts\"/>", false, "Contacts", "", ""},
        {"<DateArrete Table=\"Contacts\"/>", true, "", "", "Statement date source: no column given for table \"Contacts\""},
        {"<DateArrete Column=\"Mail\"/>", true, "", "", "Statement date source: no table given for column \"Mail\""},
        {"<DateArrete Table=\"T\" Column=\"C\"/>", true, "", "", "No table \"T\" in client database"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.child);
        THxDateArreteSource source;
        // Set beforehand so that the first row, which has no DateArrete child, shows that reading
        // clears an old source.
        source.Table = QStringLiteral("before");
        QStringList warnings;
        const auto metadata = Metadata();
        source.ReadConfigChild(Parse(QStringLiteral("<Action>%1</Action>").arg(QLatin1String(row.child)))->DocumentElement(),
                               row.withMetadata ? metadata.get() : nullptr, warnings);
        EXPECT_EQ(source.Table, QString::fromUtf8(row.table));
        EXPECT_EQ(source.Column, QString::fromUtf8(row.column));
        // For a half-filled source the warning names the part that is there; for an unknown table
        // it is the message from Check.
        EXPECT_EQ(warnings, *row.warning ? QStringList{QString::fromUtf8(row.warning)} : QStringList());

        const THxXmlDocumentPtr doc = NewXmlDocument();
        source.WriteConfigChild(doc->CreateDocumentElement(u"Action"));
        THxDateArreteSource back;
        // Read back without metadata, so no check can clear the values and the comparison is of
        // the XML alone. A source kept with just a table must survive this round trip too.
        back.ReadConfigChild(doc->DocumentElement(), nullptr, warnings);
        EXPECT_EQ(back.Table, source.Table);
        EXPECT_EQ(back.Column, source.Column);
        // An empty source writes no element at all, which reads back as empty.
        EXPECT_EQ(doc->DocumentElement().FindChild(u"DateArrete").IsNull(), source.IsEmpty());
    }
    // Saving writes both attributes even when one is empty, unlike the child element, which is
    // left out for an empty source.
    THxDateArreteSource halfSet;
    halfSet.Table = QStringLiteral("T");
    const THxXmlDocumentPtr doc = NewXmlDocument();
    halfSet.SaveToXml(doc->CreateDocumentElement(u"DateArrete"));
    EXPECT_EQ(Compact(SaveXmlDocument(*doc)), QStringLiteral("<DateArrete Table=\"T\" Column=\"\"/>"));
}

// The dates are added out of order and across a change of year, so December 2023 must end up last
// despite its high month.
TEST(DateTimeList, SortNewestFirst)
{
    TDateTimeList list;
    list.Add(EncodeDate(2024, 1, 5));
    list.Add(EncodeDate(2023, 12, 31));
    list.Add(EncodeDate(2024, 2, 1));
    list.SortNewestFirst();
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Get(0), EncodeDate(2024, 2, 1));
    EXPECT_EQ(list.Get(1), EncodeDate(2024, 1, 5));
    EXPECT_EQ(list.Get(2), EncodeDate(2023, 12, 31));
    // The index 3 equals the count and is the first one out of range.
    EXPECT_THROW(list.Get(3), EArgumentOutOfRangeException);
}

TEST_F(ActionModel, RunListItems)
{
    THxActionExecItemList list;
    list.LoadFromXml(Parse(QStringLiteral(
                               "<L><I><Name>Launch</Name><Type>9</Type><AId>4</AId><ACSId>77</ACSId><Status>5</Status>"
                               "<QueuedTimeStamp>2024-01-05T10:00:00</QueuedTimeStamp><StartTimeStamp>bad</StartTimeStamp>"
                               "<DateArrete>2024-03-31</DateArrete><ErrorText>e</ErrorText><ErrorCode>12</ErrorCode>"
                               "<Login>amy</Login><HasWarning>1</HasWarning></I>"
                               "<I><DateArrete>31/03/2024</DateArrete><Status>x</Status></I></L>"))
                         ->DocumentElement());
    ASSERT_EQ(list.Count(), 2);
    const THxActionExecItem& item = *list[0];
    // The item's Id comes from the ACSId element, while AId goes to its own field, so 77 and 4
    // must not be mixed up.
    EXPECT_EQ(item.Id, 77);
    EXPECT_EQ(item.Name, QStringLiteral("Launch"));
    EXPECT_EQ(item.Type, 9); // kept, though no action class has it
    EXPECT_EQ(item.AId, 4);
    EXPECT_EQ(item.Status, aesDiagnostic);
    EXPECT_NE(item.QueuedTimeStamp, 0);
    // An unreadable start and a missing end both give 0, so 0 has to be treated as no time.
    EXPECT_EQ(item.StartTimeStamp, 0);
    EXPECT_EQ(item.EndTimeStamp, 0);
    EXPECT_EQ(item.DateArrete, EncodeDate(2024, 3, 31));
    EXPECT_EQ(item.ErrorText, QStringLiteral("e"));
    EXPECT_EQ(item.ErrorCode, 12);
    EXPECT_EQ(item.Login, QStringLiteral("amy"));
    EXPECT_TRUE(item.HasWarning);
    // The date is accepted in the year-first form of the first item; 31/03/2024 gives 0. A status
    // that is no number becomes aesPending, and a missing HasWarning is false.
    EXPECT_EQ(list[1]->DateArrete, 0);
    EXPECT_EQ(list[1]->Status, aesPending);
    EXPECT_FALSE(list[1]->HasWarning);
}

// The address is compared with the value of the Mail axis without regard to case, and an equal one
// is dropped, leaving EMail empty. When the set has no Mail value there is nothing to compare
// with, so the item's address is kept.
TEST_F(ActionModel, PreviewItemKeepsAnAddressOnlyWhenItDiffersFromTheRecipientsOwn)
{
    const struct {
        const char* eMail;
        const char* axisAddress; // none: no e-mail axis
        const char* expected;
    } rows[] = {
        {"ann@x.org", "ann@x.org", ""},
        {"Ann@X.org", "ann@x.org", ""},
        {"bob@x.org", "ann@x.org", "bob@x.org"},
        {"", "ann@x.org", ""},
        {"bob@x.org", nullptr, "bob@x.org"},
        {"", nullptr, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.eMail);
        const QString set = row.axisAddress ? Set({{"Zone", 2, "N"}, {"Mail", 1, row.axisAddress}})
                                            : Set({{"Zone", 2, "N"}});
        THxActionPreviewData data;
        data.LoadFromXml(Parse(QStringLiteral("<root><Items><Item><Id>3</Id><AttachName>a.pdf</AttachName>"
                                              "<EMail>%1</EMail>%2</Item></Items></root>")
                                   .arg(QLatin1String(row.eMail), set))
                             ->DocumentElement());
        ASSERT_EQ(data.Count(), 1);
        EXPECT_EQ(data[0]->Id, 3);
        EXPECT_EQ(data[0]->Name, QStringLiteral("a.pdf"));
        EXPECT_EQ(data[0]->Values->EMail, QString::fromUtf8(row.expected));
        EXPECT_EQ(data[0]->Values->GetItem(0)->Code, QStringLiteral("Zone")); // display order: keys first
    }
    THxActionPreviewData data;
    data.LoadFromXml(Parse(QStringLiteral("<root><Other/></root>"))->DocumentElement());
    // A document without an Items element gives an empty list, not an error.
    EXPECT_EQ(data.Count(), 0);
}

} // namespace
