// The outline of a model nested 10,000 levels deep, printed as text and as JSON within an
// address-space limit that a text held whole would not fit in.
#include "BatchTestSupport.h"
#include "support/DeepModel.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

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

constexpr rlim_t addressSpaceLimit = rlim_t(1) << 30;
constexpr int levels = 10000;

// Runs tree on the model with standard output into a file; gives the file's bytes.
QByteArray treeOutput(const test::ExampleCopy& scratch, const QStringList& options) {
    const QString model = scratch.write("deep-model.xml", test::deepChainModel(levels));
    const QString out = scratch.path("tree.out");
    QProcess process;
    process.setProgram(test::batchProgram());
    process.setArguments(QStringList{"tree"} + options + QStringList{model});
    process.setStandardOutputFile(out);
    // The sanitizers reserve terabytes of address space: there the limit cannot apply.
    if (!sanitized) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("2"));
        process.setProcessEnvironment(environment);
        process.setChildProcessModifier([] {
            const rlimit limit{addressSpaceLimit, addressSpaceLimit};
            ::setrlimit(RLIMIT_AS, &limit);
        });
    }
    process.start();
    EXPECT_TRUE(process.waitForStarted(20000));
    EXPECT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QFile file(out);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(BatchDeepTree, TextIsWrittenAsItIsWalked) {
    test::ExampleCopy scratch;
    const QByteArray text = treeOutput(scratch, {});
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_GT(lines.size(), levels);
    EXPECT_EQ(lines[0], "L0 (QXLEVEL)");
    EXPECT_EQ(lines[1], "  L1 (QXLEVEL)");
    const QByteArray deepest =
        QByteArray(2 * (levels - 1), ' ') + "L" + QByteArray::number(levels - 1);
    EXPECT_TRUE(text.contains("\n" + deepest + " (QXLEVEL)\n"));
    // The port at the bottom is named through every level.
    QByteArray path = "/World";
    for (int i = 0; i < levels; ++i)
        path += "/L" + QByteArray::number(i);
    EXPECT_TRUE(text.contains(" flow (QXOUTPUT) " + path + "/Pump/flow\n"));
}

TEST(BatchDeepTree, JsonNestsEveryLevel) {
    test::ExampleCopy scratch;
    const QByteArray json = treeOutput(scratch, {"--json"});
    ASSERT_TRUE(json.startsWith("{\"nodes\":[\n{\"name\":\"L0\",\"class\":\"QXLEVEL\""));
    EXPECT_TRUE(json.endsWith("\n]}\n"));
    // Balanced throughout: every object and list is closed, none before its children.
    int depth = 0;
    int deepest = 0;
    for (const char c : json) {
        if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            ASSERT_GE(--depth, 0);
        }
    }
    EXPECT_EQ(depth, 0);
    EXPECT_GT(deepest, 2 * levels);
    EXPECT_TRUE(
        json.contains("{\"name\":\"flow\",\"class\":\"QXOUTPUT\",\"portPath\":\"/World/L0/"));
}

} // namespace
} // namespace sorvane
