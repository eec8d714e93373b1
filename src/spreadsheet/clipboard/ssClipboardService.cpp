/*
 * Puts plain text and a private byte stream on the clipboard and reads them back. Callers get one
 * lasting relay, which forwards each call to whatever implementation the slot holds at that
 * moment, so a reference kept across SetClipboardService reaches the new service.
 */
#include "spreadsheet/clipboard/ssClipboardService.h"

#include "common/base/ServiceSlot.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

TServiceSlot<IssClipboardService>& Slot()
{
    static TServiceSlot<IssClipboardService> slot(std::make_shared<TssSystemClipboard>());
    return slot;
}

// Each call holds the service in force for its own length, so that a
// replacement meanwhile does not pull it out from under the caller.
class TClipboardRelay final : public IssClipboardService {
public:
    void Put(const QString& text, const QString& mimeType, const QByteArray& data) override
    {
        Slot().Get()->Put(text, mimeType, data);
    }
    QString Text() const override { return Slot().Get()->Text(); }
    QByteArray Data(const QString& mimeType) const override { return Slot().Get()->Data(mimeType); }
};

} // namespace

void TssSystemClipboard::Put(const QString& text, const QString& mimeType, const QByteArray& data)
{
    // Both forms go into one object because a second setMimeData would replace the first. The
    // clipboard takes ownership, so it is not deleted here.
    auto* mime = new QMimeData;
    mime->setText(text);
    mime->setData(mimeType, data);
    QGuiApplication::clipboard()->setMimeData(mime);
}

QString TssSystemClipboard::Text() const { return QGuiApplication::clipboard()->text(); }

QByteArray TssSystemClipboard::Data(const QString& mimeType) const
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    // Qt may return null here, which reads as no data.
    return mime ? mime->data(mimeType) : QByteArray();
}

IssClipboardService& ClipboardService()
{
    static TClipboardRelay relay;
    return relay;
}

void SetClipboardService(std::shared_ptr<IssClipboardService> service) { Slot().Set(std::move(service)); }
