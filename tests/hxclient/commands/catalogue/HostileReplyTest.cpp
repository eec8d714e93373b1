// Replies of a hostile server that speaks the wire format: each decodes to
// none with a clear error in the session's language, at once: never an
// assertion, never minutes of parsing, never an empty list in place of a
// reply of another kind.

#include "CatalogueFixture.h"

#include "hxclient/actions/HxActionExecItem.h"
#include "hxclient/actions/HxActionList.h"
#include "hxclient/commands/HxListCommands.h"
#include "hxclient/commands/HxOtherCommands.h"
#include "hxclient/commands/HxViewCommands.h"
#include "hxclient/objects/HxCampagne.h"
#include "hxclient/objects/HxMessage.h"
#include "hxclient/objects/HxModel.h"
#include "hxclient/objects/HxPolling.h"
#include "hxclient/objects/HxUserList.h"

#include <QRandomGenerator>

#include <functional>

namespace {

// The tests compare DecodeError with these texts in full, so a change of wording in the client has
// to be made here as well.
const QString kTooMany = QStringLiteral("The XML document holds an element with more than 256 attributes.");
const QString kTooMuch = QStringLiteral("The XML document holds too many elements with many attributes.");
const QString kDoctype =
    QStringLiteral("The XML document holds a document type declaration (DTD), which is refused here.");

// Numbers the attributes from 0, so no name comes twice: a duplicate would be an XML error of its
// own and hide the one under test. The leading blank lets the result follow a tag name directly:
// Attributes(2) gives ` a0="" a1=""`.
QString Attributes(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral(" a%1=\"\"").arg(i);
    return text;
}

// Entities ten times as long at each level, the last used in an attribute.
QString NestedEntities(int levels, const QString& root)
{
    // a0 stands for 10 characters and each level refers ten times to the one below. With 3 levels,
    // a3 would expand to 10 * 10 * 10 * 10 = 10,000 characters from a document of a few hundred.
    QString doc = QStringLiteral("<!DOCTYPE %1 [<!ENTITY a0 \"xxxxxxxxxx\">").arg(root);
    for (int level = 1; level <= levels; ++level)
        doc += QStringLiteral("<!ENTITY a%1 \"%2\">").arg(level).arg(QStringLiteral("&a%1;").arg(level - 1).repeated(10));
    // arg(root) fills both places of %1, the start tag and the end tag; the reference itself sits
    // in the Name attribute.
    return doc + QStringLiteral("]><%1 Name=\"&a%2;\"><Id>4</Id></%1>").arg(root).arg(levels);
}

// Keeps what the checks need once the command is gone: whether a pointer came back, and a copy of
// the error text.
struct TDecoded {
    bool Decoded;
    QString Error;
};

class HostileReplyTest : public CatalogueWithActionsTest {
protected:
    // Runs a command of class C with `payload` and decodes its reply.
    template <typename C, typename Decode>
    TDecoded Decoded(const QString& payload, Decode decode)
    {
        // A new command for each payload, so an error left by one case cannot pass for the error
        // of the next.
        C command;
        RunOk(command, payload);
        // The getter is called before DecodeError is read, since the error describes that call.
        // The decoded object is dropped at once; an empty list still counts as decoded, because
        // its pointer is not null.
        const bool decoded = decode(command) != nullptr;
        return {decoded, command.DecodeError};
    }

    using TDecoder = std::function<TDecoded(const QString&)>;
    // The decoders return one function type whatever the command class, so commands of different
    // classes can share a table. Each captures `this` and must not outlive the running test.
    TDecoder Users()
    {
        return [this](const QString& p) { return Decoded<THxCommandListUser>(p, [](auto& c) { return c.GetUsers(); }); };
    }
    TDecoder Models()
    {
        return [this](const QString& p) { return Decoded<THxCommandListModel>(p, [](auto& c) { return c.GetModels(); }); };
    }
    TDecoder Campaigns()
    {
        return [this](const QString& p) {
            return Decoded<THxCommandListCampagne>(p, [](auto& c) { return c.GetCampaigns(); });
        };
    }
};

TEST_F(HostileReplyTest, ListRepliesAreClearErrors)
{
    // These decoders serve this test alone; Users, Models and Campaigns are members because the
    // next test uses them too.
    const TDecoder defaultMessages = [this](const QString& p) {
        return Decoded<THxCommandListDefaultMessage>(p, [](auto& c) { return c.GetMessages(); });
    };
    const TDecoder messages = [this](const QString& p) {
        return Decoded<THxCommandListMessages>(p, [](auto& c) { return c.GetMessages(); });
    };
    const TDecoder actions = [this](const QString& p) {
        return Decoded<THxCommandListAction>(p, [](auto& c) { return c.GetActions(); });
    };
    const TDecoder runs = [this](const QString& p) {
        return Decoded<THxCommandListActionExecStatus>(p, [](auto& c) { return c.GetExecItems(); });
    };
    const TDecoder pollings = [this](const QString& p) {
        return Decoded<THxCommandListPolling>(p, [](auto& c) { return c.GetPollings(); });
    };
    const TDecoder sessions = [this](const QString& p) {
        return Decoded<THxCommandListSessionHisto>(p, [](auto& c) { return c.GetSessions(); });
    };
    // This command needs its Data set before it runs, so it cannot go through Decoded. The buffer
    // is empty, as the reply under test does not depend on it, and is declared before the command
    // so that it is destroyed after it.
    const TDecoder importModels = [this](const QString& p) {
        QBuffer file;
        file.open(QIODevice::ReadOnly);
        THxCommandPrepareImport command;
        command.Data = &file;
        RunOk(command, p);
        // Braces evaluate their values from left to right, so GetModels has run by the time
        // DecodeError is copied.
        return TDecoded{command.GetModels() != nullptr, command.DecodeError};
    };
    // Builds the full expected text: wrongRoot("X", "Users") ends in "root element <X> where
    // <Users> belongs."
    const auto wrongRoot = [](const char* found, const char* expected) {
        return QStringLiteral("Invalid server reply: root element <%1> where <%2> belongs.")
            .arg(QLatin1String(found), QLatin1String(expected));
    };
    // Some payloads begin with "1" and a tab, others with the root itself; the expected error is
    // of the same form for both. In the row with <Item> followed by <Model>, the good first item
    // must not come back as a partial list. The row of 900 campaigns stays at 100 attributes an
    // element, below the limit of 256, so the total of 90,000 is what has to trigger the second
    // error.
    const struct {
        const char* Name;
        TDecoder Decode;
        QString Payload;
        QString Error;
    } cases[] = {
        {"a user item of another name", Users(), QStringLiteral("1\t<Users><X/></Users>"),
         QStringLiteral("Invalid server reply: element <X> in <Users> where <Item> belongs.")},
        {"a model item of another name", Models(),
         QStringLiteral("<Models><Item><MId>1</MId></Item><Model><MId>2</MId></Model></Models>"),
         QStringLiteral("Invalid server reply: element <Model> in <Models> where <Item> belongs.")},
        {"users under another root", Users(), QStringLiteral("1\t<X/>"), wrongRoot("X", "Users")},
        {"models under another root", Models(), QStringLiteral("<Users/>"), wrongRoot("Users", "Models")},
        {"default messages under another root", defaultMessages, QStringLiteral("<Error>busy</Error>"),
         wrongRoot("Error", "Messages")},
        {"messages under another root", messages, QStringLiteral("1\t<Models/>"), wrongRoot("Models", "Messages")},
        {"actions under another root", actions, QStringLiteral("<Runs/>"), wrongRoot("Runs", "Actions")},
        {"runs under another root", runs, QStringLiteral("<Actions/>"), wrongRoot("Actions", "Runs")},
        {"campaigns under another root", Campaigns(), QStringLiteral("<Pollings/>"),
         wrongRoot("Pollings", "Campaigns")},
        {"pollings under another root", pollings, QStringLiteral("<Campaigns/>"),
         wrongRoot("Campaigns", "Pollings")},
        {"sessions under another root", sessions, QStringLiteral("<Users/>"), wrongRoot("Users", "Sessions")},
        {"import models under another root", importModels, QStringLiteral("<root/>"), wrongRoot("root", "Models")},
        // Items under a root of another name are a reply of another kind, whatever they hold.
        {"user items under another root", Users(),
         QStringLiteral("<Wrong><Item><UId>9</UId><Login>dan</Login></Item></Wrong>"), wrongRoot("Wrong", "Users")},
        {"model items under another root", Models(), QStringLiteral("1\t<Items><Item><MId>1</MId></Item></Items>"),
         wrongRoot("Items", "Models")},
        {"a user of 2,000 attributes", Users(),
         QStringLiteral("<Users><Item") + Attributes(2000) + QStringLiteral("/></Users>"), kTooMany},
        {"900 campaigns of 100 attributes", Campaigns(),
         QStringLiteral("<Campaigns>") + (QStringLiteral("<Campaign") + Attributes(100) + QStringLiteral("/>")).repeated(900)
             + QStringLiteral("</Campaigns>"),
         kTooMuch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TDecoded decoded = c.Decode(c.Payload);
        // Both checks are EXPECT, so a failing row does not keep the later rows from running.
        EXPECT_FALSE(decoded.Decoded);
        EXPECT_EQ(decoded.Error, c.Error);
    }
}

// Empty lists under their own roots still read.
TEST_F(HostileReplyTest, ListRepliesUnderTheirRootsStillRead)
{
    // Each pair has the same type, a decoder and a QString, which the braced list needs. This is
    // the counterpart of the test above: a decoder that refused whatever it got would pass there
    // and fail here.
    for (const auto& [decode, payload] :
         {std::pair{Users(), QStringLiteral("<Users/>")}, std::pair{Models(), QStringLiteral("1\t<Models/>")},
          std::pair{Campaigns(), QStringLiteral("<Campaigns/>")}}) {
        SCOPED_TRACE(payload.toStdString());
        const TDecoded decoded = decode(payload);
        EXPECT_TRUE(decoded.Decoded) << decoded.Error.toStdString();
    }
}

TEST_F(HostileReplyTest, ModelViewRefusesDtdsAndWideElements)
{
    // An empty Error marks the row whose message is not compared in full: there the error needs to
    // name the entity, a3, and no more. The row with a DTD alone declares no entity, so the
    // declaration itself has to be refused.
    const struct {
        const char* Name;
        QString Xml;
        QString Error;
    } cases[] = {
        {"nested entities in an attribute", NestedEntities(3, QStringLiteral("Model")), kDoctype},
        {"a DTD alone", QStringLiteral("<!DOCTYPE Model><Model><Id>4</Id></Model>"), kDoctype},
        {"2,000 attributes", QStringLiteral("<Model") + Attributes(2000) + QStringLiteral("><Id>4</Id></Model>"),
         kTooMany},
        {"an undeclared entity", QStringLiteral("<Model Name=\"&a3;\"><Id>4</Id></Model>"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        THxCommandViewModel command(4);
        // The document comes after "1" and a tab, so the prefix has to be taken off before the XML
        // is parsed.
        RunOk(command, QStringLiteral("1\t") + c.Xml);
        EXPECT_EQ(command.GetModel(), nullptr);
        if (c.Error.isEmpty())
            EXPECT_TRUE(command.DecodeError.contains(QLatin1String("a3"))) << command.DecodeError.toStdString();
        else
            EXPECT_EQ(command.DecodeError, c.Error);
    }
}

// A document past the parser's limit on one text (10 MB of Base64), which the
// answer views decode while parsing as the model view does; any DTD is
// refused there for the same reason.
TEST_F(HostileReplyTest, AnswerViewsReadLargeDocumentsAndRefuseDtds)
{
    // 8,388,613 bytes become 11,184,820 characters of Base64: the file is below 10 MB, its text
    // above. The 5 extra bytes leave a remainder of 1 when divided by 3, so the text also ends in
    // two padding characters.
    QByteArray file(8 * 1024 * 1024 + 5, '\x41');
    // The seed is fixed, so each run sees the same bytes. The fill works in units of 4 bytes and
    // leaves the last byte at its first value, 0x41.
    QRandomGenerator(31).fillRange(reinterpret_cast<quint32*>(file.data()), file.size() / 4);
    THxCommandViewAnswer command(3);
    RunOk(command, QStringLiteral("<Answer><BlobName>big.qstx</BlobName><Data>") + QString::fromLatin1(file.toBase64())
                       + QStringLiteral("</Data></Answer>"));
    QString blobName;
    const auto document = command.GetDocument(blobName);
    ASSERT_NE(document, nullptr) << command.DecodeError.toStdString();
    EXPECT_EQ(blobName, QStringLiteral("big.qstx"));
    // Compared as a bool, so that a mismatch does not print megabytes of bytes.
    EXPECT_TRUE(document->data() == file);

    // The same command runs again, so the document of the first reply must not come back for the
    // second.
    RunOk(command, NestedEntities(3, QStringLiteral("Answer")));
    EXPECT_EQ(command.GetDocument(blobName), nullptr);
    EXPECT_EQ(command.DecodeError, kDoctype);
}

} // namespace
