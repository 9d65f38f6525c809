/*
 * Checks the way from a file on disk to waves and on to CSV text. The import cases run through
 * WaveImport, and the results files among them a second time through ResultsFileReader, against
 * the same fixed numbers. The later tests take the steps singly: WaveFile tells the kind of a file
 * or the reason it is refused, WaveStore holds waves by their source, and WaveTable turns waves
 * into text or files. The store and table tests build their waves by hand, so a failure there does
 * not come from the import.
 */
#include "ostra/WaveImport.h"
#include "ostra/WaveFile.h"
#include "ostra/WaveStore.h"
#include "ostra/WaveTable.h"

#include "results/ResultsFileReader.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using namespace sorvane;
using namespace sorvane::ostra;

namespace {

struct ExpectedWave {
    QString name;
    std::vector<float> values;
};

struct ImportCase {
    const char* name;
    QString fileName;
    QByteArray bytes;
    WaveFileKind kind;
    std::vector<ExpectedWave> waves;
    // Names of the columns up to and including day, or row alone for an output file. Their number
    // is also what the results reader is given as its count of leading columns.
    QStringList axes;
};

class WaveImportTable : public ::testing::TestWithParam<ImportCase> {
protected:
    // Each case runs in its own fixture object and so in its own folder, which lets several cases
    // use the name Tarnel.txt.
    QTemporaryDir dir;
};

TEST_P(WaveImportTable, GivesTheNamedWavesWithTheirValues) {
    const ImportCase& c = GetParam();
    const QString path = dir.filePath(c.fileName);
    ASSERT_TRUE(test::writeTestFile(path, c.bytes));
    QString error;
    const auto contents = WaveImport::fromFile(path, WaveFile::defaultMaximumBytes, &error);
    ASSERT_TRUE(contents.has_value()) << error.toStdString();
    EXPECT_EQ(contents->kind, c.kind);
    // Has to end the test on a mismatch, because the loop below indexes the imported waves by the
    // expected count.
    ASSERT_EQ(contents->waves.size(), c.waves.size());
    for (std::size_t i = 0; i < c.waves.size(); ++i) {
        SCOPED_TRACE(c.waves[i].name.toStdString());
        const Wave& wave = contents->waves[i];
        EXPECT_EQ(wave.name, c.waves[i].name);
        EXPECT_EQ(wave.source, path);
        EXPECT_EQ(wave.values, c.waves[i].values);
        EXPECT_EQ(contents->points, c.waves[i].values.size());
        ASSERT_TRUE(wave.axes);
        EXPECT_EQ(wave.axes->names, c.axes);
        for (const auto& column : wave.axes->columns)
            EXPECT_EQ(column.size(), wave.values.size());
    }
}

// The results reader reads the same columns of a results file as the fixed values of the table,
// so a fault in the row scanner both readers share cannot hide by agreeing with itself.
TEST_P(WaveImportTable, TheResultsReaderReadsTheSameFixedValues) {
    const ImportCase& c = GetParam();
    // The row count below comes from waves.front(), so a case without waves must be skipped before
    // that.
    if (c.kind != WaveFileKind::Results || c.waves.empty())
        GTEST_SKIP() << "not a results file with columns";
    const QString path = dir.filePath(c.fileName);
    ASSERT_TRUE(test::writeTestFile(path, c.bytes));
    const auto leading = uint32_t(c.axes.size());
    const auto columns = uint32_t(c.waves.size());
    // A header alone gives 0 rows: the loop below then compares nothing, and the case checks only
    // that the reader accepts the file.
    const auto rows = uint32_t(c.waves.front().values.size());
    QString error;
    const auto data = ResultsFileReader(path).getSimulationData(leading, rows, columns, &error);
    ASSERT_TRUE(data.has_value()) << error.toStdString();
    // The values lie row by row and hold the wave columns only. In the first case, with 2 columns,
    // row 1 and column 1 give index 1 * 2 + 1 = 3, which is the 6.
    for (uint32_t row = 0; row < rows; ++row) {
        for (uint32_t j = 0; j < columns; ++j)
            EXPECT_EQ(data->values[row * columns + j], c.waves[j].values[row])
                << "row " << row << ", column " << j;
    }
}

// In Mac OS Roman the byte a1 is the degree sign and 8e is é. The literal is split after a1
// because the C behind it would be read as one more hex digit. A group in braces counts as its
// sum, 20 + 60 + 120 + 200 = 400; the label says 4 cells, as in the first row, though later rows
// hold two. Fields missing at the end of a row take the value before them, so a lone 7 fills a, b
// and c. An empty line in an output file repeats the line before: 1, empty, 3 gives 1, 1, 3.
const ImportCase importCases[] = {
    {"results file with Mac OS Roman labels",
     QStringLiteral("Tarnel.txt"),
     QByteArray("row\t/World/Pump/rate\tday\tTemp\xa1"
                "C\tr\x8esum\x8e\n"
                "0\t1\t1\t3\t4\n"
                "1\t1\t2\t5\t6\n"
                "2\t2\t1\t7\t8\n"),
     WaveFileKind::Results,
     {{QString::fromUtf8("Temp°C"), {3, 5, 7}}, {QString::fromUtf8("résumé"), {4, 6, 8}}},
     {QStringLiteral("row"), QStringLiteral("/World/Pump/rate"), QStringLiteral("day")}},
    {"groups summed",
     QStringLiteral("Tarnel.txt"),
     QByteArray("row\tday\tavailable\tyield\n"
                "0\t1\t{20, 60, 120, 200}\t4\n"
                "1\t2\t{0.5,0.25}\t-2.5\n"
                "2\t3\t{-1, 1.5}\t.5\n"),
     WaveFileKind::Results,
     {{QStringLiteral("available, sum of 4 cells"), {400, 0.75f, 0.5f}},
      {QStringLiteral("yield"), {4, -2.5f, 0.5f}}},
     {QStringLiteral("row"), QStringLiteral("day")}},
    {"rows short of fields repeat the value before",
     QStringLiteral("Tarnel.txt"),
     QByteArray("row\tday\ta\tb\tc\n"
                "0\t1\t1\t2\t3\n"
                "1\t2\t7\n"
                "2\t3\t4\t5\t6\n"),
     WaveFileKind::Results,
     {{QStringLiteral("a"), {1, 7, 4}},
      {QStringLiteral("b"), {2, 7, 5}},
      {QStringLiteral("c"), {3, 7, 6}}},
     {QStringLiteral("row"), QStringLiteral("day")}},
    {"a header alone gives empty waves",
     QStringLiteral("Tarnel.txt"),
     QByteArray("row\tday\tflow\n"),
     WaveFileKind::Results,
     {{QStringLiteral("flow"), {}}},
     {QStringLiteral("row"), QStringLiteral("day")}},
    {"output file of grid cells: each line summed",
     QStringLiteral("field-yield.txt"),
     QByteArray("0.8\t2.4\t4.8\t6.5\n1\t2\t3\t4\n"),
     WaveFileKind::Output,
     {{QStringLiteral("field-yield, sum of 4 cells"), {14.5f, 10}}},
     {QStringLiteral("row")}},
    {"output file with a line short of numbers",
     QStringLiteral("level out.dat"),
     QByteArray("1\n\n3"),
     WaveFileKind::Output,
     {{QStringLiteral("level out"), {1, 1, 3}}},
     {QStringLiteral("row")}},
};

INSTANTIATE_TEST_SUITE_P(Cases, WaveImportTable, ::testing::ValuesIn(importCases),
                         [](const ::testing::TestParamInfo<ImportCase>& info) {
                             std::string name;
                             // GoogleTest wants letters, digits and underscores here, so "groups
                             // summed" becomes groups_summed. Case names must still differ after
                             // the replacement, since duplicate test names are rejected. The cast
                             // keeps a negative char away from isalnum, where it would be
                             // undefined behaviour.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(WaveImport, ResultsAxesHoldTheLeadingFields) {
    QString error;
    const auto contents = WaveImport::fromBytes(
        QStringLiteral("/r/Tarnel.txt"),
        QByteArray("row\t/World/rain\tday\tx\n0\t0\t121\t5\n1\t2\t122\t6\n"), &error);
    ASSERT_TRUE(contents.has_value()) << error.toStdString();
    // The columns up to day are axes and x, the one after it, is the wave. The reference is good
    // only while contents keeps that wave.
    const WaveAxes& axes = *contents->waves.at(0).axes;
    EXPECT_EQ(*axes.column(QStringLiteral("row")), (std::vector<float>{0, 1}));
    EXPECT_EQ(*axes.column(QStringLiteral("/World/rain")), (std::vector<float>{0, 2}));
    EXPECT_EQ(*axes.column(QStringLiteral("day")), (std::vector<float>{121, 122}));
    // An unknown name gives a null pointer, not an empty column.
    EXPECT_EQ(axes.column(QStringLiteral("week")), nullptr);
}

TEST(WaveFile, ChecksEveryPathBeforeReadingIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("Tarnel.txt"));
    ASSERT_TRUE(test::writeTestFile(good, "row\tday\tflow\n0\t1\t3\n"));
    const QString output = dir.filePath(QStringLiteral("out.txt"));
    ASSERT_TRUE(test::writeTestFile(output, "1\t2\n"));
    const QString xml = dir.filePath(QStringLiteral("model.xml"));
    ASSERT_TRUE(test::writeTestFile(xml, "<?xml version=\"1.0\"?>\n<database/>\n"));
    const QString binary = dir.filePath(QStringLiteral("picture.png"));
    // The length is passed because the bytes end in two zeros: without it QByteArray would stop at
    // the first zero and the file would hold 8 bytes.
    ASSERT_TRUE(test::writeTestFile(binary, QByteArray("\x89PNG\r\n\x1a\n\0\0", 10)));
    const QString noDay = dir.filePath(QStringLiteral("noday.txt"));
    ASSERT_TRUE(test::writeTestFile(noDay, "row\tweek\tflow\n0\t1\t3\n"));
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so the
    // kind of file has to be known before such an open.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = dir.filePath(QStringLiteral("huge.txt"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte past the limit is the smallest size that has to be refused.
        ASSERT_TRUE(file.resize(qint64(WaveFile::defaultMaximumBytes) + 1)); // sparse
    }
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    // A link is judged by the file it points to, hence the results kind expected for it below.
    ASSERT_TRUE(QFile::link(good, link));

    struct Case {
        QString path;
        std::optional<WaveFileKind> kind; // nothing: refused
        QString reason;
    };
    const Case cases[] = {
        {good, WaveFileKind::Results, {}},
        {output, WaveFileKind::Output, {}},
        {link, WaveFileKind::Results, {}},
        {dir.filePath(QStringLiteral("missing.txt")), std::nullopt, QStringLiteral("no such file")},
        {dir.path(), std::nullopt, QStringLiteral("a folder")},
        {fifo, std::nullopt, QStringLiteral("not a regular file")},
        {huge, std::nullopt, QStringLiteral("more than the 128 MiB")},
        {xml, std::nullopt, QStringLiteral("neither a results file nor an output file")},
        {binary, std::nullopt, QStringLiteral("neither a results file nor an output file")},
        {noDay, std::nullopt, QStringLiteral("neither a results file nor an output file")},
        {QString(), std::nullopt, QStringLiteral("empty")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // New for each path, so that the reason for an earlier refusal cannot satisfy the match
        // below.
        QString error;
        const auto checked = WaveFile::check(c.path, WaveFile::defaultMaximumBytes, &error);
        EXPECT_EQ(checked.has_value(), c.kind.has_value()) << error.toStdString();
        if (checked && c.kind) {
            EXPECT_EQ(checked->kind, *c.kind);
        }
        if (!c.kind) {
            EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        }
    }
}

TEST(WaveFile, UnreadableFileIsRefused) {
    QTemporaryDir dir;
    // Reachable by any user, so that a check made without root gets as far as the file itself.
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const QString path = dir.filePath(QStringLiteral("locked.txt"));
    ASSERT_TRUE(test::writeTestFile(path, "1\n"));
    ::chmod(QFile::encodeName(path).constData(), 0);
    // Root reads any file: the check then runs in a child that gives up root first.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 0 for refused, 1 for accepted, 3 when it could not
    // give up root. The group goes before the user, since after setuid the process no longer has
    // the right to change its group. The error goes to stderr because that is where the death test
    // looks for the expected words.
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(3);
            QString error;
            const bool refused = !WaveFile::check(path, WaveFile::defaultMaximumBytes, &error);
            std::fprintf(stderr, "%s\n", qPrintable(error));
            ::_exit(refused ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "cannot be read");
}

TEST(WaveStore, AFileImportedAgainReplacesItsWavesInPlace) {
    auto wave = [](const char* name, const char* source, float value) {
        return Wave{QString::fromLatin1(name), QString::fromLatin1(source), {value}, nullptr};
    };
    WaveStore store;
    EXPECT_EQ(store.replaceSource(QStringLiteral("/a"), {wave("x", "/a", 1), wave("y", "/a", 2)}),
              0u);
    EXPECT_EQ(store.replaceSource(QStringLiteral("/b"), {wave("z", "/b", 3)}), 0u);
    // The result counts the old waves taken out, x and y, not the one put in. The new x stands
    // where they stood, ahead of z, although /b was added in between.
    EXPECT_EQ(store.replaceSource(QStringLiteral("/a"), {wave("x", "/a", 9)}), 2u);
    ASSERT_EQ(store.waves().size(), 2u);
    EXPECT_EQ(store.waves()[0].name, QStringLiteral("x"));
    EXPECT_EQ(store.waves()[0].values, std::vector<float>{9});
    EXPECT_EQ(store.waves()[1].name, QStringLiteral("z"));
}

TEST(WaveTable, WavesSideBySideAndOneFilePerWave) {
    const Wave a{QStringLiteral("flow, total"), QStringLiteral("/r"), {1.5f, 0.1f}, nullptr};
    const Wave b{QStringLiteral("/World/level"), QStringLiteral("/r"), {3}, nullptr};
    // The longest wave sets the number of rows, so b with its single value leaves an empty field
    // in row 1. A name with a comma is quoted here but not in the tab-separated text.
    EXPECT_EQ(WaveTable::csv({&a, &b}),
              QByteArray("row,\"flow, total\",/World/level\n0,1.5,3\n1,0.1,\n"));
    EXPECT_EQ(WaveTable::tabSeparated({&a}), QStringLiteral("row\tflow, total\n0\t1.5\n1\t0.1\n"));

    QTemporaryDir dir;
    QString error;
    // Same name as b from another source, so both would claim the same file name.
    const Wave again{QStringLiteral("/World/level"), QStringLiteral("/s"), {4}, nullptr};
    const auto written = WaveTable::saveWaves(dir.path(), {&a, &b, &again}, &error);
    ASSERT_TRUE(written.has_value()) << error.toStdString();
    // A slash in a name becomes an underscore, and a file name already taken gets a number: the
    // second level wave is saved with " 2" before the extension.
    EXPECT_EQ(*written, (QStringList{dir.filePath(QStringLiteral("flow, total.csv")),
                                     dir.filePath(QStringLiteral("_World_level.csv")),
                                     dir.filePath(QStringLiteral("_World_level 2.csv"))}));
    // Only the file name is altered; the header inside keeps the wave's own name with its slashes.
    QFile file(written->at(2));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("row,/World/level\n0,4\n"));

    // The folder has to exist beforehand: saving into a missing one fails and does not create it.
    EXPECT_FALSE(WaveTable::saveWaves(dir.filePath(QStringLiteral("gone")), {&a}, &error));
    // A name made of dots gets "wave" in front, so "wave" + ".." + ".csv" is an ordinary file
    // name.
    EXPECT_EQ(WaveTable::fileNameFor(QStringLiteral(".."), {}), QStringLiteral("wave...csv"));
}

} // namespace
