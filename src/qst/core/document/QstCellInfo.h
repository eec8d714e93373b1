#pragma once
// What a questionnaire attaches to a cell: the component bound to it, the
// pattern whose block holds it, the bytes of a file stored in it (attachment
// components) with the picture decoded from them, and the pressed state of an
// in-cell scroll bar.

#include "spreadsheet/model/storage/ssCustomCellInfo.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>
#include <typeinfo>

class TQstComponentDefinition;
class TQstPatternBuilder;

class TssQstCellInfo final : public TssCustomCellInfo {
public:
    TssCustomCellInfo* Clone(bool withData) const override;
    TssEditorKind GetEditorKind() const override;
    TssScrollState GetScrollState() const override { return m_scrollState; }
    void SetScrollPressed(int button, bool pressed) override;
    void ResetScrollState() override;
    TssValuePtr GetDefaultValue() const override;
    bool HoldsInput() const override;
    bool IsLocked() const override;
    // A hyperlink's export formula (export/QstExport.cpp).
    int GetXLSXFormula(const TssCell& cell, const IssCellExportContext& context, QString& formula) const override;
    bool IsExported() const override;

    TQstComponentDefinition* Component() const { return m_component; }
    void SetComponent(TQstComponentDefinition* component) { m_component = component; }
    TQstPatternBuilder* Pattern() const { return m_pattern; }
    void SetPattern(TQstPatternBuilder* pattern) { m_pattern = pattern; }

    // The stored file's bytes; the decoded picture is dropped with the old ones.
    void SetContent(QByteArray content);
    const QByteArray& Content() const;
    bool HasNoContent() const { return !m_attachment || m_attachment->content.isEmpty(); }
    // False with `error` set when the file cannot be written; nothing is
    // written without content. The file is replaced whole or not at all.
    bool SaveContentToFile(const QString& fileName, QString& error) const;
    // The stored file decoded as a picture of the kind `fileName`'s extension
    // names; null when there is no content, the extension names no picture,
    // or the bytes are no picture of a size the program accepts (`error` then says why).
    const QImage* GetPicture(const QString& fileName, QString* error = nullptr);
    // Pictures are refused beyond this many megabytes once decoded.
    static constexpr int PictureAllocationLimitMB = 256;

private:
    TQstComponentDefinition* m_component = nullptr;
    TQstPatternBuilder* m_pattern = nullptr;
    // A stored file and the picture decoded from it, apart: few cells hold
    // one, while every input cell of a grown pattern has an info of its own.
    struct TAttachment {
        QByteArray content;
        std::unique_ptr<QImage> picture;
    };
    std::unique_ptr<TAttachment> m_attachment;
    TssScrollState m_scrollState = 0;
    uint16_t m_scrollValue = 0;
};

// The questionnaire's information of a cell, or null for none or another
// host's. Asked for every cell of large sheets: the class is final, so its
// type identity answers without walking the class hierarchy.
inline TssQstCellInfo* QstCellInfoOf(TssCustomCellInfo* info)
{
    return info && typeid(*info) == typeid(TssQstCellInfo) ? static_cast<TssQstCellInfo*>(info) : nullptr;
}
