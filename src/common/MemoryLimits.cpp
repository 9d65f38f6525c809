/*
 * Works out how many bytes a run's values may take and words the refusal when a request goes
 * beyond them. The budget is the smaller of two figures: physical or control group memory less a
 * margin, and the address space still left under the process's own limit. It is computed once,
 * when the object is made, so later changes in memory use do not alter its answers. Each check
 * compares a count with that budget and returns nothing when it fits; the grid check passes on to
 * the cell state check once the cells can be numbered.
 */
#include "common/MemoryLimits.h"

#include <QFile>

#include <algorithm>
#include <limits>
#include <sys/resource.h>
#include <unistd.h>

namespace sorvane {
namespace {

constexpr uint64_t unlimited = std::numeric_limits<uint64_t>::max();

uint64_t physicalMemory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf reports failure as -1, which would turn into a huge unsigned size. Returning 0 leads
    // to a budget of 0 instead, so values are refused rather than let through unbounded.
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return uint64_t(pages) * uint64_t(pageSize);
}

QByteArray firstLineOf(const char* path) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readLine(256).trimmed();
}

// A container's memory may be capped below the machine's by its control group ("max" when not).
uint64_t controlGroupLimit() {
    const QByteArray text = firstLineOf("/sys/fs/cgroup/memory.max");
    bool ok = false;
    const qulonglong bytes = text.toULongLong(&ok);
    // Neither "max" nor the empty text of a file that cannot be opened parses as a number, so both
    // end as no limit.
    return ok && bytes > 0 ? uint64_t(bytes) : unlimited;
}

// The address space this process may still map (ulimit -v), from its limit and its current size.
uint64_t addressSpaceLeft() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return unlimited;
    QFile status(QStringLiteral("/proc/self/status"));
    uint64_t used = 0;
    if (status.open(QIODevice::ReadOnly)) {
        // Files under /proc report a size of zero, so the loop ends on an empty read; a blank line
        // would still hold its line break.
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (line.startsWith("VmSize:")) {
                // "VmSize: 2048 kB" gives "2048", and 2048 * 1024 makes 2097152 bytes.
                used = line.mid(7).trimmed().split(' ').value(0).toULongLong() * 1024;
                break;
            }
        }
    }
    const uint64_t cap = uint64_t(limit.rlim_cur);
    return cap > used ? cap - used : 0;
}

QString sizeOf(long double bytes) {
    struct Unit {
        long double size;
        const char* name;
    };
    // Largest first, so the first unit that fits is the one used: 1.5e9 gives "1.5 GB" and 250e6
    // gives "250 MB".
    static constexpr Unit units[] = {{1e18L, "EB"}, {1e15L, "PB"}, {1e12L, "TB"},
                                     {1e9L, "GB"},  {1e6L, "MB"},  {1e3L, "KB"}};
    for (const Unit& unit : units) {
        if (bytes >= unit.size) {
            const double amount = double(bytes / unit.size);
            return QStringLiteral("%1 %2")
                .arg(amount, 0, 'f', amount < 100 ? 1 : 0)
                .arg(QLatin1String(unit.name));
        }
    }
    return QStringLiteral("%1 bytes").arg(uint64_t(bytes));
}

QString needAndHave(long double needed, uint64_t usable) {
    return QStringLiteral("which need %1 of memory, more than the %2 this machine has for them")
        .arg(sizeOf(needed), sizeOf(usable));
}

} // namespace

uint64_t MemoryLimits::marginFor(uint64_t physicalBytes) {
    // A quarter, and never less than half a gigabyte, is left for everything else.
    return std::max<uint64_t>(physicalBytes / 4, uint64_t(512) << 20);
}

MemoryLimits MemoryLimits::ofThisMachine() {
    const uint64_t physical = std::min(physicalMemory(), controlGroupLimit());
    const uint64_t margin = marginFor(physical);
    // 16 GiB less its 4 GiB margin leaves 12 GiB; 1 GiB less the 512 MiB minimum leaves 512 MiB.
    // At 512 MiB or below nothing is left, and the comparison keeps the subtraction from wrapping.
    const uint64_t usable = physical > margin ? physical - margin : 0;
    return MemoryLimits(std::min(usable, addressSpaceLeft()));
}

std::optional<QString> MemoryLimits::refuseResults(uint64_t rows, uint64_t columns) const {
    // Rows and columns are both below 2^32, so the product is exact.
    const uint64_t values = rows * columns;
    // Dividing the budget avoids multiplying the count by four, which could overflow 64 bits.
    if (values <= usableBytes_ / sizeof(float))
        return std::nullopt;
    return QStringLiteral("The results of this run hold %1 values (%2 rows of %3), %4.")
        .arg(values)
        .arg(rows)
        .arg(columns)
        .arg(needAndHave(static_cast<long double>(values) * sizeof(float), usableBytes_));
}

std::optional<QString> MemoryLimits::refuseRows(uint64_t rows) const {
    if (rows > std::numeric_limits<uint32_t>::max())
        return QStringLiteral("The settings give %1 rows of results, more than the %2 that rows "
                              "can be numbered to.")
            .arg(rows)
            .arg(std::numeric_limits<uint32_t>::max());
    if (rows <= usableBytes_ / sizeof(float))
        return std::nullopt;
    return QStringLiteral("The settings give %1 rows of results, %2.")
        .arg(rows)
        .arg(needAndHave(static_cast<long double>(rows) * sizeof(float), usableBytes_));
}

std::optional<QString> MemoryLimits::refuseGridState(uint64_t bytesPerCell, uint64_t cells) const {
    // Two 64-bit factors cannot overflow 128 bits, so an enormous grid cannot wrap round to a size
    // that seems to fit.
    const unsigned __int128 bytes = static_cast<unsigned __int128>(bytesPerCell) * cells;
    if (bytes <= usableBytes_)
        return std::nullopt;
    return QStringLiteral("A model of %1 bytes a cell on %2 cells needs %3 of memory, more than "
                          "the %4 this machine has for it.")
        .arg(bytesPerCell)
        .arg(cells)
        .arg(sizeOf(static_cast<long double>(bytes)), sizeOf(usableBytes_));
}

std::optional<QString> MemoryLimits::refuseGrid(uint64_t nx, uint64_t ny) const {
    const unsigned __int128 cells = static_cast<unsigned __int128>(nx) * ny;
    // 65536 x 65536 is 2^32 cells, one more than the largest count accepted.
    if (cells > std::numeric_limits<uint32_t>::max())
        return QStringLiteral("The grid of %1 x %2 cells has more cells than can be numbered.")
            .arg(nx)
            .arg(ny);
    return refuseGridState(sizeof(double), uint64_t(cells));
}

uint64_t MemoryLimits::copiesThatFit(uint64_t bytes) const {
    // The inner maximum keeps a size of 0 from dividing by zero.
    return std::max<uint64_t>(1, usableBytes_ / std::max<uint64_t>(bytes, 1));
}

QString MemoryLimits::sizeText(uint64_t bytes) {
    return sizeOf(bytes);
}

} // namespace sorvane
