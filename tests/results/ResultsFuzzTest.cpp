/*
 * Feeds damaged and random input to the results reader and to the number scan beneath it, and
 * checks that two ways of reading the same bytes agree. Files are cut short, filled with noise,
 * mutated or oversized, then read by one thread and by three in several row and column shapes. For
 * numbers, the scan over a buffer is held against the scan over text. The random generators have
 * fixed seeds, so a failure can be repeated.
 */
#include "common/NumberText.h"
#include "results/ResultsFileReader.h"

#include "ResultsTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// A valid file to cut and mutate: each row has a stepper value, a day, a group that sums to 3 and
// a decimal, so damage can hit every kind of field.
QByteArray sampleFile() {
    QByteArray bytes = "s\tday\tflow\tlevel\n";
    for (int r = 0; r < 40; ++r)
        bytes +=
            "0.5\t" + QByteArray::number(r) + "\t{1, 2}\t" + QByteArray::number(r * 1.5) + "\n";
    return bytes;
}

// Both readings of one file must finish without reading out of bounds, and one thread and many
// must agree.
void readBoth(const QString& path, uint32_t leading, uint32_t rows, uint32_t columns) {
    ResultsFileReader reader(path);
    const std::optional<ResultsHeader> header = reader.readHeader();
    ASSERT_TRUE(header);
    const QStringList labels = header->labels(leading, columns);
    // A damaged header may hold fewer labels than asked for but must not give more.
    EXPECT_LE(labels.size(), qsizetype(columns));

    // Block sizes differ as well as thread counts, so the two readings split the bytes in
    // different places.
    ResultsFileReader::Options one;
    one.threads = 1;
    one.blockSize = 64;
    ResultsFileReader::Options many;
    many.threads = 3;
    many.parallelThreshold = 0;
    many.blockSize = 1024;
    const auto a = reader.getSimulationData(leading, rows, columns, one);
    const auto b = reader.getSimulationData(leading, rows, columns, many);
    ASSERT_TRUE(a && b);
    EXPECT_LE(a->rowsRead, rows);
    EXPECT_EQ(a->values.size(), std::size_t(rows) * columns);
    EXPECT_EQ(a->yMax.size(), columns);
    EXPECT_EQ(a->rowsRead, b->rowsRead);
    // Compared as bytes: a group of infinities of both signs gives NaN, equal to itself here.
    if (!a->values.empty()) {
        // The factor 4 is the size of a float in bytes. The shape without columns has no values,
        // so it is left out here.
        EXPECT_EQ(0, std::memcmp(a->values.data(), b->values.data(), a->values.size() * 4));
    }
}

} // namespace

TEST(ResultsFuzz, TruncatedBinaryAndOversizedFilesNeverBreakTheReaders) {
    ResultsFixture fixture;
    LogCapture quiet;
    std::mt19937 random(12345);
    const QByteArray sample = sampleFile();

    std::vector<QByteArray> files;
    // Steps of seven bytes make the cuts fall within numbers, groups and line ends alike.
    for (int cut = 0; cut <= sample.size(); cut += 7)
        files.push_back(sample.left(cut));
    for (int i = 0; i < 20; ++i) {
        QByteArray noise(static_cast<int>(random() % 3000), '\0');
        for (char& c : noise)
            c = static_cast<char>(random() % 256);
        files.push_back(noise);
    }
    for (int i = 0; i < 20; ++i) {
        // The sample with bytes flipped to the characters the readers care about.
        QByteArray mutated = sample;
        // sizeof counts the closing zero byte, so NUL is among the characters put in. The alphabet
        // of the number test below takes one off and leaves it out.
        const char special[] = "{}\t\n\r ,-.e+0\x80\xff";
        for (int k = 0; k < 20; ++k)
            mutated[static_cast<int>(random() % mutated.size())] =
                special[random() % (sizeof special)];
        files.push_back(mutated);
    }
    files.push_back(QByteArray(20000, 'x'));                      // header past 9,999
    files.push_back("h\n1 1\t" + QByteArray(300000, '9') + "\n"); // one huge number
    files.push_back("h\n1 1\t{" + QByteArray(100000, '1').replace("1", "1,") + "\n");
    files.push_back("h\n" + QByteArray(50000, ' ') + QByteArray(50000, '\n'));
    files.push_back("h\n1 1\t" + QByteArray(100000, '{') + "\n");

    // Each shape is leading fields, rows and columns. Among them are no leading fields at all,
    // more rows than the sample's 40, and no columns.
    const uint32_t shapes[][3] = {{2, 40, 2}, {3, 5, 4}, {0, 7, 1}, {1, 100, 3}, {5, 1, 0}};
    for (std::size_t i = 0; i < files.size(); ++i) {
        const QString path = fixture.write(files[i]);
        for (const auto& shape : shapes) {
            SCOPED_TRACE("file " + std::to_string(i));
            readBoth(path, shape[0], shape[1], shape[2]);
        }
    }
}

TEST(ResultsFuzz, BufferNumberScanAgreesWithTheTextScan) {
    std::mt19937 random(777);
    const char alphabet[] = "0123456789+-.eE \t\n{}xinf";
    std::vector<std::string> texts = {"",    "-",   "+",      ".",    "-.",    "+-1",
                                      "-+1", "1e",  "1e+",    "1e39", "-1e39", "1e-50",
                                      "inf", "nan", "  .5e1", "007",  "1.5E3x"};
    for (int i = 0; i < 20000; ++i) {
        std::string text(random() % 12, ' ');
        for (char& c : text)
            c = alphabet[random() % (sizeof alphabet - 1)];
        texts.push_back(text);
    }
    for (int i = 0; i < 20000; ++i) {
        // Plain decimals of every length around the limits of a float's digits.
        std::string text = (random() % 4 == 0) ? "-" : "";
        const int digits = 1 + int(random() % 12);
        // The point may fall on digits or digits + 1, which the loop never reaches, so some
        // numbers have none. With three digits, 0 to 2 place a point and 3 and 4 do not.
        const int point = int(random() % (digits + 2));
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                text += '.';
            text += char('0' + random() % 10);
        }
        // With a tab and another field behind it, the length must stop at the end of the first
        // number.
        texts.push_back(text + ((random() % 3 == 0) ? "\t7" : ""));
    }
    for (const std::string& text : texts) {
        const auto expected = scanFloat(std::string_view(text));
        const auto actual = scanFloat(text.data(), text.data() + text.size());
        ASSERT_EQ(actual.has_value(), expected.has_value()) << '"' << text << '"';
        if (!expected)
            continue;
        EXPECT_EQ(actual->length, expected->length) << '"' << text << '"';
        // Comparing the bytes tells -0 from 0 and lets a NaN match itself, which == would not.
        EXPECT_EQ(std::memcmp(&actual->value, &expected->value, sizeof(float)), 0)
            << '"' << text << '"';
    }
}
