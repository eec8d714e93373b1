#pragma once
// The questionnaire fuzz targets write their seeds into the corpus folder the short runs name
// (HX_QST_FUZZ_SEEDS); a seed already there is kept, so a corpus grows across runs.

#include "common/lang/LanguageManager.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <cstdlib>
#include <utility>
#include <vector>

inline QString QstFuzzSeedName(const char* name) { return QLatin1String(name); }
inline const QString& QstFuzzSeedName(const QString& name) { return name; }

template <class TName>
void WriteQstFuzzSeeds(const QString& folder, const std::vector<std::pair<TName, QByteArray>>& seeds,
                       const QString& extension)
{
    for (const auto& [name, bytes] : seeds) {
        // Whole or not there: a seed cut short by a run that died is no seed
        // a later run would keep.
        QSaveFile file(folder + QLatin1Char('/') + QstFuzzSeedName(name) + extension);
        if (!QFile::exists(file.fileName()) && file.open(QIODevice::WriteOnly)) {
            file.write(bytes);
            file.commit();
        }
    }
}

// What a questionnaire target needs before its first input, once its
// application and tables are made: the language manager, and its seeds
// written into the corpus folder when a short run names one.
template <class TWrite>
void StartQstFuzzTarget(TWrite writeSeeds)
{
    if (!Languages())
        SetLanguages(std::make_shared<TLanguageManager>());
    if (const char* seeds = std::getenv("HX_QST_FUZZ_SEEDS"))
        writeSeeds(QString::fromLocal8Bit(seeds));
}
