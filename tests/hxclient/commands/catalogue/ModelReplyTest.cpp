// The model-view reply, whose file is decoded while the XML is parsed: the
// same model as the tree reader gives, for files of any size.

#include "CatalogueFixture.h"

#include "hxclient/commands/HxModelReply.h"
#include "hxclient/commands/HxReplyDecoders.h"
#include "hxclient/commands/HxViewCommands.h"
#include "hxclient/objects/HxModel.h"

#include <QRandomGenerator>

namespace {

// `head` goes before the root and `data` between the name and the messages. The message holds a
// <Data> of its own, which must not be taken for the model's file: the row "none" has no other and
// expects no file.
QString ModelXml(const QString& data, const QString& head = QString())
{
    return head + QStringLiteral("<Model><Id>4</Id><Name>Survey é</Name>") + data
           + QStringLiteral("<Messages><Message Id=\"1\" Type=\"0\" Name=\"m\"><Data>AAAA</Data></Message>"
                            "</Messages></Model>");
}

TEST(ModelReplyTest, DecodesAsTheTreeReaderDoes)
{
    // UVNUWA== is the Base64 of "QSTX", and &#87; is the letter W. An empty <Data/> gives an empty
    // file, which is not the same as no file. The row "cut" keeps 60 characters and so ends just
    // after </Data>: the file is complete, the document is not, and no model may come back.
    const struct {
        const char* Name;
        QString Xml;
        const char* Data; // nullptr: no model; "-": no file
    } cases[] = {
        {"cdata", ModelXml(QStringLiteral("<Data><![CDATA[UVNUWA==]]></Data>")), "QSTX"},
        {"text with blanks around", ModelXml(QStringLiteral("<Data>\n  UVNUWA==\r\n</Data>")), "QSTX"},
        {"character reference", ModelXml(QStringLiteral("<Data>UVNU&#87;A==</Data>")), "QSTX"},
        {"cdata then text", ModelXml(QStringLiteral("<Data><![CDATA[UVNU]]>WA==</Data>")), "QSTX"},
        {"empty", ModelXml(QStringLiteral("<Data/>")), ""},
        {"none", ModelXml(QString()), "-"},
        {"first of two", ModelXml(QStringLiteral("<Data>UVNUWA==</Data><Data>AAAA</Data>")), "QSTX"},
        {"declared latin-1",
         ModelXml(QStringLiteral("<Data>UVNUWA==</Data>"),
                  QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>")),
         "QSTX"},
        {"blank inside", ModelXml(QStringLiteral("<Data>UVNU WA==</Data>")), nullptr},
        // The decoder takes the text in blocks of 64 Ki characters: a blank
        // right after a whole block is still inside the text.
        {"blank after a whole block", ModelXml(QStringLiteral("<Data>%1 AAAA</Data>").arg(QString(65536, u'A'))),
         nullptr},
        {"text after padding", ModelXml(QStringLiteral("<Data>UVM=UVM=</Data>")), nullptr},
        {"cut group", ModelXml(QStringLiteral("<Data>UVNUWA=</Data>")), nullptr},
        {"not ascii", ModelXml(QStringLiteral("<Data>UVNUWé==</Data>")), nullptr},
        {"bad id", QStringLiteral("<Model><Id>x</Id><Data>UVNUWA==</Data></Model>"), nullptr},
        {"cut", ModelXml(QStringLiteral("<Data>UVNUWA==</Data>")).left(60), nullptr},
        {"two roots", ModelXml(QStringLiteral("<Data>UVNUWA==</Data>")) + QStringLiteral("<x/>"), nullptr},
        {"empty text", QString(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QString error;
        // The 9 passed here differs from the <Id> of 4 in the documents, so the check of model->Id
        // below shows that the document's value wins.
        const auto model = DecodeModelReply(c.Xml, 9, error);
        QString treeError;
        const auto tree = DecodeModel(c.Xml, 9, true, treeError);
        // Both readers have to agree on each row, on failures as well as on successes.
        EXPECT_EQ(model != nullptr, tree != nullptr);
        if (!c.Data) {
            EXPECT_EQ(model, nullptr);
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        ASSERT_NE(model, nullptr) << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(model->Id, 4);
        EXPECT_EQ(model->Name, QStringLiteral("Survey é"));
        EXPECT_EQ(model->Messages.Count(), 1);
        if (QByteArray(c.Data) == "-") {
            EXPECT_FALSE(model->Data.has_value());
            continue;
        }
        ASSERT_TRUE(model->Data.has_value());
        EXPECT_EQ(*model->Data, QByteArray(c.Data));
        // A disagreement above is reported without ending the test, so `tree` can still be null
        // here.
        if (tree)
            EXPECT_EQ(tree->Data, model->Data);
    }
}

// A file past the parser's limit on one text (10 MB) and not a multiple of
// the decoder's blocks.
TEST_F(CatalogueTest, ModelViewReadsLargeFiles)
{
    // 11,534,343 bytes give 15,379,124 characters of Base64, which is 234 blocks of 65,536 and a
    // last one of 43,700. A decoder that dropped or misread the partial block would lose the end
    // of the file.
    QByteArray file(11 * 1024 * 1024 + 7, '\x5a');
    // A fixed seed keeps the content the same from run to run; the last 3 bytes stay 0x5a, as the
    // fill counts in units of 4.
    QRandomGenerator(29).fillRange(reinterpret_cast<quint32*>(file.data()), file.size() / 4);
    THxCommandViewModel command(4);
    RunOk(command, QStringLiteral("1\t") + ModelXml(QStringLiteral("<Data><![CDATA[")
                                                    + QString::fromLatin1(file.toBase64())
                                                    + QStringLiteral("]]></Data>")));
    const auto model = command.GetModel();
    ASSERT_NE(model, nullptr) << command.DecodeError.toStdString();
    ASSERT_TRUE(model->Data.has_value());
    EXPECT_TRUE(*model->Data == file);
}

} // namespace
