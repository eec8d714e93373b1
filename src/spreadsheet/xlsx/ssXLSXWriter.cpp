#include "spreadsheet/xlsx/ssXLSXStyles.h"

#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
#include "common/system/AtomicFile.h"
#include "common/text/LocaleFormats.h"
#include "common/xml/SimpleXMLWriter.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

const TLanguageStrings UnableToWriteText{
    u"Impossible d'écrire le fichier \"%s\" \rVérifiez qu'il n'est pas en lecture seule ou utilisé par un autre "
    u"processus et réessayez.",
    u"Unable to write file \"%s\"\rMake sure it is not readonly or being used by another process and try again."};
const TLanguageStrings InvalidNameText{u"le nom de zone nommée \"%s\" n'est pas valide: %s",
                                       u"\"%s\" is not a valid range name: %s"};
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

QString LocalText(const TLanguageStrings& record)
{
    const TLanguageManager* manager = TLanguageManager::Instance();
    return manager ? manager->GetText(record) : TLanguageManager::TextFor(record, lgEnglish);
}

// The longest sheet name readers accept, in UTF-16 units.
constexpr qsizetype MaxSheetNameLength = 31;

bool IsControlChar(QChar c) { return c.unicode() < 32 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF; }

// Readers refuse a sheet name that is empty or too long, holds a character of
// references or a control character, starts or ends with an apostrophe
// (which quotes a name in references), or is the one their change history takes.
bool IsReadableSheetName(const QString& name)
{
    return !name.isEmpty() && name.size() <= MaxSheetNameLength && TssSheet::IsValidSheetName(name) &&
           std::none_of(name.begin(), name.end(), IsControlChar) && !name.startsWith(QLatin1Char('\'')) &&
           !name.endsWith(QLatin1Char('\'')) && name.compare(QLatin1String("History"), Qt::CaseInsensitive) != 0;
}

// A name readers accept, as close to `name` as they allow: refused
// characters become "_".
QString ReadableSheetName(const QString& name)
{
    QString result = TssXLSXWriter::CutText(TssSheet::SanitizeName(name), MaxSheetNameLength);
    for (QChar& c : result)
        if (IsControlChar(c))
            c = QLatin1Char('_');
    if (result.isEmpty())
        result = QStringLiteral("_");
    if (result.startsWith(QLatin1Char('\'')))
        result[0] = QLatin1Char('_');
    if (result.endsWith(QLatin1Char('\'')))
        result[result.size() - 1] = QLatin1Char('_');
    if (!IsReadableSheetName(result))
        result += QLatin1Char('_');
    return result;
}

// `name`, or "name (k)" with the first k from 2 that no other sheet bears.
QString UniqueSheetName(const QString& name, const QSet<QString>& taken)
{
    QString result = name;
    for (int k = 2; taken.contains(result.toCaseFolded()); ++k) {
        const QString suffix = QStringLiteral(" (%1)").arg(k);
        result = TssXLSXWriter::CutText(name, MaxSheetNameLength - suffix.size()) + suffix;
    }
    return result;
}

// Undoes what the package write did to the workbook, on every way out.
class TExportScope {
public:
    TExportScope(TssWorkbook& workbook, TssXSLXQstExportInfos* infos) : m_workbook(workbook), m_infos(infos)
    {
        m_workbook.Lock();
        m_workbook.BeginExport();
    }
    ~TExportScope()
    {
        m_workbook.EndExport();
        // A cell that held a value before the export gets it back; the others are emptied.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            it->sheet->Cells().Values().SetValueAt(it->cell, std::move(it->previous));
        m_workbook.Unlock();
    }
    void PutAdditionalValues()
    {
        if (!m_infos)
            return;
        for (const TssXLSXAdditionalValue& v : m_infos->AdditionalValues) {
            TssValueStorage& values = v.sheet->Cells().Values();
            const TssValue* previous = values.GetValueAt(v.cell);
            m_saved.push_back({v.sheet, v.cell, previous ? TssValue::Clone(previous) : nullptr});
            TssValuePtr text = TssValue::CreateString(v.text);
            text->SetQuotePrefix(true);
            values.SetValueAt(v.cell, std::move(text));
        }
    }

private:
    struct TSaved {
        TssSheet* sheet;
        TssPoint cell;
        TssValuePtr previous;
    };
    TssWorkbook& m_workbook;
    TssXSLXQstExportInfos* m_infos;
    std::vector<TSaved> m_saved;
};
} // namespace


TssXLSXWriter::TssXLSXWriter(TssWorkbook* workbook, bool calcTarget) : m_workbook(workbook), m_calcTarget(calcTarget)
{
    if (!workbook)
        throw Exception(QStringLiteral("TssXLSXWriter.Create: no workbook"));
    GetUSFormatSettings(m_usSettings);
    if (m_calcTarget)
        ProbeCalcVersion();
}

TssXLSXWriter::~TssXLSXWriter() = default;

void TssXLSXWriter::ProbeCalcVersion()
{
    // The office suite is driven through desktop automation, which this
    // platform does not have: the probe always fails and the version stays 0.0.
    m_calcMajor = 0;
    m_calcMinor = 0;
    m_workbook->Log(2, QStringLiteral("%s: cannot read Calc version: exception %s: %s"), ClassName(),
                    QStringLiteral("EOleSysError"), QStringLiteral("automation is not available"));
}

void TssXLSXWriter::ParseCalcVersion(const QString& text, int& major, int& minor)
{
    major = 0;
    minor = 0;
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return;
    bool ok = false;
    const int m = text.left(dot).toInt(&ok);
    if (!ok)
        return;
    major = m;
    QString rest = text.mid(dot + 1);
    const qsizetype next = rest.indexOf(QLatin1Char('.'));
    if (next >= 0)
        rest.truncate(next);
    const int n = rest.toInt(&ok);
    minor = ok ? n : 0;
}

bool TssXLSXWriter::IsCalcVersionAtLeast(int major, int minor) const
{
    return m_calcTarget && (m_calcMajor > major || (m_calcMajor == major && m_calcMinor >= minor));
}

bool TssXLSXWriter::OfficeSuiteVersionBelow(int major, int minor) const
{
    return m_calcTarget && !IsCalcVersionAtLeast(major, minor);
}

QString TssXLSXWriter::GetExportSheetName(const QString& name) const
{
    QString renamed;
    if (m_renames && !name.isEmpty() && m_renames->TryGetValue(name, renamed))
        return renamed;
    return name;
}

void TssXLSXWriter::MakeSheetNamesReadable(TssXSLXQstExportInfos* infos)
{
    std::vector<QString> names;
    QSet<QString> taken;
    for (TssSheet* sheet : m_exported) {
        names.push_back(GetExportSheetName(sheet->Name()));
        if (IsReadableSheetName(names.back()))
            taken.insert(names.back().toCaseFolded());
    }
    m_readableRenames.Clear();
    bool renamed = false;
    for (size_t i = 0; i < m_exported.size(); ++i) {
        if (IsReadableSheetName(names[i]))
            continue;
        if (!renamed && infos) {
            infos->SheetRenames.BeginIterate();
            QString key, value;
            while (infos->SheetRenames.Next(key, value))
                m_readableRenames.Add(key, value);
            infos->SheetRenames.EndIterate();
        }
        renamed = true;
        const QString readable = UniqueSheetName(ReadableSheetName(names[i]), taken);
        taken.insert(readable.toCaseFolded());
        m_readableRenames.Remove(m_exported[i]->Name());
        m_readableRenames.Add(m_exported[i]->Name(), readable);
    }
    if (renamed)
        m_renames = &m_readableRenames;
}

QString TssXLSXWriter::GetExportSheetName(TssSheet* sheet) { return sheet ? GetExportSheetName(sheet->Name()) : QString(); }

QString TssXLSXWriter::GetFormulaText(const TssFormula* formula) const
{
    if (!formula)
        throw Exception(QStringLiteral("TssXLSXWriter.GetFormulaText: no formula"));
    return formula->ToText(m_usSettings, flEN, m_renames, nullptr, 0, 0, false);
}

double TssXLSXWriter::PixelsToColumnWidth(int pixels, int digitWidth)
{
    if (digitWidth <= 0)
        return 0;
    const float width = float(std::trunc(double(pixels) / digitWidth * 100 + 0.5) / 100);
    return width > 0 ? double(width) : 0.0;
}

QString TssXLSXWriter::NumberText(double x)
{
    // Fifteen digits can turn a computed value into a neighbour; the shortest
    // round-tripping form never does.
    return QString::number(x, 'g', QLocale::FloatingPointShortest);
}

QString TssXLSXWriter::CutText(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    return text.left(length > 0 && text[length - 1].isHighSurrogate() ? length - 1 : length);
}

QString TssXLSXWriter::SingleText(float x)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

void TssXLSXWriter::AddPart(const QString& name, const QByteArray& bytes) { m_archive->Add(name, bytes); }

bool TssXLSXWriter::WritePackage(QByteArray& out, TssXSLXQstExportInfos* infos, QString& error)
{
    m_warnings.clear();
    m_infos = infos;
    m_renames = infos ? &infos->SheetRenames : nullptr;
    m_exported.clear();
    for (int i = 0; i < m_workbook->GetSheetCount(); ++i)
        if (m_workbook->GetSheet(i)->IsExported())
            m_exported.push_back(m_workbook->GetSheet(i));
    MakeSheetNamesReadable(infos);
    m_contentTypes.Clear();
    m_contentTypes.AddOverride(QStringLiteral("/xl/workbook.xml"),
                               QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"));
    m_contentTypes.AddOverride(QStringLiteral("/xl/styles.xml"),
                               QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"));
    m_contentTypes.AddOverride(
        QStringLiteral("/xl/sharedStrings.xml"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"));
    bool ok = false;
    try {
        TssXLSXArchive archive;
        m_archive = &archive;
        {
            TExportScope scope(*m_workbook, infos);
            scope.PutAdditionalValues();
            m_workbook->SweepSharedTables();
            m_maxDigitWidth = m_workbook->StyleCache().GetMaxDigitWidth();
            WriteRootRelationships();
            WriteWorkbook();
            WriteStyles();
            WriteSharedStrings();
            for (size_t i = 0; i < m_exported.size(); ++i)
                WriteSheet(*m_exported[i], int(i) + 1);
            WriteAppProperties();
            m_contentTypes.SaveToArchive(archive);
        }
        out = archive.Finish();
        ok = true;
    } catch (const Exception& e) {
        error = e.Message();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    m_archive = nullptr;
    m_infos = nullptr;
    m_renames = nullptr;
    return ok;
}

bool TssXLSXWriter::SaveToFile(const QString& fileName, TssXSLXQstExportInfos* infos, QString& error)
{
    QByteArray bytes;
    if (!WritePackage(bytes, infos, error))
        return false;
    if (!WriteFileAtomically(fileName, bytes)) {
        error = Format(LocalText(UnableToWriteText), fileName);
        return false;
    }
    return true;
}

void TssXLSXWriter::WriteRootRelationships()
{
    TssXLSXRelationShips rels;
    rels.Add(FormatRelationshipId(1), ssXLSXNs::RelType(QStringLiteral("officeDocument")),
             QStringLiteral("xl/workbook.xml"));
    // LibreOffice reads ADDRESS, INDIRECT and their kin with the Excel
    // reference syntax ("Sheet!A1") only for a package that names Excel as
    // its application; without it the same formulas give "Sheet.A1".
    rels.Add(FormatRelationshipId(2),
             QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties"),
             QStringLiteral("docProps/app.xml"));
    rels.SaveToArchive(QStringLiteral("_rels/.rels"), *m_archive);
}

void TssXLSXWriter::WriteAppProperties()
{
    AddPart(QStringLiteral("docProps/app.xml"), WriteXmlPart([](TSimpleXMLWriter& xml) {
                xml.StartElement(QStringLiteral("Properties"));
                xml.AddAttribute(QStringLiteral("xmlns"),
                                 QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"));
                xml.AddTextElement(QStringLiteral("Application"), QStringLiteral("Microsoft Excel"));
                xml.EndElement();
            }));
    m_contentTypes.AddOverride(
        QStringLiteral("/docProps/app.xml"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.extended-properties+xml"));
}

void TssXLSXWriter::WriteWorkbook()
{
    TssXLSXRelationShips rels;
    std::unordered_map<const TssSheet*, int> sheetIds;
    const int count = int(m_exported.size());
    int activeTab = 0;
    for (int i = 0; i < count; ++i)
        if (m_exported[size_t(i)]->IsVisible()) {
            activeTab = i;
            break;
        }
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
            TssSheet* sheet = m_exported[size_t(i - 1)];
            xml.StartElement(QStringLiteral("sheet"));
            xml.AddAttribute(QStringLiteral("name"), GetExportSheetName(sheet->Name()));
            xml.AddIntAttribute(QStringLiteral("sheetId"), i);
            if (!sheet->IsVisible())
                xml.AddAttribute(QStringLiteral("state"),
                                 sheet->HiddenKind ? QStringLiteral("veryHidden") : QStringLiteral("hidden"));
            xml.AddAttribute(QStringLiteral("r:id"), FormatRelationshipId(i));
            xml.EndElement();
            rels.Add(FormatRelationshipId(i), ssXLSXNs::RelType(QStringLiteral("worksheet")),
                     QStringLiteral("worksheets/sheet%1.xml").arg(i));
            sheetIds[sheet] = i - 1;
        }
        xml.EndElement();
        rels.Add(FormatRelationshipId(count + 1), ssXLSXNs::RelType(QStringLiteral("styles")),
                 QStringLiteral("styles.xml"));
        rels.Add(FormatRelationshipId(count + 2), ssXLSXNs::RelType(QStringLiteral("sharedStrings")),
                 QStringLiteral("sharedStrings.xml"));
        WriteDefinedNames(xml, sheetIds);
        xml.EndElement();
    });
    AddPart(QStringLiteral("xl/workbook.xml"), bytes);
    rels.SaveToArchive(QStringLiteral("xl/_rels/workbook.xml.rels"), *m_archive);
}

void TssXLSXWriter::WriteDefinedNames(TSimpleXMLWriter& xml, const std::unordered_map<const TssSheet*, int>& sheetIds)
{
    std::vector<TssXLSXDefinedNameInfo> infos;
    const auto addModelNames = [&](TssDefinedNameDictionary& names, TssSheet* scope) {
        std::vector<TssDefinedName*> list;
        names.GetNames(list);
        for (TssDefinedName* name : list) {
            TssXLSXDefinedNameInfo info;
            info.name = name->Name();
            info.local = name->Scoped() || scope;
            info.scopeSheet = scope ? scope : m_workbook->FindSheet(name->ScopeSheetName());
            const bool written = name->ToText(m_renames, info.text, flEN, m_usSettings);
            info.reportInvalid = !written;
            // A name whose content cannot be written has nothing to point at:
            // it is left out rather than guessed (reported below).
            if (!written || info.text.isEmpty()) {
                m_workbook->Log(1, QStringLiteral("Cannot put name \"%s\" at %s"), info.name, QString());
                continue;
            }
            if (info.local && !info.scopeSheet)
                continue;
            infos.push_back(std::move(info));
        }
    };
    addModelNames(m_workbook->DefinedNames(), nullptr);
    for (TssSheet* sheet : m_exported)
        addModelNames(sheet->DefinedNames(), sheet);
    if (m_infos)
        infos.insert(infos.end(), m_infos->ExtraDefinedNames.begin(), m_infos->ExtraDefinedNames.end());
    const bool anyPrintArea =
        std::any_of(m_exported.begin(), m_exported.end(), [](TssSheet* s) { return !s->PrintArea().IsEmpty(); });
    if (infos.empty() && !anyPrintArea)
        return;
    xml.StartElement(QStringLiteral("definedNames"));
    for (TssXLSXDefinedNameInfo& info : infos) {
        info.localSheetId = -1;
        if (info.local) {
            const auto it = sheetIds.find(info.scopeSheet);
            info.localSheetId = it == sheetIds.end() ? -1 : it->second;
        }
    }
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
        if (value.isEmpty()) {
            value = SheetPointRefToStr(GetExportSheetName(info.scopeSheet ? info.scopeSheet->Name() : QString()),
                                       info.cell, true, true);
        }
        int reason = 0;
        if (!IsValidDefinedName(info.name, reason)) {
            if (info.reportInvalid) {
                m_workbook->Log(1, QStringLiteral("Cannot put name \"%s\" at %s"), info.name, value);
                if (reason != 2 && reason >= 0 && reason < int(std::size(InvalidNameReasons)))
                    m_warnings << Format(LocalText(InvalidNameText), info.name,
                                         LocalText(InvalidNameReasons[reason]));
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
    for (size_t i = 0; i < m_exported.size(); ++i) {
        TssSheet* sheet = m_exported[i];
        if (sheet->PrintArea().IsEmpty())
            continue;
        const TRect r = sheet->PrintArea().GetRect();
        TssRect range{ssPoint(r.Left + 1, r.Top + 1), ssPoint(r.Right + 1, r.Bottom + 1)};
        xml.StartElement(QStringLiteral("definedName"));
        xml.AddAttribute(QStringLiteral("name"), QStringLiteral("_xlnm.Print_Area"));
        xml.AddIntAttribute(QStringLiteral("localSheetId"), int(i));
        xml.AddText(SheetRangeRefToStr(GetExportSheetName(sheet->Name()), range, TssRefFlags{1, 1, 1, 1}));
        xml.EndElement();
    }
    xml.EndElement();
}
