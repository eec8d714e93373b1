/*
 * Holds the current text of each printing element in an array indexed by its id, and refills it
 * when the language changes. A single translator object, registered with one language manager at a
 * time, receives the change and calls ApplyPrintingTexts; PrintingText reads the result under the
 * same lock.
 */
#include "common/lang/PrintingTexts.h"

#include "common/base/HxException.h"
#include "common/lang/LanguageManager.h"

#include <QMutex>
#include <QMutexLocker>

#include <array>

namespace {

QMutex& PrintingTextsLock()
{
    static QMutex lock;
    return lock;
}

// Empty slots read as the default text.
std::array<QString, PrintingTextCount>& CurrentTexts()
{
    static std::array<QString, PrintingTextCount> texts;
    return texts;
}

const TPrintingTextRow& RowOf(TPrintingTextId id)
{
    std::size_t count = 0;
    const TPrintingTextRow* rows = PrintingTextRows(count);
    // The cast to an unsigned type makes a negative id huge, so one comparison refuses both ends.
    if (std::size_t(id) >= count)
        throw EArgumentOutOfRangeException(QStringLiteral("PrintingText: unknown text %1").arg(int(id)));
    return rows[id];
}

// Follows the language manager's changes: it is called at every change of
// language, right after the component library's texts were translated.
class TPrintingTextsTranslator final : public ILocalizedComponent {
public:
    void RefreshLanguage() override
    {
        if (m_manager)
            ApplyPrintingTexts(*m_manager);
    }

    TLanguageManager* m_manager = nullptr;
};

TPrintingTextsTranslator& Translator()
{
    static TPrintingTextsTranslator translator;
    return translator;
}

} // namespace

QString PrintingDefaultText(TPrintingTextId id)
{
    return QString::fromUtf16(RowOf(id).DefaultText);
}

QString PrintingText(TPrintingTextId id)
{
    // Fetched first because RowOf throws on an unknown id, before that id can index the array.
    const TPrintingTextRow& row = RowOf(id);
    QMutexLocker lock(&PrintingTextsLock());
    const QString& text = CurrentTexts()[id];
    // The test is for null: a translation that is empty but not null is shown empty.
    return text.isNull() ? QString::fromUtf16(row.DefaultText) : text;
}

void ApplyPrintingTexts(const TLanguageManager& manager)
{
    std::size_t count = 0;
    const TPrintingTextRow* rows = PrintingTextRows(count);
    std::array<QString, PrintingTextCount> texts;
    // Texts are gathered before the lock is taken, so GetText runs without it and readers see one
    // whole language, never a mixture.
    for (std::size_t i = 0; i < count && i < texts.size(); ++i)
        texts[i] = manager.GetText(rows[i].Text);
    QMutexLocker lock(&PrintingTextsLock());
    CurrentTexts() = std::move(texts);
}

void ResetPrintingTexts()
{
    QMutexLocker lock(&PrintingTextsLock());
    CurrentTexts() = {};
}

void InstallPrintingTexts(TLanguageManager& manager)
{
    TPrintingTextsTranslator& translator = Translator();
    // A repeated call must not register the same translator twice.
    if (translator.m_manager == &manager)
        return;
    if (translator.m_manager)
        translator.m_manager->UnregisterComponent(&translator);
    // Set before registering, since RefreshLanguage runs at once and does nothing while the
    // pointer is null.
    translator.m_manager = &manager;
    // Registering applies the current language at once.
    manager.RegisterComponent(&translator);
}

void UninstallPrintingTexts(TLanguageManager& manager)
{
    TPrintingTextsTranslator& translator = Translator();
    if (translator.m_manager != &manager)
        return;
    // The last translated texts stay in place; ResetPrintingTexts is what brings the defaults
    // back.
    manager.UnregisterComponent(&translator);
    translator.m_manager = nullptr;
}
