#include "hxclient/protocol/HxResponse.h"

#include <limits>

namespace {

const QChar kTab = QLatin1Char('\t');

bool StatusOfWord(const QString& word, std::uint8_t& status)
{
    static const struct {
        const char* Word;
        std::uint8_t Status;
    } kWords[] = {{"OK", hxrOK}, {"ERR", hxrERR}, {"ACK", hxrACK}, {"NPR", hxrNPR}};
    for (const auto& w : kWords) {
        if (word.compare(QLatin1String(w.Word), Qt::CaseInsensitive) == 0) {
            status = w.Status;
            return true;
        }
    }
    return false;
}

// The server sends decimal codes; a code text that is not one (or does not fit
// 32 bits) leaves the code at 0 rather than turning a server error into an
// exception.
std::int32_t CodeOfText(const QString& text)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok, 10);
    if (!ok || v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::int32_t>(v);
}

} // namespace

THxResponse::THxResponse(std::uint8_t status, std::int32_t errorCode, QString text)
    : Status(status), ErrorCode(errorCode), Text(std::move(text))
{
}

std::unique_ptr<THxResponse> THxResponse::Parse(const QString& reply)
{
    const qsizetype tab = reply.indexOf(kTab);
    const QString word = tab < 0 ? reply : reply.left(tab);
    std::uint8_t status = hxrOK;
    if (!StatusOfWord(word, status))
        throw EHxInvalidResponse(QStringLiteral("Invalid response: ") + word);

    auto response = std::make_unique<THxResponse>();
    response->Status = status;
    if (tab >= 0)
        response->Text = reply.mid(tab + 1);
    if (status != hxrERR)
        return response;

    const qsizetype codeEnd = response->Text.indexOf(kTab);
    if (codeEnd < 0) {
        response->ErrorCode = CodeOfText(response->Text);
        return response;
    }
    response->ErrorCode = CodeOfText(response->Text.left(codeEnd));
    response->Text = response->Text.mid(codeEnd + 1);
    return response;
}
