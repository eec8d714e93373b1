#pragma once
// The tabs of a shown workbook, one per sheet in tab order: caption (with "&"
// doubled), visibility, colour and the selected tab. The shown workbook keeps
// them in step with its workbook's sheets from what the workbook announces;
// the tab bar shows them.

#include <QString>

#include <cstdint>
#include <vector>

struct TssSheetTab {
    QString Caption;
    bool Visible = true;
    uint32_t Color = 0x20000000u;
};

class TssSheetTabs {
public:
    int Count() const { return int(m_tabs.size()); }
    TssSheetTab& Tab(int index) { return m_tabs.at(size_t(index)); }
    const TssSheetTab& Tab(int index) const { return m_tabs.at(size_t(index)); }
    // Appends when the index is negative or beyond the count; answers the index used.
    int Insert(int index, const QString& caption)
    {
        if (index < 0 || index > Count())
            index = Count();
        m_tabs.insert(m_tabs.begin() + index, TssSheetTab{caption});
        if (m_selected >= index)
            ++m_selected;
        return index;
    }
    void Delete(int index)
    {
        if (index < 0 || index >= Count())
            return;
        m_tabs.erase(m_tabs.begin() + index);
        if (m_selected == index)
            m_selected = -1;
        else if (m_selected > index)
            --m_selected;
    }
    void Clear()
    {
        m_tabs.clear();
        m_selected = -1;
    }
    int VisibleCount() const
    {
        int n = 0;
        for (const TssSheetTab& t : m_tabs)
            n += t.Visible ? 1 : 0;
        return n;
    }
    // -1 for none.
    int SelectedIndex() const { return m_selected; }
    void SetSelectedIndex(int index) { m_selected = (index >= 0 && index < Count()) ? index : -1; }
    // The whole bar is hidden while the workbook loads.
    bool BarVisible = true;

    static QString CaptionOf(QString name) { return name.replace(QLatin1Char('&'), QStringLiteral("&&")); }

private:
    std::vector<TssSheetTab> m_tabs;
    int m_selected = -1;
};
