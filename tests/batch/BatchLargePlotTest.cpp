// A 10,000 × 10,000 slice plots within a small memory limit: thinned to what the image can show,
// it needs the image's memory, not the 14 GB its full vertex data would take.
#include "BatchTestSupport.h"

#include "common/PrivateDirectory.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/resource.h>

namespace sorvane {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

constexpr int side = 10000;
// Far below the 14 GB of the unthinned surface: the 400 MB of the data, Qt and the GL driver.
constexpr uint64_t addressSpaceLimit = uint64_t(1536) << 20;

// The pump model with its one recorded output, flow.
QByteArray oneOutputModel() {
    QFile model(QStringLiteral(SORVANE_EXAMPLES_DIR "/pump-model.xml"));
    if (!model.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = model.readAll();
    const qsizetype yes = text.indexOf(">YES<");
    return text.replace(yes, 5, ">NO<");
}

QByteArray sweepDocument() {
    return QByteArray("<?xml version=\"1.0\" encoding=\"macintosh\"?>\n<Simulation>\n"
                      "<ModelPath>big-model.xml</ModelPath><StepsPerDay>1</StepsPerDay>"
                      "<StartDay>2001-01-01 00:00:00 +0000</StartDay><RunLength>") +
           QByteArray::number(side) +
           "</RunLength><ReportStep>1</ReportStep><Dimensions>{ 1, 1 }</Dimensions><GCD>0</GCD>"
           "<Steppers><PortPath>/World/Pump/rate</PortPath><Start>1</Start><Step>1</Step>"
           "<Stop>" +
           QByteArray::number(side) + "</Stop></Steppers></Simulation>\n";
}

// The results file written directly, as the engine would have written it (one line a row, the
// leading fields skipped by the reader); 800 MB in a second or two instead of a long sweep. The
// flow rises in steps of a thousand rows along both axes, so the picture has a shape.
bool writeResults(const QString& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(QFile::encodeName(path), "wb"),
                                               &std::fclose);
    if (!file)
        return false;
    std::fputs("row\t/World/Pump/rate\tday\tflow\n", file.get());
    std::vector<char> line(size_t{side} * 8);
    for (int i = 0; i < side; ++i) {
        for (int k = 0; k < side; ++k) {
            char* p = &line[static_cast<size_t>(k) * 8];
            std::memcpy(p, "0 0 0 ", 6);
            p[6] = char('0' + (i / 1000 + k / 1000) % 10);
            p[7] = '\n';
        }
        if (std::fwrite(line.data(), 1, line.size(), file.get()) != line.size())
            return false;
    }
    return std::fflush(file.get()) == 0;
}

TEST(BatchLargePlot, ATenThousandByTenThousandSlicePlotsUnderASmallMemoryLimit) {
    test::ExampleCopy folder;
    folder.write(QStringLiteral("big-model.xml"), oneOutputModel());
    const QString document = folder.write(QStringLiteral("big.sorvane"), sweepDocument());
    // Written where the document's last run keeps its results, every folder on the way the
    // user's own as a run leaves them.
    const auto results = std::optional<QString>(test::lastRunResultsPath(document));
    ASSERT_TRUE(PrivateDirectory::path());
    const QString runFolder = QFileInfo(QFileInfo(*results).path()).path();
    for (const QString& folderPath :
         {QFileInfo(runFolder).path(), runFolder, QFileInfo(*results).path()})
        ASSERT_TRUE(PrivateDirectory::ensure(folderPath)) << folderPath.toStdString();
    ASSERT_TRUE(writeResults(*results));
    // With the record a run keeps of what it was made from, so the run is taken as this
    // document's.
    const auto digest = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly)
                   ? QString::fromLatin1(
                         QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                             .toHex())
                   : QString();
    };
    const QString model =
        QFileInfo(folder.path(QStringLiteral("big-model.xml"))).absoluteFilePath();
    folder.write(QStringLiteral("manifest.json"),
                 QJsonDocument(QJsonObject{{"documentSha256", digest(document)},
                                           {"modelPath", model},
                                           {"modelSha256", digest(model)}})
                     .toJson());
    ASSERT_TRUE(QFile::rename(folder.path(QStringLiteral("manifest.json")),
                              QFileInfo(*results).path() + QStringLiteral("/run.json")));

    const QString png = folder.path(QStringLiteral("big.png"));
    QProcess process;
    process.setProgram(test::batchProgram());
    process.setArguments({"plot", document, "--axis", "rate", "--axis", "day", "--rotation", "30",
                          "--size", "640x480", "--png", png});
    // The sanitizers reserve terabytes of address space, so there the limit cannot apply; the
    // optimised build runs the same plot under it.
    if (!sanitized) {
        // The limit is on address space, which the C library's per-thread arenas and the software
        // GL driver's threads reserve far beyond what they use; these keep the reservations to
        // what the plot needs, so the limit measures the plot.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("2"));
        environment.insert(QStringLiteral("LP_NUM_THREADS"), QStringLiteral("2"));
        process.setProcessEnvironment(environment);
        process.setChildProcessModifier([] {
            const rlimit limit{addressSpaceLimit, addressSpaceLimit};
            ::setrlimit(RLIMIT_AS, &limit);
        });
    } else {
        std::fprintf(stderr, "note: sanitizer build, the plot runs without an address-space "
                             "limit\n");
    }
    process.start();
    ASSERT_TRUE(process.waitForStarted(20000));
    const bool finished = process.waitForFinished(240000);
    if (!finished)
        process.kill();
    QFile::remove(*results);
    ASSERT_TRUE(finished);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << err.toStdString();
    ASSERT_EQ(process.exitCode(), 0) << err.toStdString();

    const QImage image = QImage(png).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(640, 480));
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            coloured += c.red() > 80 && c.green() < 80 ? 1 : 0;
        }
    }
    // The red flow surface covers a good part of the picture.
    EXPECT_GT(coloured, 640 * 480 / 20);
}

} // namespace
} // namespace sorvane
