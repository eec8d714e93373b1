#pragma once
// The answer table of a campaign: self-describing columns, then one line per
// sent questionnaire (answered or not).
//
// XML: <Answers>
//        <Columns><C Name="AId" Idx="0"/>...<C Name="Nom" Idx="22" Ombrel="1" U="2" T="System.String"/></Columns>
//        <Lines><L><C Idx="0">42</C>...</L></Lines>
//      </Answers>
// A column with Ombrel="1" is an axis column (U optional, T required); any
// other column is a system column known by its Name (unknown names are
// skipped). The server numbers the system columns first, so a cell whose Idx
// is at least the number of system columns is an axis cell.

#include "common/base/DateTime.h"
#include "hxclient/objects/HxAxisValues.h"
#include "hxclient/objects/HxOwnedList.h"
#include "hxclient/xml/HxXmlNode.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class THxAnswerList;

// An axis column of the answer table.
class THxAnswerValidationOrVisuAxis {
public:
    QString Name;
    TAxisValueFlags Flags = 0;
    QString TypeName;
};

// A line's display text for one axis column, with that column's flags.
struct THxAnswerAxisText {
    QString Text;
    TAxisValueFlags Flags = 0;
};

class THxAnswer {
public:
    // 0 while the questionnaire has not been answered.
    std::int64_t AId = 0;
    // The sent questionnaire.
    std::int64_t QId = 0;
    // Local times.
    TDateTime DateEnvoiQst = 0;
    TDateTime DateEnvoi = 0;
    // 0 pending, 1 validated, 2 invalidated (labels: GetValidationStatusText);
    // any other integer the server sends is kept as it stands.
    std::int32_t ValidationStatus = 0;
    QString ValidationComment;
    QString Validator;
    TDateTime ValidationTime = 0;
    QString EMail;
    QString EffAddr;
    QString Comment;
    QString Rep_Certif;
    // 0 accepted, 1 closed campaign, 2 closed questionnaire (labels: GetRefusalStatusText).
    std::int32_t RefusStatus = 0;
    bool QstClosed = false;
    // What the server lets the user do with this line.
    bool HasValidationRight = false;
    bool HasQViewRight = false;
    bool HasAViewRight = false;
    bool HasAcceptRefusedRight = false;
    bool HasRelanceRight = false;
    bool HasCloseQstRight = false;
    bool HasAViewRightForModif = false;
    bool HasQViewRightForModif = false;
    // One entry per axis column of the table, in column order.
    std::vector<THxAnswerAxisText> AxisTexts;

    // Reads one line against the columns of `table`. AId and QId restart at 0
    // and every axis text at empty; a cell whose Idx names no column, or a
    // column of the other kind than its number says, is skipped. A malformed
    // cell raises, naming the cell and the value, and leaves the answer
    // unchanged.
    void LoadFromXml(const THxXmlNode& line, const THxAnswerList& table);

private:
    void ShareTextsWith(const THxAnswer& other);
};

class THxAnswerList {
public:
    // Where a column's cells go: a field of the system table (-1: none) or an
    // index in Axes.
    struct TColumn {
        int Position = -1;
        bool Axis = false;
    };

    THxAnswerList() = default;
    THxAnswerList(const THxAnswerList&) = delete;
    THxAnswerList& operator=(const THxAnswerList&) = delete;

    // The axis columns in column order.
    THxOwnedList<THxAnswerValidationOrVisuAxis> Axes{"THxAnswerList.Axes"};
    // The axis columns flagged avfValidation (owned by Axes).
    std::vector<THxAnswerValidationOrVisuAxis*> ValidationAxes;

    int Count() const { return m_items.Count(); }
    // Raises EArgumentOutOfRangeException outside 0..Count-1.
    THxAnswer* GetItem(int index) const { return m_items.GetItem(index); }
    int Add(std::unique_ptr<THxAnswer> answer) { return m_items.Add(std::move(answer)); }
    // Also forgets the columns.
    void Clear();

    // Replaces the table (columns and lines). A malformed column or line
    // raises, naming the element, the item and the value, and leaves the
    // table as it was.
    void LoadFromXml(const THxXmlNode& node);
    // The same a piece at a time, on an empty table, as a reply is parsed:
    // the children of "Columns" (null: none), then each line in turn. A
    // malformed piece raises and leaves the table part made.
    void ReadColumns(const THxXmlNode& columns);
    void AddLineFromXml(const THxXmlNode& line);

    int SystemColumnCount() const { return m_systemColumnCount; }
    // The column numbered `idx` in the lines, or none.
    const TColumn* FindColumn(std::int32_t idx) const;

private:
    void Swap(THxAnswerList& other);

    THxOwnedList<THxAnswer> m_items{"THxAnswerList"};
    int m_systemColumnCount = 0;
    // Small column numbers (the usual case) are looked up directly.
    std::vector<TColumn> m_denseColumns;
    std::vector<bool> m_denseKnown;
    std::unordered_map<std::int32_t, TColumn> m_otherColumns;
};
