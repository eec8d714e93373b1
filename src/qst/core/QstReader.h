#pragma once
// The reader of questionnaire archives (".qstx"): the parts in their fixed
// order, the media map, the messages of a failed load and the clean-up that
// runs whatever happened. The archive is read in memory under the limits of
// TQstArchive; the parts' own readers are added part by part.

#include "qst/core/QstArchive.h"
#include "qst/core/Questionnaire.h"
#include "spreadsheet/calc/localised_words/ssFnctNames.h"
#include "spreadsheet/model/styles/ssStyleTypes.h"

#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TSAXElement;

// What the objects being loaded may ask of the reader.
class IQstReader {
public:
    virtual ~IQstReader() = default;
    virtual TQuestionnaire& GetQuestionnaire() = 0;
    // The media stream of `key` ("../medias/<file>", any letter case), its
    // position unchanged; raises "<class>.GetMediaStream: target %s not found".
    virtual QBuffer& GetMediaStream(const QString& key) = 0;
    // The entry's bytes; a leading "../" is dropped from the name first.
    virtual QByteArray ExtractEntry(const QString& name) = 0;
    virtual TssFnctLanguage GetSourceFormulaLanguage() const = 0;
};

class TQstReader : public IQstReader {
public:
    // Structure-only applies in answer mode only.
    TQstReader(TQuestionnaire& questionnaire, bool structureOnly, const TQstArchiveLimits& limits = TQstArchiveLimits());
    ~TQstReader() override;
    QString ClassName() const { return QStringLiteral("TQstReader"); }

    bool LoadFromStream(const QByteArray& archive, QString& message);

    TQuestionnaire& GetQuestionnaire() override { return m_questionnaire; }
    QBuffer& GetMediaStream(const QString& key) override;
    QByteArray ExtractEntry(const QString& name) override;
    TssFnctLanguage GetSourceFormulaLanguage() const override { return m_sourceLanguage; }

    // The entry name of a part: ".xml" is added unless the name has it.
    static QString PartEntry(const QString& part);
    // Most sheets a workbook part may declare.
    static constexpr int MaxSheets = 4096;
    static constexpr int MaxFonts = 4096;
    static constexpr int MaxStyles = 65536;
    // The interned record of the styles part's record at `index`; raises
    // "<class>.GetStyle: Index out of bounds" outside the list.
    PssCellStyleRec GetStyle(int index);

private:
    void Load(const QByteArray& archive);
    // Runs `handler` on the root of the part (a missing part raises).
    void ReadPart(const QString& part, const std::function<void(TSAXElement*)>& handler);
    void ReadServerInfo(bool& proceed, QString& message);
    void ReadWorkbook(TSAXElement* root);
    void ReadDefinedNames(const TSAXElement* names, const QStringList& sheetNames);
    void ReadStyles(TSAXElement* root);
    void ReadMedias();
    void CleanUp(bool failed);

    TQuestionnaire& m_questionnaire;
    bool m_structureOnly;
    TQstArchiveLimits m_limits;
    std::unique_ptr<TQstArchive> m_archive;
    QHash<QString, std::shared_ptr<QBuffer>> m_medias;  // case-folded key
    TssFnctLanguage m_sourceLanguage = flEN;
    uint8_t m_comparisonMode = 0;
    std::vector<TssCellStyleRec> m_styles;
    int m_activeSheet = 0;
    QString m_answerComment;
};

// The document readers the program hands its questionnaires.
class TQstDocumentReaders : public IQstDocumentReaders {
public:
    bool LoadArchive(TQuestionnaire& questionnaire, const QByteArray& archive, bool structureOnly,
                     QString& message) override;
    bool LoadBlockFile(TQuestionnaire& questionnaire, QIODevice& stream, QString& message) override;
    TQstArchiveLimits Limits;
};
