#pragma once

#include "results/IndependentVariableList.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace sorvane {

// What the simulation document asks of the engine, read and checked.
struct SimulationSetup {
    struct OutputFile {
        QString portPath;
        QString filePath; // resolved against the simulation document's folder
        int row = 0;      // its row in the document's outputs, from 0
    };
    struct Initialization {
        QString portPath;
        uint32_t cell = 0; // x + nx × y
        double value = 0;
    };

    QString documentPath;
    QString modelPath; // resolved against the simulation document's folder
    double stepsPerDay = 0;
    uint32_t reportStep = 0; // simulation steps between two reported rows
    uint32_t nx = 1;
    uint32_t ny = 1;
    // The steppers in table order, then the day; the same list the application builds.
    IndependentVariableList independent;
    std::vector<QString> stepperPaths; // one per stepper, in table order
    std::vector<OutputFile> outputFiles;
    std::vector<Initialization> initializations;
    // What the settings' rules say of values taken in a way the user may not expect.
    std::vector<QString> warnings;

    uint32_t cellCount() const { return nx * ny; }
    const IndependentVariable& day() const { return independent.variables.back(); }
    uint32_t rowsPerRun() const { return day().stridesPerCycle(); }
    // One run per combination of stepper values.
    uint32_t runCount() const;

    // Reads the simulation document at `path`. Raises EngineError for a document that cannot be
    // read and for settings that leave no sound run (the first problem the settings' rules find).
    static SimulationSetup read(const QString& path);
};

} // namespace sorvane
