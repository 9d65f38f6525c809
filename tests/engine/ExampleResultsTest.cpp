// Every example runs, and the application's readers take its results file with labels and
// columns lined up.
#include "EngineTestSupport.h"

#include "document/ModelPaths.h"
#include "document/ModelTreeBuilder.h"
#include "document/SimulationFile.h"
#include "engine/RecordedOutputs.h"
#include "results/DependentVariableList.h"
#include "results/IndependentVariableList.h"
#include "results/ResultsFileReader.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace sorvane::test {
namespace {

// A response field as the application reads it: a number, or the sum of a group.
float responseValue(const QString& field) {
    // A group comes as "{1.5, 2, 3}": with the braces gone it splits into three parts that add up
    // to 6.5. A plain number holds no ", ", so the split returns it whole and the sum is the
    // number itself.
    QString text = field;
    text.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    float sum = 0;
    for (const QString& part : text.split(QStringLiteral(", ")))
        sum += std::strtof(part.toLatin1().constData(), nullptr);
    return sum;
}

// Copies each plain file, not just the .sorvane ones, because a model path is resolved against the
// document that names it. Runs then write beside the copies and leave the examples directory as it
// was.
void copyExamples(const EngineScratch& scratch) {
    const QDir examples(QStringLiteral(SORVANE_EXAMPLES_DIR));
    for (const QString& name : examples.entryList(QDir::Files))
        QFile::copy(examples.filePath(name), scratch.path(name));
}

TEST(ExampleResults, EveryExampleRunsAndReadsBackLinedUp) {
    const QStringList documents =
        QDir(QStringLiteral(SORVANE_EXAMPLES_DIR)).entryList({QStringLiteral("*.sorvane")});
    // Without a lower bound, a wrong or empty directory would let the loop below run zero times
    // and the test pass.
    ASSERT_GE(documents.size(), 4);
    EngineScratch scratch;
    copyExamples(scratch);
    for (const QString& name : documents) {
        SCOPED_TRACE(name.toStdString());
        const QString document = scratch.path(name);
        // The run has to come first: the reader further down is given no path, so what it finds is
        // whatever the latest run wrote.
        const TarnelRun run = runTarnel({document});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

        const SettingsRecordPtr record = SimulationFile::readFile(document);
        ASSERT_TRUE(record);
        const auto independent = constructIndependentVariables(*record);
        ASSERT_TRUE(independent);
        const ModelTreeBuild tree =
            buildModelTree(resolveModelPath(record->text(QStringLiteral("modelPath")), document));
        ASSERT_TRUE(tree.built());
        const std::vector<RecordedOutput> recorded = recordedOutputs(tree.tree);
        ASSERT_FALSE(recorded.empty());

        // Columns ahead of the recorded outputs: one for each independent variable and one more.
        // With two variables, leading is 3 and the first output is line[3].
        const auto leading = uint32_t(independent->variables.size() + 1);
        ResultsFileReader reader;
        QString why;
        const std::optional<ResultsHeader> header = reader.readHeader(&why);
        ASSERT_TRUE(header) << why.toStdString();
        const DependentVariableList dependent = constructDependentVariables(
            tree.tree.topLevelNodes(), uint32_t(independent->variables.size()), *header);
        // One column per recorded output, each label naming the output of its column.
        const auto columns = uint32_t(dependent.variables.size());
        // Both sizes are asserted before the loop because it indexes the labels and the recorded
        // outputs by the same j.
        ASSERT_EQ(columns, recorded.size());
        ASSERT_EQ(dependent.responseVariableLabels.size(), qsizetype(columns));
        for (uint32_t j = 0; j < columns; ++j) {
            EXPECT_EQ(dependent.responseVariableLabels[j], recorded[j].label);
            EXPECT_EQ(dependent.variables[j].id(), recorded[j].id);
        }

        QString error;
        const auto data =
            reader.getSimulationData(leading, independent->nRowsOfData, columns, &error);
        ASSERT_TRUE(data) << error.toStdString();
        EXPECT_TRUE(data->isComplete());
        const auto lines = readResults();
        // The extra line is the header, which is why row r is compared with lines[r + 1].
        ASSERT_EQ(lines.size(), std::size_t(independent->nRowsOfData) + 1);
        for (uint32_t r = 0; r < independent->nRowsOfData; ++r) {
            const QStringList& line = lines[r + 1];
            ASSERT_EQ(line.size(), qsizetype(leading + columns));
            // The expected value is parsed here from the raw text, independently of the reader, so
            // a reader shifted by a column or a row shows up as a mismatch.
            for (uint32_t j = 0; j < columns; ++j)
                ASSERT_FLOAT_EQ(data->value(r, j), responseValue(line[leading + j]))
                    << "row " << r << " column " << j;
        }
    }
    // The grid example's output file sits beside its document.
    EXPECT_TRUE(QFile::exists(scratch.path(QStringLiteral("field-yield.txt"))));
}

} // namespace
} // namespace sorvane::test
