#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace sorvane::test {

// An object's attributes as (name, value) pairs, in the order they are written.
using Attrs = std::vector<std::pair<QString, QString>>;

// A recorded output port named `name`, with any further attributes.
Attrs recorded(const QString& name, Attrs more = {});
// A recorded output of an expression component.
Attrs recorded(const QString& name, const QString& expression);

// Field `index` of a results line as a number.
float field(const QStringList& line, int index);

// One object of a model document written for a test.
struct ModelObject {
    QString type;
    QString id;
    std::vector<std::pair<QString, QString>> attributes;    // name, value
    std::vector<std::pair<QString, QString>> relationships; // name, idrefs
};

// Builds small model documents: a root level "World" (id "root") and components inside it.
class ModelText {
public:
    ModelText();
    // A component in World with inputs (name, value or "") and outputs (name, extra attributes);
    // port ids are "<id>.<name>". Returns *this for chaining.
    ModelText& component(const QString& type, const QString& id, const QString& name,
                         const std::vector<std::pair<QString, QString>>& inputs,
                         const std::vector<std::vector<std::pair<QString, QString>>>& outputs,
                         const std::vector<std::pair<QString, QString>>& attributes = {});
    // Wires input `inputId` to the port `sourceId`.
    ModelText& wire(const QString& inputId, const QString& sourceId);
    ModelText& object(ModelObject object);
    QString xml() const;

private:
    ModelObject* find(const QString& id);
    std::vector<ModelObject> objects_;
};

// The settings of a simulation document written for a test; rows as XML fragments.
struct SimulationText {
    QString modelPath;
    QString stepsPerDay = QStringLiteral("1");
    QString runLength = QStringLiteral("4");
    QString reportStep = QStringLiteral("1");
    QString dimensions = QStringLiteral("{ 1, 1 }");
    QString startDay = QStringLiteral("2001-01-01 12:00:00 +0000");
    QStringList rows;

    SimulationText& output(const QString& portPath, const QString& file);
    SimulationText& initialization(const QString& portPath, const QString& coordinates,
                                   const QString& value);
    SimulationText& stepper(const QString& portPath, const QString& start, const QString& step,
                            const QString& stop);
    QString xml() const;
};

struct TarnelRun {
    int exitCode = -1;
    QString out;
    QString err;
    QStringList errorLines() const; // the non-empty lines of standard error
};

// A scratch folder holding the documents of one test.
class EngineScratch {
public:
    EngineScratch();
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString write(const QString& name, const QString& text) const;
    // Writes "model.xml" and "run.sorvane" (with ModelPath "model.xml" unless set) and runs them.
    TarnelRun run(const ModelText& model, SimulationText simulation,
                  const QStringList& environment = {}) const;

private:
    QTemporaryDir dir_;
};

// Runs the built engine with these arguments, and "NAME=value" settings added to its
// environment.
TarnelRun runTarnel(const QStringList& arguments, const QStringList& environment = {});

// Starts the engine on `document`, sends it a terminate request once `announcement` is on its
// output, and checks that it ends with an error saying it stopped, leaving neither the results
// file nor any file of `folder` matching `leftovers` behind; only what a resume needs stays.
void expectTerminateLeavesNoFiles(const QString& document, const QByteArray& announcement,
                                  const QString& folder, const QString& leftovers,
                                  const QStringList& environment = {});

// The files in `directory` but those a stopped run keeps for a resume (its record, journal and
// partial files).
QStringList filesButResumeOnes(const QString& directory);

// The whole file, or an empty array when it cannot be read.
QByteArray fileBytes(const QString& path);

// The results file, or an empty path when the private directory is refused.
QString resultsPath();
// The results file's lines split at tabs; empty when there is no file.
std::vector<QStringList> readResults();

} // namespace sorvane::test
