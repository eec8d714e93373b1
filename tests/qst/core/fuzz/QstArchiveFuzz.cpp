// libFuzzer target of the questionnaire archive reader: the first byte picks
// the document's mode, the rest is the archive. Whatever the bytes, the load
// ends with a message or a document, never a crash, a hang or a file.
// Built twice: under limits far tighter than the program's, so that inputs
// run fast, and (HX_QST_FUZZ_PROGRAM_LIMITS) under the program's own limits,
// where what a small input can make the reader spend is what a user meets.
// With HX_QST_FUZZ_SEEDS naming a folder, the start writes the seed archives
// of the test fixtures there.

#include "support/qst/QstxBuilder.h"
#include "support/qst/QstxHostile.h"
#include "QstxPack.h"

#include "common/lang/LanguageManager.h"
#include "QstFuzzSeeds.h"
#include "qst/core/io/QstReader.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>

namespace {

void WriteSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    QstxBuilder plain;
    QstxBuilder two;
    two.Sheets({QStringLiteral("A"), QStringLiteral("B")});
    two.Parts["printing.xml"] = "<printing/>";
    two.Extra.push_back({"medias/a.png", "png bytes"});
    QstxBuilder answered;
    answered.Parts["hxserverinfo.xml"] = "<hxserverinfo csntId=\"1\" qsntId=\"2\"><repo>r</repo><ConsoAddr>c</ConsoAddr>"
                                         "<sentaddress>s</sentaddress><DocumentName>d</DocumentName>"
                                         "<URLPublication>u</URLPublication></hxserverinfo>";
    answered.Extra.push_back({"answers/answers.xml", "<answers/>"});
    // A rich sheet part stored without compression, so that mutations reach its XML.
    QstxBuilder sheet;
    sheet.Parts.remove("sheets/sheet0.xml");
    QstxEntry part{"sheets/sheet0.xml",
                   "<sheet><view zoom=\"90\"><cols ppi=\"96\" sz=\"64\"><c span=\"3..7\" sz=\"32\" hidden=\"1\"/></cols>"
                   "<rows sz=\"20\"><r span=\"2\" level=\"1\"/></rows></view>"
                   "<hyperlinks><h c=\"B2\"><f>\"x\"</f></h></hyperlinks>"
                   "<datasources><d c=\"C3\" t=\"3\"><f>A1:A2</f></d></datasources>"
                   "<valconstraints><v c=\"D2\"><i t=\"D2\"><f>D2&lt;3</f><msgv t=\"3\">m</msgv></i></v></valconstraints>"
                   "<rows><row r=\"2\"><c c=\"2\" h=\"0\" v=\"0\"><conds><cond type=\"TssSheetConditioning\"><cf>1</cf>"
                   "</cond></conds><f>1+2</f></c></row></rows><merges><m r=\"1,1,2,2\"/></merges>"
                   "<pictures><p target=\"../medias/a.png\"><sizesinfo type=\"2\" topLeft=\"2,3\"/></p></pictures>"
                   "<conditionalFormatting sqref=\"A1:B2\"/></sheet>"};
    part.Deflate = false;
    sheet.Extra.push_back(part);
    const std::vector<std::pair<const char*, QByteArray>> seeds = {
        {"sheet", QByteArray(1, '\0') + sheet.Pack()},
        {"plain", QByteArray(1, '\0') + plain.Pack()},
        {"two", QByteArray(1, '\0') + two.Pack()},
        {"answered", QByteArray(1, '\1') + answered.Pack()},
    };
    // The number formats and legacy conditional formats that cells name.
    QstxBuilder formats;
    formats.Parts["styles.xml"] = "<styles><formats><nf t=\"16\"><s nPre=\"1\" eST=\"16\"><y t=\"-5\" st=\"0\"/></s></nf>"
                                  "</formats><dstyles><d fc=\"FF\"/></dstyles></styles>";
    formats.Parts["tables.xml"] = "<tables><mfcs><m><i s=\"0\" t=\"2\"><f>A1&gt;1</f></i></m></mfcs>"
                                  "<transpos><t name=\"T\"><item>a</item></t></transpos></tables>";
    formats.Parts["sheets/sheet0.xml"] = "<sheet><rows><row r=\"1\"><c c=\"1\" f=\"8\" m=\"0\"><v>2</v></c></row></rows>"
                                         "<datasources><d c=\"A1\" t=\"4\"><v>0.5</v><v t=\"1\">1</v></d></datasources></sheet>";
    std::vector<std::pair<QString, QByteArray>> all;
    for (const auto& [name, bytes] : seeds)
        all.push_back({QLatin1String(name), bytes});
    all.push_back({QStringLiteral("formats"), QByteArray(1, '\0') + formats.Pack()});
    // The archives that once cost far more than their size, made small
    // enough for the fuzzer's inputs.
    all.push_back({QStringLiteral("hostile_shared_picture"), QByteArray(1, '\0') + QstxHostile::SharedPicture(40, 600, 400)});
    all.push_back({QStringLiteral("hostile_media"), QByteArray(1, '\0') + QstxHostile::ManyMedia(40, 65536)});
    all.push_back({QStringLiteral("hostile_comments"), QByteArray(1, '\0') + QstxHostile::ManyComments(40, 65536)});
    all.push_back({QStringLiteral("hostile_tall_range"), QByteArray(1, '\1') + QstxHostile::TallInitialRange(1000000)});
    all.push_back({QStringLiteral("hostile_range_at_bound"), QByteArray(1, '\1') + QstxHostile::TallInitialRange(10000)});
    all.push_back({QStringLiteral("hostile_no_sizes"), QByteArray(1, '\0') + QstxHostile::PictureWithoutSizes()});
    // Multi-tab groups whose master holds what reading it once charged
    // little: empty cells of components and styles, long formulas, names of
    // its own, a sized last row; all but the formulas (slow to compile under
    // the fuzzer) past the budget with their 400 items.
    all.push_back({QStringLiteral("hostile_group_component_cells"),
                   QByteArray(1, '\1') + QstxHostile::GroupOfComponentCells(400, 8000)});
    all.push_back({QStringLiteral("hostile_group_long_formulas"),
                   QByteArray(1, '\1') + QstxHostile::GroupOfLongFormulas(40, 2, 500)});
    all.push_back({QStringLiteral("hostile_group_local_names"),
                   QByteArray(1, '\1') + QstxHostile::GroupOfLocalNames(400, 4000)});
    all.push_back({QStringLiteral("hostile_group_sized_last_row"),
                   QByteArray(1, '\1') + QstxHostile::GroupOfSizedLastRow(400, true)});
    // The kit's fixture folders, the answered one in answer mode.
    const QDir fixtures(QStringLiteral(HX_SOURCE_DIR "/tests/qst/fixtures"));
    for (const QString& name : fixtures.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        try {
            const char mode = name == QLatin1String("answered") ? '\1' : '\0';
            all.push_back({QStringLiteral("fixture_") + name, QByteArray(1, mode) + PackQstxFolder(fixtures.filePath(name))});
        } catch (const std::exception&) {
            // A folder that does not pack gives no seed.
        }
    }
    WriteQstFuzzSeeds(folder, all, QStringLiteral(".qstx"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    TOperatorCharTable::Initialize();
    StartQstFuzzTarget(WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    TQstArchiveLimits limits;
#ifndef HX_QST_FUZZ_PROGRAM_LIMITS
    limits.MaxEntrySize = 4 << 20;
    limits.MaxTotalSize = 16 << 20;
    limits.MaxEntries = 500;
#endif
    TQuestionnaire q(data[0] & 1 ? TQuestionnaire::Answer : TQuestionnaire::Design);
    TQstReader reader(q, (data[0] & 2) != 0, limits);
    QString message;
    reader.LoadFromStream(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)), message);
    return 0;
}
