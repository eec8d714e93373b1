// libFuzzer target of what a questionnaire does with texts from its document
// before the desktop sees them: the first byte picks the check, the rest is
// the text. Internal links are parsed and resolved on a small questionnaire;
// outside addresses must come out as http, https or mailto or not at all;
// attachment names as a base name or nothing; filters match without fault.
// With HX_QST_FUZZ_SEEDS naming a folder, the start writes seed texts there.

#include "QstFuzzSeeds.h"

#include "common/lang/LanguageManager.h"
#include "qst/core/interaction/QstAttachment.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/interaction/QstHyperlink.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/objects/ssBasedObject.h"

#include <QUrl>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace {

void WriteSeeds(const QString& folder)
{
    const char* seeds[] = {
        "\x00qstp://'Page 2'",          "\x00qsth://G.I.P?Total.3",      "\x01https://host/@user",
        "\x01mailto:a@b?subject=x",     "\x01javascript:alert(1)",       "\x02.pdf\nDocuments|*.pdf;*.doc|All|*.*",
        "\x03../../etc/passwd",         "\x03-rf",                       "\x04qsth://Total.2",
        "\x04qstp://Page 2",            "\x04someone@example.org",       "\x04qsth://\"a.b\".c",
    };
    std::vector<std::pair<QString, QByteArray>> named;
    for (const char* seed : seeds)
        named.emplace_back(QStringLiteral("seed%1").arg(named.size()), QByteArray(seed, 1) + QByteArray(seed + 1));
    // Names the grapheme finder cuts inside pairs and sequences: Thai or
    // Devanagari before emoji, too long and fitting; joiners and direction controls.
    const QString smiley = QString::fromUcs4(U"\U0001F600");
    const QString family = QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString names[] = {
        QStringLiteral("\u0E01\u0E33") + smiley.repeated(100),
        QStringLiteral("\u0E01\u0E33") + smiley.repeated(11) + QStringLiteral("a.b"),
        QStringLiteral("\u0928\u092E\u0938\u094D\u0924\u0947") + smiley.repeated(100) + QStringLiteral(".txt"),
        QStringLiteral("\u0E01\u0E33") + family.repeated(20) + QStringLiteral(".png"),
        QStringLiteral("\u0646\u0627\u0645\u0647\u200C\u0647\u0627.txt"),
        QStringLiteral("photo\u202Egnp.txt"),
        QStringLiteral("x\u200F.txt"),
    };
    for (const QString& name : names)
        named.emplace_back(QStringLiteral("seed%1").arg(named.size()), QByteArray("\x03") + name.toUtf8());
    WriteQstFuzzSeeds(folder, named, QString());
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

struct TFixture {
    TFixture()
    {
        page = q.Workbook().AddQstSheet(QStringLiteral("Page 1"));
        q.Workbook().AddSheet(QStringLiteral("Page 2"));
        for (int row : {3, 5, 7}) {
            auto* total = new TQstComponentEdit(&q);
            total->SetName(QStringLiteral("Total"));
            q.SetCellComponent(*page, ssPoint(2, row), total);
        }
        q.SetCellComponent(*page, ssPoint(1, 1), new TQstComponentHyperlink(&q));
        TssCell cell(page, 1, 1);
        link = page->AddHyperlink(std::make_unique<TssHyperlink>(cell));
        cell.SetHyperlink(link);
    }
    TQuestionnaire q{TQuestionnaire::Answer};
    TQstSheet* page = nullptr;
    TssHyperlink* link = nullptr;
};

TFixture& Fixture()
{
    static TFixture fixture;
    return fixture;
}

} // namespace

// The seeds are there before libFuzzer reads the corpus.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TOperatorCharTable::Initialize();
    StartQstFuzzTarget(WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFixture& f = Fixture();
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(std::min<size_t>(size - 1, 4096)));
    switch (data[0] % 5) {
    case 0: {
        TQstHLink link;
        const bool valid = link.Parse(text);
        Check(valid == link.Valid);
        if (!valid)
            Check(link.Target.isEmpty() && link.Flags == 0);
        break;
    }
    case 1: {
        QUrl url;
        QString reason;
        if (CheckExternalLink(text, url, reason)) {
            const QString scheme = url.scheme();
            Check(scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"));
            Check(reason.isEmpty());
            for (const QChar c : text)
                Check(c.unicode() >= 0x20 || c == QLatin1Char(' '));
        } else {
            Check(!reason.isEmpty() && url.isEmpty());
        }
        break;
    }
    case 2: {
        const qsizetype cut = text.indexOf(QLatin1Char('\n'));
        AttachmentFilterMatches(text.left(cut), cut < 0 ? QString() : text.mid(cut + 1));
        AttachmentDialogFilter(text);
        break;
    }
    case 3: {
        const QString name = AttachmentBaseName(text);
        Check(name.isEmpty()
              || (!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && name != QLatin1String(".")
                  && name != QLatin1String("..") && !name.startsWith(QLatin1Char('-'))));
        Check(QFile::encodeName(name).size() <= 255);
        for (qsizetype i = 0; i < name.size(); ++i)
            Check(name.at(i).isHighSurrogate() ? i + 1 < name.size() && name.at(i + 1).isLowSurrogate()
                                               : !name.at(i).isLowSurrogate() || (i > 0 && name.at(i - 1).isHighSurrogate()));
        // A name that fits is kept as it is; one refused says why.
        const bool plain = !text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('\\'));
        Check(name.isEmpty() != AttachmentNameRefusal(text).isEmpty());
        if (plain && !name.isEmpty() && QFile::encodeName(text).size() <= 255)
            Check(name == text);
        break;
    }
    default: {
        QString escaped = text;
        escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        f.link->SetFormulaText(QStringLiteral("=\"%1\"").arg(escaped), f.q.Workbook().FormatSettings(), flEN);
        QString external;
        TQstComponentDefinition* component = nullptr;
        TQstLinkTarget target;
        const int kind = ResolveHyperlink(*f.page, 1, 1, external, component, target);
        Check(kind >= qlkNone && kind <= qlkExternal);
        Check((kind == qlkPage || kind == qlkComponent) == (target.Sheet != nullptr));
        // A text taken for a mail address is one the check lets through.
        if (kind == qlkExternal && external.startsWith(QLatin1String("mailto:"))
            && !text.contains(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
            QUrl url;
            QString reason;
            Check(CheckExternalLink(external, url, reason));
        }
        break;
    }
    }
    return 0;
}
