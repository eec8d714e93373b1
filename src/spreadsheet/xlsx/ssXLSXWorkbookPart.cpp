/*
 * Writes the workbook part, which lists the sheets and the defined names, and the relationships
 * that tie it to the sheet, style, string and theme parts. The position of a sheet in the exported
 * list is the key to it all: sheet id, relationship id, part file name and the scope of local
 * names derive from it. Write collects the relationships while it emits the sheets, then calls
 * WriteDefinedNames, which gathers, sorts, checks and writes the names. Names refused as invalid
 * may leave messages in m_warnings.
 */
#include "spreadsheet/xlsx/ssXLSXWorkbookPart.h"

#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
#include "common/xml/SimpleXMLWriter.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/xlsx/ssXLSXContext.h"
#include "spreadsheet/xlsx/ssXLSXPackage.h"
#include "spreadsheet/xlsx/ssXLSXRelationships.h"
#include "spreadsheet/xlsx/ssXLSXText.h"
#include "spreadsheet/xlsx/ssXLSXTheme.h"

#include <algorithm>

namespace {
// The first %s takes the name and the second the reason, in both languages, so a translation must
// keep that order.
const TLanguageStrings InvalidNameText{u"le nom de zone nommée \"%s\" n'est pas valide: %s",
                                       u"\"%s\" is not a valid range name: %s"};
// Indexed by the reason code IsValidDefinedName gives back, so the order of the entries must
// follow its codes: code 3, for example, picks the "name too long" message.
const TLanguageStrings InvalidNameReasons[] = {
    {u"OK", u"OK"},
    {u"le premier caractère doit être une lette ou _ ou \\", u"first character must be a letter or _ or \\"},
    {u"les caractères autorisés sont une lettre ou un chiffre ou . ou _ ou \\",
     u"authorized characters are letters or numbers or . or _ or \\"},
    {u"nom trop long (max 255 caractères).", u"name too long (max 255 characters)."},
    {u"conflit avec un nom de cellule en A1", u"incompatible with A1 cell name"},
    {u"début du nom en conflit avec un nom de cellule en LC (ou l'équivalent dans une autre langue)",
     u"first part of name incompatible with RC cell name"},
};
} // namespace

void TssXLSXWorkbookPart::Write(TssXLSXPackage& package)
{
    TssXLSXRelationShips rels;
    // The order of this list must match the numbering of the sheet parts, since the third sheet is
    // linked to "worksheets/sheet3.xml" by its position alone.
    const std::vector<TssSheet*>& sheets = m_context.ExportedSheets();
    const int count = int(sheets.size());
    // Zero-based, unlike the sheet ids: with two hidden sheets ahead of a visible one it becomes
    // 2. It stays 0 when no sheet is visible.
    int activeTab = 0;
    for (int i = 0; i < count; ++i)
        if (sheets[size_t(i)]->IsVisible()) {
            activeTab = i;
            break;
        }
    // The callback also fills `rels`, so the relationships can be added to the package only after
    // this call.
    const QByteArray bytes = WriteXmlPart([&](TSimpleXMLWriter& xml) {
        xml.StartElement(QStringLiteral("workbook"));
        xml.AddAttribute(QStringLiteral("xmlns"), ssXLSXNs::Main);
        xml.AddAttribute(QStringLiteral("xmlns:r"), ssXLSXNs::Relationships);
        xml.StartElement(QStringLiteral("bookViews"));
        xml.StartElement(QStringLiteral("workbookView"));
        xml.AddIntAttribute(QStringLiteral("activeTab"), activeTab);
        xml.EndElement();
        xml.EndElement();
        xml.StartElement(QStringLiteral("sheets"));
        for (int i = 1; i <= count; ++i) {
            TssSheet* sheet = sheets[size_t(i - 1)];
            xml.StartElement(QStringLiteral("sheet"));
            xml.AddAttribute(QStringLiteral("name"), m_context.ExportSheetName(sheet->Name()));
            xml.AddIntAttribute(QStringLiteral("sheetId"), i);
            // HiddenKind counts only for a sheet that is not visible; "veryHidden" sheets are not
            // offered in Excel's Unhide list.
            if (!sheet->IsVisible())
                xml.AddAttribute(QStringLiteral("state"),
                                 sheet->HiddenKind ? QStringLiteral("veryHidden") : QStringLiteral("hidden"));
            // Must be the same id as the relationship added just below, as it is the only link
            // from this entry to its sheet part.
            xml.AddAttribute(QStringLiteral("r:id"), FormatRelationshipId(i));
            xml.EndElement();
            rels.Add(FormatRelationshipId(i), ssXLSXNs::RelType(QStringLiteral("worksheet")),
                     QStringLiteral("worksheets/sheet%1.xml").arg(i));
        }
        xml.EndElement();
        // The ids go on after those of the sheets, so with three sheets these parts take 4, 5 and
        // 6. No element refers to them: readers find these parts by relationship type.
        rels.Add(FormatRelationshipId(count + 1), ssXLSXNs::RelType(QStringLiteral("styles")),
                 QStringLiteral("styles.xml"));
        rels.Add(FormatRelationshipId(count + 2), ssXLSXNs::RelType(QStringLiteral("sharedStrings")),
                 QStringLiteral("sharedStrings.xml"));
        rels.Add(FormatRelationshipId(count + 3), ssXLSXNs::RelType(QStringLiteral("theme")),
                 QLatin1String(XLSXThemeTarget));
        // The schema fixes the order of the children, and the names must follow the sheets.
        WriteDefinedNames(xml);
        xml.EndElement();
    });
    package.AddPart(QStringLiteral("xl/workbook.xml"), bytes,
                    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"));
    rels.AddTo(package, QStringLiteral("xl/_rels/workbook.xml.rels"));
}

void TssXLSXWorkbookPart::WriteDefinedNames(TSimpleXMLWriter& xml)
{
    TssWorkbook& workbook = m_context.Workbook();
    const std::vector<TssSheet*>& sheets = m_context.ExportedSheets();
    std::vector<TssXLSXDefinedNameInfo> infos;
    // `scope` is null for the workbook's own dictionary, where a name may still be local through
    // its stored sheet name; names from a sheet's dictionary are always local to that sheet.
    const auto addModelNames = [&](TssDefinedNameDictionary& names, TssSheet* scope) {
        std::vector<TssDefinedName*> list;
        names.GetNames(list);
        for (TssDefinedName* name : list) {
            TssXLSXDefinedNameInfo info;
            info.name = name->Name();
            info.local = name->Scoped() || scope;
            info.scopeSheet = scope ? scope : workbook.FindSheet(name->ScopeSheetName());
            const bool written = name->ToText(m_context.SheetRenames(), info.text, flEN, m_context.USSettings());
            info.reportInvalid = !written;
            // A name whose content cannot be written has nothing to point at:
            // it is left out rather than guessed (reported below).
            if (!written || info.text.isEmpty()) {
                workbook.Log(1, QStringLiteral("Cannot put name \"%s\" at %s"), info.name, QString());
                continue;
            }
            // A local name is written with the index of its sheet, so one whose sheet is not found
            // is dropped.
            if (info.local && !info.scopeSheet)
                continue;
            infos.push_back(std::move(info));
        }
    };
    addModelNames(workbook.DefinedNames(), nullptr);
    for (TssSheet* sheet : sheets)
        addModelNames(sheet->DefinedNames(), sheet);
    // These entries skip the checks above and may come with an empty text, which is then built
    // from their cell and sheet.
    if (const TssXSLXQstExportInfos* extra = m_context.Infos())
        infos.insert(infos.end(), extra->ExtraDefinedNames.begin(), extra->ExtraDefinedNames.end());
    const bool anyPrintArea =
        std::any_of(sheets.begin(), sheets.end(), [](TssSheet* s) { return !s->PrintArea().IsEmpty(); });
    if (infos.empty() && !anyPrintArea)
        return;
    xml.StartElement(QStringLiteral("definedNames"));
    // Done before the sort, which compares these indices; -1 marks a name of the whole workbook.
    for (TssXLSXDefinedNameInfo& info : infos)
        info.localSheetId = info.local ? m_context.LocalSheetId(info.scopeSheet) : -1;
    // Case is ignored, and among equal names the local ones come first, by sheet: "Total" for the
    // workbook and "total" on sheets 1 and 0 end up as sheet 0, sheet 1, workbook.
    std::stable_sort(infos.begin(), infos.end(), [](const TssXLSXDefinedNameInfo& a, const TssXLSXDefinedNameInfo& b) {
        const int byName = QString::localeAwareCompare(a.name.toLower(), b.name.toLower());
        if (byName != 0)
            return byName < 0;
        if (a.local != b.local)
            return a.local;
        return a.local && a.localSheetId < b.localSheetId;
    });
    for (const TssXLSXDefinedNameInfo& info : infos) {
        QString value = info.text;
        if (value.isEmpty())
            value = SheetPointRefToStr(m_context.ExportSheetName(info.scopeSheet), info.cell, true, true);
        int reason = 0;
        if (!IsValidDefinedName(info.name, reason)) {
            // Other refused names are skipped silently. Reason 2 is logged without a user warning,
            // and the range test keeps an unlisted code from reading past the table.
            if (info.reportInvalid) {
                workbook.Log(1, QStringLiteral("Cannot put name \"%s\" at %s"), info.name, value);
                if (reason != 2 && reason >= 0 && reason < int(std::size(InvalidNameReasons)))
                    m_warnings << Format(ssXLSXText::LocalText(InvalidNameText), info.name,
                                         ssXLSXText::LocalText(InvalidNameReasons[reason]));
            }
            continue;
        }
        xml.StartElement(QStringLiteral("definedName"));
        xml.AddAttribute(QStringLiteral("name"), info.name);
        if (info.local && info.localSheetId >= 0)
            xml.AddIntAttribute(QStringLiteral("localSheetId"), info.localSheetId);
        xml.AddText(value);
        xml.EndElement();
    }
    // Print areas share one built-in name, told apart by localSheetId, so `i` must be the position
    // in the exported list. They follow the sorted names and skip the validity check.
    for (size_t i = 0; i < sheets.size(); ++i) {
        TssSheet* sheet = sheets[i];
        if (sheet->PrintArea().IsEmpty())
            continue;
        const TRect r = sheet->PrintArea().GetRect();
        // The print area counts from 0 and cell references from 1: columns 0 to 3 and rows 0 to 9
        // become 1 to 4 and 1 to 10.
        TssRect range{ssPoint(r.Left + 1, r.Top + 1), ssPoint(r.Right + 1, r.Bottom + 1)};
        xml.StartElement(QStringLiteral("definedName"));
        xml.AddAttribute(QStringLiteral("name"), QStringLiteral("_xlnm.Print_Area"));
        xml.AddIntAttribute(QStringLiteral("localSheetId"), int(i));
        xml.AddText(SheetRangeRefToStr(m_context.ExportSheetName(sheet->Name()), range, TssRefFlags{1, 1, 1, 1}));
        xml.EndElement();
    }
    xml.EndElement();
}
