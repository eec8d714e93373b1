#pragma once
// The spreadsheet's own clipboard stream (exact values, the serialized
// content of input components, merged areas) and the plain text that other
// programs read. The stream comes from outside the program: its reader trusts
// no length, count or position in it.

#include "spreadsheet/model/selection/ssExcelReader.h"
#include "spreadsheet/model/storage/ssCustomCellInfo.h"

#include <QByteArray>
#include <QString>

#include <memory>

class TssSheet;
struct TRect;

// The MIME type the stream travels under, beside text/plain.
inline const QString ssClipboardMimeType = QStringLiteral("application/x-ombrelhx-cells");

enum class TssPasteResult : uint8_t {
    peOk, peCancel, peNoReadableFormat, peWinClipError, peReadBiffError, peMultipleSheets, peMultipleSelection,
    peMergeMismatch, peSelectionOverflow, peDestinationOverflow, peColRowOverflow, pePBPastePointOutsideInsersectPB,
    pePBWidthOverflow, pePBPartialRecordPasteOverflowRecord, pePBSourceHeightNotMultiple, pePBPastePointNotTopMost,
    pePBDestRowIncompatible, pePBSrcRowIncompatible, pePBMergeMismatch, pePBCannotAddLines
};
QString PasteResultName(TssPasteResult result);

// Carries the serialized content of a copied cell's information; the
// questionnaire derives it and answers what a cell information answers.
class TssClipboardCellInfo : public TssCustomCellInfo {
public:
    TssCustomCellInfo* Clone(bool withData) const override;
    TssEditorKind GetEditorKind() const override;
    TssScrollState GetScrollState() const override;
    void SetScrollPressed(int button, bool pressed) override;
    void ResetScrollState() override;
    TssValuePtr GetDefaultValue() const override;
    bool HoldsInput() const override;
    bool IsLocked() const override;
    int GetXLSXFormula(const TssCell& cell, const IssCellExportContext& context, QString& formula) const override;
    bool IsExported() const override;

    void SetStream(QByteArray stream) { m_stream = std::move(stream); }
    const QByteArray& GetStream() const { return m_stream; }

private:
    QByteArray m_stream;
};

// The selection (0-based, inclusive) as tab-separated rows; a cell covered by
// a merge without being its anchor, or whose information is not exported, is empty.
QString SelectionToText(TssSheet& sheet, const TRect& selection);
// The stream of the selection (0-based, inclusive).
QByteArray WriteClipboardStream(TssSheet& sheet, const TRect& selection);

class TssOmbrelClipboardReader : public TssExcelReader {
public:
    using TssExcelReader::TssExcelReader;
    bool SetStream(QIODevice* stream) override;
    // Replaces the workbook's content by one sheet of the stream's cells.
    // Raises for a version other than 1; malformed content ends the reading
    // with peNoReadableFormat and a log line.
    void Read() override;
    TssPasteResult Result() const { return m_result; }
    // What made the stream unreadable; empty when it was read.
    const QString& Problem() const { return m_problem; }

private:
    QIODevice* m_stream = nullptr;
    TssPasteResult m_result = TssPasteResult::peOk;
    QString m_problem;
};
