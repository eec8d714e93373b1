// hx_casecalc <case file>: prints one line per case of the file with what our
// engine gives for it ("<line>\t<kind>\t<value>"). Evaluators are tried in
// order; the first that supports a case answers it.
// hx_casecalc --xlsx <out> <col> <row> <formula> <case file>: writes the data
// block and the case formulas through the program's XLSX writer instead, with
// a sentinel formula at (col, row) that proves the reader recalculated.

#include "CaseEvaluator.h"
#include "FormulaCaseEvaluator.h"

#include "common/base/FormatSettings.h"
#include "common/text/LocaleFormats.h"

#include <QByteArray>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

int main(int argc, char** argv)
{
    const bool xlsx = argc == 7 && QByteArray(argv[1]) == "--xlsx";
    if (argc != 2 && !xlsx) {
        std::cerr << "usage: hx_casecalc [--xlsx <out> <col> <row> <formula>] <case file>\n";
        return 2;
    }
    // Workbooks read dates and numbers with the user's locale, and month and
    // day names come from the process-wide settings: fix both to en-US so the
    // results do not depend on the machine's locale (the other spreadsheets
    // run with en-US too).
    setenv("LC_ALL", "en_US.UTF-8", 1);
    setenv("LANG", "en_US.UTF-8", 1);
    TFormatSettings us;
    GetUSFormatSettings(us);
    SetGlobalFormatSettings(us);
    try {
        const TCaseFile file = TCaseFile::Load(QString::fromLocal8Bit(argv[argc - 1]));
        if (xlsx) {
            TFormulaCaseEvaluator evaluator;
            QString error;
            if (!evaluator.WriteXlsx(file, QString::fromLocal8Bit(argv[2]), atoi(argv[3]), atoi(argv[4]),
                                     QString::fromUtf8(argv[5]), error)) {
                std::cerr << "hx_casecalc: " << error.toStdString() << '\n';
                return 1;
            }
            return 0;
        }
        std::vector<std::unique_ptr<ICaseEvaluator>> evaluators;
        evaluators.push_back(std::make_unique<TFormulaCaseEvaluator>());
        QTextStream out(stdout);
        out.setEncoding(QStringConverter::Utf8);
        for (const TCase& c : file.Cases()) {
            // An unsupported case keeps the first evaluator's reason: the engine's.
            TCaseResult result = evaluators.front()->Evaluate(c, file);
            for (size_t i = 1; i < evaluators.size() && result.Type == TCaseResult::Kind::Unsupported; ++i) {
                TCaseResult later = evaluators[i]->Evaluate(c, file);
                if (later.Type != TCaseResult::Kind::Unsupported) result = later;
            }
            out << CaseResultLine(c, result) << '\n';
        }
        out.flush();
    } catch (const ECaseFileError& e) {
        std::cerr << "hx_casecalc: " << argv[1] << ": " << e.what() << '\n';
        return 1;
    }
    return 0;
}
