/*
 * Tests reading a results file in its two stages: the header line, which gives the labels of the
 * recorded outputs, and the rows after it, which give the values, the column maxima and the count
 * of rows found. Most tests write a small file through ResultsFixture and compare what the reader
 * returns with values worked out by hand. The later ones read the same bytes with one thread and
 * with many, in blocks of different sizes, and expect equal results. LogCapture has to be in place
 * before the read whose messages it is to catch.
 */
#include "results/ResultsFileReader.h"
#include "common/PrivateDirectory.h"

#include "ResultsTestSupport.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// What a column's maximum holds as long as no value above it has been read, so the tests can tell
// "no maximum" from a maximum of 0.
constexpr float noMax = SimulationData::noMaximum;

} // namespace

TEST(ResultsHeader, TakesTheResponseLabelsFromTheLeadingFieldCountOn) {
    // The expected labels count even where an error is expected: labels() returns what it found
    // and reports the shortage besides.
    struct Case {
        const char* what;
        QByteArray bytes;
        uint32_t leading, responses;
        QStringList labels;
        bool error; // cut short, or fewer labels than recorded outputs
    };
    // The leading fields are dropped and the next `responses` fields are the labels: from a, b,
    // flow, level, more with 2 and 2 come flow and level. Byte 0x8e is é in Mac OS Roman, so
    // reading the header as UTF-8 or Latin-1 would spoil that label.
    const std::vector<Case> cases = {
        {"plain", "stepper\tday\tflow\tlevel\n1 2 3 4\n", 2, 2, {"flow", "level"}, false},
        {"extra labels ignored", "a\tb\tflow\tlevel\tmore\n", 2, 2, {"flow", "level"}, false},
        {"no final line feed: cut short", "a\tb\tflow\tlevels", 2, 2, {"flow", "levels"}, true},
        {"two tabs give an empty field", "a\tb\t\tlevel\n", 2, 2, {"", "level"}, false},
        {"Mac OS Roman", "a\tb\tf\x8elow\n", 2, 1, {QString::fromUtf8("f\xc3\xa9low")}, false},
        {"fewer fields than asked", "a\tb\tflow\n", 2, 3, {"flow"}, true},
        {"fewer fields than the leading ones", "a\n", 2, 2, {}, true},
        {"empty file", "", 2, 2, {}, true},
        {"carriage return stays part of the label", "a\tb\tflow\r\n", 2, 1, {"flow\r"}, false},
    };
    for (const auto& c : cases) {
        ResultsFixture fixture;
        LogCapture quiet;
        QString error;
        const std::optional<ResultsHeader> header =
            ResultsFileReader(fixture.write(c.bytes)).readHeader();
        // Reading the header succeeds even for an empty file. What is wrong with its content only
        // shows when labels() is asked for a certain number of fields.
        ASSERT_TRUE(header) << c.what;
        const QStringList labels = header->labels(c.leading, c.responses, &error);
        EXPECT_EQ(labels, c.labels) << c.what;
        EXPECT_EQ(!error.isEmpty(), c.error) << c.what << ": " << error.toStdString();
    }
}

TEST(ResultsHeader, ReadsTheWholeHeaderHoweverLong) {
    // 2,000 recorded outputs give a header of about 40,000 bytes: every one keeps its column.
    QByteArray header = "row\tday";
    QStringList expected;
    for (int i = 0; i < 2000; ++i) {
        const QString label = QStringLiteral("recorded-output-%1").arg(i);
        header += "\t" + label.toLatin1();
        expected << label;
    }
    // A data row follows the header, so the reader has to find the end of a long first line with
    // more text behind it.
    header += "\n1 1";
    for (int i = 0; i < 2000; ++i)
        header += " 0.5";
    ResultsFixture fixture;
    QString error;
    const QStringList labels =
        ResultsFileReader(fixture.write(header + "\n")).readHeader()->labels(2, 2000, &error);
    EXPECT_EQ(labels, expected);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();

    // The same header cut before its line end is an error, not a shorter list.
    LogCapture quiet;
    // The first line feed is the header's own, so left() keeps all 2,000 labels whole and drops
    // only the line end. The count of labels alone could not show that the file was cut.
    const QStringList cut = ResultsFileReader(fixture.write(header.left(header.indexOf('\n'))))
                                .readHeader()
                                ->labels(2, 2000, &error);
    EXPECT_TRUE(error.contains(QStringLiteral("cut short"))) << error.toStdString();
}

TEST(ResultsHeader, TheDataComeFromTheOpeningTheHeaderWasReadFrom) {
    ResultsFixture fixture;
    const QString path = fixture.write("row\tday\tflow\n1 1\t5\n");
    // One reader object serves both calls. The file is removed between them, so a second opening
    // by path would fail; on Unix a file that is already open stays readable after its name is
    // gone.
    ResultsFileReader reader(path);
    const std::optional<ResultsHeader> header = reader.readHeader();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->labels(2, 1), QStringList{"flow"});
    // Taken away after the header: the rows are still those of the file the header came from.
    ASSERT_TRUE(QFile::remove(path));
    QString error;
    // The arguments are two leading fields, one row and one column, so of "1 1, 5" only the 5 is a
    // value.
    const auto data = reader.getSimulationData(2, 1, 1, &error);
    ASSERT_TRUE(data) << error.toStdString();
    EXPECT_EQ(data->rowsRead, 1u);
    EXPECT_EQ(data->values, std::vector<float>{5.0f});
}

TEST(ResultsHeader, MissingFileIsReportedAsAValue) {
    ResultsFixture fixture;
    LogCapture log;
    ResultsFileReader reader(fixture.missing());
    QString why;
    // The reason handed to the caller is also the text logged, wrapped as "Error: ... .", which
    // the check on the log below relies on.
    EXPECT_FALSE(reader.readHeader(&why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("Error: %1.").arg(why)));
    // What the caller shows for it.
    const AlertRequest alert = reader.fileNotFoundAlert();
    EXPECT_EQ(alert.messageText, QStringLiteral("File Not Found"));
    EXPECT_EQ(alert.informativeText,
              QStringLiteral("The data file, %1, was not found.").arg(fixture.missing()));
    EXPECT_EQ(alert.modality, AlertModality::Application);

    QString error;
    // Asking for data after a failed header read gives no data and an error naming the path, so a
    // caller that skips the first check still learns the cause.
    EXPECT_FALSE(reader.getSimulationData(2, 3, 1, &error));
    EXPECT_TRUE(error.contains(fixture.missing()));
}

TEST(ResultsHeader, ADirectoryIsNotAResultsFile) {
    ResultsFixture fixture;
    const QString path = fixture.write("x");
    LogCapture log;
    // The fixture file's parent directory exists, so the path being there is not enough for
    // readHeader to return a header.
    EXPECT_FALSE(ResultsFileReader(QFileInfo(path).absolutePath()).readHeader());
}

TEST(ResultsHeader, DefaultPathIsTheResultsFileOfThePrivateDirectory) {
    EXPECT_EQ(ResultsFileReader().path(), *PrivateDirectory::resultsPath());
}

TEST(ResultsHeader, ARefusedPrivateDirectoryIsNeverRead) {
    // A results file planted behind a symbolic link where the private directory should be.
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString elsewhere = scratch.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    QFile planted(elsewhere + "/Tarnel.txt");
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    // The header and the row are well formed, so the content gives the reader no reason to refuse.
    planted.write("a\tb\tplanted\n1 1\t5\n");
    planted.close();
    ASSERT_TRUE(
        QFile::link(elsewhere, scratch.filePath(QStringLiteral("sorvane-%1").arg(::geteuid()))));

    const QByteArray savedTmp = qgetenv("TMPDIR");
    // TMPDIR points into the scratch directory only while the reader is constructed and is set
    // again before the first read. The calls below therefore rest on the path the constructor took
    // up.
    qputenv("TMPDIR", QFile::encodeName(scratch.path()));
    LogCapture log;
    ResultsFileReader reader;
    qputenv("TMPDIR", savedTmp);

    QString why;
    EXPECT_FALSE(reader.readHeader(&why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(reader.getSimulationData(2, 1, 1));
}

namespace {

// `values` is listed row by row and yMax by column. `rows` is what is asked for and rowsRead what
// the file yields; the two differ when the file is short.
struct DataCase {
    const char* what;
    QByteArray data; // without the header line
    uint32_t leading, rows, columns;
    std::vector<float> values;
    std::vector<float> yMax;
    uint32_t rowsRead;
};

// Writes the bytes to a new file, reads them and returns a copy of the data. A failed read is
// recorded as a test failure and gives an empty SimulationData, so the caller's comparisons go on
// without dereferencing nothing.
SimulationData readData(const QByteArray& bytes, uint32_t leading, uint32_t rows, uint32_t columns,
                        ResultsFileReader::Options options = {}) {
    ResultsFixture fixture;
    QString error;
    auto data = ResultsFileReader(fixture.write(bytes))
                    .getSimulationData(leading, rows, columns, options, &error);
    EXPECT_TRUE(data) << error.toStdString();
    return data ? *data : SimulationData{};
}

// NaN is unequal to itself, so an expected NaN is checked with isnan. The size is asserted first
// because the loop indexes both vectors; that assertion ends only this helper, not the test
// calling it.
void expectSameFloats(const std::vector<float>& actual, const std::vector<float>& expected,
                      const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(actual[i])) << what << " at " << i;
        else
            EXPECT_EQ(actual[i], expected[i]) << what << " at " << i;
    }
}

} // namespace

TEST(ResultsData, ReadsFieldsAsTheFormatDescribes) {
    const float inf = std::numeric_limits<float>::infinity();
    // A column without a number of its own repeats the value before it, across rows too, and is 0
    // when there is none. Plain text is passed over, so "x, 3" gives 3, 3. A hyphen with no number
    // after it ends the reading of the row instead: "4, -, 5" gives 4, 4, 4. Braces are summed
    // into one value, so {1, 2, 3} followed by 4 gives 6, 4.
    const std::vector<DataCase> cases = {
        {"group summed, next field read as usual",
         "1 1\t{1, 2, 3}\t4\n",
         2,
         1,
         2,
         {6, 4},
         {6, 4},
         1},
        {"hyphen-minus and leading full stop",
         "1 1\t-2.5\t.5\n",
         2,
         1,
         2,
         {-2.5f, 0.5f},
         {-2.5f, 0.5f},
         1},
        {"short line repeats the value before", "1 1\t5\n", 2, 1, 3, {5, 5, 5}, {5, 5, 5}, 1},
        {"missing first field repeats the last of the row before",
         "1 1\t1\t2\n1 2\n",
         2,
         2,
         2,
         {1, 2, 2, 2},
         {2, 2},
         2},
        {"text before a number is passed over", "1 1\tx\t3\n", 2, 1, 2, {3, 3}, {3, 3}, 1},
        {"a first value that cannot be scanned is 0", "1 1\t-x\t3\n", 2, 1, 2, {0, 0}, {0, 0}, 1},
        {"commas, blanks and carriage returns separate",
         "1 1 ,7, ,8\r\n",
         2,
         1,
         2,
         {7, 8},
         {7, 8},
         1},
        {"lines after the N-th and fields after the D-th ignored",
         "1 1\t1\t2\t3\n1 2\t9\t9\n",
         2,
         1,
         2,
         {1, 2},
         {1, 2},
         1},
        {"a column at or below -2^31 keeps the starting maximum",
         "1 1\t-3e9\t1\n1 2\t-2147483648\t1\n",
         2,
         2,
         2,
         {-3e9f, 1, -2147483648.0f, 1},
         {noMax, 1},
         2},
        {"exponents and a plus sign", "1 1\t1e3\t+5\n", 2, 1, 2, {1000, 5}, {1000, 5}, 1},
        {"an out-of-range number is infinite", "1 1\t1e39\n", 2, 1, 1, {inf}, {inf}, 1},
        {"a lone hyphen repeats", "1 1\t4\t-\t5\n", 2, 1, 3, {4, 4, 4}, {4, 4, 4}, 1},
        {"an empty group is 0", "1 1\t{}\n", 2, 1, 2, {0, 0}, {0, 0}, 1},
        {"an unclosed group sums to the line end", "1 1\t{2, -1\n", 2, 1, 1, {1}, {1}, 1},
        {"the text before a group may hold another",
         "1 1\t{}\t{2, 3}\t4\n",
         2,
         1,
         2,
         {5, 4},
         {5, 4},
         1},
        {"text before a group", "1 1\tsum{1,1}\t3\n", 2, 1, 2, {2, 3}, {2, 3}, 1},
        {"leading fields run over a line end", "1\n1\t5\n1 1\t6\n", 2, 2, 1, {5, 6}, {6}, 2},
        {"blank lines before a row are passed over",
         "1 1\t5\n\n\n  \n1 1\t6\n",
         2,
         2,
         1,
         {5, 6},
         {6},
         2},
        {"last line without a line feed", "1 1\t5\n1 1\t6", 2, 2, 1, {5, 6}, {6}, 2},
        {"fewer lines than rows: the rest hold 0", "1 1\t5\n", 2, 3, 1, {5, 0, 0}, {5}, 1},
        {"leading fields only at the end of the file", "1 1\t5\n1 1", 2, 2, 1, {5, 0}, {5}, 1},
        {"no columns", "1 1\n1 1\n", 2, 2, 0, {}, {}, 2},
        {"three leading fields", "1 2 3\t7\n", 3, 1, 1, {7}, {7}, 1},
    };
    LogCapture quiet;
    for (const auto& c : cases) {
        // The first line is taken as the header and never as data, so each case gets one put
        // before it.
        const SimulationData data = readData("header\n" + c.data, c.leading, c.rows, c.columns);
        expectSameFloats(data.values, c.values, c.what);
        expectSameFloats(data.yMax, c.yMax, c.what);
        // Three rows asked of a file with one give rowsRead 1 but nRowsOfData 3: the array keeps
        // the requested shape and only rowsRead tells how much of it came from the file.
        EXPECT_EQ(data.rowsRead, c.rowsRead) << c.what;
        EXPECT_EQ(data.nRowsOfData, c.rows) << c.what;
        EXPECT_EQ(data.nColumns, c.columns) << c.what;
    }
}

TEST(ResultsData, DecimalsAtTheEdgesOfTheShortFormReadCorrectlyRounded) {
    // Short decimals are read apart from other numbers; at and past the edges of that form (eight
    // digits, 2^24, a point or an exponent after the digits) each field must still read as the
    // nearest float, as the compiler reads the same text, and the field after it must start
    // where the number ends.
    struct Case {
        const char* field;
        std::vector<float> values; // the field's, then those after it
    };
    // From 2^24 = 16777216 on, a float cannot hold each whole number. 16777217 lies halfway
    // between two floats and rounds to the even one, 16777216; 16777219 rounds to 16777220 in the
    // same way. "1.2.3" is two numbers, 1.2 and .3, and in "1.5e" the e is not part of the number
    // and is passed over before the 7.
    const std::vector<Case> cases = {
        {"16777216", {16777216.0f, 7}},
        {"16777217", {16777217.0f, 7}},
        {"16777219", {16777219.0f, 7}},
        {"99999999", {99999999.0f, 7}},
        {"1677721.7", {1677721.7f, 7}},
        {"9999999.9", {9999999.9f, 7}},
        {".12345678", {.12345678f, 7}},
        {"1234.5678", {1234.5678f, 7}},
        {"-0.0000001", {-0.0000001f, 7}},
        {"0.00000001", {0.00000001f, 7}},
        {"00000000001.5", {1.5f, 7}},
        {"123456789012345678901234567890", {123456789012345678901234567890.0f, 7}},
        {"5.", {5, 7}},
        {"-.5", {-0.5f, 7}},
        {"1.2.3", {1.2f, 0.3f, 7}},
        {"2.5e3", {2500, 7}},
        {"2.5E-3", {2.5e-3f, 7}},
        {"1.5e", {1.5f, 7}},
        {"-0", {-0.0f, 7}},
    };
    for (const auto& c : cases) {
        // There is one column for each expected value, the closing 7 included. If a number ended
        // too early or too late, the columns after it would shift and fail.
        const auto columns = static_cast<uint32_t>(c.values.size());
        const SimulationData data =
            readData(QByteArray("header\n1 1\t") + c.field + "\t7\n", 2, 1, columns);
        ASSERT_EQ(data.values.size(), c.values.size()) << c.field;
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            EXPECT_EQ(data.values[i], c.values[i]) << c.field << " at " << i;
            // -0.0 equals 0.0 in a comparison, so only the sign bit shows that the minus of "-0"
            // was kept.
            EXPECT_EQ(std::signbit(data.values[i]), std::signbit(c.values[i]))
                << c.field << " at " << i;
        }
    }
}

TEST(ResultsData, NoRowsReadsNothing) {
    // Zero rows of three columns: there are no values, but the maxima still have one entry for
    // each column.
    const SimulationData data = readData("h\n1 1\t5\n", 2, 0, 3);
    EXPECT_TRUE(data.values.empty());
    EXPECT_EQ(data.yMax, std::vector<float>(3, noMax));
    EXPECT_EQ(data.rowsRead, 0u);
}

TEST(ResultsData, EmptyFileOrHeaderOnly) {
    LogCapture quiet;
    // Nothing at all, a header without a line end, and a header with no rows after it: none of
    // them holds a data row.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("a\tb\tc"), QByteArray("a\n")}) {
        const SimulationData data = readData(bytes, 2, 4, 2);
        // Four rows of two columns make eight zeros. The zeros stand for rows that were not found,
        // so they do not enter the maxima, which stay at noMax rather than 0.
        EXPECT_EQ(data.values, std::vector<float>(8, 0.0f));
        EXPECT_EQ(data.yMax, std::vector<float>(2, noMax));
        EXPECT_EQ(data.rowsRead, 0u);
        EXPECT_FALSE(data.isComplete());
    }
}

TEST(ResultsData, AShortFileIsLogged) {
    LogCapture log;
    readData("h\n1 1\t5\n", 2, 3, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("holds 1 of the 3 rows")));
}

TEST(ResultsData, DefaultRunOfHundredRows) {
    QByteArray bytes = "stepper\tday\tx\n";
    // Row r holds r / 2, so the 100th row holds 49.5 and the extra one 50. Reading a row too many
    // would raise the maximum to 50.
    for (int r = 0; r < 101; ++r) // one line more than is read
        bytes += "1\t" + QByteArray::number(r + 1) + "\t" + QByteArray::number(r * 0.5) + "\n";
    const SimulationData data = readData(bytes, 2, 100, 1);
    EXPECT_EQ(data.rowsRead, 100u);
    EXPECT_TRUE(data.isComplete());
    EXPECT_EQ(data.value(99, 0), 49.5f);
    EXPECT_EQ(data.yMax, std::vector<float>{49.5f});
}

TEST(ResultsData, RefusesMoreValuesThanTheBoundBeforeAllocating) {
    ResultsFixture fixture;
    QString error;
    // The product of the two counts, about 1.8e19, still fits in 64 bits, but at four bytes a
    // value the size would not. The limit therefore has to apply to the count, before a size is
    // worked out.
    const auto data = ResultsFileReader(fixture.write("h\n"))
                          .getSimulationData(2, UINT32_MAX, UINT32_MAX, &error);
    EXPECT_FALSE(data);
    EXPECT_TRUE(error.contains(QStringLiteral("more than"))) << error.toStdString();
}

// Files that exercise every way a row can cross a stretch boundary: rows whose leading fields
// run over line ends, blank lines, rows with no response field at all (repeating the row before,
// possibly across a boundary), groups and long lines.
QByteArray trickyData(int lines, unsigned seed) {
    QByteArray bytes = "a\tb\tc\td\n";
    // A fixed recurrence modulo 2^32, so a seed gives the same file on each run. The shift drops
    // the low eight bits, which repeat with short periods in a generator of this kind and would
    // make the choice modulo 9 less varied.
    uint32_t state = seed;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int i = 0; i < lines; ++i) {
        // Values 6 to 8 fall to the default, so about a third of the lines are ordinary rows among
        // the awkward ones.
        switch (next() % 9) {
        case 0:
            bytes += "1 1\n";
            break; // every column repeats
        case 1:
            // The two leading fields stand on two lines, so this is one row with the response 3,
            // not two rows.
            bytes += "1\n" + QByteArray::number(i) + "\t3\n";
            break;
        case 2:
            bytes += "\n \n";
            break;
        case 3:
            bytes += "1 1\t{1, " + QByteArray::number(i) + "}\t-2\n";
            break;
        case 4:
            // Up to 299 blanks make a line longer than either block size used below, 7 and 256, so
            // a single row can span several blocks.
            bytes += "1 1\t" + QByteArray(next() % 300, ' ') + "7\n";
            break;
        case 5:
            bytes += "1 1 x\r\n";
            break;
        default:
            bytes += "1 " + QByteArray::number(i) + "\t" + QByteArray::number(next() % 1000) +
                     "\t" + QByteArray::number(int(next() % 2000) - 1000) + "\t.25\n";
        }
    }
    return bytes;
}

TEST(ResultsData, ParallelReadingGivesTheSameResultAsOneThread) {
    ResultsFixture fixture;
    for (unsigned seed : {1u, 2u, 3u}) {
        const QString path = fixture.write(trickyData(600, seed));
        const ResultsFileReader reader(path);
        // Each pass of trickyData adds at most one row. 10 therefore tends to stop near the start,
        // while 1,000 asks for more than 600 lines can give and leaves rows at 0.
        for (uint32_t rows : {10u, 400u, 1000u}) {
            // The reference is read by one thread in blocks of 65,536 bytes; thread count and
            // block size must change nothing in the result.
            ResultsFileReader::Options one;
            one.threads = 1;
            one.blockSize = 1 << 16;
            const auto expected = reader.getSimulationData(2, rows, 3, one);
            ASSERT_TRUE(expected);
            for (unsigned threads : {2u, 3u, 7u, 16u, 64u}) {
                for (std::size_t block : {std::size_t(7), std::size_t(256)}) {
                    ResultsFileReader::Options many;
                    many.threads = threads;
                    // A threshold of 0 lets even a file this small be shared among threads.
                    many.parallelThreshold = 0;
                    many.blockSize = block;
                    const auto data = reader.getSimulationData(2, rows, 3, many);
                    ASSERT_TRUE(data);
                    const std::string what =
                        "seed " + std::to_string(seed) + ", rows " + std::to_string(rows) +
                        ", threads " + std::to_string(threads) + ", block " + std::to_string(block);
                    EXPECT_EQ(data->rowsRead, expected->rowsRead) << what;
                    EXPECT_EQ(data->values, expected->values) << what;
                    EXPECT_EQ(data->yMax, expected->yMax) << what;
                }
            }
        }
    }
}

// A stretch wholly inside a row whose leading fields run over line ends: what its own count saw
// (here the file's end) must not stop the stretches after it.
TEST(ResultsData, AStretchSwallowedByARowDoesNotEndTheRead) {
    // With two leading fields this is two rows. The first takes "xx" and, past the blank lines,
    // "x211"; the second takes "1" and "2" from separate lines. Neither has a response, so the
    // values are all 0.
    const QByteArray bytes = "h\n xx\n\n \n x211 \n1\n2\n";
    ResultsFileReader::Options one;
    one.threads = 1;
    const SimulationData expected = readData(bytes, 2, 20, 1, one);
    EXPECT_EQ(expected.rowsRead, 2u);
    for (unsigned threads : {2u, 3u, 5u}) {
        for (std::size_t block : {std::size_t(1), std::size_t(4), std::size_t(64)}) {
            ResultsFileReader::Options many;
            many.threads = threads;
            many.parallelThreshold = 0;
            many.blockSize = block;
            const SimulationData data = readData(bytes, 2, 20, 1, many);
            EXPECT_EQ(data.rowsRead, expected.rowsRead) << threads << " threads, block " << block;
            EXPECT_EQ(data.values, expected.values) << threads << " threads, block " << block;
        }
    }
}

TEST(ResultsData, RepeatsCarryAcrossEveryBoundary) {
    // Only the first row has numbers; all the others repeat its last value, whichever thread
    // reads them.
    QByteArray bytes = "h\n1 1\t3\t4\n";
    for (int i = 0; i < 500; ++i)
        bytes += "1 1\n";
    ResultsFileReader::Options many;
    many.threads = 16;
    many.parallelThreshold = 0;
    // The first row and the 500 lines after it make 501. A thread that starts further down finds
    // no number in its own part, so the 4 has to be handed on from the part before.
    const SimulationData data = readData(bytes, 2, 501, 2, many);
    EXPECT_EQ(data.rowsRead, 501u);
    // Column 0 repeats 4, the last value read, and not 3, the value above it in its own column.
    for (uint32_t r = 1; r < 501; ++r) {
        ASSERT_EQ(data.value(r, 0), 4.0f) << r;
        ASSERT_EQ(data.value(r, 1), 4.0f) << r;
    }
    // The only number written in column 0 is 3, yet its maximum is 4: repeated values count
    // towards the maxima like read ones.
    EXPECT_EQ(data.yMax, (std::vector<float>{4, 4}));
}
