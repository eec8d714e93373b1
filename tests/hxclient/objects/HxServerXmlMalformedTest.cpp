// Replies the server should never send: each gives a clear error and leaves
// the object it was read into as it was.

#include "hxclient/objects/HxClientDatabase.h"
#include "hxclient/objects/HxClientMetadata.h"
#include "hxclient/objects/HxCompartment.h"

#include "common/xml/XmlException.h"

#include "ServerXmlTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace hxtest;

namespace {

// Each value names the member of TargetUnderTest that Read loads a row's document into. A new
// value needs a case in Read as well, since the switch there has no default and would leave the
// object untouched.
enum class Target { Compartments, Database, Table, Sorting, CompartmentTable, Metadata };

// Reads `xml` into an object first loaded from a good reply and returns the
// object's state written as text (or a summary where there is no writer).
struct TargetUnderTest {
    THxCompartmentList compartments;
    THxClientDatabase database;
    THxSortingInfoList sorting;
    THxCompartmentTable table;
    // Holds a client database of its own, apart from the member above, which is why State walks
    // through both.
    THxClientMetadata metadata;

    // Every member is filled before the bad reply arrives, so that a reader which clears or
    // half-fills its object before raising gives a different State. On an empty object, a reader
    // that only clears would go unnoticed. A fixture file that cannot be opened raises here,
    // outside the test's try block.
    TargetUnderTest()
    {
        compartments.LoadFromXml(LoadData("compartments_full.xml")->DocumentElement());
        database.LoadFromXml(LoadData("client_database.xml")->DocumentElement());
        sorting.LoadFromXml(Parse("<S><Sort Direction=\"0\">a</Sort></S>")->DocumentElement());
        // Takes the second child of the root, so the fixture must hold at least two compartment
        // elements.
        table.LoadFromXml(LoadData("compartments_full.xml")->DocumentElement().ChildElements()[1]);
        metadata.LoadFromXml(LoadData("metadata_seven_compartments.xml")->DocumentElement());
    }

    void Read(Target target, const THxXmlNode& node)
    {
        switch (target) {
        case Target::Compartments: compartments.LoadFromXml(node); break;
        case Target::Database: database.LoadFromXml(node); break;
        // Reads over the first table in place, inside the loaded database, so a change to it shows
        // in the database part of State.
        case Target::Table: database.GetTable(0)->LoadFromXml(node); break;
        case Target::Sorting: sorting.LoadFromXml(node); break;
        case Target::CompartmentTable: table.LoadFromXml(node); break;
        case Target::Metadata: metadata.LoadFromXml(node); break;
        }
    }

    // Joins all members into one text, whichever of them was read into, so that damage to a
    // neighbouring object is caught too.
    QString State() const
    {
        QString state = WriteDocument([&](const THxXmlNode& root) {
            compartments.SaveToXml(root.AddChild(u"List"));
            sorting.SaveToXml(root.AddChild(u"Sorting"));
            const THxXmlNode t = root.AddChild(u"Table");
            table.SaveToXml(t);
            // The index is added as an attribute of its own, so a change to it shows in the
            // compared text.
            t.SetAttribute(u"index", QString::number(table.Index));
            metadata.Model->Compartments.SaveToXml(root.AddChild(u"Model"));
        });
        // The databases are compared by table name, table type and column names, in table order.
        for (const THxClientDatabase* db : {&database, &metadata.Database})
            for (int i = 0; i < db->Count(); ++i)
                state += db->GetTable(i)->Name + QString::number(db->GetTable(i)->Type) +
                         db->GetTable(i)->GetColumnNames().join(QLatin1Char(','));
        state += QString::number(metadata.HasPublishURL) + QString::number(metadata.Tree->Root->ChildCount()) +
                 metadata.Model->Name;
        return state;
    }
};

// The expected messages are English, so the base class installs a language manager set to English
// before the test and removes it afterwards.
class MalformedReplies : public EnglishTexts {};

TEST_F(MalformedReplies, ClearErrorAndTargetUnchanged)
{
    struct Row {
        const char* what;
        Target target;
        const char* xml;
        // "*" stands for any non-empty message of an EXmlException, and an empty text marks a row
        // whose document may be read. Anything else must equal the whole message.
        const char* error; // the message, or its start for the parser's
    };
    const Row rows[] = {
        {"truncated reply", Target::Compartments, "<C><Compartment idx=\"1\"><MO>A", "*"},
        {"idx not a number", Target::Compartments, "<C><Compartment idx=\"x1\"/></C>",
         "Invalid idx \"x1\" in element \"Compartment\""},
        {"idx beyond an integer", Target::Compartments, "<C><Compartment/><Compartment idx=\"99999999999\"/></C>",
         "Invalid idx \"99999999999\" in element \"Compartment\""},
        {"idx with trailing letters", Target::Compartments, "<C><Item idx=\"3a\"><MO>M</MO></Item></C>",
         "Invalid idx \"3a\" in element \"Item\""},
        {"import method type 2", Target::Compartments,
         "<C><Compartment><TableName>T</TableName><Integration type=\"2\"/></Compartment></C>",
         "Invalid THxImportMethodType: 2"},
        {"import method type -1", Target::CompartmentTable, "<Compartment><Integration type=\"-1\"/></Compartment>",
         "Invalid THxImportMethodType: -1"},
        {"import method type not a number", Target::Compartments,
         "<C><Compartment><Integration type=\"pivot\"/></Compartment></C>",
         "Invalid type \"pivot\" in element \"Integration\""},
        {"error format not a number", Target::CompartmentTable, "<Compartment eef=\"three\"/>",
         "Invalid eef \"three\" in element \"Compartment\""},
        {"axis without a name", Target::Compartments,
         "<C><Compartment><Axes><Axis Name=\"a\"/><Axis name=\"b\"/></Axes></Compartment></C>",
         "Missing required value \"Axis/@Name\""},
        {"a later element fails", Target::Compartments,
         "<C><Compartment idx=\"1\"><TableName>New</TableName></Compartment><Compartment idx=\"\"/></C>",
         "Invalid idx \"\" in element \"Compartment\""},
        {"table without a name", Target::Database, "<D><Table><Name>ok</Name></Table><Table/></D>",
         "Missing required value \"Table/Name\""},
        {"column without a type", Target::Table, "<Table><Name>N</Name><Column Name=\"c\"/></Table>",
         "Missing required value \"Column/@Type\""},
        {"column without a name", Target::Database,
         "<D><Table><Name>N</Name><Column Type=\"int\"/></Table></D>", "Missing required value \"Column/@Name\""},
        {"metadata with a bad table", Target::Metadata,
         "<M><HasPublishURL>0</HasPublishURL><ClientDatabase><T><Name/></T></ClientDatabase></M>",
         "Missing required value \"T/Name\""},
        {"metadata with a bad compartment", Target::Metadata,
         "<M><Model><Compartments><C idx=\"one\"/></Compartments></Model></M>",
         "Invalid idx \"one\" in element \"C\""},
        {"metadata with a bad model", Target::Metadata, "<M><Model><Name>new</Name><Id>x</Id></Model></M>",
         "Model: Id \"x\" is not a valid integer value"},
        {"metadata without the root compartment", Target::Metadata,
         "<M><Model><Compartments><C><TR>T</TR></C></Compartments></Model></M>", "Axes for \"||\" not found"},
        {"a document declaration the parser refuses", Target::Sorting,
         "<!DOCTYPE S [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><S><Sort>&e;</Sort></S>", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A fresh target for each row keeps one row's outcome from reaching the next.
        TargetUnderTest t;
        // Taken before parsing, so the comparison at the end also covers rows where the parser
        // itself refuses the text.
        const QString before = t.State();
        try {
            const THxXmlDocumentPtr doc = Parse(r.xml);
            t.Read(r.target, doc->DocumentElement());
            // Only a row with an empty error may get this far; for the others, a read that returns
            // is reported as a failure.
            if (QLatin1String(r.error).isEmpty()) {
                // Read without the external entity: nothing from outside.
                EXPECT_TRUE(t.sorting.Count() <= 1);
                // The entity points to a system file whose entries usually include one starting
                // with "root:", so finding that text would mean the file had been pulled in.
                EXPECT_FALSE(t.State().contains(QLatin1String("root:")));
                // Skips the comparison with the earlier state, because a read that succeeds
                // rightly replaces the sorting.
                continue;
            }
            ADD_FAILURE() << "no error";
        } catch (const EXmlException& e) {
            // A parser error is accepted only in rows marked "*"; if a reader's row ended here,
            // its own message would never have been checked.
            EXPECT_STREQ(r.error, "*") << qPrintable(e.Message());
            EXPECT_FALSE(e.Message().isEmpty());
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(r.error));
        }
        // Reached after an expected error: for "a later element fails", the first compartment
        // named "New" was valid, yet nothing of it may remain in the list.
        EXPECT_EQ(t.State(), before);
    }
}

} // namespace
