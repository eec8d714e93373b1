// The answers reply read on the way (each line and entity as soon as the
// parser closes it) gives what reading the whole tree gives: the same table,
// the same entities, or the same error, whatever the order of the reply's
// parts and whatever stands between its items.

#include "hxclient/objects/HxAnswersReply.h"

#include "common/base/HxException.h"
#include "common/xml/XmlTreeParse.h"
#include "hxclient/xml/HxXmlDocument.h"

#include "ServerXmlTestSupport.h"

#include <gtest/gtest.h>

#include <exception>

using namespace hxtest;

namespace {

// Flattens a table and its entities into one comma-joined string, so that two decodings compare
// with a single EXPECT_EQ. The order is fixed: system column count, axis names, then each line
// with its axis texts, then each entity with its axis texts and answers. A field left out here is
// a field the comparison can't see.
QString Describe(const THxAnswerList& table, const THxEntityList& entities)
{
    QStringList s;
    s << QString::number(table.SystemColumnCount());
    for (int i = 0; i < table.Axes.Count(); ++i)
        s << table.Axes.GetItem(i)->Name;
    for (int i = 0; i < table.Count(); ++i) {
        const THxAnswer& a = *table.GetItem(i);
        s << QStringLiteral("L%1/%2/%3/%4/%5").arg(a.AId).arg(a.QId).arg(a.ValidationStatus).arg(a.EMail).arg(a.DateEnvoi);
        for (const THxAnswerAxisText& t : a.AxisTexts)
            s << t.Text;
    }
    for (int i = 0; i < entities.Count(); ++i) {
        const THxEntity& e = *entities.GetItem(i);
        // The axis texts are appended after the substitution, so a percent sign in one of them is
        // never taken for a marker.
        s << QStringLiteral("E%1/%2/").arg(e.HasAnswers).arg(e.ValidationStatus) + e.AxisTexts.join(u'|');
        for (const THxAnswer* a : e.Answers) {
            // By position in the table: the entities point into it.
            int at = -1;
            // The scan runs to the end without stopping; -1 stays when the pointer isn't one of
            // the table's own answers, which then shows as "->-1". With 3000 lines and 3000
            // references, as in the last test, this is nine million comparisons per description.
            for (int k = 0; k < table.Count(); ++k)
                at = table.GetItem(k) == a ? k : at;
            s << QStringLiteral("->%1").arg(at);
        }
    }
    return s.join(u',');
}

// Turns a failure into text as well, so an error compares just like a result and two decodings
// agree only if their messages are equal. Exceptions of other types pass through to the test
// framework.
template <typename Decode>
QString Outcome(Decode decode)
{
    try {
        return decode();
    } catch (const Exception& e) {
        return QStringLiteral("error: ") + e.Message();
    }
}

QString OnTheWay(const QString& xml)
{
    return Outcome([&] {
        // The description has to be built while reply is alive, because the table and entities are
        // reached through it; only the string leaves the lambda.
        const THxAnswersReply reply = DecodeAnswersReply(xml);
        return Describe(*reply.Table, *reply.Entities);
    });
}

// The reference side: it parses the complete tree first and reads from it afterwards. The table is
// loaded before the entities, because these look up their AIds and QIds in it.
QString WholeTree(const QString& xml)
{
    return Outcome([&] {
        const THxXmlDocument document(ParseXmlTree(xml).release());
        const THxXmlNode root = document.DocumentElement();
        // Raised by hand so that a reply without a root also ends as an "error: " text. Where both
        // sides get this far, the wording has to equal that of DecodeAnswersReply.
        if (root.IsNull())
            throw EConvertError(QStringLiteral("The reply holds no XML element"));
        THxAnswerList table;
        table.LoadFromXml(root);
        THxEntityList entities;
        // A reply without Entities hands over a null node here, which loads as an empty list.
        entities.LoadFromXml(root.FindChild(u"Entities"), table);
        return Describe(table, entities);
    });
}

// Four system columns (Idx 0 to 3) and one axis (Idx 4, marked by Ombrel). The parts are macros so
// that they join with the neighbouring string literals inside a row.
#define COLUMNS                                                                                                 \
    "<Columns><C Name=\"AId\" Idx=\"0\"/><C Name=\"QId\" Idx=\"1\"/><C Name=\"EMail\" Idx=\"2\"/>"            \
    "<C Name=\"DateEnvoi\" Idx=\"3\"/><C Name=\"Nom\" Idx=\"4\" Ombrel=\"1\" T=\"System.String\"/></Columns>"
#define LINE(aid, qid, date)                                                                                    \
    "<L><C Idx=\"0\">" aid "</C><C Idx=\"1\">" qid "</C><C Idx=\"2\">a" qid "@x.org</C>"                       \
    "<C Idx=\"3\">2024-05-0" date "T10:00:00Z</C><C Idx=\"4\">N" qid "</C></L>"
// The third line has an empty AId, so it can only be referred to by its QId, 3. The line breaks
// put text between the items.
#define LINES "<Lines>\n" LINE("7", "1", "1") "\n" LINE("8", "2", "3") "\n" LINE("", "3", "2") "\n</Lines>"
#define ENTITIES                                                                                                \
    "<Entities>\n<E HasAnswers=\"1\" ValidationStatus=\"1\"><Axes><V>Dupont</V></Axes>"                        \
    "<List><AId>7</AId><QId>3</QId><AId>8</AId></List></E>\n"                                                   \
    "<E ValidationStatus=\"0\"><Axes><V/></Axes><List/></E>\n</Entities>"

TEST(AnswersReplyOnTheWay, SameTableEntitiesOrErrorAsTheWholeTree)
{
    struct Row {
        const char* what;
        const char* xml;
        // The expected outcome starts so ("" : any table, no error).
        const char* start;
    };
    // A repeated AId is an error only when an Entities element is there, even an empty one;
    // without it the same table loads. Parts count only as direct children of the root, and only
    // the first of each name.
    const Row rows[] = {
        {"columns, lines, entities", "<R>" COLUMNS LINES ENTITIES "</R>", ""},
        {"texts and comments between the parts", "<R>\n " COLUMNS "<!-- c -->" LINES "\n x " ENTITIES "\n</R>", ""},
        {"lines last", "<R>" COLUMNS ENTITIES LINES "</R>", ""},
        {"columns after the lines", "<R>" LINES COLUMNS ENTITIES "</R>", ""},
        {"columns last", "<R>" LINES ENTITIES COLUMNS "</R>", ""},
        {"no columns: an entity's axis value has no column", "<R>" LINES ENTITIES "</R>", "error: "},
        {"no lines", "<R>" COLUMNS ENTITIES "</R>", "error: AId: AId 7 is not in the answer table"},
        {"no entities", "<R>" COLUMNS LINES "</R>", ""},
        {"a second Lines and Columns are not read",
         "<R>" COLUMNS LINES "<Columns><C Name=\"QId\" Idx=\"0\"/></Columns><Lines>" LINE("9", "9", "9")
         "</Lines>" ENTITIES "</R>", ""},
        {"parts nested deeper are no parts", "<R><X>" COLUMNS LINES "</X>" ENTITIES "</R>", "error: "},
        {"parts nested deeper are no parts, entities without axes",
         "<R><X>" COLUMNS LINES "</X><Entities><E ValidationStatus=\"0\"><Axes/><List><AId>7</AId></List></E>"
         "</Entities></R>", "error: AId: AId 7 is not in the answer table"},
        {"lines of any name, cells holding elements",
         "<R>" COLUMNS "<Lines><Line><C Idx=\"1\">5<b>x</b>6</C><C Idx=\"4\"><i/>y</C></Line></Lines></R>", ""},
        {"one line, one entity, each closed by the document's end",
         "<R>" COLUMNS "<Lines>" LINE("7", "1", "1") "</Lines><Entities><E ValidationStatus=\"2\"><Axes/>"
         "<List><AId>7</AId></List></E></Entities></R>", ""},
        {"a malformed line", "<R>" COLUMNS "<Lines>" LINE("7", "1", "1") "<L><C Idx=\"1\">x</C></L>"
         LINE("8", "2", "3") "</Lines>" ENTITIES "</R>", "error: "},
        {"a malformed line, then a parse error",
         "<R>" COLUMNS "<Lines><L><C Idx=\"1\">x</C></L>" LINE("8", "2", "3") "</Lines>" ENTITIES "</R", "error: "},
        {"a malformed column", "<R><Columns><C Idx=\"0\"/></Columns>" LINES "</R>", "error: C: required Name..."},
        {"a repeated AId, empty entities",
         "<R>" COLUMNS "<Lines>" LINE("7", "1", "1") LINE("7", "2", "2") "</Lines><Entities/></R>", "error: "},
        {"a repeated AId, no entities", "<R>" COLUMNS "<Lines>" LINE("7", "1", "1") LINE("7", "2", "2") "</Lines></R>",
         ""},
        {"an entity without Axes, then a bad one",
         "<R>" COLUMNS LINES "<Entities><E ValidationStatus=\"0\"><List/></E><E/></Entities></R>", "error: "},
        {"more axis values than axis columns",
         "<R>" COLUMNS LINES "<Entities><E ValidationStatus=\"0\"><Axes><V/><V/></Axes><List/></E></Entities></R>",
         "error: "},
        {"no element", "<?xml version=\"1.0\"?>", "error: "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString xml = QString::fromUtf8(row.xml);
        const QString whole = WholeTree(xml);
        // Which error is reported matters too. With a malformed line followed by a parse error,
        // WholeTree parses to the end before it reads any line, so decoding on the way must not
        // settle for the malformed line it meets first.
        EXPECT_EQ(OnTheWay(xml), whole);
        QString start = QString::fromUtf8(row.start);
        // Trailing dots mean that the message goes on: "error: C: required Name..." is cut to
        // "error: C: required Name" and checked as a prefix.
        if (start.endsWith(QLatin1String("...")))
            start.chop(3);
        // An empty start needs its own branch, since every string starts with the empty one and an
        // error would pass.
        if (start.isEmpty())
            EXPECT_FALSE(whole.startsWith(QLatin1String("error: "))) << whole.toStdString();
        else
            EXPECT_TRUE(whole.startsWith(start)) << whole.toStdString();
    }
}

// A reply of many lines leaves no line in the tree: what the decoder holds at
// the end is its objects, and the entities point at the table's answers.
TEST(AnswersReplyOnTheWay, ManyLinesAndEntities)
{
    QString xml = QStringLiteral("<R>" COLUMNS "<Lines>");
    const int lines = 3000;
    // Line i gets AId i + 1, QId i and the axis text n(i / 3): i = 4 gives 5, 4 and n1. No line
    // has a date.
    for (int i = 0; i < lines; ++i)
        xml += QStringLiteral("<L><C Idx=\"0\">%1</C><C Idx=\"1\">%2</C><C Idx=\"4\">n%3</C></L>\n").arg(i + 1).arg(i).arg(i / 3);
    xml += QStringLiteral("</Lines><Entities>");
    for (int e = 0; e < lines / 3; ++e)
        xml += QStringLiteral("<E ValidationStatus=\"0\"><Axes><V>n%1</V></Axes><List><AId>%2</AId><AId>%3</AId>"
                              "<AId>%4</AId></List></E>\n")
                   .arg(e).arg(3 * e + 1).arg(3 * e + 2).arg(3 * e + 3);
    xml += QStringLiteral("</Entities></R>");
    EXPECT_EQ(OnTheWay(xml), WholeTree(xml));
    const THxAnswersReply reply = DecodeAnswersReply(xml);
    ASSERT_EQ(reply.Table->Count(), lines);
    // The last check takes entity 999, which lists AIds 2998 to 3000. Its first answer must be the
    // table's item 2997 itself, compared by address.
    ASSERT_EQ(reply.Entities->Count(), lines / 3);
    // Equal dates keep the reply's order.
    EXPECT_EQ(reply.Entities->GetItem(lines / 3 - 1)->Answers.front(), reply.Table->GetItem(lines - 3));
}

} // namespace
