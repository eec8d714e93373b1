#include "hxclient/protocol/HxResponse.h"

#include "hxclient/protocol/ShownServerText.h"

#include <limits>

namespace {

const QChar kTab = QLatin1Char('\t');

bool StatusOfWord(QStringView word, std::uint8_t& status)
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
std::int32_t CodeOfText(QStringView text)
{
    // No 32-bit code is longer; a longer text is not converted at all.
    constexpr qsizetype kLongestCode = 32;
    const QStringView trimmed = text.trimmed();
    if (trimmed.size() > kLongestCode)
        return 0;
    bool ok = false;
    const qlonglong v = trimmed.toLongLong(&ok, 10);
    if (!ok || v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::int32_t>(v);
}

} // namespace

THxResponse::THxResponse(std::uint8_t status, std::int32_t errorCode, QString text)
    : Status(status), ErrorCode(errorCode), Text(std::move(text))
{
}

std::unique_ptr<THxResponse> THxResponse::Parse(QString reply)
{
    // The reply may be as long as the transport allows: only the payload of a
    // success is copied whole; what a failure shows goes through
    // ShownServerText straight from the reply.
    const QStringView whole(reply);
    const qsizetype tab = whole.indexOf(kTab);
    const QStringView word = tab < 0 ? whole : whole.left(tab);
    std::uint8_t status = hxrOK;
    if (!StatusOfWord(word, status))
        throw EHxInvalidResponse(QStringLiteral("Invalid response: ") + ShownServerText(word));

    auto response = std::make_unique<THxResponse>();
    response->Status = status;
    if (status != hxrERR) {
        // A reply of tens of megabytes is not copied when nothing else holds it.
        if (tab >= 0) {
            response->Text = std::move(reply);
            response->Text.remove(0, tab + 1);
        }
        return response;
    }
    const QStringView payload = tab < 0 ? QStringView() : whole.mid(tab + 1);

    const qsizetype codeEnd = payload.indexOf(kTab);
    if (codeEnd < 0) {
        response->ErrorCode = CodeOfText(payload);
        response->Text = ShownServerText(payload);
        return response;
    }
    response->ErrorCode = CodeOfText(payload.left(codeEnd));
    response->Text = ShownServerText(payload.mid(codeEnd + 1));
    return response;
}
