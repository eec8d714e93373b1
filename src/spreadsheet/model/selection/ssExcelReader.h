#pragma once
// The base of the readers that fill a workbook from a stream (the private
// clipboard format derives from it).

#include <QIODevice>

class TssWorkbook;

class TssExcelReader {
public:
    // A reader without a workbook is a broken invariant.
    explicit TssExcelReader(TssWorkbook* workbook);
    virtual ~TssExcelReader() = default;
    TssExcelReader(const TssExcelReader&) = delete;
    TssExcelReader& operator=(const TssExcelReader&) = delete;

    TssWorkbook* GetWorkbook() const { return m_workbook; }
    // Accepts the stream to read.
    virtual bool SetStream(QIODevice* stream) = 0;
    // Fills the workbook from it.
    virtual void Read() = 0;

private:
    TssWorkbook* m_workbook;
};
