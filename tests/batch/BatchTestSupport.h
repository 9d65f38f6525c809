#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace sorvane::test {

struct BatchRun {
    int exitCode = -1;
    bool crashed = false;
    QString out;
    QString err;
};

// A run's exit code and both its outputs, for failure messages.
std::string describe(const BatchRun& run);

// The built sorvane-batch.
QString batchProgram();

// Runs a sorvane-batch (the built one unless given) with these arguments and waits for it; in
// this process's environment unless one is given.
BatchRun
runBatch(const QStringList& arguments, const QString& program = batchProgram(),
         const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// A scratch copy of the example documents, so that runs never write beside the originals.
class ExampleCopy {
public:
    ExampleCopy();
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString write(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir dir_;
};

// The results file of the document's last run (as sorvane-batch keeps it), split at tabs, one
// list per line; empty when there is none.
std::vector<QStringList> engineResults(const QString& documentPath);
// That file's path.
QString lastRunResultsPath(const QString& documentPath);

// The comma-separated lines of a CSV file without quoted fields.
std::vector<QStringList> csvLines(const QString& path);

} // namespace sorvane::test
