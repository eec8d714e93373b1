/*
 * Turns reply texts into objects. The tab helpers strip the leading fields, ParseReplyDocument or
 * ParseReplyXml builds the tree, and the decoders read it inside DecodeOrNone, which turns an
 * exception into an empty result and an error text. Helpers may therefore simply raise, but must
 * be called from within such a block when the caller expects an error text. Output arguments are
 * reset first and filled only after the reading has succeeded. Large texts take another path:
 * hooks decode them while the parser runs, so they do not pass through the tree.
 */
#include "hxclient/commands/HxReplyDecoders.h"

#include "common/base/HxFormat.h"
#include "common/crypto/Base64.h"
#include "common/lang/LanguageManager.h"
#include "common/text/NumberText.h"
#include "hxclient/commands/HxModelReply.h"
#include "hxclient/objects/HxClientMetadata.h"
#include "hxclient/objects/HxMessage.h"
#include "hxclient/objects/HxModel.h"
#include "hxclient/objects/HxObjectRead.h"
#include "hxclient/xml/HxXmlUtils.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <libxml/tree.h>

#include <algorithm>

namespace {

const QChar kTab = u'\t';

// French, then English. The first %s is the root found, the second the root expected.
const TLanguageStrings kWrongListRoot = {u"Réponse du serveur invalide : élément racine <%s> au lieu de <%s>.",
                                         u"Invalid server reply: root element <%s> where <%s> belongs."};

// Decodes Base64 with blanks allowed around it; `what` names the text in the error message.
QByteArray Base64Bytes(const QString& text, QStringView what)
{
    const QString trimmed = text.trimmed();
    QByteArray bytes;
    // Characters beyond ASCII are refused before toLatin1, which would replace those it cannot
    // represent and hide what the reply really held.
    for (const QChar c : trimmed) {
        if (c.unicode() >= 128)
            throw EConvertError(Format(QStringLiteral("%s is not Base64"), what.toString()));
    }
    if (!Base64Decode(trimmed.toLatin1(), bytes))
        throw EConvertError(Format(QStringLiteral("%s is not Base64"), what.toString()));
    return bytes;
}

int ReadStatusField(const QString& text, const char* what)
{
    int value = 0;
    // The message quotes at most 64 characters, so a malformed reply cannot flood the error text.
    if (!TryStrToInt(text, value))
        throw EConvertError(Format(QStringLiteral("Run status: %s \"%s\" is not an integer"), what, text.left(64)));
    return value;
}

// The text of the root's first "Text" child, decoded while the parser reads
// it instead of kept whole in the tree and copied out of it. Only the plain
// text that opens the element is taken, the one text node the tree would make
// of it (its first character alone may be a byte-order mark that goes); from
// the first node of another kind on, the tree keeps the rest, read as before.
class TChildTextHooks : public IXmlTreeHooks {
public:
    // `bound` is the reply's length in UTF-16 units; it limits how far the buffer grows ahead of
    // need.
    explicit TChildTextHooks(qsizetype bound) : m_bound(bound) {}

    void ElementAdded(xmlNode* element) override
    {
        const xmlNode* parent = element->parent;
        // An element whose grandparent is the document node is a direct child of the root, so a
        // deeper Text is ignored. Once m_element is set, later ones are ignored too.
        if (m_element || !parent || parent->type != XML_ELEMENT_NODE || !parent->parent
            || parent->parent->type != XML_DOCUMENT_NODE || !xmlStrEqual(element->name, BAD_CAST "Text"))
            return;
        m_element = element;
    }

    bool TakeText(xmlNode* element, const char* text, int size, bool cdata) override
    {
        // Returning false leaves the piece to the tree. As soon as the element has a child there,
        // all later text stays there as well, which lets Finish join the two parts in their order.
        if (element != m_element || cdata || element->children)
            return false;
        // No more UTF-16 units than bytes of UTF-8; none beyond the reply's.
        const qsizetype needed = m_size + size;
        // The buffer doubles, up to the bound, to avoid a reallocation for each piece. With a
        // bound of 1000, 300 units allocated, 290 used and 50 bytes coming, 340 are needed and the
        // buffer grows to 600.
        if (needed > m_text.size())
            m_text.resize(std::max(needed, std::min(m_bound, 2 * m_text.size())));
        // appendToBuffer returns the position after the last unit written, so the difference is
        // the new used length. m_text.size() is only the space allocated until Finish.
        m_size = m_decoder.appendToBuffer(m_text.data() + m_size, QByteArrayView(text, size)) - m_text.constData();
        return true;
    }

    QString Finish()
    {
        if (!m_element)
            return QString();
        // Cuts the unused space off before the rest kept by the tree is appended.
        m_text.truncate(m_size);
        if (const THxXmlValue rest = THxXmlNode(m_element).Value())
            m_text += *rest;
        // An empty Text gives the same null string as a missing one.
        return m_text.isEmpty() ? QString() : std::move(m_text);
    }

private:
    qsizetype m_bound;
    xmlNode* m_element = nullptr;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    QString m_text;
    qsizetype m_size = 0;
};

} // namespace

// "7 TAB <Users/>" gives "<Users/>"; a payload without a TAB comes back whole.
QString AfterFirstTab(const QString& payload)
{
    const qsizetype tab = payload.indexOf(kTab);
    return tab < 0 ? payload : payload.mid(tab + 1);
}

// Cuts up to two leading fields: with a single TAB one is cut, with none the payload stays whole.
// The result is a view, valid only while the caller's text lives.
QStringView AfterTwoTabs(QStringView payload)
{
    for (int cut = 0; cut < 2; ++cut) {
        const qsizetype tab = payload.indexOf(kTab);
        if (tab >= 0)
            payload = payload.mid(tab + 1);
    }
    return payload;
}

THxXmlDocumentPtr ParseReplyDocument(QStringView xml, const TXmlTreeOptions& options)
{
    TXmlDocOwner doc = ParseXmlTree(xml, options);
    auto document = std::make_shared<THxXmlDocument>(doc.get());
    // The owner lets go only after the document object exists: if make_shared raises, the tree is
    // still freed, and afterwards THxXmlDocument alone owns it.
    doc.release();
    return document;
}

// Adds to ParseReplyDocument the guarantee that there is a root element, so callers need not test
// for a null one.
THxXmlDocumentPtr ParseReplyXml(const QString& xml, const TXmlTreeOptions& options)
{
    THxXmlDocumentPtr document = ParseReplyDocument(xml, options);
    if (document->DocumentElement().IsNull())
        throw EConvertError(QStringLiteral("The reply holds no XML element"));
    return document;
}

// Returns the root if it has exactly this name, case included. The node belongs to the document,
// which must outlive its use.
THxXmlNode ListRoot(const THxXmlDocument& document, QStringView name)
{
    const THxXmlNode root = document.DocumentElement();
    if (root.Name() != name)
        throw EConvertError(LangTextFmt(kWrongListRoot, root.Name().left(64), name.toString()));
    return root;
}

qint64 ReadNewId(const QString& payload)
{
    const qsizetype tab = payload.indexOf(kTab);
    // "5 TAB 42" and "42" both give 42. A TAB in first place is not cut, as there is no field
    // before it.
    const QString text = tab > 0 ? payload.mid(tab + 1) : payload;
    std::int64_t id = 0;
    // A text with a '$' is refused even if the conversion accepts it.
    if (!TryStrToInt64Dec(text, id) || text.contains(u'$'))
        throw EConvertError(Format(QStringLiteral("'%s' is not a valid integer value"), text.left(64)));
    return id;
}

bool DecodeRunStatus(const QString& payload, TAcsResult& result, QString& error)
{
    // The caller's result is reset at once, and the fields are read into a separate object, so a
    // bad field leaves defaults and not a mixture.
    result = TAcsResult();
    const QStringList fields = payload.split(kTab);
    TAcsResult read;
    const bool ok = DecodeOrNone(
        [&] {
            // A field counts only when a TAB follows it; the text is the rest.
            if (fields.size() > 1)
                read.State = ReadStatusField(fields[0], "state");
            // "3 TAB 7" has two fields, so only the state 3 is read; the 7 counts only if another
            // TAB follows it.
            if (fields.size() > 2)
                read.ErrorCode = ReadStatusField(fields[1], "error code");
            if (fields.size() > 3) {
                read.HasWarning = ReadStatusField(fields[2], "warning flag") != 0;
                // The text may contain TABs itself: from "1 TAB 0 TAB 1 TAB Disk TAB full" section
                // takes everything from the fourth field on, "Disk TAB full", where fields[3]
                // would give only "Disk".
                read.Text = payload.section(kTab, 3);
            }
            return true;
        },
        error);
    if (ok)
        result = read;
    return ok;
}

std::unique_ptr<QBuffer> DecodeDataStream(const QString& xml, QString* blobName, QString& error)
{
    if (blobName)
        blobName->clear();
    return DecodeOrNone(
        [&] {
            THxReplyWithData reply = ParseReplyWithData(xml, QStringLiteral("Data is not Base64"));
            const THxXmlNode root = reply.Document->DocumentElement();
            // A missing Data element is an error, while an empty one gives an empty stream.
            if (!reply.Data)
                throw EConvertError(QStringLiteral("The reply has no Data element"));
            auto stream = std::make_unique<QBuffer>();
            // The data must be set before opening: QBuffer ignores setData while it is open.
            stream->setData(*reply.Data);
            stream->open(QIODevice::ReadOnly);
            if (blobName)
                *blobName = ChildText(root, u"BlobName");
            return stream;
        },
        error);
}

QString DecodeChildText(const QString& xml, QString& error)
{
    // A run's or a polling's whole log comes as this one text: a long run's
    // passes the parser's usual bound on a text.
    TXmlTreeOptions options;
    // This must be set before parsing, which would otherwise fail on a text above the parser's
    // limit.
    options.HugeTexts = true;
    return DecodeOrNone(
        [&] {
            // The options keep a pointer to these hooks, so they may be used for parsing only
            // within this block.
            TChildTextHooks hooks(xml.size());
            options.Hooks = &hooks;
            // The document is held although nothing here reads it: Finish follows a node of its
            // tree to collect the rest of the text.
            const THxXmlDocumentPtr document = ParseReplyXml(xml, options);
            return hooks.Finish();
        },
        error);
}

std::unique_ptr<THxModelList> DecodeModelList(const QString& xml, int typeFilter, QString& error)
{
    return DecodeOrNone(
        [&] {
            auto list = std::make_unique<THxModelList>();
            // The temporary document lives until the end of this statement, so the root stays
            // valid during the whole load.
            list->LoadFromXml(ListRoot(*ParseReplyXml(xml), u"Models"), typeFilter);
            return list;
        },
        error);
}

std::unique_ptr<THxMessageList> DecodeMessageList(const QString& xml, QString& error)
{
    return DecodeListAs<THxMessageList>(xml, u"Messages", error);
}

std::unique_ptr<THxMessageWithModelList> DecodeMessageWithModelList(const QString& xml, QString& error)
{
    return DecodeListAs<THxMessageWithModelList>(xml, u"Messages", error);
}

std::unique_ptr<THxModel> DecodeModel(const QString& xml, qint64 id, bool withData, QString& error)
{
    return DecodeOrNone(
        [&] {
            auto model = std::make_unique<THxModel>(id);
            // The file's text, if there is one, goes through the tree under the parser's usual
            // limit; DecodeModelReply is the way for large files.
            model->LoadFromXml(ParseReplyXml(xml)->DocumentElement(), withData);
            return model;
        },
        error);
}

std::unique_ptr<THxMessage> DecodeMessageWithItsModel(const QString& xml, std::unique_ptr<THxModel>& model,
                                                      QString& error)
{
    model.reset();
    // The model is kept aside until both objects have been read: a message whose model is
    // unreadable gives neither.
    std::unique_ptr<THxModel> readModel;
    auto message = DecodeOrNone(
        [&] {
            const THxXmlDocumentPtr document = ParseReplyXml(xml);
            const THxXmlNode root = document->DocumentElement();
            auto read = std::make_unique<THxMessage>(0);
            read->LoadFromXml(root.FindChild(u"Message"));
            readModel = std::make_unique<THxModel>(0);
            readModel->LoadFromXml(root.FindChild(u"Model"), false);
            return read;
        },
        error);
    if (message)
        model = std::move(readModel);
    return message;
}

std::unique_ptr<THxClientMetadata> DecodeClientMetadata(const QString& xml, QString& error)
{
    return DecodeRootAs<THxClientMetadata>(xml, error);
}

// Appends to `list` without clearing it. A failure partway leaves the items already added, so
// callers pass a fresh list and drop it on error.
void ReadModelItems(const THxXmlNode& parent, THxModelList& list)
{
    for (const THxXmlNode& item : parent.ChildElements()) {
        auto model = std::make_unique<THxModel>(RequiredInt64(item.Attribute(u"MId"), u"MId"));
        model->Type = RequiredInt(item.Attribute(u"Type"), u"Type");
        // The name is the item's own text, whereas id, type and project are attributes.
        model->Name = NodeText(item);
        model->Project = VariantText(item.Attribute(u"Project"));
        list.Add(std::move(model));
    }
}

std::unique_ptr<THxModelList> DecodeImportModels(const QString& xml, QString& error)
{
    return DecodeOrNone(
        [&] {
            auto list = std::make_unique<THxModelList>();
            ReadModelItems(ListRoot(*ParseReplyXml(xml), u"Models"), *list);
            return list;
        },
        error);
}

std::unique_ptr<QStringList> DecodeTextLines(const QString& xml, QString& error)
{
    return DecodeOrNone(
        [&] {
            const THxXmlDocumentPtr document = ParseReplyXml(xml);
            // The root's text is Base64 of UTF-8 text, so line breaks survive the XML unchanged.
            const QByteArray bytes = Base64Bytes(NodeText(document->DocumentElement()), u"The SQL text");
            QString text = QString::fromUtf8(bytes);
            // A final line break ends the last line; it starts no empty one.
            if (text.endsWith(u'\n'))
                text.chop(text.endsWith(QLatin1String("\r\n")) ? 2 : 1);
            else if (text.endsWith(u'\r'))
                text.chop(1);
            auto lines = std::make_unique<QStringList>();
            // No bytes give no lines, but a lone line break gives one empty line: its text is
            // empty after the cut while its bytes are not. "a CR LF b CR LF" gives "a" and "b", as
            // the pattern tries CR LF first and so counts the pair as one break.
            if (!text.isEmpty() || !bytes.isEmpty())
                *lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
            return lines;
        },
        error);
}
