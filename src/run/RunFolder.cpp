#include "run/RunFolder.h"

#include "common/FailWith.h"
#include "common/Log.h"
#include "common/PrivateDirectory.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace sorvane {
namespace {

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

QByteArray pathDigest(const QString& documentPath) {
    return QCryptographicHash::hash(QFile::encodeName(QFileInfo(documentPath).absoluteFilePath()),
                                    QCryptographicHash::Sha1)
        .toHex();
}

std::optional<QString> documentRunsFolder(QString* error) {
    const std::optional<QString> privateDirectory = PrivateDirectory::path(error);
    if (!privateDirectory)
        return std::nullopt;
    return PrivateDirectory::ensure(*privateDirectory + QStringLiteral("/runs"), error);
}

// The document's run directories, newest first.
QFileInfoList documentRuns(const QString& documentPath) {
    const std::optional<QString> runs = documentRunsFolder(nullptr);
    if (!runs)
        return {};
    return QDir(*runs).entryInfoList(
        {QString::fromLatin1(pathDigest(documentPath)) + QStringLiteral("-??????")},
        QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Time);
}

QString lockPath(const QString& folder) {
    return folder + QStringLiteral(".in-use");
}

} // namespace

bool RunFolder::lock() {
    inUse_ = std::make_unique<QLockFile>(lockPath(path_));
    // A lock left by a process that is gone is taken over; one held by a live one is not.
    inUse_->setStaleLockTime(0);
    if (inUse_->tryLock(0))
        return true;
    inUse_.reset();
    return false;
}

std::unique_ptr<RunFolder> RunFolder::createForDocument(const QString& documentPath,
                                                        QString* error) {
    const std::optional<QString> runs = documentRunsFolder(error);
    if (!runs)
        return nullptr;
    QByteArray pattern = QFile::encodeName(*runs + QLatin1Char('/')) + pathDigest(documentPath) +
                         QByteArrayLiteral("-XXXXXX");
    if (!::mkdtemp(pattern.data())) {
        failWith(error,
                 QStringLiteral("Cannot make a run directory in %1: %2").arg(*runs, systemError()));
        return nullptr;
    }
    auto folder = std::unique_ptr<RunFolder>(new RunFolder(QFile::decodeName(pattern)));
    folder->lock();
    return folder;
}

std::unique_ptr<RunFolder> RunFolder::resumable(const QString& documentPath) {
    for (const QFileInfo& candidate : documentRuns(documentPath)) {
        auto folder = std::unique_ptr<RunFolder>(new RunFolder(candidate.absoluteFilePath()));
        folder->published_ = true; // never removed by a resume that fails again
        if (!folder->lock())
            continue; // a run going on
        if (QFileInfo::exists(PrivateDirectory::nominalPathUnder(folder->path_) +
                              QStringLiteral("/Tarnel.journal")) &&
            folder->checkResultsDirectory())
            return folder;
    }
    return nullptr;
}

void RunFolder::removeStoppedRuns(const QString& documentPath, const QString& except) {
    for (const QFileInfo& candidate : documentRuns(documentPath)) {
        const QString path = candidate.absoluteFilePath();
        if (path == except)
            continue;
        RunFolder folder(path);
        if (folder.lock())
            folder.published_ = false; // removed as the folder goes
        else
            folder.published_ = true; // in use
    }
}

std::unique_ptr<RunFolder> RunFolder::existing(const QString& path) {
    auto folder = std::unique_ptr<RunFolder>(new RunFolder(path));
    folder->published_ = true;
    return folder;
}

std::unique_ptr<RunFolder> RunFolder::create(QString* error) {
    const std::optional<QString> privateDirectory = PrivateDirectory::path(error);
    if (!privateDirectory)
        return nullptr;
    QByteArray pattern = QFile::encodeName(*privateDirectory + QStringLiteral("/run-XXXXXX"));
    // mkdtemp makes the directory with mode 0700 under a name nobody else can have taken.
    if (!::mkdtemp(pattern.data())) {
        failWith(error, QStringLiteral("Cannot make a run directory in %1: %2")
                            .arg(*privateDirectory, systemError()));
        return nullptr;
    }
    return std::unique_ptr<RunFolder>(new RunFolder(QFile::decodeName(pattern)));
}

RunFolder::~RunFolder() {
    if (published_ || path_.isEmpty()) {
        inUse_.reset();
        return;
    }
    if (!QDir(path_).removeRecursively())
        logLine(QStringLiteral("Could not remove the run directory %1.").arg(path_));
    inUse_.reset(); // the mark goes last, so nobody takes a half-removed folder for a run
}

QString RunFolder::resultsPath() const {
    return PrivateDirectory::resultsPathUnder(path_);
}

bool RunFolder::checkResultsDirectory(QString* error) const {
    // Every directory from the private one down to the results file must be the user's own.
    if (!PrivateDirectory::path(error))
        return false;
    const QString parent = QFileInfo(path_).absolutePath();
    return PrivateDirectory::checkIfPresent(parent, error) &&
           PrivateDirectory::checkIfPresent(path_, error) &&
           PrivateDirectory::checkIfPresent(PrivateDirectory::nominalPathUnder(path_), error);
}

std::optional<QString> RunFolder::lastRunPath(const QString& documentPath, QString* error) {
    const std::optional<QString> privateDirectory = PrivateDirectory::path(error);
    if (!privateDirectory)
        return std::nullopt;
    const QByteArray digest =
        QCryptographicHash::hash(QFile::encodeName(documentPath), QCryptographicHash::Sha1);
    return *privateDirectory + QStringLiteral("/last-run/") + QString::fromLatin1(digest.toHex());
}

bool RunFolder::publishAs(const QString& destination, QString* error) {
    const QString parent = QFileInfo(destination).absolutePath();
    if (!PrivateDirectory::ensure(parent, error))
        return false;
    const QByteArray target = QFile::encodeName(destination);
    // The old run is moved aside first, so that the place is never half old and half new; a
    // reader sees the old run or the new one.
    QString aside;
    struct stat info {};
    if (::lstat(target.constData(), &info) == 0) {
        aside = destination + QStringLiteral(".old-") +
                QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (::rename(target.constData(), QFile::encodeName(aside).constData()) != 0)
            return failWith(error, QStringLiteral("Cannot replace the last run at %1: %2")
                                       .arg(destination, systemError()));
    }
    if (::rename(QFile::encodeName(path_).constData(), target.constData()) != 0) {
        const QString why = systemError();
        if (!aside.isEmpty())
            ::rename(QFile::encodeName(aside).constData(), target.constData());
        return failWith(error,
                        QStringLiteral("Cannot keep the run at %1: %2").arg(destination, why));
    }
    if (!aside.isEmpty())
        QDir(aside).removeRecursively();
    path_ = destination;
    inUse_.reset(); // published, it is no longer a run of the document's to resume
    published_ = true;
    return true;
}

} // namespace sorvane
