#pragma once

#include "common/Alerts.h"
#include "document/SettingsRecord.h"

#include <QString>
#include <QStringList>

#include <optional>

class QLocalSocket;

namespace sorvane {

// What became of one Send To Ostra.
enum class OstraSendStatus {
    Sent,     // Ostra acknowledged the message.
    NoServer, // nothing answers as "Ostra Server"; the user has been told.
    Failed,   // the connection was made but the message was not acknowledged.
};

struct OstraSendResult {
    OstraSendStatus status = OstraSendStatus::Failed;
    QString error;                 // why, when not Sent
    bool startOstraChosen = false; // NoServer, and the user asked for Ostra to be started
    QStringList paths;             // what was (or would have been) handed over
    QStringList imported;          // the paths Ostra says it has read, when it says so
};

// Hands result file paths to the analysis application Ostra, which listens on a local socket
// named "Ostra Server" in the user's runtime or private directory: the runtime directory's socket
// is tried first, then the private directory's. The wire format is in
// docs/ostra-protocol.md. Every wait is short, so the window never freezes for long.
class OstraClient {
public:
    struct Timeouts {
        int connectMs = 500;
        int writeMs = 1000;
        // Ostra reads the files before it replies.
        int acknowledgeMs = 10000;
    };

    static QString serverName() { return QStringLiteral("Ostra Server"); }
    static QString operationName() { return QStringLiteral("importWaves"); }
    // Where Ostra listens (see OstraSocketPath), or nothing, with a reason, when no place fits.
    static std::optional<QString> serverPath(QString* error = nullptr);

    // The paths Send To Ostra hands over: the results file when "dimensions" is exactly { 1, 1 },
    // otherwise every "outputs" row's "outputPath", in list order, a relative one taken against
    // the folder of the document at `documentPath` as the engine takes it.
    static QStringList importWavesPaths(const SettingsRecord& record, const QString& resultsPath,
                                        const QString& documentPath = QString());

    // Talks to the first of OstraSocketPath::candidates() that answers (none, when no place fits).
    OstraClient();
    explicit OstraClient(QString serverPath);
    OstraClient(QString serverPath, Timeouts timeouts);
    OstraClient(QStringList serverPaths, Timeouts timeouts);

    // The Send To Ostra command: looks the server up afresh, shows the sheet "Could not open
    // communication with Ostra." when nothing answers, otherwise sends importWaves with the
    // record's paths. A send that fails after connecting is logged and shown as a sheet too.
    // With offerToStart the sheet also has a "Start Ostra" button; the result tells whether it
    // was pressed, and starting Ostra is the caller's business.
    OstraSendResult send(const SettingsRecord& record, AlertPresenter& alerts,
                         bool offerToStart = false) const;
    // The same for paths already chosen.
    OstraSendResult handOver(const QStringList& paths, AlertPresenter& alerts,
                             bool offerToStart = false) const;
    static QString startOstraButton() { return QStringLiteral("Start Ostra"); }

    // The transport alone: one importWaves message and its acknowledgement.
    OstraSendResult importWaves(const QStringList& paths) const;

    // Frames are a 4-byte big-endian length, then that many bytes of UTF-8 JSON.
    static constexpr quint32 maximumFrameBytes = 16u * 1024u * 1024u;
    static QByteArray importWavesFrame(const QStringList& paths, const QString& document = {});
    // The simulation document the files belong to, named in the request so that Ostra can say
    // where its waves came from; none leaves it out.
    void setDocumentPath(const QString& path) { documentPath_ = path; }

private:
    OstraSendResult send(QLocalSocket& socket, const QStringList& paths) const;

    QStringList serverPaths_; // tried in order
    QString documentPath_;
    QString pathError_; // why there is no server path, when there is none
    Timeouts timeouts_;
};

} // namespace sorvane
