#pragma once
// The first rows of a client-database table as the table-data command sends
// them: the columns with their kinds, then one text per cell, converted for
// display, with a flag for the cells the server marked as null.

#include "common/base/FormatSettings.h"
#include "hxclient/objects/HxOwnedList.h"

#include <QString>

#include <memory>
#include <vector>

class THxViewTableDataColumn {
public:
    QString Name;
    bool IsDate = false;
    bool IsNumber = false;
};

struct THxViewTableDataCell {
    QString Text;
    // 1 when the server marked the cell as a null value.
    unsigned char Flag = 0;
};

class THxViewTableDataLine {
public:
    std::vector<THxViewTableDataCell> Cells;
};

class THxViewTableData {
public:
    THxOwnedList<THxViewTableDataColumn> Columns{"THxViewTableData.Columns"};
    THxOwnedList<THxViewTableDataLine> Lines{"THxViewTableData.Lines"};
};

// How the server writes dates and numbers in table data: the user's settings
// with "dd/MM/yyyy", "HH:mm:ss", no AM/PM, decimal ",", no thousands
// separator, list separator ";". Made by the start-up row of the commands;
// made at first use where there is no start-up (tests, tools).
const TFormatSettings& TableDataFormatSettings();
void InitTableDataFormatSettings();

// Payload: an optional row count and a TAB, then the XML. `totalCount` gets
// the count (0 without one). None, with the reason in `error`, on any failure,
// a count below 0 and a row with more cells than there are columns included.
std::unique_ptr<THxViewTableData> DecodeTableData(const QString& payload, qint32& totalCount, QString& error);
