#pragma once
// The shared-string table and its part ("xl/sharedStrings.xml"): every text
// value of the exported sheets once, in sheet order and, within a sheet, row
// by row; a text a cell formula gives is written with its formula instead.

#include <QHash>
#include <QString>

#include <vector>

class TssXLSXContext;
class TssXLSXPackage;
class TssXLSXProgressTicker;

class TssXLSXSharedStrings {
public:
    TssXLSXSharedStrings() = default;
    // `ticker` (optional) hears each text cell looked at.
    explicit TssXLSXSharedStrings(const TssXLSXContext& context, TssXLSXProgressTicker* ticker = nullptr);

    // The text's number; -1 when it is not in the table.
    int IndexOf(const QString& text) const
    {
        const auto it = m_index.constFind(text);
        return it == m_index.cend() ? -1 : it.value();
    }
    const std::vector<QString>& Texts() const { return m_texts; }
    // `ticker` (optional) hears each text written.
    void Write(TssXLSXPackage& package, TssXLSXProgressTicker* ticker = nullptr) const;

private:
    QHash<QString, int> m_index;
    std::vector<QString> m_texts;
};
