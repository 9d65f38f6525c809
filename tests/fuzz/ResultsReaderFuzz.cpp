// A results file reads the same on one thread as on several, whatever it holds. The first two
// bytes choose the leading field count and the column count.
#include "FuzzSupport.h"
#include "results/ResultsFileReader.h"

#include <cstring>

using namespace sorvane;

namespace {

// As bytes: a sum of infinities of both signs is NaN, which must match itself here.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::startQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const uint32_t leading = data[0] % 4;
    const uint32_t columns = data[1] % 6;
    const QString path =
        fuzz::writeInput(QStringLiteral("Tarnel.txt"), fuzz::bytesOf(data + 2, size - 2));
    ResultsFileReader reader(path);
    const std::optional<ResultsHeader> header = reader.readHeader();
    fuzz::require(header.has_value());
    QString headerError;
    const QStringList labels = header->labels(leading, columns, &headerError);
    fuzz::require(labels.size() <= qsizetype(columns));
    fuzz::require(!headerError.isEmpty() || labels.size() == qsizetype(columns));

    const uint32_t rows = 64;
    ResultsFileReader::Options one;
    one.threads = 1;
    one.blockSize = 16;
    const auto a = reader.getSimulationData(leading, rows, columns, one);
    fuzz::require(a.has_value());
    for (unsigned threads : {2u, 4u}) {
        for (std::size_t block : {std::size_t(3), std::size_t(64)}) {
            ResultsFileReader::Options many;
            many.threads = threads;
            many.parallelThreshold = 0;
            many.blockSize = block;
            const auto b = reader.getSimulationData(leading, rows, columns, many);
            fuzz::require(b.has_value());
            fuzz::require(a->rowsRead == b->rowsRead);
            fuzz::require(sameBits(a->values, b->values));
            fuzz::require(sameBits(a->yMax, b->yMax));
        }
    }
    return 0;
}
