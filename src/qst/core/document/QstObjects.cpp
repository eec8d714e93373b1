/*
 * Gives document objects their id and checked property access, and reads the questionnaire's
 * settings, the server's stamp and the print settings from XML. The three loaders call Reset
 * before they read. Integer attributes go through one helper that tells a missing attribute, which
 * takes its default, from a malformed one, which raises. The resolution read with the settings
 * later serves to scale lengths and rectangles to the screen.
 */
#include "qst/core/document/QstObjects.h"

#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "common/text/NumberText.h"
#include "common/xml/SAXElement.h"
#include "common/xml/XmlMessages.h"
#include "qst/core/document/QstDocumentParts.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "qst/core/document/QstTexts.h"

#include <climits>
#include <cstdlib>

// The class name is an argument because a derived class's virtual ClassName() is out of reach
// during construction. The owner is tested before the id is drawn from its generator.
TQstObject::TQstObject(TQuestionnaire* questionnaire, const QString& className) : m_questionnaire(questionnaire)
{
    if (!questionnaire)
        throw Exception(className + QStringLiteral(".Create: AOwner=nil"));
    m_id = questionnaire->IDGenerator().NextID();
}

void TQstObjectWithProperties::CheckPropertyIndex(int index, const char* operation) const
{
    if (index < 0 || index >= PropertyCount())
        throw Exception(ClassName() + QLatin1Char('.') + QLatin1String(operation));
}

void TQstObjectWithProperties::GetProperty(TssSheet*, int, int, int index, TQstPropertyRecord&) const
{
    CheckPropertyIndex(index, "GetProperty");
}

bool TQstObjectWithProperties::SetProperty(TssSheet*, int, int, const TQstPropertyRecord& record, std::vector<int>&)
{
    CheckPropertyIndex(record.Index, "SetProperty");
    return false;
}

// Accepts 1 to 16 hex digits with blanks around them; a sign, a 0x prefix or an empty text raises.
// The digits are tested before the $ that marks hexadecimal is put in front, so 1F is parsed as
// $1F and gives 31.
int64_t QstHexToInt64(const QString& text, const QString& what)
{
    const QString digits = text.trimmed();
    int64_t value = 0;
    bool hex = !digits.isEmpty() && digits.size() <= 16;
    for (QChar c : digits)
        hex = hex && ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'));
    if (!hex || !TryStrToInt64(QLatin1Char('$') + digits, value))
        throw Exception(LangTextFmt(QstText::NotHexadecimal, what, text.left(40)));
    return value;
}

// ---------------------------------------------------------------------------

TQuestionnaireProperties::TQuestionnaireProperties(TQuestionnaire* questionnaire)
    : TQstObject(questionnaire, QStringLiteral("TQuestionnaireProperties"))
{
    Reset();
}

void TQuestionnaireProperties::Reset()
{
    OldVersion.clear();
    Ppi = 0;
    ForceSaveBeforeSend = false;
    AskSaveAfterSend = true;
    AllowExcelExport = true;
    AllowExcelImport = true;
    ExportToExcelErrorWarning = true;
    HideToolBar = false;
    Reserved = false;
    ModelId = 0;
    ModelName.clear();
    ModelRepository.clear();
    StringComparerMode = 0;
}

namespace {
// A numeric attribute that is there but not a number is a broken document,
// not a default.
int IntAttribute(const TSAXElement& element, const QString& name, int defaultValue)
{
    const TSAXAttribute* a = element.FindAttribute(name);
    if (!a)
        return defaultValue;
    int value = 0;
    if (!TryStrToInt(a->Value(), value))
        throw Exception(XmlInvalidAttribute(a->Value(), name));
    return value;
}
} // namespace

// Both bounds are allowed values. The default is tested too, so one outside low to high raises
// whenever the attribute is missing.
int QstIntAttribute(const TSAXElement& element, const QString& name, int defaultValue, int low, int high)
{
    const int value = IntAttribute(element, name, defaultValue);
    if (value < low || value > high)
        throw Exception(XmlInvalidAttribute(QString::number(value), name));
    return value;
}

void TQuestionnaireProperties::LoadFromXml(const TSAXElement* element)
{
    // A null element keeps the values of Reset, which differ from those of an element lacking the
    // attributes: Excel export is allowed in the first case and denied in the second.
    Reset();
    if (!element)
        return;
    // Without the attribute the version is 1. Versions 1 to 7 pass, and a refused document leaves
    // FormatVersion as it was.
    const int version = IntAttribute(*element, QStringLiteral("version"), 1);
    if (version <= 0)
        throw EQstOpenError(LangText(QstText::VersionObsolete));
    if (version > 7)
        throw EQstOpenError(LangText(QstText::VersionNewer));
    FormatVersion = version;
    // A negative resolution is no resolution at all: the document is shown unscaled.
    Ppi = std::max(0, IntAttribute(*element, QStringLiteral("ppi"), 0));
    AskSaveAfterSend = element->GetAttrBool(QStringLiteral("AskSaveAfterSend"), true);
    ForceSaveBeforeSend = element->GetAttrBool(QStringLiteral("ForceSaveBeforeSend"), false);
    AllowExcelExport = element->GetAttrBool(QStringLiteral("AllowExcelExport"), false);
    AllowExcelImport = element->GetAttrBool(QStringLiteral("AllowExcelImport"), true);
    HideToolBar = element->GetAttrBool(QStringLiteral("HideToolBar"), false);
    ExportToExcelErrorWarning = element->GetAttrBool(QStringLiteral("ExportToExcelErrorWarning"), false);
    // A number outside 0 to 2 falls back to 0 instead of raising, so 5 gives 0; text that is no
    // number still raises.
    const int mode = IntAttribute(*element, QStringLiteral("StringComparerMode"), 0);
    StringComparerMode = mode >= 0 && mode <= 2 ? mode : 0;
    // The document's workbook compares texts as the document was made to.
    Questionnaire().Workbook().SetTextComparisonMode(uint8_t(StringComparerMode));
    if (const TSAXElement* old = element->FindChild(QStringLiteral("OldQstVersion")))
        OldVersion = old->Text();
    if (const TSAXElement* model = element->FindChild(QStringLiteral("model"))) {
        ModelId = QstHexToInt64(model->GetAttr(QStringLiteral("id"), QStringLiteral("0")), QStringLiteral("model id"));
        ModelRepository = model->GetAttr(QStringLiteral("repo"), QString());
        ModelName = model->GetChildText(QStringLiteral("name"), QString());
    }
}

// A ppi of zero or less means the document's own, and when that is 0 too the value comes back
// unscaled. Halves round away from zero, the sign being put back after the division: from 96 ppi
// to a 120 ppi screen, 2 gives (240 + 48) / 96 = 3 and -2 gives -3.
int TQuestionnaireProperties::ScaleToScreen(int value, int ppi) const
{
    if (ppi <= 0)
        ppi = Ppi;
    if (ppi <= 0)
        return value;
    // In 64 bits: a large value on a fine screen must not wrap or read as -1.
    const int64_t num = int64_t(TScreenMetrics::PixelsPerInch()) * value;
    int64_t q = (std::llabs(num) + ppi / 2) / ppi;
    if (num < 0)
        q = -q;
    return int(std::clamp<int64_t>(q, INT_MIN, INT_MAX));
}

// With asSize the width and height are scaled on their own and added to the scaled corner, so
// equal sizes stay equal wherever the rectangle lies. From 96 to 120 ppi, Left 2 and Right 4 give
// 3 and 3 + 3 = 6; without asSize the right edge is scaled by itself and gives 5.
TRect TQuestionnaireProperties::ScaleRectToScreen(const TRect& rect, bool asSize) const
{
    TRect out;
    out.Left = ScaleToScreen(rect.Left);
    out.Top = ScaleToScreen(rect.Top);
    if (asSize) {
        out.Right = int(std::clamp<int64_t>(int64_t(out.Left) + ScaleToScreen(rect.Right - rect.Left), INT_MIN, INT_MAX));
        out.Bottom = int(std::clamp<int64_t>(int64_t(out.Top) + ScaleToScreen(rect.Bottom - rect.Top), INT_MIN, INT_MAX));
    } else {
        out.Right = ScaleToScreen(rect.Right);
        out.Bottom = ScaleToScreen(rect.Bottom);
    }
    return out;
}

// ---------------------------------------------------------------------------

THXServerSentQstInfo::THXServerSentQstInfo(TQuestionnaire* questionnaire)
    : TQstObject(questionnaire, QStringLiteral("THXServerSentQstInfo"))
{
}

void THXServerSentQstInfo::Reset()
{
    CampaignId = 0;
    QuestionnaireId = 0;
    Repository.clear();
    SentAddress.clear();
    RequiresValidationAddress = false;
    ConsolidationAddress.clear();
    PublicationAddress.clear();
    DocumentName.clear();
    InstanceName.clear();
    PublicationFlags = 0;
    AuthMode = 0;
    NewWebMode = false;
}

void THXServerSentQstInfo::LoadFromXml(const TSAXElement& element)
{
    Reset();
    // The ids name what the server sent: a stamp without them is no stamp.
    const auto requiredId = [&](const char* name) {
        const QString attribute = QLatin1String(name);
        // Without this test a missing attribute would read as empty text and be reported as a bad
        // hexadecimal number.
        if (!element.HasAttribute(attribute))
            throw Exception(Format(QStringLiteral("Invalid qst: cannot find attribute %s"), attribute));
        return QstHexToInt64(element.GetAttr(attribute, QString()), attribute);
    };
    CampaignId = requiredId("csntId");
    QuestionnaireId = requiredId("qsntId");
    RequiresValidationAddress = element.GetAttrBool(QStringLiteral("RequiresValidationAddress"), false);
    NewWebMode = element.GetAttrBool(QStringLiteral("NewWebMode"), false);
    PublicationFlags = IntAttribute(element, QStringLiteral("PublicationFlags"), 0);
    AuthMode = uint8_t(IntAttribute(element, QStringLiteral("authMode"), 0));
    // A child that is there but empty is accepted; only its absence raises. InstanceName is read
    // outside this helper and may be missing.
    const auto required = [&](const char* name) {
        const TSAXElement* child = element.FindChild(QLatin1String(name));
        if (!child)
            throw Exception(Format(QStringLiteral("Invalid qst: cannot find node %s"), QLatin1String(name)));
        return child->Text();
    };
    Repository = required("repo");
    ConsolidationAddress = required("ConsoAddr");
    SentAddress = required("sentaddress");
    DocumentName = required("DocumentName");
    PublicationAddress = required("URLPublication");
    InstanceName = element.GetChildText(QStringLiteral("InstanceName"), QString());
}

void TQstPrinting::LoadFromXml(const TSAXElement& element)
{
    Reset();
    for (int i = 0; i < element.GetAttributeCount(); ++i) {
        const TSAXAttribute* a = element.GetAttribute(i);
        ReadAttributes.insert(a->LocalName(), a->Value());
    }
    // FindChild gives null for an absent child and the pointer is passed on as it is, so both
    // loaders have to take null.
    PageSetup.LoadFromXml(element.FindChild(QStringLiteral("PageSetup")));
    PDFExportOptions.LoadFromXml(element.FindChild(QStringLiteral("PDFExportOptions")));
}
