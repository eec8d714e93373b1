#pragma once
// The base of the readers of a questionnaire's parts: every text the parser
// reads counts against the document's budget (TQstReader::CountText) as it
// grows, before it is built. Texts of kept elements, which the reader holds,
// are charged; the others need only fit in what is left.

#include "common/lang/LanguageManager.h"
#include "common/xml/MixedSAXReader.h"
#include "qst/core/document/QstTexts.h"
#include "qst/core/io/QstReader.h"

#include <utility>

template <typename TReader>
class TQstCountedReader : public TReader {
public:
    template <typename... TArgs>
    explicit TQstCountedReader(TQstReader& counter, TArgs&&... args)
        : TReader(std::forward<TArgs>(args)...), m_counter(counter)
    {
    }

protected:
    void TextGrows(qsizetype length) override
    {
        m_counter.CountText(length, false, [this] { return TextOwner(); });
    }
    void TextRead(const QString& text) override
    {
        m_counter.CountText(text.size(), this->Keeping(), [this] { return TextOwner(); });
    }
    // What the text being read belongs to, in the user's terms.
    virtual QString TextOwner() const
    {
        return LangTextFmt(QstText::ElementText, this->OpenElementAt(0)->LocalName());
    }

private:
    TQstReader& m_counter;
};
