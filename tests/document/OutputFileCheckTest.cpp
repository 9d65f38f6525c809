// Output rows that would write over what the run reads, found by what the files are rather than
// how they are spelled.
#include "document/OutputFileCheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace sorvane {
namespace {

// Makes one output row per name, in the order given and all on the same port, so a case differs
// from the next by its paths alone. An empty name still makes a row.
QVariantMap withOutputs(const QStringList& files) {
    QVariantList rows;
    for (const QString& file : files)
        rows.append(QVariantMap{{"portPath", "/World/Pump/flow"}, {"outputPath", file}});
    return {{"modelPath", "model.xml"}, {"outputs", rows}};
}

// Leaves a file of one byte. ASSERT_TRUE returns from this helper only, so after a failed open the
// calling test still runs on.
void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

TEST(OutputFileCheck, RowsWritingOverTheRunsFilesAreFoundWhateverTheirSpelling) {
    QTemporaryDir dir;
    const QDir folder(dir.path());
    const QString document = folder.filePath("sim.sorvane");
    touch(document);
    touch(folder.filePath("model.xml"));
    touch(folder.filePath("weather.txt"));
    touch(folder.filePath("results.txt"));
    ASSERT_TRUE(folder.mkdir("sub"));
    ASSERT_TRUE(QFile::link(document, folder.filePath("link.sorvane")));
    // These are full paths, while most rows below are bare names. The temporary folder is not the
    // working directory, so a match shows that row names are resolved from the document's folder.
    RunFiles files;
    files.documentPath = document;
    files.modelPath = folder.filePath("model.xml");
    files.readFiles = {folder.filePath("weather.txt")};
    files.resultsPath = folder.filePath("results.txt");

    struct Case {
        const char* what;
        QStringList outputs;
        // The row counts from 0 and the message from 1, so row 1 goes with "Output row 2".
        std::vector<std::pair<int, QString>> problems; // row and message
    };
    // The shared new file is not on disk, so its two spellings have to be matched by path. Both
    // rows, 0 and 2, get a problem, with one message that uses the later spelling. /dev/null may
    // be shared without a problem.
    const Case cases[] = {
        {"distinct new files", {"a.txt", "b.txt"}, {}},
        {"the document by its own name",
         {"a.txt", "sim.sorvane"},
         {{1, "Output row 2 writes to the simulation document itself."}}},
        {"the document through a link",
         {"link.sorvane"},
         {{0, "Output row 1 writes to the simulation document itself."}}},
        {"the document by a longer way",
         {"sub/../sim.sorvane"},
         {{0, "Output row 1 writes to the simulation document itself."}}},
        {"the model",
         {folder.filePath("model.xml")},
         {{0, "Output row 1 writes to the model document " + folder.filePath("model.xml") + "."}}},
        {"a file the model reads",
         {"./weather.txt"},
         {{0, "Output row 1 writes to " + folder.filePath("weather.txt") +
                  ", which the model reads."}}},
        {"the results", {"results.txt"}, {{0, "Output row 1 writes to the run's results file."}}},
        {"two rows, one new file spelled two ways",
         {"out.txt", "b.txt", "sub/../out.txt"},
         {{0, "Output rows 1 and 3 write to the same file sub/../out.txt."},
          {2, "Output rows 1 and 3 write to the same file sub/../out.txt."}}},
        {"two rows into /dev/null", {"/dev/null", "/dev/null"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto problems = checkOutputFiles(withOutputs(c.outputs), files);
        // Has to be an ASSERT, because the loop indexes both lists with the same i.
        ASSERT_EQ(problems.size(), c.problems.size());
        for (std::size_t i = 0; i < problems.size(); ++i) {
            EXPECT_TRUE(problems[i].isAt("outputs", c.problems[i].first, "outputPath"));
            EXPECT_EQ(problems[i].message, c.problems[i].second);
        }
    }
    // A row left without a file is no row to check, and keeps the others' numbers.
    const auto numbered = checkOutputFiles(withOutputs({"", "sim.sorvane"}), files);
    ASSERT_EQ(numbered.size(), 1u);
    EXPECT_EQ(numbered[0].row, 1);
}

TEST(OutputFileCheck, AFileWrittenByAnotherCommandIsNamedWhenItIsTheDocument) {
    QTemporaryDir dir;
    const QString document = QDir(dir.path()).filePath("sim.sorvane");
    touch(document);
    const RunFiles files = runFilesOf(withOutputs({}), document, nullptr);
    // The answer is a clause with no row number in it, unlike the messages above. The "./" makes
    // the path differ from the document's as text.
    EXPECT_EQ(overwrittenRunFile(QDir(dir.path()).filePath("./sim.sorvane"), files),
              QString("it is the simulation document itself"));
    // other.csv was not created, and need not be: nullopt says that no file of the run would be
    // overwritten.
    EXPECT_EQ(overwrittenRunFile(QDir(dir.path()).filePath("other.csv"), files), std::nullopt);
}

} // namespace
} // namespace sorvane
