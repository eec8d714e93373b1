/*
 * Builds XML text in memory from start, attribute, text and end calls. The last start tag stays
 * open until content or its end arrives, so attributes must directly follow their StartElement.
 */
#pragma once
// Records what a writer is asked to write as compact XML text.

#include "spreadsheet/drawingml/ChartXmlWriter.h"

#include <QStringList>

class TTestXmlWriter : public IChartXmlWriter {
public:
    void StartElement(const QString& name) override
    {
        CloseStartTag();
        m_text += u'<' + m_prefix + name;
        // The prefixed name is kept, so the end tag matches even if SetPrefix is called in
        // between.
        m_open.append(m_prefix + name);
        m_startTagOpen = true;
    }
    void AddAttribute(const QString& name, const QString& value) override
    {
        m_text += u' ' + name + QStringLiteral("=\"") + value + u'"';
    }
    void EndElement() override
    {
        // Needs an open element, so starts and ends must balance.
        const QString name = m_open.takeLast();
        if (m_startTagOpen)
            m_text += QStringLiteral("/>");
        else
            m_text += QStringLiteral("</") + name + u'>';
        // Clearing the flag makes the parent close with a full end tag, not "/>".
        m_startTagOpen = false;
    }
    void WriteText(const QString& text) override
    {
        CloseStartTag();
        m_text += text;
    }
    void SetPrefix(const QString& prefix) { m_prefix = prefix.isEmpty() ? prefix : prefix + u':'; }
    const QString& Text() const { return m_text; }

private:
    void CloseStartTag()
    {
        if (m_startTagOpen)
            m_text += u'>';
        m_startTagOpen = false;
    }

    QString m_text;
    QString m_prefix;
    QStringList m_open;
    bool m_startTagOpen = false;
};
