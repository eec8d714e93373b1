/*
 * Checks how a questionnaire document picks a reader for a stream, which loads it refuses and in
 * what words, and how its sheets, pictures and components behave in design and answer mode. Stub
 * readers are installed with SetReaders, and LoadFromStream then calls one of them or none, so
 * what a stub recorded shows the route a stream took. Most tests repeat the same steps in both
 * modes, because the mode decides whether an old format opens, a plain cell is editable or a
 * hidden sheet shows. The component test also relies on destruction itself being checked at run
 * time.
 */
#include "QstTestSupport.h"

#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/io/QstArchive.h"
#include "spreadsheet/model/workbook/IssSheetView.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>
#include <new>

namespace {

// Readers that record which format a load reached.
class TRecordingReaders : public IQstDocumentReaders {
public:
    // Reads nothing from the stream, so whatever the document keeps of the bytes must come from
    // LoadFromStream itself.
    bool LoadArchive(TQuestionnaire&, QIODevice& archive, bool structureOnly, QString& message) override
    {
        // Records the bytes left rather than the size: a 15-byte stream gives "archive:15:0" only
        // if the peek at its signature left the position at the start. The last figure is
        // structureOnly as 0 or 1.
        calls << QStringLiteral("archive:%1:%2").arg(archive.size() - archive.pos()).arg(structureOnly);
        message = QStringLiteral("archive read");
        return true;
    }
    bool LoadBlockFile(TQuestionnaire&, QIODevice& stream, QString& message) override
    {
        // The position is recorded so that "block:0" proves the reader received the stream from
        // its first byte.
        calls << QStringLiteral("block:%1").arg(stream.pos());
        message = QStringLiteral("block read");
        return true;
    }
    QStringList calls;
};

// A file of `size` zero bytes that holds none of them: what it gives is counted.
class TSparseFile : public QIODevice {
public:
    // Opens itself, so a test can hand it straight to LoadFromStream.
    explicit TSparseFile(qint64 size) : m_size(size) { open(QIODevice::ReadOnly); }
    // The claimed size costs no memory, which lets a test present a file of many gigabytes.
    qint64 size() const override { return m_size; }
    qint64 given = 0;

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Clamps the request to what remains; the max with 0 below keeps a negative remainder from
        // becoming a huge size_t in memset.
        const qint64 n = std::min(maxSize, m_size - pos());
        std::memset(data, 0, size_t(std::max<qint64>(n, 0)));
        // Counts what the device layer asked for, which can exceed what the caller wanted because
        // QIODevice reads ahead into its buffer.
        given += std::max<qint64>(n, 0);
        return n;
    }
    // Returning -1 is how a QIODevice reports a failed write.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 m_size;
};

// Readers the machine refuses memory to.
class TStarvedReaders : public IQstDocumentReaders {
public:
    // The exception leaves the reader uncaught, so LoadFromStream has to turn it into a false
    // result and a message.
    bool LoadArchive(TQuestionnaire&, QIODevice&, bool, QString&) override { throw std::bad_alloc(); }
    bool LoadBlockFile(TQuestionnaire&, QIODevice&, QString&) override { throw std::bad_alloc(); }
};

// The length is given because the first byte is zero: built from the pointer alone, the array
// would stop there and be empty.
const QByteArray kSignature("\x00\x00\x00\x00\xFF\xFF\xFF\x0F", 8);

class Questionnaire : public QstLanguageTest {
protected:
    // Installs the readers, loads in full (structureOnly false) and returns the message, with the
    // result in ok. The readers stay installed in q afterwards.
    static QString Load(TQuestionnaire& q, TRecordingReaders& readers, const QByteArray& bytes, bool& ok)
    {
        // QBuffer takes a pointer to a non-const array, hence a local copy, declared first so that
        // it outlives the buffer.
        QByteArray data = bytes;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        q.SetReaders(&readers);
        QString message;
        ok = q.LoadFromStream(buffer, false, message);
        return message;
    }
    static TQstSheet* Sheet(TQuestionnaire& q, const QString& name)
    {
        return q.Workbook().AddQstSheet(name);
    }
};

TEST_F(Questionnaire, StreamsGoToTheReaderOfTheirFormat)
{
    struct Case {
        QByteArray bytes;
        TQuestionnaire::TMode mode;
        const char* call;   // null: refused
    };
    // The signature alone is 8 bytes and goes to the archive reader in both modes. One byte more
    // makes it the older format, which design mode passes to the block reader and answer mode
    // refuses. Anything else, even an empty stream, goes to the archive reader.
    const Case cases[] = {
        {kSignature, TQuestionnaire::Answer, "archive:8:0"},   // 8 bytes are never the older format
        {kSignature, TQuestionnaire::Design, "archive:8:0"},
        {kSignature + "x", TQuestionnaire::Design, "block:0"},
        {kSignature + "x", TQuestionnaire::Answer, nullptr},
        {QByteArray("PK\x03\x04 more bytes"), TQuestionnaire::Answer, "archive:15:0"},
        {QByteArray(), TQuestionnaire::Answer, "archive:0:0"},
    };
    for (const Case& c : cases) {
        // A new document and new readers for each case, so that calls holds that case's calls
        // alone.
        TQuestionnaire q(c.mode);
        TRecordingReaders readers;
        bool ok = false;
        const QString message = Load(q, readers, c.bytes, ok);
        if (c.call) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(readers.calls, QStringList{QString::fromUtf8(c.call)});
        } else {
            EXPECT_FALSE(ok);
            // A refusal has to happen before a reader is reached, not inside one.
            EXPECT_TRUE(readers.calls.isEmpty());
            EXPECT_EQ(message, "Cette version d'Quillon ne peut ouvrir que les QSTX et non les QST.");
        }
    }
    // The archive's bytes are kept.
    TQuestionnaire q(TQuestionnaire::Answer);
    TRecordingReaders readers;
    bool ok = false;
    Load(q, readers, QByteArray("0123456789"), ok);
    // The stub consumed none of the stream, so these bytes were copied by the load itself.
    EXPECT_EQ(q.ArchiveCopy(), "0123456789");
    Language(lgEnglish);
    TQuestionnaire english(TQuestionnaire::Answer);
    EXPECT_EQ(Load(english, readers, kSignature + "xx", ok), "This version can only open QSTX files, not QST ones.");
    // Without readers a load fails with a message rather than pretending.
    QByteArray data("0123456789");
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QString message;
    TQuestionnaire bare(TQuestionnaire::Answer);
    EXPECT_FALSE(bare.LoadFromStream(buffer, false, message));
    EXPECT_FALSE(message.isEmpty());
}

// A file past the archive limit is refused before it is read (a 40 GB one
// made the program exit with nothing but "std::bad_alloc" on its error
// output), and memory refused to a load is said in the session's language.
TEST_F(Questionnaire, ArchiveSizeAndMemoryAreRefusedInWords)
{
    const qint64 limit = TQstArchiveLimits().MaxArchiveSize;
    InBoth([&](int language) {
        // The first size is the smallest one refused. The second is 42949672960 bytes, beyond 32
        // bits, so the cast to qint64 has to come before the shift.
        for (const qint64 size : {limit + 1, qint64(40) << 30}) {
            TSparseFile file(size);
            TQuestionnaire q(TQuestionnaire::Answer);
            TRecordingReaders readers;
            q.SetReaders(&readers);
            QString message;
            EXPECT_FALSE(q.LoadFromStream(file, false, message));
            EXPECT_LE(file.given, 1 << 16);   // the signature's peek, no more
            EXPECT_TRUE(readers.calls.isEmpty());
            EXPECT_EQ(message, language == lgEnglish
                                   ? QStringLiteral("This file holds %1 bytes: a questionnaire archive holds at most %2.")
                                         .arg(size).arg(limit)
                                   : QStringLiteral("Ce fichier compte %1 octets : une archive de questionnaire en "
                                                    "compte au plus %2.").arg(size).arg(limit));
        }
        // Fifteen bytes pass the size check, so this load gets as far as the reader that throws.
        QByteArray data("PK\x03\x04 more bytes");
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        TQuestionnaire q(TQuestionnaire::Answer);
        TStarvedReaders starved;
        q.SetReaders(&starved);
        QString message;
        EXPECT_FALSE(q.LoadFromStream(buffer, false, message));
        EXPECT_EQ(message, language == lgEnglish ? QStringLiteral("There is not enough memory to open this questionnaire.")
                                                 : QStringLiteral("La mémoire manque pour ouvrir ce questionnaire."));
    });
}

TEST_F(Questionnaire, PlainCellsAreEditableInDesignModeOnly)
{
    for (auto mode : {TQuestionnaire::Design, TQuestionnaire::Answer}) {
        TQuestionnaire q(mode);
        TQstSheet* sheet = Sheet(q, QStringLiteral("S"));
        EXPECT_EQ(sheet->IsCellEditable(2, 2), mode == TQuestionnaire::Design ? TssEditorKind::Text
                                                                              : TssEditorKind::NotEditable);
        // A component makes its cell editable in both modes, while the plain cell above depends on
        // the mode.
        q.SetCellComponent(*sheet, ssPoint(3, 3), NewComponent(q, QStringLiteral("A")));
        EXPECT_EQ(sheet->IsCellEditable(3, 3), TssEditorKind::Text);
        IssCellInputHost& input = *q.Workbook().Host().CellInput();
        // Which cells count as input cells does not depend on the mode, only whether Tab travels
        // between them does.
        EXPECT_EQ(input.TabMovesToInputCells(), mode == TQuestionnaire::Answer);
        EXPECT_TRUE(input.IsInputCell(sheet, ssPoint(3, 3)));
        EXPECT_FALSE(input.IsInputCell(sheet, ssPoint(2, 2)));
        EXPECT_EQ(q.GetCellComponent(sheet, 3, 3)->Name(), "A");
        EXPECT_EQ(q.GetCellComponent(sheet, 2, 3), nullptr);
        EXPECT_EQ(q.Workbook().ClassName(), "TssQstWorkbook");
        EXPECT_EQ(sheet->ClassName(), "TQstSheet");
    }
}

TEST_F(Questionnaire, PictureActionsPageThroughVisibleSheets)
{
    // Declared before the document that holds its address, so that it is destroyed after it.
    TssNullSheetViewFactory views;
    TQuestionnaire q(TQuestionnaire::Answer, &views);
    TssWorkbook& wb = q.Workbook();
    // The shown workbook starts with a sheet of its own.
    while (wb.GetSheetCount() < 4)
        wb.AddSheet(QStringLiteral("S%1").arg(wb.GetSheetCount()));
    TssSheet* first = wb.GetSheet(0);
    TssSheet* last = wb.GetSheet(2);
    // With index 3 hidden, index 2 is the last visible sheet, the one paging should wrap to.
    wb.GetSheet(3)->Hide(0);
    wb.ActivateSheet(first);
    ASSERT_EQ(wb.GetActiveSheet(), first);
    ISheetPicturePtr picture = first->CreatePicture();
    auto* qst = dynamic_cast<TQstPicture*>(picture.get());
    ASSERT_NE(qst, nullptr);
    int sent = 0;
    q.SendAction = [&] { ++sent; };
    qst->Action = TQstImageAction::PreviousPage;
    // Going back from the first sheet wraps to index 2. Going on from there skips the hidden index
    // 3 and returns to index 0.
    EXPECT_FALSE(wb.Host().DrawingClicked(wb, *picture));
    EXPECT_EQ(wb.GetActiveSheet(), last);
    qst->Action = TQstImageAction::NextPage;
    EXPECT_FALSE(wb.Host().DrawingClicked(wb, *picture));
    EXPECT_EQ(wb.GetActiveSheet(), first);
    qst->Action = TQstImageAction::Send;
    wb.Host().DrawingClicked(wb, *picture);
    EXPECT_EQ(sent, 1);
    // A locked workbook takes no clicks.
    wb.Lock();
    wb.Host().DrawingClicked(wb, *picture);
    wb.Unlock();
    EXPECT_EQ(sent, 1);
    // The host's actions run in answer mode only.
    TQuestionnaire design(TQuestionnaire::Design, &views);
    design.SendAction = [&] { ++sent; };
    ISheetPicturePtr other = design.Workbook().GetSheet(0)->CreatePicture();
    // The dynamic_cast above has already shown that a sheet's CreatePicture gives a TQstPicture.
    // The counter is shared by both documents, so staying at 1 means this click sent nothing.
    static_cast<TQstPicture*>(other.get())->Action = TQstImageAction::Send;
    design.Workbook().Host().DrawingClicked(design.Workbook(), *other);
    EXPECT_EQ(sent, 1);
}

TEST_F(Questionnaire, CreateClearAndDestroyWithSharedComponents)
{
    for (auto mode : {TQuestionnaire::Design, TQuestionnaire::Answer}) {
        // Held by pointer so that the test can destroy the document at a chosen moment, inside the
        // loop.
        auto q = std::make_unique<TQuestionnaire>(mode);
        q->Modified = true;
        q->Preview = true;
        for (int s = 0; s < 3; ++s) {
            TQstSheet* sheet = Sheet(*q, QStringLiteral("S%1").arg(s));
            TTestComponent* shared = NewComponent(*q, QStringLiteral("Shared%1").arg(s));
            // Two hundred cells point at one component, so freeing per cell instead of per
            // component would free it many times over.
            for (int row = 1; row <= 50; ++row)
                for (int col = 1; col <= 4; ++col)
                    q->SetCellComponent(*sheet, ssPoint(col, row), shared);
            q->SetCellComponent(*sheet, ssPoint(9, 9), NewComponent(*q, QStringLiteral("Own%1").arg(s)));
        }
        // Three sheets with one shared and one own component each make 6, so valid indexes run
        // from 0 to 5 and 6 is the first one refused.
        EXPECT_EQ(q->GetComponentCount(), 6);
        try {
            q->GetComponent(6);
            ADD_FAILURE();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "TQstObjectList<TQstComponentDefinition>: GetItem index out of bounds");
        }
        // Clearing one sheet in design mode frees its components, once each.
        auto* sheet = q->Workbook().QstSheet(0);
        sheet->Clear();
        // Design mode loses the two components of sheet S0, 6 - 2 = 4. In answer mode clearing a
        // sheet leaves the components in the document.
        EXPECT_EQ(q->GetComponentCount(), mode == TQuestionnaire::Design ? 4 : 6);
        // Copies share their source's components.
        TssSheet* copy = q->Workbook().CopySheet(*q->Workbook().GetSheet(1), QStringLiteral("Copy"));
        EXPECT_EQ(QstSheetOf(copy)->MasterName(), "S1");
        EXPECT_EQ(QstSheetOf(copy)->GetCellComponent(2, 2)->Name(), "Shared1");
        // In design mode the copy's cells point at components its source's sheet frees first.
        q->Clear();
        EXPECT_EQ(q->GetComponentCount(), 0);
        EXPECT_EQ(q->Workbook().GetSheetCount(), 0);
        EXPECT_FALSE(q->Modified);
        EXPECT_FALSE(q->Preview);
        // Clear leaves a usable document: it must accept a sheet and a component again before it
        // is destroyed.
        Sheet(*q, QStringLiteral("Again"));
        q->SetCellComponent(*q->Workbook().QstSheet(0), ssPoint(1, 1),
                            NewComponent(*q, QStringLiteral("B")));
        q.reset();   // under the address checker: no cell outlives its component
    }
}

TEST_F(Questionnaire, SetItemNeedsTheLoadingState)
{
    TQuestionnaire q(TQuestionnaire::Answer);
    TQstSheet* sheet = Sheet(q, QStringLiteral("S"));
    // Outside BeginLoading and EndLoading the call asserts; the same call between them is
    // accepted.
    EXPECT_THROW(sheet->SetItem(QStringLiteral("x"), 1), EAssertionFailed);
    q.Workbook().BeginLoading();
    sheet->SetItem(QStringLiteral("x"), 1);
    q.Workbook().EndLoading();
    EXPECT_EQ(sheet->GetItemText(), "");   // no group
    sheet->SetHidden(true);
    // Hiding takes effect in answer mode only: in design mode the sheet below stays visible and
    // its tab carries an image instead.
    EXPECT_FALSE(sheet->IsVisible());
    EXPECT_EQ(sheet->GetTabImageIndex(), -1);
    TQuestionnaire design(TQuestionnaire::Design);
    TQstSheet* hidden = Sheet(design, QStringLiteral("H"));
    hidden->SetHidden(true);
    EXPECT_TRUE(hidden->IsVisible());
    EXPECT_EQ(hidden->GetTabImageIndex(), 2);
}

} // namespace
