#include "hxclient/commands/HxModelReply.h"

#include "common/crypto/Base64.h"
#include "hxclient/commands/HxReplyDecoders.h"
#include "hxclient/objects/HxModel.h"

#include <libxml/tree.h>

#include <cstring>

namespace {

// Base64 decoded in blocks of this many characters (a multiple of 4).
constexpr qsizetype kDecodeBlock = 64 * 1024;

// Decodes Base64 as it comes: blanks are allowed before and after the text,
// not inside it; padding only at its very end.
class TBase64Stream {
public:
    explicit TBase64Stream(QByteArray& out) : m_out(out) { m_pending.reserve(kDecodeBlock); }

    bool Add(const char* text, qsizetype size)
    {
        // Runs of text characters go into the pending block whole: the data
        // of a large model is one run of many megabytes.
        qsizetype i = 0;
        while (i < size) {
            if (IsBlank(text[i])) {
                m_ended = m_ended || !m_pending.isEmpty() || m_decodedAny;
                ++i;
                continue;
            }
            if (m_ended || m_padded)
                return false;
            const qsizetype room = kDecodeBlock - m_pending.size();
            qsizetype end = i + 1;
            while (end < size && end - i < room && !IsBlank(text[end]))
                ++end;
            m_pending.append(text + i, end - i);
            i = end;
            if (m_pending.size() == kDecodeBlock && !Flush(kDecodeBlock))
                return false;
        }
        return true;
    }

    bool Finish() { return m_pending.size() % 4 == 0 && Flush(m_pending.size()); }

private:
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

    bool Flush(qsizetype count)
    {
        if (count == 0)
            return true;
        QByteArray bytes;
        if (!Base64Decode(QByteArrayView(m_pending.constData(), count), bytes))
            return false;
        m_padded = m_pending.at(count - 1) == '=';
        m_out.append(bytes);
        m_pending.remove(0, count);
        m_decodedAny = true;
        return true;
    }

    QByteArray& m_out;
    QByteArray m_pending;
    bool m_ended = false;  // blanks came after the text
    bool m_padded = false; // the text so far ends with padding
    bool m_decodedAny = false;
};

// The root's first "Data" child: its text goes to the decoder, not the tree.
class TDataHooks : public IXmlTreeHooks {
public:
    TDataHooks(qsizetype textSize, QString notBase64) : m_base64(m_data), m_notBase64(std::move(notBase64))
    {
        m_data.reserve(textSize / 4 * 3);
    }

    void ElementAdded(xmlNode* element) override
    {
        if (m_dataNode || !element->parent || element->parent->type != XML_ELEMENT_NODE || !element->doc
            || element->parent != xmlDocGetRootElement(element->doc))
            return;
        if (std::strcmp(reinterpret_cast<const char*>(element->name), "Data") == 0)
            m_dataNode = element;
    }

    bool TakeText(xmlNode* element, const char* text, int size, bool /*cdata*/) override
    {
        if (!m_dataNode || element != m_dataNode)
            return false;
        if (!m_base64.Add(text, size))
            throw EConvertError(m_notBase64);
        return true;
    }

    std::optional<QByteArray> Finish()
    {
        if (!m_dataNode)
            return std::nullopt;
        if (!m_base64.Finish())
            throw EConvertError(m_notBase64);
        return std::move(m_data);
    }

private:
    QByteArray m_data;
    TBase64Stream m_base64;
    QString m_notBase64;
    xmlNode* m_dataNode = nullptr;
};

} // namespace

THxReplyWithData ParseReplyWithData(QStringView xml, const QString& notBase64)
{
    TDataHooks hooks(xml.size(), notBase64);
    TXmlTreeOptions options;
    options.HugeTexts = true;
    options.Hooks = &hooks;
    THxReplyWithData reply;
    reply.Document = ParseReplyDocument(xml, options);
    reply.Data = hooks.Finish();
    return reply;
}

std::unique_ptr<THxModel> DecodeModelReply(QStringView xml, qint64 id, QString& error)
{
    return DecodeOrNone(
        [&] {
            THxReplyWithData reply = ParseReplyWithData(xml, QStringLiteral("Model: Data is not Base64"));
            const THxXmlNode root = reply.Document->DocumentElement();
            if (root.IsNull())
                throw EConvertError(QStringLiteral("The reply holds no XML element"));
            auto model = std::make_unique<THxModel>(id);
            model->LoadFromXml(root, false);
            model->Data = std::move(reply.Data);
            return model;
        },
        error);
}
