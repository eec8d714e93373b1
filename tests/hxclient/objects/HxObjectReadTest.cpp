// Replies the server objects refuse: each row is one bad reply, read into a
// target that already holds data. The read must raise a clear error naming
// what was wrong and leave the target as it was.

#include "hxclient/objects/HxAxisValues.h"
#include "hxclient/objects/HxModel.h"

#include "ObjectsXmlCheck.h"

#include "common/base/HxException.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// Reads `xml` into a fresh target of one kind filled with known data, and
// returns the target written out before and after the read.
struct TReaderKind {
    // Compared with the Kind column of a bad reply row in KindNamed, so the two spellings must
    // agree to the letter.
    const char* Name;
    // Sets `before` to the dump taken between fill and read, and returns the text of the error
    // raised, "assertion" for EAssertionFailed, or an empty string when the read went through. A
    // new target is built on each call, so one row cannot affect the next.
    std::function<QString(const QString& xml, QString& before)> Run;
};

// Shared by the message, message list and model fills. Its Name is "old" while many bad rows send
// "new", so a name stored before the error shows up as a difference between the dumps.
const QString kBeforeMessage = QStringLiteral(R"(<Message Id="1" Type="2" Name="old"><Subject>s</Subject></Message>)");

// The SaveToXml calls wrapped here need a node to write to, so `write` gets the root element of a
// new document and the whole document comes back as text.
QString Written(const std::function<void(const THxXmlNode&)>& write)
{
    const THxXmlDocumentPtr doc = NewXmlDocument();
    write(doc->CreateDocumentElement(u"Out"));
    return SaveXmlDocument(*doc);
}

QString Dump(const THxMessage& m)
{
    // This dump sees just what SaveToXml writes. A member that the writer leaves out has to be
    // appended by hand, or a change to it goes unnoticed.
    return Written([&](const THxXmlNode& n) { m.SaveToXml(n, true); });
}

QString Dump(const THxMessageWithModel& m)
{
    // The cast picks the base class overload. Without it the call would resolve to this same
    // function and recurse without end.
    return Dump(static_cast<const THxMessage&>(m)) + QString::number(m.ModelId) + m.ModelName + m.Project;
}

QString Dump(const THxMessageList& list)
{
    return Written([&](const THxXmlNode& n) { list.SaveToXml(n); });
}

QString Dump(const THxModel& model)
{
    // Id, creator, creation time and compartments are appended by hand, so the comparison covers
    // them whatever the saved document holds.
    return SaveXmlDocument(*model.SaveToXml()) + QString::number(model.Id) + model.CreateLogin +
           QString::number(model.CreateTimeStamp) +
           Written([&](const THxXmlNode& n) { model.Compartments.SaveToXml(n); });
}

QString Dump(const TAxesValues& set)
{
    QString out = Written([&](const THxXmlNode& n) { set.SaveToXml(n, set.EMail); });
    for (int i = 0; i < set.Count(); ++i)
        out += set.GetItem(i)->DisplayText;
    // One overload serves plain and selection sets. The test is on the runtime type, so a
    // selection set that arrives as a TAxesValues reference still gets its four own values into
    // the dump, and a plain set adds nothing.
    if (const auto* s = dynamic_cast<const TSelectionAxesValues*>(&set))
        out += QStringLiteral("%1 %2 %3 %4").arg(s->ValidationStatus).arg(s->HasAnswers).arg(s->LastChangeTime).arg(
            s->LastChangeStatus);
    return out;
}

// The items of a list, each written as above.
template <typename List>
auto Dump(const List& list) -> decltype(Dump(*list.GetItem(0)))
{
    // The trailing return type takes this template out of overload resolution when the items have
    // no Dump of their own, which leaves such types to the overloads above. An empty list gives an
    // empty string, so a fill has to add at least one item for the comparison to mean anything.
    QString out;
    for (int i = 0; i < list.Count(); ++i)
        out += Dump(*list.GetItem(i));
    return out;
}

// Callers pass a temporary document, which lives until the end of the full statement. Use the node
// within that statement and do not store it.
THxXmlNode ReadRoot(const THxXmlDocumentPtr& doc)
{
    return doc->DocumentElement();
}

// Ties a fill and a read to one target type behind the untyped Run. Both functions are captured by
// value because the lambda outlives this call in the static table of KindNamed.
template <typename T>
TReaderKind Kind(const char* name, std::function<void(T&)> fill, std::function<void(T&, const THxXmlNode&)> read)
{
    return TReaderKind{name, [fill, read](const QString& xml, QString& before) {
                           T target;
                           // The fill stays outside the try. If good data were refused here, the
                           // exception would end the test instead of passing for the error the row
                           // expects.
                           fill(target);
                           before = Dump(target);
                           try {
                               // Parsing happens inside the try as well, so XML that is not well
                               // formed, such as the truncated and two-root rows, is handled like
                               // a refusal by the object itself.
                               read(target, ReadRoot(LoadXmlDocument(xml)));
                               ADD_FAILURE() << "no error for " << xml.toStdString();
                           } catch (const EAssertionFailed&) {
                               // Handlers are tried in order. With the Exception handler first, an
                               // assertion class derived from it would return its own message
                               // instead of this fixed word. No row expects "assertion" at
                               // present, so a read that trips one fails its row.
                               EXPECT_EQ(Dump(target), before);
                               return QStringLiteral("assertion");
                           } catch (const Exception& e) {
                               EXPECT_EQ(Dump(target), before) << xml.toStdString();
                               return e.Message();
                           }
                           // Reached after a read that raised nothing. The empty text cannot
                           // contain the row's expected error, so the row fails on that check too.
                           return QString();
                       }};
}

void FillMessage(THxMessage& m)
{
    m.LoadFromXml(ReadRoot(LoadXmlDocument(kBeforeMessage)));
}

void FillMessageList(THxMessageList& list)
{
    list.LoadFromXml(ReadRoot(LoadXmlDocument(QStringLiteral("<L>") + kBeforeMessage + QStringLiteral("</L>"))));
}

void FillModel(THxModel& model)
{
    // The old model already holds a message and a compartment, so the two "late bad" rows also
    // show whether a failed read emptied or replaced the nested lists.
    model.LoadFromXml(ReadRoot(LoadXmlDocument(QStringLiteral(
                          "<Model><Id>4</Id><Name>old</Name><Type>1</Type><CreateLogin>c</CreateLogin>"
                          "<CreateTimeStamp>2026-01-02T03:04:05Z</CreateTimeStamp><Data>AAEC</Data><Messages>") +
                      kBeforeMessage +
                      QStringLiteral("</Messages><Compartments><Compartment><TableName>Old</TableName></Compartment>"
                                     "</Compartments></Model>"))),
                      true);
}

void FillModelList(THxModelList& list)
{
    list.LoadFromXml(ReadRoot(LoadXmlDocument(QStringLiteral("<L><Item><MId>3</MId><Name>old</Name></Item></L>"))));
}

// Used alone by FillSet and wrapped in a list element by FillSetList.
const QString kBeforeSet = QStringLiteral(R"(<VS><V C="k" T="System.String" U="2">old</V></VS>)");

void FillSet(TAxesValues& set)
{
    set.LoadFromXml(ReadRoot(LoadXmlDocument(kBeforeSet)));
}

void FillSelection(TSelectionAxesValues& set)
{
    // The four attributes all have non-zero values, so a read that reset them before failing would
    // be seen. The row that sends ValidationStatus="0" and then a value without T would turn the 1
    // into 0 if attributes were stored at once.
    set.LoadFromXml(ReadRoot(LoadXmlDocument(
        QStringLiteral(R"(<VS ValidationStatus="1" HasAnswers="1" LCS="2" LCST="2026-01-02T03:04:05Z">)"
                       R"(<V C="k" T="t" U="2">old</V></VS>)"))));
}

template <typename List>
void FillSetList(List& list)
{
    list.LoadFromXml(ReadRoot(LoadXmlDocument(QStringLiteral("<L>") + kBeforeSet + QStringLiteral("</L>"))), true);
}

const TReaderKind& KindNamed(const std::string& name)
{
    // Built on the first call and not changed afterwards, so the references handed out stay valid
    // until the program ends.
    static const std::vector<TReaderKind> kinds = {
        Kind<THxMessage>("message", FillMessage, [](THxMessage& m, const THxXmlNode& n) { m.LoadFromXml(n); }),
        Kind<THxMessageList>("message list", FillMessageList,
                             [](THxMessageList& l, const THxXmlNode& n) { l.LoadFromXml(n); }),
        Kind<THxMessageWithModel>(
            "message with model",
            [](THxMessageWithModel& m) {
                FillMessage(m);
                // kBeforeMessage carries no model data, so these members are set directly to give
                // the dump something to lose.
                m.ModelId = 8;
                m.ModelName = QStringLiteral("old model");
            },
            [](THxMessageWithModel& m, const THxXmlNode& n) { m.LoadFromXml(n); }),
        Kind<THxMessageWithModelList>(
            "message with model list",
            [](THxMessageWithModelList& l) {
                // The values are child elements here, not attributes as in kBeforeMessage. The bad
                // rows for the two kinds with a model have the same shape.
                l.LoadFromXml(ReadRoot(LoadXmlDocument(QStringLiteral("<L><I><Id>1</Id><Type>3</Type></I></L>"))));
            },
            [](THxMessageWithModelList& l, const THxXmlNode& n) { l.LoadFromXml(n); }),
        Kind<THxModel>("model", FillModel, [](THxModel& m, const THxXmlNode& n) { m.LoadFromXml(n, true); }),
        Kind<THxModelList>("model list", FillModelList,
                           [](THxModelList& l, const THxXmlNode& n) { l.LoadFromXml(n, -1); }),
        Kind<TAxesValues>("set", FillSet, [](TAxesValues& s, const THxXmlNode& n) { s.LoadFromXml(n); }),
        Kind<TSelectionAxesValues>("selection set", FillSelection,
                                   [](TSelectionAxesValues& s, const THxXmlNode& n) { s.LoadFromXml(n); }),
        Kind<TAxesValuesList>("set list", FillSetList<TAxesValuesList>,
                              [](TAxesValuesList& l, const THxXmlNode& n) { l.LoadFromXml(n, true); }),
        Kind<TSelectionAxesValuesList>(
            "selection list", FillSetList<TSelectionAxesValuesList>,
            [](TSelectionAxesValuesList& l, const THxXmlNode& n) { l.LoadFromXml(n, false); }),
    };
    for (const TReaderKind& k : kinds) {
        if (name == k.Name)
            return k;
    }
    // A misspelt Kind in the table stops the test with the name in the message, so a row cannot be
    // skipped silently.
    throw std::logic_error("no reader kind " + name);
}

struct TBadReply {
    const char* Kind;
    // Goes into the failure trace and plays no part in the check.
    const char* What;
    const char* Xml;
    // A part of the error text; "assertion" for the program's assertion.
    const char* Error;
};

// Rows called "late" or "second" put good data before the bad part, which catches a reader that
// stores values as it goes: the late message row sends Name "new" and then a message without Type.
// Number rows cover text, trailing letters, the empty string and overflow. U="4294967298" is 2^32
// + 2 and would pass as 2 if cut to 32 bits. Data "AAE" has three characters where Base64 works in
// groups of four.
const TBadReply kBadReplies[] = {
    {"message", "truncated", R"(<Message Id="1" Type="1"><Subject>x</Sub)", "line 1"},
    {"message", "two roots", R"(<Message Type="1"/><Message Type="1"/>)", "line 1"},
    {"message", "no Type", R"(<Message Id="5" Name="new"/>)", "Message: required Type is missing"},
    {"message", "Type not a number", R"(<Message Type="x"/>)", R"(Message: Type "x" is not a valid integer)"},
    {"message list", "second message bad", R"(<L><Message Type="1" Name="new"/><Message Type="x"/></L>)",
     R"(Message: Type "x" is not a valid integer)"},
    {"message", "Id not a number", R"(<Message Id="12a" Type="1"/>)", R"(Message: Id "12a" is not a valid integer)"},
    {"message", "Id beyond 64 bits", R"(<Message Id="99999999999999999999" Type="1"/>)",
     R"(Message: Id "99999999999999999999" is not)"},
    {"message", "Auto without To", R"(<Message Type="1"><Auto CC="0" BCC="0"/></Message>)",
     "Auto: required To is missing"},
    {"message", "Auto without CC", R"(<Message Type="1"><Auto To="0" BCC="0"/></Message>)",
     "Auto: required CC is missing"},
    {"message", "Auto without BCC", R"(<Message Type="1" Name="new"><Auto To="0" CC="1"/></Message>)",
     "Auto: required BCC is missing"},
    {"message", "recipient mode not a number", R"(<Message Type="1"><Auto To="0" CC="0" BCC=""/></Message>)",
     R"(Auto: BCC "" is not a valid integer)"},
    {"message with model", "ModelId not a number", "<Item><Name>new</Name><ModelId>abc</ModelId></Item>",
     R"(Item: ModelId "abc" is not a valid integer)"},
    {"message with model list", "second item bad", "<L><I><Name>new</Name></I><I><Id>x</Id></I></L>",
     R"(I: Id "x" is not a valid integer)"},
    {"model", "Id not a number", "<Model><Id>abc</Id><Name>new</Name></Model>",
     R"(Model: Id "abc" is not a valid integer)"},
    {"model", "Data not Base64", "<Model><Name>new</Name><Data><![CDATA[@@@=]]></Data></Model>",
     R"(Model: Data "@@@=" is not Base64)"},
    {"model", "Data cut short", "<Model><Name>new</Name><Data>AAE</Data></Model>", R"(Model: Data "AAE" is not Base64)"},
    {"model", "late bad message", "<Model><Name>new</Name><Type>0</Type><Messages><Message/></Messages></Model>",
     "Message: required Type is missing"},
    {"model", "late bad compartment",
     "<Model><Name>new</Name><Type>0</Type><Compartments><C idx=\"one\"/></Compartments></Model>",
     "Invalid idx \"one\" in element \"C\""},
    {"model", "time not a date-time", "<Model><Name>new</Name><UpdateTimeStamp>yesterday</UpdateTimeStamp></Model>",
     R"(Model: UpdateTimeStamp "yesterday" is not a date-time)"},
    {"model list", "child not Item", "<L><Item><Name>new</Name></Item><Model/></L>",
     "Réponse du serveur invalide : élément <Model> dans <L> au lieu de <Item>."},
    {"model list", "MId not a number", "<L><Item><MId>1x</MId><Name>new</Name></Item></L>",
     R"(Item: MId "1x" is not a valid integer)"},
    {"set", "no C", R"(<VS><V C="a" T="t" U="0"/><V T="t" U="0"/></VS>)", "V: required C is missing"},
    {"set", "no T", R"(<VS><V C="a" U="0"/></VS>)", "V: required T is missing"},
    {"set", "no U", R"(<VS><V C="a" T="t"/></VS>)", "V: required U is missing"},
    {"set", "U not a number", R"(<VS><V C="a" T="t" U="key"/></VS>)", R"(V: U "key" is not a valid integer)"},
    {"set", "U beyond 32 bits", R"(<VS><V C="a" T="t" U="4294967298"/></VS>)",
     R"(V: U "4294967298" is not a valid integer)"},
    {"selection set", "last status not a number", R"(<VS LCS="x"/>)", R"(VS: LCS "x" is not a valid integer)"},
    {"selection set", "HasAnswers not a number", R"(<VS HasAnswers="yes"/>)",
     R"(VS: HasAnswers "yes" is not a valid integer)"},
    {"selection set", "LCST not a date-time", R"(<VS LCST="tomorrow"/>)", R"(VS: LCST "tomorrow" is not a date-time)"},
    {"selection set", "bad value after good attributes", R"(<VS ValidationStatus="0"><V C="a" U="0"/></VS>)",
     "V: required T is missing"},
    {"set list", "second set bad", R"(<L><VS><V C="a" T="t" U="0"/></VS><VS><V C="b" T="t"/></VS></L>)",
     "V: required U is missing"},
    {"selection list", "second set bad", R"(<L><VS/><VS ValidationStatus="z"/></L>)",
     R"(VS: ValidationStatus "z" is not a valid integer)"},
};

TEST(BadReplies, RaiseAClearErrorAndLeaveTheTargetUnchanged)
{
    // The checks are EXPECTs, so a failing row does not keep the later ones from running.
    for (const TBadReply& row : kBadReplies) {
        SCOPED_TRACE(std::string(row.Kind) + ": " + row.What);
        QString before;
        // Both the XML and the expected error are decoded as UTF-8, which the accented text of the
        // "child not Item" row needs.
        const QString error = KindNamed(row.Kind).Run(QString::fromUtf8(row.Xml), before);
        EXPECT_TRUE(error.contains(QString::fromUtf8(row.Error))) << error.toStdString();
        // Guards the test itself: if the fill left nothing to dump, "unchanged" would compare two
        // empty strings and prove nothing.
        EXPECT_FALSE(before.isEmpty());
    }
}

} // namespace
