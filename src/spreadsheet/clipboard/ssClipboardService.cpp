#include "spreadsheet/clipboard/ssClipboardService.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

std::shared_ptr<IssClipboardService>& InstalledService()
{
    static std::shared_ptr<IssClipboardService> service;
    return service;
}

} // namespace

void TssSystemClipboard::Put(const QString& text, const QString& mimeType, const QByteArray& data)
{
    auto* mime = new QMimeData;
    mime->setText(text);
    mime->setData(mimeType, data);
    QGuiApplication::clipboard()->setMimeData(mime);
}

QString TssSystemClipboard::Text() const { return QGuiApplication::clipboard()->text(); }

QByteArray TssSystemClipboard::Data(const QString& mimeType) const
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime ? mime->data(mimeType) : QByteArray();
}

IssClipboardService& ClipboardService()
{
    static TssSystemClipboard system;
    std::shared_ptr<IssClipboardService>& installed = InstalledService();
    return installed ? *installed : system;
}

void SetClipboardService(std::shared_ptr<IssClipboardService> service) { InstalledService() = std::move(service); }
