#pragma once
// The system clipboard as the spreadsheet uses it: plain text for other
// programs beside the private stream under its own MIME type. The program
// uses the system's clipboard; tests install a double.

#include <QByteArray>
#include <QString>

#include <memory>

class IssClipboardService {
public:
    virtual ~IssClipboardService() = default;
    // Replaces the clipboard's content by both forms at once.
    virtual void Put(const QString& text, const QString& mimeType, const QByteArray& data) = 0;
    virtual QString Text() const = 0;
    // Empty when the clipboard holds nothing of that type.
    virtual QByteArray Data(const QString& mimeType) const = 0;
};

// The system clipboard through QGuiApplication (one must exist).
class TssSystemClipboard : public IssClipboardService {
public:
    void Put(const QString& text, const QString& mimeType, const QByteArray& data) override;
    QString Text() const override;
    QByteArray Data(const QString& mimeType) const override;
};

// The service in use: the system clipboard unless one was installed.
IssClipboardService& ClipboardService();
// Null gives the system clipboard back.
void SetClipboardService(std::shared_ptr<IssClipboardService> service);
