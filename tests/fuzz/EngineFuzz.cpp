// The engine on a mutated simulation document, model document or data file: it finishes with a
// result or an error, never a crash. The first byte chooses what the rest of the input replaces
// in the insect example: 'd' the document, 'm' the model, anything else the weather file.
#include "FuzzSupport.h"
#include "engine/EngineError.h"
#include "engine/SimulationSetup.h"
#include "engine/TarnelCommand.h"

#include <QFileInfo>

#include <cstdio>

using namespace sorvane;

namespace {

// Enough for every example; more only makes a run slow, which is not what is looked for here.
constexpr uint64_t maxSteps = 200000;

QByteArray example(const char* name) {
    QFile file(QStringLiteral(SORVANE_EXAMPLES_DIR "/") + QLatin1String(name));
    fuzz::require(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

struct Example {
    QByteArray document = example("insect.sorvane");
    QByteArray model = example("insect-model.xml");
    QByteArray weather = example("insect-weather.txt");
};

const Example& insect() {
    static const Example files;
    return files;
}

// Refuses what would only make the run long, and output files outside the scratch folder.
bool worthRunning(const QString& path) {
    try {
        const SimulationSetup setup = SimulationSetup::read(path);
        const uint64_t steps = uint64_t(setup.rowsPerRun()) *
                               std::max<uint32_t>(setup.reportStep, 1) * setup.runCount() *
                               setup.cellCount();
        if (steps > maxSteps)
            return false;
        for (const SimulationSetup::OutputFile& file : setup.outputFiles) {
            if (!QFileInfo(file.filePath).absoluteFilePath().startsWith(fuzz::workFolder() + '/'))
                return false;
        }
    } catch (const EngineError&) {
        // The engine refuses it the same way; worth running to see that it does so cleanly.
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::startQt();
    qputenv("TARNEL_THREADS", "2");
    insect();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const QByteArray rest = fuzz::bytesOf(data + 1, size - 1);
    const Example& files = insect();
    const QString documentPath =
        fuzz::writeInput(QStringLiteral("insect.sorvane"), data[0] == 'd' ? rest : files.document);
    fuzz::writeInput(QStringLiteral("insect-model.xml"), data[0] == 'm' ? rest : files.model);
    fuzz::writeInput(QStringLiteral("insect-weather.txt"),
                     data[0] != 'd' && data[0] != 'm' ? rest : files.weather);
    if (!worthRunning(documentPath))
        return 0;
    static std::FILE* sink = std::fopen("/dev/null", "w");
    TarnelCommand::run({documentPath}, sink, sink);
    return 0;
}
