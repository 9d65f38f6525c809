#pragma once

#include <QJsonObject>
#include <QMetaObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace sorvane::ostra {

class ImportQueue;
struct ImportReport;

// What Ostra does with a request: checks every path of an importWaves, hands the ones that pass
// to the import queue and answers once they have been read, so that the sender may remove the
// files after the reply. An "ok" reply lists what was imported ("imported": path, waves and
// points of each file); an error reply names every path that failed its check or its reading.
class OstraService {
public:
    using Reply = std::function<void(const QJsonObject& reply)>;

    explicit OstraService(ImportQueue& imports);
    ~OstraService();
    OstraService(const OstraService&) = delete;
    OstraService& operator=(const OstraService&) = delete;

    // Told "Could not import PATH: why" for each path that fails its check, wherever it came from.
    void setRefusalReporter(std::function<void(const QString& line)> report) {
        report_ = std::move(report);
    }

    // Answers through `reply` once every file that passed its check has been read (at once when
    // none did, or the request is refused).
    void answer(const QJsonObject& request, Reply reply);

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
    struct Batch;
    void imported(const ImportReport& report);
    void answerWhenRead(std::shared_ptr<Batch> batch);

    ImportQueue& imports_;
    std::function<void(const QString&)> report_;
    std::vector<std::shared_ptr<Batch>> waiting_; // oldest first
    QMetaObject::Connection importedConnection_;
};

} // namespace sorvane::ostra
