#pragma once

#include <QJsonObject>
#include <QStringList>

#include <functional>

namespace sorvane::ostra {

class ImportQueue;

// What Ostra does with a request: checks every path of an importWaves before it answers, hands
// the ones that pass to the import queue and names the ones that fail in an error reply.
class OstraService {
public:
    explicit OstraService(ImportQueue& imports) : imports_(imports) {}

    // Told "Could not import PATH: why" for each path that fails its check, wherever it came from.
    void setRefusalReporter(std::function<void(const QString& line)> report) {
        report_ = std::move(report);
    }

    QJsonObject answer(const QJsonObject& request);

    // Checks and queues `paths` (from the simulation document `document`, when known); returns
    // one "PATH: why" for each that fails.
    QStringList importPaths(const QStringList& paths, const QString& document = {});

    static QString operationName() { return QStringLiteral("importWaves"); }

    // The most paths one request may name: checking each takes a look at the disk on the main
    // loop, which must answer within Sorvane's wait for a reply.
    static constexpr qsizetype maximumPaths = 10000;
    // The most failures a reply names one by one (the rest are counted), and the most characters
    // of a path it quotes, so that a reply stays far within a frame.
    static constexpr qsizetype failuresNamed = 20;
    static constexpr qsizetype pathCharactersQuoted = 300;

private:
    ImportQueue& imports_;
    std::function<void(const QString&)> report_;
};

} // namespace sorvane::ostra
