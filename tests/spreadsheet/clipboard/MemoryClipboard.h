#pragma once
// The clipboard double of the clipboard tests: what was put last, kept in memory.

#include "spreadsheet/clipboard/ssClipboardService.h"

class MemoryClipboard : public IssClipboardService {
public:
    void Put(const QString& t, const QString& m, const QByteArray& d) override { text = t, mime = m, data = d; }
    QString Text() const override { return text; }
    QByteArray Data(const QString& m) const override { return m == mime ? data : QByteArray(); }
    QString text, mime;
    QByteArray data;
};
