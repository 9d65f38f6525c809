#pragma once

#include <QLockFile>
#include <QString>

#include <memory>
#include <optional>

namespace sorvane {

// The directory of one run, inside the user's private directory. The engine is started with it
// as its temporary directory, so everything the run writes there (its results file above all)
// belongs to this run alone; two documents, or two tools, running at once never meet. The
// directory and all in it go when the folder is destroyed, unless it was published first.
class RunFolder {
public:
    // A new, empty run directory (mode 0700); nothing, with a reason, when the private directory
    // is refused or the directory cannot be made.
    static std::unique_ptr<RunFolder> create(QString* error = nullptr);
    // A new run directory of the document at `documentPath` (absolute), among the document's
    // runs: "<private directory>/runs/<SHA-1 of the path>-XXXXXX", marked in use while the
    // folder lives. A run that does not finish is kept there (keepForResume) until a resume
    // finishes it or a new run of the document replaces it.
    static std::unique_ptr<RunFolder> createForDocument(const QString& documentPath,
                                                        QString* error = nullptr);
    // The latest stopped run of the document that no process is using, marked in use again;
    // nothing when there is none.
    static std::unique_ptr<RunFolder> resumable(const QString& documentPath);
    // Removes the document's stopped runs that no process is using, but `except`.
    static void removeStoppedRuns(const QString& documentPath, const QString& except = {});
    // A run directory left by an earlier process (a published last run); never removed.
    static std::unique_ptr<RunFolder> existing(const QString& path);
    ~RunFolder();

    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const QString& path() const { return path_; }
    // The results file the engine writes when started with path() as its temporary directory.
    QString resultsPath() const;
    // Whether the directory the engine leaves the results in passes the private-directory check;
    // false, with the reason, when it was tampered with.
    bool checkResultsDirectory(QString* error = nullptr) const;

    // Keeps the directory when the folder is destroyed, for a resume of the run.
    void keepForResume() { published_ = true; }

    // Moves the directory to `destination` (inside the private directory), replacing whatever
    // was there, and keeps it there when the folder is destroyed. False, with a reason, when
    // it could not be moved; the folder is then removed as usual.
    bool publishAs(const QString& destination, QString* error = nullptr);

    // Where the last finished run of the document at `documentPath` (absolute) is published by
    // the batch tool: "<private directory>/last-run/<SHA-1 of the path>". Nothing, with a
    // reason, when the private directory is refused.
    static std::optional<QString> lastRunPath(const QString& documentPath,
                                              QString* error = nullptr);

private:
    explicit RunFolder(QString path) : path_(std::move(path)) {}
    bool lock();

    QString path_;
    std::unique_ptr<QLockFile> inUse_;
    bool published_ = false;
};

} // namespace sorvane
