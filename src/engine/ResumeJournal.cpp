/*
 * Keeps the progress of a sweep in a small text file of tab-separated lines and reads it back
 * after a stop. `begin` puts the inputs, the shape and the points known so far in place as a whole
 * new file and opens it for appending; each `add` then writes one point line and syncs it. `read`
 * takes the same lines apart, so a change of format has to be made on both sides. `replaceFile` is
 * the unsynced way of writing that the run's manifest uses too.
 */
#include "engine/ResumeJournal.h"

#include "common/SafeFile.h"
#include "engine/EngineError.h"

#include <QFile>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace sorvane {
namespace {

const QByteArray firstLine = QByteArrayLiteral("Tarnel resume journal 1");

// Escapes tabs, line breaks and percent signs, so a path cannot break the fields or lines it is
// written among: a tab becomes `%09`. Slashes stay readable.
QByteArray encoded(const QString& path) {
    return QUrl::toPercentEncoding(path, "/");
}

QString decoded(const QByteArray& text) {
    return QUrl::fromPercentEncoding(text);
}

// Forty whole runs with files of 1000 and 250 bytes give `at`, 40, 1000 and 250 with tabs between;
// `read` accepts the line only with its line break.
QByteArray pointLine(const ResumeJournal::Point& point) {
    QByteArray line = "at\t" + QByteArray::number(point.runs);
    for (const uint64_t size : point.sizes)
        line += '\t' + QByteArray::number(size);
    return line + '\n';
}

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

bool replaceFile(const QString& path, QByteArrayView bytes, QString* error) {
    // The new file lies in the same directory as the old one, because a rename is atomic only
    // within one file system. The name is fixed, so two writers of one path must not overlap.
    const QByteArray temporary = QFile::encodeName(path + QStringLiteral(".new"));
    const auto fail = [&](const QString& why) {
        ::unlink(temporary.constData());
        if (error)
            *error = QStringLiteral("Could not write %1: %2").arg(path, why);
        return false;
    };
    const int fd =
        ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(systemError());
    QString why;
    const bool written = writeAll(fd, bytes, &why);
    // The file is closed on both paths, and an error that shows only at the close still counts;
    // after a failed write the first reason is kept.
    if (::close(fd) != 0 && written)
        return fail(systemError());
    if (!written)
        return fail(why);
    if (std::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        return fail(systemError());
    return true;
}

ResumeJournal::~ResumeJournal() {
    if (fd_ >= 0)
        ::close(fd_);
}

void ResumeJournal::begin(const Contents& contents, bool durable) {
    QByteArray text = firstLine + '\n';
    const InputDigests& in = contents.inputs;
    text += "document\t" + in.documentSha256.toLatin1() + '\t' + encoded(in.documentPath) + '\n';
    text += "model\t" + in.modelSha256.toLatin1() + '\t' + encoded(in.modelPath) + '\n';
    for (const auto& [path, digest] : in.dataFiles)
        text += "data\t" + digest.toLatin1() + '\t' + encoded(path) + '\n';
    // The shape goes before the points: `read` skips an `at` line until it knows how many sizes
    // one has to hold.
    text += "shape\t" + QByteArray::number(contents.runCount) + '\t' +
            QByteArray::number(contents.rowsPerRun) + '\t' + QByteArray::number(contents.files) +
            '\n';
    for (const Point& point : contents.points)
        text += pointLine(point);
    QString error;
    if (!(durable ? writeFileSafely(path_, text, &error) : replaceFile(path_, text, &error)))
        throw EngineError(QStringLiteral("cannot keep the run's journal: %1").arg(error));
    // After `replaceFile` the name stands for a new file, and a descriptor from an earlier `begin`
    // would go on appending to the one it replaced.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ =
        ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0)
        throw EngineError(
            QStringLiteral("cannot keep the run's journal %1: %2").arg(path_, systemError()));
}

void ResumeJournal::add(const Point& point) {
    QString why;
    if (fd_ < 0 || !writeAll(fd_, pointLine(point), &why) || ::fdatasync(fd_) != 0)
        throw EngineError(QStringLiteral("cannot keep the run's journal %1: %2")
                              .arg(path_, why.isEmpty() ? systemError() : why));
}

void ResumeJournal::remove() {
    if (fd_ >= 0) {
        ::close(fd_);
        // Keeps the destructor from closing the number again, when it might belong to another
        // file, and makes a later `add` raise.
        fd_ = -1;
    }
    QFile::remove(path_);
}

std::optional<ResumeJournal::Contents> ResumeJournal::read(const QString& path, QString* error) {
    const auto refuse = [error](const QString& why) -> std::optional<Contents> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QFile file(path);
    if (!file.exists())
        return refuse(QStringLiteral("there is no journal of a stopped run"));
    // A journal holds a few lines per durable stretch; a bigger file is no journal of ours.
    if (file.size() > (qint64(64) << 20) || !file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("the journal %1 cannot be read").arg(path));
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.isEmpty() || lines.front() != firstLine)
        return refuse(QStringLiteral("%1 is not a journal of a run").arg(path));
    Contents contents;
    bool shapeSeen = false;
    // The last line is whatever follows the last line break: a line cut short, or nothing.
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split('\t');
        const QByteArray& kind = fields.front();
        if ((kind == "document" || kind == "model" || kind == "data") && fields.size() == 3) {
            const QString digest = QString::fromLatin1(fields[1]);
            const QString where = decoded(fields[2]);
            if (kind == "document") {
                contents.inputs.documentSha256 = digest;
                contents.inputs.documentPath = where;
            } else if (kind == "model") {
                contents.inputs.modelSha256 = digest;
                contents.inputs.modelPath = where;
            } else {
                contents.inputs.dataFiles.emplace_back(where, digest);
            }
        } else if (kind == "shape" && fields.size() == 4) {
            bool a = false, b = false, c = false;
            contents.runCount = fields[1].toUInt(&a);
            contents.rowsPerRun = fields[2].toUInt(&b);
            contents.files = fields[3].toUInt(&c);
            shapeSeen = a && b && c && contents.files >= 1;
        } else if (kind == "at" && shapeSeen && fields.size() == qsizetype(contents.files) + 2) {
            // With three files the line has five fields: the kind, the runs and three sizes.
            Point point;
            bool ok = false;
            point.runs = fields[1].toUInt(&ok);
            for (qsizetype f = 2; ok && f < fields.size(); ++f)
                point.sizes.push_back(fields[f].toULongLong(&ok));
            // A point with an unreadable number or more runs than the sweep has is dropped, and
            // the reading goes on with the next line.
            if (ok && point.runs <= contents.runCount)
                contents.points.push_back(std::move(point));
        }
    }
    // Points are not required: a journal without any is returned with an empty list.
    if (!shapeSeen || contents.inputs.documentSha256.isEmpty())
        return refuse(QStringLiteral("the journal %1 is damaged").arg(path));
    return contents;
}

} // namespace sorvane
