// Group, rights-by-model, polling, session and password-policy replies the
// server should never send: each gives a clear error naming the element and
// the value, and leaves what it was read into as it was (no partial list).

#include "hxclient/objects/HxGroup.h"
#include "hxclient/objects/HxPasswordPolicy.h"
#include "hxclient/objects/HxPolling.h"

#include "common/xml/XmlException.h"

#include "ServerXmlTestSupport.h"

#include <gtest/gtest.h>

using namespace hxtest;

namespace {

// Names the member of Targets that a row's reply is read into. Read has a case for each value and
// no default, so a new value without a case would read nothing and its row would end in "no
// error".
enum class GroupTarget { Groups, Filters, Mapping, Pollings, Sessions, Policy };

// Holds one object of each kind, filled from good replies before the bad one is read. Starting
// full matters: a read that clears its object first and then fails would go unnoticed on an empty
// one, but here it changes State.
struct Targets {
    THxGroupList groups;
    THxModelFilterList filters;
    THxUserModelsGroupsMapping mapping;
    THxPollingList pollings;
    THxSessionHistoList sessions;
    THxPasswordPolicy policy;

    Targets()
    {
        groups.LoadFromXml(LoadData("groups.xml")->DocumentElement());
        // Needs the groups loaded just before, since the filters are copied from the first group.
        // That group must have filters in the data file, or this target would start empty and hide
        // a list cleared too early.
        filters.Assign(groups.GetItem(0)->Filters);
        mapping.LoadFromXml(LoadData("user_rights.xml")->DocumentElement());
        pollings.LoadFromXml(LoadData("pollings.xml")->DocumentElement());
        sessions.LoadFromXml(LoadData("sessions.xml")->DocumentElement());
        policy.LoadFromXml(LoadData("password_policy.xml")->DocumentElement());
    }

    void Read(GroupTarget target, const THxXmlNode& node)
    {
        switch (target) {
        case GroupTarget::Groups: groups.LoadFromXml(node); break;
        case GroupTarget::Filters: filters.LoadFromXml(node); break;
        case GroupTarget::Mapping: mapping.LoadFromXml(node); break;
        case GroupTarget::Pollings: pollings.LoadFromXml(node); break;
        case GroupTarget::Sessions: sessions.LoadFromXml(node); break;
        case GroupTarget::Policy: policy.LoadFromXml(node); break;
        }
    }

    // Flattens the six objects into one text, so that a single comparison before and after a read
    // shows a change in whichever object it happened. A new member needs its own part here to be
    // covered.
    QString State() const
    {
        // Groups and mapping can write themselves, so their XML serves as the snapshot. Passing
        // false asks for whole groups; true would give only each GId and hide changes to names,
        // rights and filters.
        QString state = WriteDocument([&](const THxXmlNode& root) {
            groups.SaveToXml(root.AddChild(u"Groups"), false);
            mapping.SaveToXml(root.AddChild(u"Mapping"));
        });
        // Filters are spelled out field by field because their saved XML leaves out the type and
        // the name. The three texts go into one arg call, which fills the places in one pass, so a
        // percent sign in a name is not taken for another place.
        for (const auto& f : filters.Items())
            state += QStringLiteral("|%1 %2 %3 %4 %5").arg(f->ModelId).arg(f->ModelType).arg(f->Name, f->TableName,
                                                                                         f->GetAxesText());
        // The saved mapping skips models without a group, so the counts are added to show models
        // or groups gained or lost.
        state += QStringLiteral("|%1 models %2 groups").arg(mapping.Models.Count()).arg(mapping.Groups.Count());
        for (const auto& p : pollings.Items())
            state += QStringLiteral("|%1 %2 %3 %4").arg(p->Id).arg(p->StartTimeStamp).arg(p->EndTimeStamp).arg(p->Status);
        for (const auto& s : sessions.Items())
            state += QStringLiteral("|%1 %2 %3 %4 %5 %6").arg(s->Id, s->Login).arg(s->Privilege).arg(s->On).arg(s->Out)
                         .arg(s->ClientKind);
        const THxPwdConstraints& a = policy.AdminConstraints;
        state += QStringLiteral("|%1 %2 %3 %4 %5").arg(policy.PwdUsed).arg(policy.LifeTimeMaxDays)
                     .arg(policy.UserConstraints.MinLength).arg(a.MinLength).arg(a.LowerChars + a.Symbols);
        return state;
    }
};

// Joins the piece to itself the given number of times; zero or less gives an empty text. The
// nesting row opens 5000 elements with it and closes them again, which is well formed and so can
// fail only for its depth.
QString Repeat(const char* piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += QLatin1String(piece);
    return text;
}

class MalformedAdminReplies : public EnglishTexts {};

TEST_F(MalformedAdminReplies, ClearErrorAndNothingHalfRead)
{
    const QString r0(128, u'0');
    // One place more than the 128 that r0 has. The expected message quotes only the first 64
    // characters, followed by the real length of 129.
    const QString long129(129, u'1');
    // A correct group put in front of a broken one. A reader that added groups to the list as it
    // went would already have stored "new" when the error came, and State would differ.
    const QString okGroup = "<Group GId=\"1\" Rights=\"" + r0 + "\"><Name>new</Name></Group>";
    // A complete run, used in front of a broken one in the same way. The row with a status as a
    // word swaps its 0 for OK, so nothing else in the run can be the cause.
    const QString okRun = "<P><Id>5</Id><StartTimeStamp>2026-01-01T00:00:00Z</StartTimeStamp>"
                          "<EndTimeStamp>2026-01-01T00:00:01Z</EndTimeStamp><Status>0</Status></P>";
    // Model 1 and group 2 are the ones the mapping rows define. Rights that name them resolve, so
    // model 99 and group -8 are what fails, in both rows after a good right has been read.
    const QString models = "<Models><M MId=\"1\" Type=\"0\" Project=\"p\">m</M></Models>";
    const QString mgroups = "<Groups><G GId=\"2\" Rights=\"1\"><Name>g</Name></G></Groups>";
    struct Row {
        const char* what;
        GroupTarget target;
        QString xml;
        QString error; // the message; "*" any parser message; a trailing "*" a message's start
    };
    // Some numbers sit just out of range: 2147483648 is one above the largest 32-bit int, and
    // 92233720368547758070 is the largest signed 64-bit value with a zero added. An empty GId
    // attribute is an invalid number, while an empty Id element counts as missing. The external
    // entity row expects that missing Id too, so the reference must yield no text. Where a row
    // breaks several rules, as GId "3x" without rights or name does, the message pins which one is
    // reported first.
    const Row rows[] = {
        // groups
        {"truncated group list", GroupTarget::Groups, "<G>" + okGroup + "<Group GId=\"2\" Rig", "*"},
        {"group without GId", GroupTarget::Groups, "<G><Group Rights=\"1\"><Name>x</Name></Group></G>",
         "Group: required GId is missing"},
        {"group GId not a number", GroupTarget::Groups, "<G><Group GId=\"seven\" Rights=\"1\"><Name>x</Name></Group></G>",
         "Group: GId \"seven\" is not a valid integer value"},
        {"group GId empty", GroupTarget::Groups, "<G><Group GId=\"\" Rights=\"1\"><Name>x</Name></Group></G>",
         "Group: GId \"\" is not a valid integer value"},
        {"group GId beyond 64 bits", GroupTarget::Groups,
         "<G><Group GId=\"92233720368547758070\" Rights=\"1\"><Name>x</Name></Group></G>",
         "Group: GId \"92233720368547758070\" is not a valid integer value"},
        {"group without Name", GroupTarget::Groups, "<G><Group GId=\"1\" Rights=\"1\"/></G>",
         "Group: required Name is missing"},
        {"group without Rights", GroupTarget::Groups, "<G><Group GId=\"1\"><Name>x</Name></Group></G>",
         "Group: required Rights is missing"},
        {"rights text longer than the rights", GroupTarget::Groups,
         "<G><Group GId=\"1\" Rights=\"" + long129 + "\"><Name>x</Name></Group></G>",
         "Group: Rights \"" + long129.left(64) + "\" is not a rights text (Invalid rights bit string length: 129)"},
        {"the third group fails", GroupTarget::Groups, "<G>" + okGroup + okGroup + "<Group GId=\"3x\"/></G>",
         "Group: GId \"3x\" is not a valid integer value"},
        {"a filter of a later group fails", GroupTarget::Groups,
         "<G>" + okGroup + "<Group GId=\"4\" Rights=\"0\"><Name>f</Name><Filters><Model Type=\"0\"/></Filters></Group></G>",
         "Model: required MId is missing"},
        // model filters
        {"filter Type not a number", GroupTarget::Filters, "<F><Model MId=\"1\" Type=\"zero\"/></F>",
         "Model: Type \"zero\" is not a valid integer value"},
        {"filter without Type", GroupTarget::Filters, "<F><Model MId=\"1\"><Name>n</Name></Model></F>",
         "Model: required Type is missing"},
        {"filter without Name", GroupTarget::Filters, "<F><Model MId=\"1\" Type=\"0\"><ItemFilter/></Model></F>",
         "Model: required Name is missing"},
        {"filter without ItemFilter", GroupTarget::Filters, "<F><Model MId=\"1\" Type=\"0\"><Name>n</Name></Model></F>",
         "Model: required ItemFilter is missing"},
        {"filter without TableName", GroupTarget::Filters,
         "<F><Model MId=\"1\" Type=\"0\"><Name>n</Name><ItemFilter><AxeFilterIdentifiant>i</AxeFilterIdentifiant>"
         "<AxesFiltrants>a</AxesFiltrants></ItemFilter></Model></F>",
         "ItemFilter: required TableName is missing"},
        {"filter without AxesFiltrants", GroupTarget::Filters,
         "<F><Model MId=\"1\" Type=\"0\"><Name>n</Name><ItemFilter><TableName>t</TableName>"
         "<AxeFilterIdentifiant>i</AxeFilterIdentifiant></ItemFilter></Model></F>",
         "ItemFilter: required AxesFiltrants is missing"},
        // a user's groups per model
        {"mapping model without Project", GroupTarget::Mapping, "<U><Models><M MId=\"1\" Type=\"0\">m</M></Models></U>",
         "M: required Project is missing"},
        {"mapping model MId not a number", GroupTarget::Mapping,
         "<U><Models><M MId=\"1.5\" Type=\"0\" Project=\"p\">m</M></Models></U>",
         "M: MId \"1.5\" is not a valid integer value"},
        {"mapping model Type beyond an integer", GroupTarget::Mapping,
         "<U><Models><M MId=\"1\" Type=\"2147483648\" Project=\"p\">m</M></Models></U>",
         "M: Type \"2147483648\" is not a valid integer value"},
        {"mapping group without Rights", GroupTarget::Mapping, "<U>" + models + "<Groups><G GId=\"2\"><Name>g</Name></G></Groups></U>",
         "G: required Rights is missing"},
        {"mapping of an unknown model", GroupTarget::Mapping,
         "<U>" + models + mgroups + "<UserRights><M MId=\"1\"><G GId=\"2\"/></M><M MId=\"99\"/></UserRights></U>",
         "THxUserModelsGroupsMapping.LoadFromXml: Cannot find model 99"},
        {"mapping of an unknown group", GroupTarget::Mapping,
         "<U>" + models + mgroups + "<UserRights><M MId=\"1\"><G GId=\"2\"/><G GId=\"-8\"/></M></UserRights></U>",
         "THxUserModelsGroupsMapping.LoadFromXml: Cannot find group -8"},
        {"mapping right without GId", GroupTarget::Mapping,
         "<U>" + models + mgroups + "<UserRights><M MId=\"1\"><G Id=\"2\"/></M></UserRights></U>",
         "G: required GId is missing"},
        {"mapping right without MId", GroupTarget::Mapping, "<U>" + models + mgroups + "<UserRights><M/></UserRights></U>",
         "M: required MId is missing"},
        // polling runs
        {"run without Id", GroupTarget::Pollings, "<L>" + okRun + "<P><Status>0</Status></P></L>",
         "P: required Id is missing"},
        {"run with an empty Id", GroupTarget::Pollings, "<L><P><Id/><Status>0</Status></P></L>", "P: required Id is missing"},
        {"run Id not a number", GroupTarget::Pollings, "<L><P><Id>12a</Id></P></L>", "P: Id \"12a\" is not a valid integer value"},
        {"run without StartTimeStamp", GroupTarget::Pollings,
         "<L><P><Id>1</Id><EndTimeStamp>2026-01-01T00:00:00Z</EndTimeStamp><Status>0</Status></P></L>",
         "P: required StartTimeStamp is missing"},
        {"run with a time that is no time", GroupTarget::Pollings,
         "<L><P><Id>1</Id><StartTimeStamp>2026-01-01T00:00:00Z</StartTimeStamp><EndTimeStamp>yesterday"
         "</EndTimeStamp><Status>0</Status></P></L>",
         "P: EndTimeStamp \"yesterday\" is not a date-time (*"},
        {"run without Status", GroupTarget::Pollings,
         "<L><P><Id>1</Id><StartTimeStamp>2026-01-01T00:00:00Z</StartTimeStamp>"
         "<EndTimeStamp>2026-01-01T00:00:00Z</EndTimeStamp></P></L>",
         "P: required Status is missing"},
        {"run status as a word", GroupTarget::Pollings, "<L>" + QString(okRun).replace("<Status>0", "<Status>OK") + "</L>",
         "P: Status \"OK\" is not a valid integer value"},
        // session history
        {"session privilege not a number", GroupTarget::Sessions,
         "<L><S><Login>a</Login></S><S><Privilege>admin</Privilege></S></L>",
         "S: Privilege \"admin\" is not a valid integer value"},
        {"session logon time that is no time", GroupTarget::Sessions, "<L><S><On>2026-13-45T99:00:00Z</On></S></L>",
         "S: On \"2026-13-45T99:00:00Z\" is not a date-time (*"},
        {"session ALO not a number", GroupTarget::Sessions, "<L><S><ALO>yes</ALO></S></L>",
         "S: ALO \"yes\" is not a valid integer value"},
        // password policy
        {"policy without user rules", GroupTarget::Policy, "<P><PwdUsed>0</PwdUsed><PwdCheckerAdmin/></P>",
         "P: required PwdChecker is missing"},
        // the document itself
        {"not XML", GroupTarget::Policy, "PwdUsed=1", "*"},
        {"two roots", GroupTarget::Sessions, "<L/><L/>", "*"},
        {"nesting beyond the parser's depth", GroupTarget::Groups, Repeat("<G>", 5000) + Repeat("</G>", 5000), "*"},
        {"an external entity", GroupTarget::Pollings,
         "<!DOCTYPE L [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><L><P><Id>&e;</Id></P></L>", "P: required Id is missing"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Built anew for each row, so that a row which did change its objects can't affect the
        // next.
        Targets t;
        const QString before = t.State();
        try {
            // The document stays in a named pointer until the read is over, because the node
            // passed to Read belongs to it. Loading is inside the try as well, since a text that
            // isn't XML already fails here.
            const THxXmlDocumentPtr doc = LoadXmlDocument(r.xml);
            t.Read(r.target, doc->DocumentElement());
            ADD_FAILURE() << "no error";
        } catch (const EXmlException& e) {
            // The parser's wording isn't fixed by the rows, so they say "*" and the message need
            // only not be empty. A row that expects a reader's message fails if the parser rejects
            // its text first.
            EXPECT_EQ(r.error, "*") << qPrintable(e.Message());
            EXPECT_FALSE(e.Message().isEmpty());
        } catch (const Exception& e) {
            // A trailing star is cut off and the rest must open the message. For "yesterday" that
            // is everything up to the opening bracket, which leaves the reason inside it free.
            if (r.error.endsWith(u'*'))
                EXPECT_TRUE(e.Message().startsWith(r.error.chopped(1))) << qPrintable(e.Message());
            else
                EXPECT_EQ(e.Message(), r.error) << qPrintable(e.Message());
        }
        // Runs after an error of either kind, and covers the five objects the row didn't read into
        // as well.
        EXPECT_EQ(t.State(), before);
    }
}

} // namespace
