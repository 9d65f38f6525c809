/*
 * Opens a file by path, refuses what Ostra should not read, and tells the file's kind from its
 * first line. check and readAll both start with openChecked, which returns an open descriptor that
 * they hand to a Descriptor for closing; check then reads only the start, readAll the whole file.
 * When either returns nothing, the reason is in *error, which is written without a test for null,
 * so callers must pass a real string.
 */
#include "ostra/WaveFile.h"

#include "common/MacRoman.h"
#include "results/ResultsRowScanner.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane::ostra {
namespace {

// check passes at most this much to kindOf, so a longer first line is judged by its beginning
// alone.
constexpr qsizetype firstLineBytes = 64 * 1024;

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// MiB is used only when the size divides evenly: 134217728 gives "128 MiB", while 1500000 stays
// "1500000 bytes", so no rounded limit is ever quoted.
QString sizeText(uint64_t bytes) {
    if (bytes >= (uint64_t(1) << 20) && bytes % (uint64_t(1) << 20) == 0)
        return QStringLiteral("%1 MiB").arg(bytes >> 20);
    return QStringLiteral("%1 bytes").arg(bytes);
}

// A file descriptor that closes itself.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor number a second time, by when it may belong to
    // another file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Used twice by openChecked, on the path and again on the opened file, so both looks apply the
// same rules. A file of exactly maximumBytes passes.
std::optional<uint64_t> checkStatus(const struct stat& status, uint64_t maximumBytes,
                                    QString* error) {
    if (S_ISDIR(status.st_mode)) {
        *error = QStringLiteral("it is a folder, not a file");
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        *error = QStringLiteral("it is not a regular file");
        return std::nullopt;
    }
    const auto size = static_cast<uint64_t>(status.st_size);
    if (size > maximumBytes) {
        *error = QStringLiteral("it holds %1 bytes, more than the %2 Ostra reads")
                     .arg(size)
                     .arg(sizeText(maximumBytes));
        return std::nullopt;
    }
    return size;
}

// Opens `path` for reading once it looks like a readable regular file within the limit.
std::optional<int> openChecked(const QString& path, uint64_t maximumBytes, uint64_t* size,
                               QString* error) {
    const QByteArray native = QFile::encodeName(path);
    if (path.isEmpty()) {
        *error = QStringLiteral("the path is empty");
        return std::nullopt;
    }
    // The system would take the path as ending at the NUL: some other file.
    if (path.contains(QChar(0))) {
        *error = QStringLiteral("the path holds a NUL character, which no file name can hold");
        return std::nullopt;
    }
    // stat follows symbolic links, so a link to a regular file is accepted and judged by its
    // target.
    struct stat status {};
    if (::stat(native.constData(), &status) != 0) {
        *error = errno == ENOENT ? QStringLiteral("there is no such file") : systemError(errno);
        return std::nullopt;
    }
    if (!checkStatus(status, maximumBytes, error))
        return std::nullopt;
    // The path may have changed since stat. Without O_NONBLOCK, opening a FIFO would wait for a
    // writer; O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC keeps the
    // descriptor out of programs started later.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *error = QStringLiteral("it cannot be read (%1)").arg(systemError(errno));
        return std::nullopt;
    }
    // fstat describes the file that was really opened, whatever the path names by now, so the size
    // handed back comes from here.
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        *error = systemError(errno);
        ::close(fd);
        return std::nullopt;
    }
    const auto checkedSize = checkStatus(opened, maximumBytes, error);
    if (!checkedSize) {
        ::close(fd);
        return std::nullopt;
    }
    *size = *checkedSize;
    // The caller now owns the descriptor and must close it; the failures above have closed it
    // themselves.
    return fd;
}

// Up to `limit` bytes from the start; nothing on a read error.
std::optional<QByteArray> readUpTo(int fd, qsizetype limit, QString* error) {
    QByteArray bytes;
    char block[64 * 1024];
    // One read may give fewer bytes than asked, so the loop runs until the limit or the end of the
    // file. With a limit of 100000, full reads ask for 65536 and then 34464.
    while (bytes.size() < limit) {
        const auto wanted = std::min<qsizetype>(qsizetype(sizeof block), limit - bytes.size());
        const ssize_t n = ::read(fd, block, std::size_t(wanted));
        if (n < 0) {
            // A signal interrupted the read before it got any data; that is no failure, so it is
            // tried again.
            if (errno == EINTR)
                continue;
            *error = QStringLiteral("it cannot be read (%1)").arg(systemError(errno));
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(block, n);
    }
    return bytes;
}

// sumNumbers moves p past what it takes, so an unmoved p means no number was found. Only
// separators may follow the numbers; a word after them makes the line something else.
bool isLineOfNumbers(const char* begin, const char* end) {
    const char* p = begin;
    sumNumbers(p, end);
    if (p == begin)
        return false;
    for (; p < end; ++p) {
        if (*p != '\t' && *p != ',' && *p != ' ' && *p != '\r')
            return false;
    }
    return true;
}

} // namespace

std::optional<WaveFileKind> WaveFile::kindOf(const QByteArray& start) {
    const qsizetype lineFeed = start.indexOf('\n');
    const QByteArray line = lineFeed < 0 ? start : start.left(lineFeed);
    // An empty file counts as an output file, one without points, but a file that starts with a
    // blank line is refused.
    if (line.isEmpty())
        return lineFeed < 0 ? std::optional(WaveFileKind::Output) : std::nullopt;
    if (line.contains('\0'))
        return std::nullopt;
    // The search for "day" starts at the second field, after "row". A header of "row", "N", "day",
    // "yield" is a results file; labels after "day" are not required here.
    const QStringList fields = decodeMacRoman(line).split(QLatin1Char('\t'));
    if (fields.size() >= 2 && fields.first() == QLatin1String("row") &&
        fields.indexOf(QStringLiteral("day"), 1) > 0)
        return WaveFileKind::Results;
    if (isLineOfNumbers(line.constData(), line.constData() + line.size()))
        return WaveFileKind::Output;
    return std::nullopt;
}

std::optional<WaveFile::Checked> WaveFile::check(const QString& path, uint64_t maximumBytes,
                                                 QString* error) {
    uint64_t size = 0;
    const auto fd = openChecked(path, maximumBytes, &size, error);
    if (!fd)
        return std::nullopt;
    // From here on, each return closes the file.
    const Descriptor owner(*fd);
    const auto start = readUpTo(*fd, firstLineBytes, error);
    if (!start)
        return std::nullopt;
    const auto kind = kindOf(*start);
    if (!kind) {
        *error = QStringLiteral("it is neither a results file nor an output file");
        return std::nullopt;
    }
    return Checked{*kind, size};
}

std::optional<QByteArray> WaveFile::readAll(const QString& path, uint64_t maximumBytes,
                                            QString* error) {
    uint64_t size = 0;
    const auto fd = openChecked(path, maximumBytes, &size, error);
    if (!fd)
        return std::nullopt;
    const Descriptor owner(*fd);
    // One more byte than the limit shows a file that grew past it after the check.
    auto bytes = readUpTo(*fd, qsizetype(maximumBytes) + 1, error);
    if (bytes && uint64_t(bytes->size()) > maximumBytes) {
        *error = QStringLiteral("it grew past the %1 Ostra reads").arg(sizeText(maximumBytes));
        return std::nullopt;
    }
    // After a read error this is empty, and readUpTo has already set the reason.
    return bytes;
}

} // namespace sorvane::ostra
