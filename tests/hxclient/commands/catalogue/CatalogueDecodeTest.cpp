// The decoders of the replies: canned payloads with the cuts each decoder
// makes, the edge cases of their fields, and broken replies, which give none
// with a reason and never half an object.

#include "CatalogueFixture.h"

#include "hxclient/commands/HxActionCommands.h"
#include "hxclient/commands/HxInsertCommands.h"
#include "hxclient/commands/HxListCommands.h"
#include "hxclient/commands/HxOtherCommands.h"
#include "hxclient/commands/HxViewCommands.h"
#include "hxclient/commands/HxReplyDecoders.h"
#include "hxclient/xml/HxXmlUtils.h"
#include "hxclient/actions/HxActionExecItem.h"
#include "hxclient/actions/HxActionExecSQL.h"
#include "hxclient/actions/HxActionFactory.h"
#include "hxclient/actions/HxActionList.h"
#include "hxclient/objects/HxAnswer.h"
#include "hxclient/objects/HxCampagne.h"
#include "hxclient/objects/HxClientMetadata.h"
#include "hxclient/objects/HxEntity.h"
#include "hxclient/objects/HxGroup.h"
#include "hxclient/objects/HxPolling.h"
#include "hxclient/objects/HxCompartment.h"
#include "hxclient/objects/HxMessage.h"
#include "hxclient/objects/HxModel.h"
#include "hxclient/objects/HxUserList.h"

#include "common/base/FloatText.h"
#include "common/text/FormatDateTime.h"

#include <QFile>

#include <functional>

namespace {

// One model document used by several tests. Its Data is base64 in a CDATA section: UVNUWA==
// decodes to the four bytes QSTX. The same text serves as a good payload, as a bad one where a
// leading field is required, and cut in half as unfinished XML.
const QString kModelXml = QStringLiteral(
    "<Model><Id>3</Id><Name>Survey</Name><Type>1</Type><Data><![CDATA[UVNUWA==]]></Data>"
    "<Messages><Message Id=\"5\" Type=\"0\" Name=\"Launch\"><Subject>Hi</Subject></Message></Messages></Model>");
// One item of Type 0 and one of Type 1, so the unfiltered list has two entries while GetModels(1)
// has one.
const QString kModelListXml = QStringLiteral(
    "<Models><Item><MId>1</MId><Name>A</Name><Type>0</Type></Item>"
    "<Item><MId>2</MId><Name>B</Name><Type>1</Type></Item></Models>");

// Reads a sample reply from the data folder of the given test directory, as UTF-8. HX_SOURCE_DIR
// must be a string literal, because it is joined to the path by literal concatenation.
QString TestFile(const char* name, const char* folder = "objects")
{
    QFile file(QStringLiteral(HX_SOURCE_DIR "/tests/hxclient/") + QLatin1String(folder) + QStringLiteral("/data/")
               + QLatin1String(name));
    // EXPECT rather than ASSERT, since a fatal assertion needs a function that returns void. When
    // the file does not open, the failure is recorded and an empty string is returned, so the
    // calling test goes on and fails again in its decoder.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

// These three list decoders take the XML alone or after one TAB-ended field. The third lead, a
// bare TAB, is an empty field: it too must be cut, or the XML would start with a stray separator.
TEST_F(CatalogueTest, ListPayloadsDecodeWithOrWithoutLeadingField)
{
    for (const QString& lead : {QString(), QStringLiteral("2\t"), QStringLiteral("\t")}) {
        SCOPED_TRACE(lead.toStdString());
        THxCommandListModel models;
        RunOk(models, lead + kModelListXml);
        const auto all = models.GetModels();
        // ASSERT stops the test before the null list is dereferenced below, and the decoder's own
        // reason is printed with the failure. The same pattern is used after most decoders here.
        ASSERT_NE(all, nullptr) << models.DecodeError.toStdString();
        ASSERT_EQ(all->Count(), 2);
        EXPECT_EQ(all->GetItem(1)->Id, 2);
        EXPECT_EQ(all->GetItem(1)->Name, QStringLiteral("B"));
        // A second decode of the same reply: decoding does not use the response up, so the list
        // can be asked for again with another argument.
        const auto restitutions = models.GetModels(1);
        ASSERT_NE(restitutions, nullptr);
        EXPECT_EQ(restitutions->Count(), 1);

        THxCommandListUser users;
        RunOk(users, lead + QStringLiteral("<Users><Item><UId>9</UId><Login>dan</Login></Item></Users>"));
        const auto userList = users.GetUsers();
        ASSERT_NE(userList, nullptr) << users.DecodeError.toStdString();
        ASSERT_EQ(userList->Count(), 1);
        EXPECT_EQ(userList->GetItem(0)->Login, QStringLiteral("dan"));

        THxCommandListMessages messages;
        RunOk(messages, lead + QStringLiteral("<Messages><Item><Id>4</Id><Name>M</Name><Type>2</Type>"
                                              "<ModelId>8</ModelId><ModelName>Survey</ModelName></Item></Messages>"));
        const auto messageList = messages.GetMessages();
        ASSERT_NE(messageList, nullptr) << messages.DecodeError.toStdString();
        ASSERT_EQ(messageList->Count(), 1);
        EXPECT_EQ(messageList->GetItem(0)->ModelId, 8);
    }
}

TEST_F(CatalogueTest, DefaultMessagesAreTheWholePayload)
{
    // This decoder hands the payload to the XML parser from its first character, unlike the list
    // decoders above, which accept a field before the document.
    const QString xml = QStringLiteral("<Messages><Message Id=\"5\" Type=\"0\" Name=\"Launch\"/></Messages>");
    THxCommandListDefaultMessage command;
    RunOk(command, xml);
    const auto messages = command.GetMessages();
    ASSERT_NE(messages, nullptr) << command.DecodeError.toStdString();
    ASSERT_EQ(messages->Count(), 1);
    EXPECT_EQ(messages->GetItem(0)->Name, QStringLiteral("Launch"));
    // A leading field is not cut here: it makes the payload no XML at all.
    RunOk(command, QStringLiteral("1\t") + xml);
    EXPECT_EQ(command.GetMessages(), nullptr);
    EXPECT_FALSE(command.DecodeError.isEmpty());
}

TEST_F(CatalogueTest, ModelViewNeedsItsLeadingField)
{
    // The id is larger than 32 bits can hold, so a decoder that narrowed it would fail the last
    // check of this test, where the document has no Id and the command's own is used.
    THxCommandViewModel command(9000000001LL);
    RunOk(command, QStringLiteral("rights\t") + kModelXml);
    const auto model = command.GetModel();
    ASSERT_NE(model, nullptr) << command.DecodeError.toStdString();
    EXPECT_EQ(model->Id, 3); // the document's own id wins over the command's
    EXPECT_EQ(model->Name, QStringLiteral("Survey"));
    ASSERT_TRUE(model->Data.has_value());
    EXPECT_EQ(*model->Data, QByteArray("QSTX"));
    EXPECT_EQ(model->Messages.Count(), 1);

    // Without a TAB there is no field to cut, and the decoder refuses the reply although the XML
    // itself is well formed.
    RunOk(command, kModelXml);
    EXPECT_EQ(command.GetModel(), nullptr);
    EXPECT_FALSE(command.DecodeError.isEmpty());

    // A model with neither Id nor Data still decodes: the id falls back to the one the command was
    // made with, and Data stays without a value, which is not the same as an empty file.
    RunOk(command, QStringLiteral("x\t<Model><Name>No id</Name></Model>"));
    const auto withoutId = command.GetModel();
    ASSERT_NE(withoutId, nullptr);
    EXPECT_EQ(withoutId->Id, 9000000001LL);
    EXPECT_FALSE(withoutId->Data.has_value());
}

TEST_F(CatalogueTest, ModelWithoutRightsReadsItsFileOnlyWhenAsked)
{
    // Both passes get the same payload, which contains a Data element, so the difference in the
    // result comes from WithData alone: 0 leaves the optional unset, 1 fills it.
    for (const unsigned char withData : {0, 1}) {
        THxCommandViewModelNoRights command(4);
        command.WithData = withData;
        RunOk(command, kModelXml);
        const auto model = command.GetModel();
        ASSERT_NE(model, nullptr) << command.DecodeError.toStdString();
        EXPECT_EQ(model->Data.has_value(), withData == 1);
    }
}

TEST_F(CatalogueTest, AnswerDocumentsDecodeTheirBase64)
{
    // The four commands are reached through THxCommandViewAnswer pointers, so one GetDocument
    // check covers them all. The std::function converts the pointer each lambda returns to the
    // common base type.
    const std::function<std::unique_ptr<THxCommandViewAnswer>()> makers[] = {
        [] { return std::make_unique<THxCommandViewAnswer>(1); },
        [] { return std::make_unique<THxCommandViewAnswerForModif>(1); },
        [] { return std::make_unique<THxCommandViewQstEnvoye>(1); },
        [] { return std::make_unique<THxCommandViewQstEnvoyeForModif>(1); },
    };
    for (const auto& make : makers) {
        const auto command = make();
        SCOPED_TRACE(command->GetCode());
        // The base64 stands between line breaks, as an indented document would hold it: white
        // space around the data must not make it invalid. The blank inside the blob's name, on the
        // other hand, has to be kept.
        RunOk(*command, QStringLiteral("<Answer><BlobName>a b.qstx</BlobName><Data>\n UVNUWA==\n</Data></Answer>"));
        // The old value shows that GetDocument writes the name itself; if it left the variable
        // alone, the comparison below would see "stale".
        QString blobName = QStringLiteral("stale");
        const auto stream = command->GetDocument(blobName);
        ASSERT_NE(stream, nullptr) << command->DecodeError.toStdString();
        EXPECT_EQ(blobName, QStringLiteral("a b.qstx"));
        // The stream is read without being opened or rewound here, so the decoder has to return it
        // open and standing at its first byte.
        EXPECT_EQ(stream->readAll(), QByteArray("QSTX"));
    }
}

TEST_F(CatalogueTest, LogsAreTheTextChild)
{
    // Each payload goes through both log commands. XML turns the CR LF pair into a single LF,
    // while the reference &#13; survives as a real CR, hence "started\nended\r". The action log
    // drops one leading blank that the polling log keeps, and no more than one: two blanks before
    // "two" leave one.
    const struct {
        const char* Payload;
        const char* Polling;
        const char* ActionLog;
    } cases[] = {
        {"<Log><Text> started\r\nended&#13;</Text></Log>", " started\nended\r", "started\nended\r"},
        // An external entity is never loaded: a log may be longer than the
        // parser's usual bound, and such a document may declare no type.
        {"<!DOCTYPE Log [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><Log><Text>a&e;</Text></Log>", "", ""},
        {"<Log><Text>  two</Text></Log>", "  two", " two"},
        {"<Log/>", "", ""},
        {"<Log><Text>cut", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Payload);
        THxCommandViewPolling polling(1);
        RunOk(polling, QString::fromLatin1(c.Payload));
        EXPECT_EQ(polling.GetText(), QString::fromLatin1(c.Polling));
        THxCommandViewActionLog log(1);
        RunOk(log, QString::fromLatin1(c.Payload));
        EXPECT_EQ(log.GetText(), QString::fromLatin1(c.ActionLog));
    }
}

// A log's text is decoded while the reply is parsed: whatever the element
// holds around it, the text is the one the tree gives the element.
TEST_F(CatalogueTest, LogsDecodedOnTheWayAreTheTreesText)
{
    // The byte order mark character, put at the start, in the middle and at the end of a text in
    // the cases below.
    const QString bom(QChar(0xFEFF));
    // Each turn adds characters of 2, 3, 4 and 1 bytes in UTF-8, 10 bytes in all, so the text is
    // 400,000 bytes long, or 200,000 UTF-16 units. If it is decoded in pieces, cuts are likely to
    // fall inside a character or between the two halves of a surrogate pair.
    QString wide;
    for (int i = 0; i < 40000; ++i)
        wide += QStringLiteral("\u00e9\u20ac") + QString::fromUcs4(U"\U0001F600") + QString::number(i % 10);
    // The rules the cases pin down: plain text and CDATA are joined; comments, processing
    // instructions and the text of inner elements are left out; the first Text directly under the
    // root wins, whatever its prefix. A byte order mark is dropped at the start of a text or CDATA
    // piece but kept elsewhere, so the mark before "c" goes and the one after it stays.
    const struct {
        QString Payload;
        QString Text;
    } cases[] = {
        {QStringLiteral("<Log><Text>a<![CDATA[<b>]]>c&lt;</Text></Log>"), QStringLiteral("a<b>c<")},
        {QStringLiteral("<Log><Text>a<!--x-->b<i>no</i>c<?p i?>d</Text></Log>"), QStringLiteral("abcd")},
        {QStringLiteral("<Log><x><Text>inner</Text></x><Text>first</Text><Text>second</Text></Log>"),
         QStringLiteral("first")},
        {QStringLiteral("<Log xmlns:p=\"urn:p\"><p:Text>named</p:Text></Log>"), QStringLiteral("named")},
        {QStringLiteral("<Log><Text>") + bom + QStringLiteral("a<![CDATA[") + bom + QStringLiteral("b]]>") + bom
             + QStringLiteral("c") + bom + QStringLiteral("</Text></Log>"),
         QStringLiteral("abc") + bom},
        {QStringLiteral("<Log><Text><![CDATA[c]]>d</Text></Log>"), QStringLiteral("cd")},
        {QStringLiteral("<Log><Text></Text></Log>"), QString()},
        {QStringLiteral("<Log><Text>") + wide + QStringLiteral("</Text></Log>"), wide},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Payload.left(80).toStdString());
        THxCommandViewPolling polling(1);
        RunOk(polling, c.Payload);
        // GetText comes before the look at DecodeError because it is the call that sets it. For
        // the case with an empty Text element, the empty reason is what tells an empty log from
        // one that failed to decode.
        const QString text = polling.GetText();
        EXPECT_TRUE(polling.DecodeError.isEmpty()) << polling.DecodeError.toStdString();
        EXPECT_EQ(text, c.Text);
        // The expected text is also checked against the tree: the same payload is parsed in full
        // and its Text child read from there, so the two ways of reading cannot drift apart
        // unnoticed.
        EXPECT_EQ(text, ChildText(ParseReplyXml(c.Payload)->DocumentElement(), u"Text"));
    }
}

// A whole log is one text: past the parser's usual bound (10 MB) it still
// decodes; a reply that does not decode says so rather than give an empty log.
TEST_F(CatalogueTest, LogsLongerThanTenMegabytesDecodeAndBrokenOnesSaySo)
{
    // 11 * 1024 * 1024 is 11,534,336 characters of one byte each, which puts the single text node
    // past the 10 MB bound by itself.
    const QString text = QString(11 * 1024 * 1024, u'x');
    THxCommandViewActionLog log(1);
    // The blank after the opening tag is the one an action log drops, so the size that comes back
    // is exactly that of the text. The polling log below keeps its blanks and is therefore sent
    // without one.
    RunOk(log, QStringLiteral("<Log><Text> ") + text + QStringLiteral("</Text></Log>"));
    EXPECT_EQ(log.GetText().size(), text.size());
    EXPECT_TRUE(log.DecodeError.isEmpty()) << log.DecodeError.toStdString();
    THxCommandViewPolling polling(1);
    RunOk(polling, QStringLiteral("<Log><Text>") + text + QStringLiteral("</Text></Log>"));
    EXPECT_EQ(polling.GetText().size(), text.size());

    // A fresh command, so neither the text nor the reason can be left over from the long log. The
    // text comes back empty rather than as "cut", the part that was already read when the document
    // ended.
    THxCommandViewActionLog cut(1);
    RunOk(cut, QStringLiteral("<Log><Text>cut"));
    EXPECT_EQ(cut.GetText(), QString());
    EXPECT_FALSE(cut.DecodeError.isEmpty());
}

TEST_F(CatalogueTest, MessageViewGivesTheMessageAndItsModel)
{
    // The reply holds the message and its model side by side under one root. GetMessage returns
    // the first and gives the second through its parameter. The model's Data is in the payload but
    // is not read, which the check on has_value below pins down.
    THxCommandViewMessage command(5);
    RunOk(command, QStringLiteral("<R><Message Id=\"5\" Type=\"3\" Name=\"Late\"><Subject>S</Subject></Message>")
                       + kModelXml + QStringLiteral("</R>"));
    std::unique_ptr<THxModel> model;
    const auto message = command.GetMessage(model);
    ASSERT_NE(message, nullptr) << command.DecodeError.toStdString();
    EXPECT_EQ(message->Name, QStringLiteral("Late"));
    EXPECT_EQ(message->Type, 3);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->Name, QStringLiteral("Survey"));
    EXPECT_FALSE(model->Data.has_value());

    // A broken model frees the message read before it.
    RunOk(command, QStringLiteral("<R><Message Id=\"5\" Type=\"3\" Name=\"Late\"/><Model><Id>x</Id></Model></R>"));
    // The variable still owns the Survey model from the first decode, so the null checked next
    // shows that a failing call clears the caller's pointer instead of leaving an old model beside
    // a null message.
    EXPECT_EQ(command.GetMessage(model), nullptr);
    EXPECT_EQ(model, nullptr);
}

TEST_F(CatalogueTest, RunStatusReadsTheFieldsThatATabFollows)
{
    // A field counts once a TAB ends it: "2" alone leaves State at 0, "2\t" sets it to 2, and in
    // "3\t17\t1" the warning is not taken. What follows the third TAB is the text, further TABs
    // included. An unreadable field undoes the ones before it: "1\t2\ty\tt" gives back State 0 and
    // ErrorCode -1, not 1 and 2.
    const struct {
        const char* Payload;
        bool Ok;
        int State;
        int ErrorCode;
        bool Warning;
        const char* Text;
    } cases[] = {
        {"2", true, 0, -1, false, ""},
        {"2\t", true, 2, -1, false, ""},
        {"3\t17\t", true, 3, 17, false, ""},
        {"3\t17\t1", true, 3, 17, false, ""},
        {"5\t0\t1\tdiag\tmore", true, 5, 0, true, "diag\tmore"},
        {"1\t-1\t0\t", true, 1, -1, false, ""},
        {"x\t1\t0\tt", false, 0, -1, false, ""},
        {"1\t2\ty\tt", false, 0, -1, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Payload);
        THxCommandGetExeActionStatus command(1);
        RunOk(command, QString::fromLatin1(c.Payload));
        TAcsResult result;
        // Cases that carry no text expect an empty one, so GetResult must reset the caller's
        // structure and not merely fill in the fields it finds.
        result.Text = QStringLiteral("stale");
        EXPECT_EQ(command.GetResult(result), c.Ok);
        EXPECT_EQ(command.DecodeError.isEmpty(), c.Ok);
        EXPECT_EQ(result.State, c.State);
        EXPECT_EQ(result.ErrorCode, c.ErrorCode);
        EXPECT_EQ(result.HasWarning, c.Warning);
        EXPECT_EQ(result.Text, QString::fromLatin1(c.Text));
        EXPECT_EQ(result.IsError(), c.State == 3);
        EXPECT_EQ(result.IsDiagnostic(), c.State == 5);
    }
    // A reply with the status ERR is a different matter from a malformed payload: GetResult has
    // successful execution as its precondition and throws, where the bad fields above made it
    // return false. Callers have to check for success first.
    THxCommandGetExeActionStatus failed(1);
    Run(failed, QStringLiteral("ERR\t12\tno"));
    TAcsResult result;
    EXPECT_THROW(failed.GetResult(result), EAssertionFailed);
}

TEST_F(CatalogueTest, NewIdsAreSigned64BitDecimals)
{
    // The id is either the whole payload or what follows one non-empty field: "x\t42" is read,
    // "\t42" and "x\t42\t1" are not. Hexadecimal, trailing letters and numbers beyond 64 bits are
    // conversion errors too. Because 0 marks an error in this table, a reply whose id is 0 cannot
    // be listed as a good case.
    const struct {
        const char* Payload;
        qint64 Id; // 0: a conversion error
    } cases[] = {
        {"42", 42},
        {"x\t42", 42},
        {"a b c\t-9000000000", -9000000000LL},
        {"\t42", 0},
        {"4a", 0},
        {"", 0},
        {"x\t", 0},
        {"$2A", 0},
        {"x\t42\t1", 0},
        {"99999999999999999999", 0},
    };
    // Each reader runs a new command on the payload and returns its id, so the same cases check
    // three commands that read the id by the same rules.
    const std::function<qint64(const QString&)> readers[] = {
        [&](const QString& payload) {
            THxCommandInsertModel c;
            // The command keeps a plain pointer to the model, which is needed when the request is
            // built. One static object serves all the calls and outlives each command.
            static THxModel model;
            c.Model = &model;
            RunOk(c, payload);
            return c.GetNewId();
        },
        [&](const QString& payload) {
            THxCommandCopyAction c(1);
            RunOk(c, payload);
            return c.GetNewId();
        },
        [&](const QString& payload) {
            THxCommandQstRestitActionFromLancement c(1);
            RunOk(c, payload);
            return c.GetNewId();
        },
    };
    for (const auto& read : readers) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Payload);
            if (c.Id == 0)
                EXPECT_THROW(read(QString::fromLatin1(c.Payload)), EConvertError);
            else
                EXPECT_EQ(read(QString::fromLatin1(c.Payload)), c.Id);
        }
    }
}

TEST_F(CatalogueTest, MetadataIsTheWholePayload)
{
    // No field is cut from this reply: the file is sent as it stands and decodes, and with "x\t"
    // before it the decode fails.
    THxCommandGetDbModelAndMetadata command(1);
    RunOk(command, TestFile("metadata_seven_compartments.xml"));
    std::unique_ptr<THxClientMetadata> metadata;
    ASSERT_TRUE(command.GetResult(metadata)) << command.DecodeError.toStdString();
    ASSERT_NE(metadata, nullptr);
    ASSERT_NE(metadata->Model, nullptr);
    EXPECT_EQ(metadata->Model->Name, QStringLiteral("Survey"));
    EXPECT_TRUE(metadata->HasPublishURL);

    RunOk(command, QStringLiteral("x\t") + TestFile("metadata_seven_compartments.xml"));
    // The pointer holds the metadata of the first decode at this point. The failing call must
    // return false and also empty it, so that old metadata is not taken for the answer to the new
    // request.
    EXPECT_FALSE(command.GetResult(metadata));
    EXPECT_EQ(metadata, nullptr);
}

TEST_F(CatalogueTest, ExportDataAndImportModels)
{
    // The parameters and, further down, the import file are there for the requests; the decoders
    // look at the reply alone. The commands hold pointers to them, so these locals have to live as
    // long as the commands are run.
    THxCommandExport exportCommand;
    HxOtherCommands::THxExportParams params;
    exportCommand.ExportParams = &params;
    RunOk(exportCommand, QStringLiteral("<Export><Data><![CDATA[UEsDBA==]]></Data></Export>"));
    const auto data = exportCommand.GetData();
    ASSERT_NE(data, nullptr) << exportCommand.DecodeError.toStdString();
    // UEsDBA== is the base64 of the bytes 50 4B 03 04, so the comparison also covers bytes that
    // are not printable text.
    EXPECT_EQ(data->data(), QByteArray("PK\x03\x04"));

    QBuffer file;
    file.open(QIODevice::ReadOnly);
    THxCommandPrepareImport prepare;
    prepare.Data = &file;
    for (const QString& lead : {QString(), QStringLiteral("ok\t")}) {
        // Here the id and type are attributes and the name is the element's text, with &amp;
        // decoded. The second id does not fit in 32 bits.
        RunOk(prepare, lead + QStringLiteral("<Models><M MId=\"7\" Type=\"1\">Report</M>"
                                             "<M MId=\"9000000000\" Type=\"0\">Survey &amp; co</M></Models>"));
        const auto models = prepare.GetModels();
        ASSERT_NE(models, nullptr) << prepare.DecodeError.toStdString();
        ASSERT_EQ(models->Count(), 2);
        EXPECT_EQ(models->GetItem(0)->Id, 7);
        EXPECT_EQ(models->GetItem(0)->Type, 1);
        EXPECT_EQ(models->GetItem(0)->Name, QStringLiteral("Report"));
        EXPECT_EQ(models->GetItem(1)->Id, 9000000000LL);
        EXPECT_EQ(models->GetItem(1)->Name, QStringLiteral("Survey & co"));
    }
    // The first model is complete and the second has no MId. One bad entry refuses the whole list:
    // the caller gets null and a reason, not a list with one model.
    RunOk(prepare, QStringLiteral("<Models><M MId=\"7\" Type=\"1\">A</M><M Type=\"1\">B</M></Models>"));
    EXPECT_EQ(prepare.GetModels(), nullptr);
    EXPECT_FALSE(prepare.DecodeError.isEmpty());
}

TEST_F(CatalogueTest, CompartmentSqlIsBase64TextSplitIntoLines)
{
    // CR LF, a lone CR and a lone LF each end a line, and a break at the very end opens no further
    // line. So "a\rb\n\nc" gives a, b, an empty line and c; "\n" gives one empty line; an empty
    // text gives no lines at all, yet still a list and not null.
    const struct {
        QByteArray Text;
        QStringList Lines;
    } cases[] = {
        {"SELECT 1;\r\nSELECT 'é';\n", {"SELECT 1;", "SELECT 'é';"}},
        {"a\rb\n\nc", {"a", "b", "", "c"}},
        {"", {}},
        {"\n", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        THxCommandGetCompartmentSQL command;
        // The compartment and the model id are set for the request. The SQL comes from the reply
        // and is compared through the list GetSQL returns.
        THxCompartment compartment;
        command.ModelId = 1;
        command.Compartment = &compartment;
        RunOk(command, QStringLiteral("<SQL>") + QString::fromLatin1(c.Text.toBase64()) + QStringLiteral("</SQL>"));
        const auto lines = command.GetSQL();
        ASSERT_NE(lines, nullptr) << command.DecodeError.toStdString();
        EXPECT_EQ(*lines, c.Lines);
    }
}

// Gives the user's display settings values that differ from the server's way of writing: dates as
// yyyy-MM-dd and a decimal point. A cell that was merely copied from the reply would then be seen
// at once. The settings are global to the process, so they are put back after each test.
class TableDataTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        // Saved before anything is changed. The copy made next keeps the fields that are not set
        // here, such as the time separator, as they were.
        m_saved = GetGlobalFormatSettings();
        TFormatSettings user = m_saved;
        user.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
        user.DateSeparator = u'-';
        user.LongTimeFormat = QStringLiteral("HH:mm:ss");
        user.DecimalSeparator = u'.';
        SetGlobalFormatSettings(user);
    }
    void TearDown() override
    {
        SetGlobalFormatSettings(m_saved);
        CatalogueTest::TearDown();
    }
    TFormatSettings m_saved;
};

// Three lines of different lengths under four columns: four cells, two cells and none. The Skip
// element between the columns is not one of them and must not shift the cells against their types.
// Cells use the server's writing, with day first and a decimal comma, and N carries a cell's flag.
const QString kTableXml = QStringLiteral(
    "<Data><Table><Column Name=\"When\" Type=\"System.DateTime\"/><Skip/>"
    "<Column Name=\"Amount\" Type=\"System.Decimal\"/><Column Name=\"Rate\" Type=\"System.Double\"/>"
    "<Column Name=\"Label\" Type=\"System.String\"/></Table>"
    "<Lines><L><C>31/03/2026 14:05:00</C><C>1234,5</C><C>abc</C><C N=\"1\"></C></L>"
    "<L><C>31/03/2026</C><C N=\"0\">-0,25</C></L><L/></Lines></Data>");

TEST_F(TableDataTest, CellsAreConvertedForDisplay)
{
    THxCommandViewTableData command;
    // The field before the XML is the total number of rows, which can be far larger than the
    // number of lines sent: 1234 here against three.
    RunOk(command, QStringLiteral("1234\t") + kTableXml);
    const auto data = command.GetTableData();
    ASSERT_NE(data, nullptr) << command.DecodeError.toStdString();
    EXPECT_EQ(command.TotalCount, 1234);
    ASSERT_EQ(data->Columns.Count(), 4);
    EXPECT_EQ(data->Columns.GetItem(0)->Name, QStringLiteral("When"));
    EXPECT_TRUE(data->Columns.GetItem(0)->IsDate);
    EXPECT_TRUE(data->Columns.GetItem(1)->IsNumber);
    EXPECT_TRUE(data->Columns.GetItem(2)->IsNumber);
    EXPECT_FALSE(data->Columns.GetItem(3)->IsDate || data->Columns.GetItem(3)->IsNumber);
    // The empty L element still counts as a line. Short lines are not filled up to the number of
    // columns, so code that goes through the cells has to use the line's own size.
    ASSERT_EQ(data->Lines.Count(), 3);
    const auto& first = data->Lines.GetItem(0)->Cells;
    ASSERT_EQ(first.size(), 4u);
    // The column's type picks the conversion: the text is read with the server's settings and
    // written with the user's, so 31/03/2026 14:05:00 becomes 2026-03-31 14:05:00 and 1234,5
    // becomes 1234.5. A date sent without a time, as in the second line, is shown without one.
    EXPECT_EQ(first[0].Text, QStringLiteral("2026-03-31 14:05:00"));
    EXPECT_EQ(first[1].Text, QStringLiteral("1234.5"));
    EXPECT_EQ(first[2].Text, QStringLiteral("abc")); // not a number: as sent
    EXPECT_EQ(first[3].Text, QString());
    EXPECT_EQ(first[3].Flag, 1);
    EXPECT_EQ(first[0].Flag, 0);
    const auto& second = data->Lines.GetItem(1)->Cells;
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].Text, QStringLiteral("2026-03-31"));
    EXPECT_EQ(second[1].Text, QStringLiteral("-0.25"));
    EXPECT_EQ(second[1].Flag, 0);
    EXPECT_TRUE(data->Lines.GetItem(2)->Cells.empty());
}

TEST_F(TableDataTest, CountIsOptionalAndRowsMayNotOutgrowTheColumns)
{
    THxCommandViewTableData command;
    // Without a count the reply still decodes and TotalCount is 0, so 0 does not mean that there
    // are no rows.
    RunOk(command, kTableXml);
    ASSERT_NE(command.GetTableData(), nullptr);
    EXPECT_EQ(command.TotalCount, 0);

    // With no Table element there are no columns to put cells under, and the line in the payload
    // is not read either. The result is an empty table, not a failure.
    RunOk(command, QStringLiteral("5\t<Data><Lines><L><C>1</C></L></Lines></Data>"));
    const auto withoutTable = command.GetTableData();
    ASSERT_NE(withoutTable, nullptr);
    EXPECT_EQ(withoutTable->Columns.Count(), 0);
    EXPECT_EQ(withoutTable->Lines.Count(), 0);

    // A row wider than its columns, a count that is no number, a negative count, and unfinished
    // XML. In the first and the last the count 7 is readable by itself, yet TotalCount must be 0
    // after the failure. The command is reused, so a count left from an earlier reply would show
    // as well.
    const char* broken[] = {
        "7\t<Data><Table><Column Name=\"A\"/></Table><Lines><L><C>1</C><C>2</C></L></Lines></Data>",
        "seven\t<Data/>",
        "-3\t<Data/>",
        "7\t<Data><Table>",
    };
    for (const char* payload : broken) {
        SCOPED_TRACE(payload);
        RunOk(command, QString::fromLatin1(payload));
        EXPECT_EQ(command.GetTableData(), nullptr);
        EXPECT_EQ(command.TotalCount, 0);
        EXPECT_FALSE(command.DecodeError.isEmpty());
    }
}

TEST_F(TableDataTest, FixedSettingsAreTheServerWriting)
{
    // SetUp has changed the global settings to other formats, so these values also show that the
    // fixed settings do not follow the user's. The null thousand separator means that numbers are
    // sent without grouping.
    const TFormatSettings& s = TableDataFormatSettings();
    EXPECT_EQ(s.ShortDateFormat, QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(s.DateSeparator, u'/');
    EXPECT_EQ(s.LongTimeFormat, QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(s.TimeSeparator, u':');
    EXPECT_TRUE(s.TimeAMString.isEmpty() && s.TimePMString.isEmpty());
    EXPECT_EQ(s.DecimalSeparator, u',');
    EXPECT_TRUE(s.ThousandSeparator.isNull());
    EXPECT_EQ(s.ListSeparator, u';');
}

// The answer table with its entities inside, as the answers reply holds them.
QString AnswersXml()
{
    const QString file = TestFile("answers_entities.xml");
    const qsizetype answersEnd = file.indexOf(QStringLiteral("</Answers>"));
    const qsizetype entities = file.indexOf(QStringLiteral("<Entities>"));
    // 11 is the length of the closing tag, which is thus part of the copied block. The result is
    // the Answers element without its end, then the Entities block, then the end tag again, so
    // that the entities become children of Answers.
    const qsizetype entitiesEnd = file.indexOf(QStringLiteral("</Entities>")) + 11;
    return file.mid(file.indexOf(QStringLiteral("<Answers>")), answersEnd - file.indexOf(QStringLiteral("<Answers>")))
           + file.mid(entities, entitiesEnd - entities) + QStringLiteral("</Answers>");
}

// The second model has no Project attribute, which is allowed. The tests below turn this reply
// into a bad one by replacing single values in it, so the exact spelling of MId="31" and of the
// HasPublishURL element matters.
const QString kGroupsReply = QStringLiteral(
    "<R><Groups><Group GId=\"7\" Rights=\"0\"><Name>A</Name></Group></Groups>"
    "<MetaData><HasPublishURL>1</HasPublishURL></MetaData>"
    "<Models><M MId=\"30\" Type=\"1\" Project=\"P\">Survey</M><M MId=\"31\" Type=\"0\">Other</M></Models></R>");

// Adds nothing to its base; it gives these tests a suite name of their own.
class ActionsDecodeTest : public CatalogueWithActionsTest {};

TEST_F(ActionsDecodeTest, ListsCutTheirLeadingField)
{
    // The five lists follow the same rule as the model list: the XML may stand alone or after one
    // field. The payloads are sample files, so for most of them a non-empty list is enough here.
    for (const QString& lead : {QString(), QStringLiteral("3\t")}) {
        SCOPED_TRACE(lead.toStdString());
        THxCommandListAction actions;
        RunOk(actions, lead + TestFile("action_list.xml", "actions"));
        const auto actionList = actions.GetActions();
        ASSERT_NE(actionList, nullptr) << actions.DecodeError.toStdString();
        ASSERT_GT(actionList->Count(), 0);
        EXPECT_EQ(actionList->GetItem(0)->Id, 11);

        THxCommandListActionExecStatus runs;
        RunOk(runs, lead + TestFile("action_runs.xml", "actions"));
        const auto runList = runs.GetExecItems();
        ASSERT_NE(runList, nullptr) << runs.DecodeError.toStdString();
        EXPECT_GT(runList->Count(), 0);

        THxCommandListCampagne campaigns;
        RunOk(campaigns, lead + TestFile("campaigns.xml"));
        const auto campaignList = campaigns.GetCampaigns();
        ASSERT_NE(campaignList, nullptr) << campaigns.DecodeError.toStdString();
        ASSERT_GT(campaignList->Count(), 0);
        EXPECT_EQ(campaignList->GetItem(0)->ModelId, 12);

        THxCommandListPolling pollings;
        RunOk(pollings, lead + TestFile("pollings.xml"));
        const auto pollingList = pollings.GetPollings();
        ASSERT_NE(pollingList, nullptr) << pollings.DecodeError.toStdString();
        EXPECT_GT(pollingList->Count(), 0);

        THxCommandListSessionHisto sessions;
        RunOk(sessions, lead + TestFile("sessions.xml"));
        const auto sessionList = sessions.GetSessions();
        ASSERT_NE(sessionList, nullptr) << sessions.DecodeError.toStdString();
        EXPECT_GT(sessionList->Count(), 0);
    }
}

TEST_F(CatalogueTest, AnswersCutTheirFirstTwoFields)
{
    const QString xml = AnswersXml();
    // Exactly two fields are cut, whether they are empty or not. A TAB is put after the Columns
    // tag, so with the lead "a\t" the second cut lands there and takes the start of the document
    // with it. With two real fields before the XML, the same TAB is plain white space in the
    // document.
    for (const QString& lead : {QStringLiteral("a\tb\t"), QStringLiteral("\t\t"), QStringLiteral("a\t")}) {
        SCOPED_TRACE(lead.toStdString());
        THxCommandListReponse command;
        // A TAB of the XML's own is a field separator too.
        RunOk(command, lead + QString(xml).replace(QStringLiteral("<Columns>"), QStringLiteral("<Columns>\t")));
        // The entities come back through this parameter beside the answers. On failure both must
        // be null, since entities without their answers would be half a result.
        std::unique_ptr<THxEntityList> entities;
        const auto answers = command.GetAnswers(entities);
        if (lead == QStringLiteral("a\t")) {
            // The second cut falls inside the XML.
            EXPECT_EQ(answers, nullptr);
            EXPECT_EQ(entities, nullptr);
            continue;
        }
        ASSERT_NE(answers, nullptr) << command.DecodeError.toStdString();
        EXPECT_GT(answers->Count(), 0);
        ASSERT_NE(entities, nullptr);
        EXPECT_GT(entities->Count(), 0);
    }
}

TEST_F(CatalogueTest, GroupsReplaceTheModelsAndReadTheMetadata)
{
    THxCommandListGroup command;
    RunOk(command, kGroupsReply);
    THxModelList models;
    // The model already in the list shows that a good reply replaces the content and does not add
    // to it: afterwards there are the models 30 and 31, and 99 is gone.
    models.Add(std::make_unique<THxModel>(99));
    THxClientMetadata metadata;
    const auto groups = command.GetGroups(models, metadata);
    ASSERT_NE(groups, nullptr) << command.DecodeError.toStdString();
    ASSERT_EQ(groups->Count(), 1);
    EXPECT_EQ(groups->GetItem(0)->Name, QStringLiteral("A"));
    ASSERT_EQ(models.Count(), 2);
    EXPECT_EQ(models.GetItem(0)->Id, 30);
    EXPECT_EQ(models.GetItem(0)->Type, 1);
    EXPECT_EQ(models.GetItem(0)->Name, QStringLiteral("Survey"));
    EXPECT_EQ(models.GetItem(0)->Project, QStringLiteral("P"));
    EXPECT_TRUE(metadata.HasPublishURL);

    // A broken model leaves the caller's list and metadata as they were.
    RunOk(command, QString(kGroupsReply).replace(QStringLiteral("MId=\"31\""), QStringLiteral("MId=\"x\""))
                       .replace(QStringLiteral("<HasPublishURL>1"), QStringLiteral("<HasPublishURL>0")));
    // The reply also says 0 for HasPublishURL. If the decoder wrote to the caller's objects before
    // the whole reply was read, the flag would have turned false or the list would have changed;
    // results are handed over once everything has decoded.
    EXPECT_EQ(command.GetGroups(models, metadata), nullptr);
    EXPECT_EQ(models.Count(), 2);
    EXPECT_TRUE(metadata.HasPublishURL);
}

TEST_F(CatalogueTest, UserRightsAreTheWholePayload)
{
    THxCommandViewUserRights command(3);
    RunOk(command, TestFile("user_rights.xml"));
    const auto mapping = command.GetMapping();
    ASSERT_NE(mapping, nullptr) << command.DecodeError.toStdString();
    EXPECT_EQ(mapping->Models.Count(), 3);
}

TEST_F(CatalogueTest, ViewActionReadsItsConfigurationAndSyncId)
{
    // The leading field is required here. A SyncActId that is absent or unreadable, such as 7x,
    // becomes 0 and the decode still succeeds. When the reply as a whole is refused, the action is
    // left untouched: its SyncActId stays at 5 and its SQL stays empty.
    const struct {
        const char* Payload;
        bool Ok;
        qint64 SyncActId;
    } cases[] = {
        {"x\t<R><Action><SQL>select 1</SQL></Action><Additional SyncActId=\"77\"/></R>", true, 77},
        {"x\t<R><Action><SQL>select 1</SQL></Action></R>", true, 0},
        {"x\t<R><Action><SQL>select 1</SQL></Action><Additional SyncActId=\"7x\"/></R>", true, 0},
        {"<R><Action><SQL>select 1</SQL></Action><Additional SyncActId=\"77\"/></R>", false, 5},
        {"x\t<R><Action><SQL>select 1</SQL></Action><Additional SyncActId=\"77\"/>", false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Payload);
        THxActionExecSQL action(4);
        action.SetMetadata(nullptr);
        // A start value that no payload contains and that is not 0, so that "set to 0" and "not
        // touched" can be told apart below.
        action.SyncActId = 5;
        THxCommandViewAction command(4);
        RunOk(command, QString::fromLatin1(c.Payload));
        EXPECT_EQ(command.GetAction(action), c.Ok);
        EXPECT_EQ(action.SyncActId, c.SyncActId);
        EXPECT_EQ(action.SQLConfig().SQL, c.Ok ? QStringLiteral("select 1") : QString());
    }
}

TEST_F(CatalogueTest, FirstActionIdMustBeANumberBeforeATab)
{
    THxCommandGetFirstAction command(3);
    // Has to be set before GetAction, because the reply does not say which kind of action it
    // holds: the decoder creates an object of this class. The static_cast below relies on it too.
    command.ActionClass = HxActionClassOf<THxActionExecSQL>();
    RunOk(command, QStringLiteral("42\t<Action><SQL>q</SQL></Action>"));
    const auto action = command.GetAction();
    ASSERT_NE(action, nullptr) << command.DecodeError.toStdString();
    EXPECT_EQ(action->Id, 42);
    EXPECT_EQ(action->GetActionType(), 5);
    EXPECT_EQ(static_cast<THxActionExecSQL&>(*action).SQLConfig().SQL, QStringLiteral("q"));

    // A bad id is thrown as a conversion error and not reported through DecodeError. "42" fails as
    // well, although it is a number, because no TAB ends it.
    for (const char* payload : {"x\t<Action/>", "42", "\t<Action/>", "4a\t<Action/>"}) {
        SCOPED_TRACE(payload);
        RunOk(command, QString::fromLatin1(payload));
        EXPECT_THROW(command.GetAction(), EConvertError);
    }
    // Once the id is good, a document that does not parse is reported the other way: null and a
    // reason. Callers of GetAction therefore have two kinds of failure to handle.
    RunOk(command, QStringLiteral("42\tnot xml"));
    EXPECT_EQ(command.GetAction(), nullptr);
    EXPECT_FALSE(command.DecodeError.isEmpty());
}

TEST_F(CatalogueTest, PreviewBlobIsTheDataChild)
{
    THxActionExecSQL action(4);
    THxCommandPreviewBlobAction command;
    command.Action = &action;
    RunOk(command, QStringLiteral("<Blob><Data>UVNUWA==</Data></Blob>"));
    const auto blob = command.GetBlob();
    ASSERT_NE(blob, nullptr) << command.DecodeError.toStdString();
    EXPECT_EQ(blob->readAll(), QByteArray("QSTX"));
}

// Every decoder that returns an object, fed broken replies: none, a reason,
// no leak (the sanitizer build checks that).
struct TDecoder {
    // Printed with the start of the reply when a check fails, as the loop below runs many replies
    // through one test.
    const char* Name;
    qint32 Code;
    // Runs the decoder on the command's reply; true when it gave something.
    std::function<bool(THxCommand&)> Decode;
    // Makes a new command, so that nothing one reply leaves behind can reach the next.
    std::function<std::unique_ptr<THxCommand>()> Make;
    // Payloads that are broken for this decoder in particular.
    QStringList Broken;
};

// Builds a table entry for one command class, which must have a default constructor: a temporary
// command supplies the code. The static_cast in the stored function is valid because Make creates
// the very same class, so Decode must be given commands from its own entry.
template <typename Command, typename Decode>
TDecoder Decoder(const char* name, Decode decode, QStringList broken = {})
{
    return TDecoder{name, Command().GetCode(),
                    [decode](THxCommand& c) { return decode(static_cast<Command&>(c)); },
                    [] { return std::unique_ptr<THxCommand>(std::make_unique<Command>()); }, broken};
}

// The table for the test of broken replies. Decoders that also fill a parameter count as having
// given something when that parameter is set, even if they return null; this is how half a result
// is caught. Commands that throw on a bad field, such as those with GetNewId, would not fit a loop
// that expects a return value and a reason.
std::vector<TDecoder> Decoders()
{
    // The name is good and the data is not, so a decoder that stores the name before it has
    // decoded the data is found out.
    const QString badData = QStringLiteral("<r><BlobName>b</BlobName><Data>not base64!</Data></r>");
    return {
        Decoder<THxCommandListUser>("users", [](auto& c) { return c.GetUsers() != nullptr; },
                                    {QStringLiteral("1\t<Users><User/></Users>")}),
        Decoder<THxCommandListModel>("models", [](auto& c) { return c.GetModels() != nullptr; },
                                     {QStringLiteral("1\t<Models><Item><MId>x</MId></Item></Models>")}),
        Decoder<THxCommandListDefaultMessage>("default messages", [](auto& c) { return c.GetMessages() != nullptr; },
                                              {QStringLiteral("<M><Message Id=\"1\" Type=\"x\" Name=\"n\"/></M>")}),
        Decoder<THxCommandListMessages>("messages", [](auto& c) { return c.GetMessages() != nullptr; },
                                        {QStringLiteral("1\t<M><Item><Id>x</Id></Item></M>")}),
        Decoder<THxCommandViewModel>("model", [](auto& c) { return c.GetModel() != nullptr; },
                                     {kModelXml, QStringLiteral("x\t<Model><Id>x</Id></Model>"),
                                      QStringLiteral("x\t<Model><Name>a</Name><Data>!!</Data></Model>")}),
        Decoder<THxCommandViewModelNoRights>("model without rights", [](auto& c) { return c.GetModel() != nullptr; },
                                             {QStringLiteral("<Model><Id>x</Id></Model>")}),
        Decoder<THxCommandViewAnswer>("answer",
                                      [](auto& c) {
                                          QString name;
                                          const bool any = c.GetDocument(name) != nullptr;
                                          // A name without a document counts as a result, which
                                          // makes the test fail: the name must be left empty when
                                          // the data is refused.
                                          return any || !name.isEmpty();
                                      },
                                      {badData, QStringLiteral("<r><BlobName>b</BlobName></r>")}),
        Decoder<THxCommandViewPolling>("polling log", [](auto& c) { return !c.GetText().isEmpty(); }),
        Decoder<THxCommandViewActionLog>("action log", [](auto& c) { return !c.GetText().isEmpty(); }),
        Decoder<THxCommandViewMessage>("message",
                                       [](auto& c) {
                                           std::unique_ptr<THxModel> model;
                                           const bool any = c.GetMessage(model) != nullptr;
                                           return any || model != nullptr;
                                       },
                                       {QStringLiteral("<R><Message Id=\"1\" Type=\"x\" Name=\"x\"/><Model/></R>")}),
        Decoder<THxCommandGetDbModelAndMetadata>("metadata",
                                                 [](auto& c) {
                                                     std::unique_ptr<THxClientMetadata> metadata;
                                                     return c.GetResult(metadata) || metadata != nullptr;
                                                 },
                                                 {QStringLiteral("<Metadata><Model><Id>x</Id></Model></Metadata>")}),
        Decoder<THxCommandExport>("export", [](auto& c) { return c.GetData() != nullptr; },
                                  {badData, QStringLiteral("<r/>")}),
        Decoder<THxCommandPrepareImport>("import models", [](auto& c) { return c.GetModels() != nullptr; },
                                         {QStringLiteral("<Models><M Type=\"1\">B</M></Models>"),
                                          QStringLiteral("1\t<Models><M MId=\"1\" Type=\"z\">B</M></Models>")}),
        Decoder<THxCommandGetCompartmentSQL>("compartment SQL", [](auto& c) { return c.GetSQL() != nullptr; },
                                             {QStringLiteral("<SQL>not base64!</SQL>"),
                                              QStringLiteral("<SQL>QUJD\u00e9</SQL>")}),
        Decoder<THxCommandListGroup>("groups",
                                     [](auto& c) {
                                         THxModelList models;
                                         THxClientMetadata metadata;
                                         // The list starts empty, so a single model in it after a
                                         // refused reply means that the decoder wrote to it too
                                         // early.
                                         return c.GetGroups(models, metadata) != nullptr || models.Count() > 0;
                                     },
                                     {QStringLiteral("<R><Models><M MId=\"1\"/></Models></R>")}),
        Decoder<THxCommandListActionExecStatus>("runs", [](auto& c) { return c.GetExecItems() != nullptr; }),
        Decoder<THxCommandListCampagne>("campaigns", [](auto& c) { return c.GetCampaigns() != nullptr; },
                                        {QStringLiteral("1\t<C><Campaign><ModelId>x</ModelId></Campaign></C>")}),
        Decoder<THxCommandListReponse>("answers",
                                       [](auto& c) {
                                           // The payload for this entry has one field instead of
                                           // two and a TAB after each tag. The second cut
                                           // therefore takes away the opening Answers tag, and
                                           // what remains is no document.
                                           std::unique_ptr<THxEntityList> entities;
                                           const bool any = c.GetAnswers(entities) != nullptr;
                                           return any || entities != nullptr;
                                       },
                                       {QStringLiteral("a\t") + AnswersXml().replace(u'>', QStringLiteral(">\t"))}),
        Decoder<THxCommandListPolling>("pollings", [](auto& c) { return c.GetPollings() != nullptr; },
                                       {QStringLiteral("1\t<P><Polling><Id>x</Id></Polling></P>")}),
        Decoder<THxCommandListSessionHisto>("sessions", [](auto& c) { return c.GetSessions() != nullptr; }),
        Decoder<THxCommandViewUserRights>("user rights", [](auto& c) { return c.GetMapping() != nullptr; },
                                          {QStringLiteral("<M><Models><Model MId=\"x\"/></Models></M>")}),
        Decoder<THxCommandViewAction>("action",
                                      [](auto& c) {
                                          THxActionExecSQL action(1);
                                          return c.GetAction(action);
                                      },
                                      {QStringLiteral("<R><Action/></R>")}),
        Decoder<THxCommandPreviewBlobAction>("preview blob", [](auto& c) { return c.GetBlob() != nullptr; },
                                             {QStringLiteral("<r><Data>not base64!</Data></r>")}),
        Decoder<THxCommandViewTableData>(
            "table data", [](auto& c) { return c.GetTableData() != nullptr; },
            {QStringLiteral("1\t<D><Table><Column Name=\"A\"/></Table><Lines><L><C/><C/></L></Lines></D>"),
             QStringLiteral("one\t<D/>")}),
    };
}

// Gives balanced tags, for instance <a><a></a></a> for a depth of 2, so the depth is the one thing
// that can be held against the result as XML.
QString Nested(int depth)
{
    return QStringLiteral("<a>").repeated(depth) + QStringLiteral("</a>").repeated(depth);
}

TEST_F(CatalogueTest, BrokenRepliesGiveNoneWithAReason)
{
    // Replies that must fail in every decoder of the table: an empty payload, a document cut in
    // half, an undefined entity, two roots, 100,000 nested levels, and two statuses other than OK.
    // Those two are followed by well-formed XML, which must not be decoded, because the status
    // comes first.
    const QString common[] = {
        QStringLiteral("OK\t"),
        QStringLiteral("OK\t1\t2\t") + kModelXml.left(kModelXml.size() / 2),
        QStringLiteral("OK\tx\t<r>&undefined;</r>"),
        QStringLiteral("OK\tx\t<r><Data>QUJD</Data><Text>t</Text></r><r/>"),
        QStringLiteral("OK\t1\t") + Nested(100000),
        QStringLiteral("ERR\t5\t<r/>"),
        QStringLiteral("NPR\t<r/>"),
    };
    for (const TDecoder& decoder : Decoders()) {
        // The shared replies are complete with their status word, while the entries' own are bare
        // payloads and get OK and a TAB put before them.
        QStringList replies(std::begin(common), std::end(common));
        for (const QString& payload : decoder.Broken)
            replies << QStringLiteral("OK\t") + payload;
        for (const QString& reply : replies) {
            SCOPED_TRACE(std::string(decoder.Name) + ": " + reply.left(80).toStdString());
            const auto command = decoder.Make();
            // The reply is registered under the command's code before the exchange, which sends
            // that same code as the first field of the request.
            m_core.SetReply(decoder.Code, reply);
            // The decoders read only the reply: the request is sent by hand,
            // so that the commands need none of their fields.
            command->Response = m_session.Exchange(QString::number(decoder.Code) + QStringLiteral("\ttok"), *command);
            // An old reason is planted so that a decoder which fails without setting its own is
            // noticed: the text must be neither empty nor still this one afterwards.
            command->DecodeError = QStringLiteral("stale");
            EXPECT_FALSE(decoder.Decode(*command));
            EXPECT_FALSE(command->DecodeError.isEmpty());
            EXPECT_NE(command->DecodeError, QStringLiteral("stale"));
        }
    }
}

TEST_F(CatalogueTest, TransportFaultsLeaveNothingToDecode)
{
    // Three ways in which no usable reply arrives. Whether Execute throws or returns is left open;
    // what counts is the state of the command afterwards.
    for (const TFakeFault fault : {TFakeFault::HugeLength, TFakeFault::CloseWithoutReply, TFakeFault::ZeroLength}) {
        m_core.SetFault(TFakeHxCore::AnyCode, fault);
        THxCommandListModel command;
        try {
            command.Execute(&m_session, true);
        } catch (const Exception&) {
            // An empty reply has no status word.
        }
        EXPECT_FALSE(command.Succeeded());
        // Decoding after a failed exchange must not throw or work on leftovers: like a broken
        // payload, it gives null and a reason, so a caller that swallowed the exception can still
        // find out what happened.
        EXPECT_EQ(command.GetModels(), nullptr);
        EXPECT_FALSE(command.DecodeError.isEmpty());
    }
}

} // namespace
