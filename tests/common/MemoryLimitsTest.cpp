/*
 * Checks how memory needs are worked out, compared with a limit and put into words. Most tests
 * build a MemoryLimits with a chosen number of bytes, so their results do not depend on the
 * machine. The last two ask for the real machine's limits, and the final one lowers the address
 * space limit of the whole test process for a moment and must put it back.
 */
#include "common/MemoryLimits.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

using namespace sorvane;

TEST(MemoryLimits, SizesReadAsPeopleWriteThem) {
    // Units go up in thousands, not 1024s. One decimal is shown below 100 and none from there on,
    // as in 123 GB.
    const std::vector<std::pair<uint64_t, const char*>> cases = {
        {0, "0 bytes"},           {999, "999 bytes"},        {1000, "1.0 KB"},
        {1500000, "1.5 MB"},      {4000000000, "4.0 GB"},    {123456789012, "123 GB"},
        {17600000000, "17.6 GB"}, {2000000000000, "2.0 TB"}, {uint64_t(5e18), "5.0 EB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(MemoryLimits::sizeText(bytes), QString::fromLatin1(text)) << bytes;
}

TEST(MemoryLimits, ResultsFitUpToTheUsableBytesAndAreRefusedWithBothSizesAbove) {
    const MemoryLimits limits(4000000000);
    // A value takes 4 bytes, so a billion of them need exactly the 4000000000 allowed, however
    // they are split into rows and columns. One value more is refused, although both sizes then
    // print as 4.0 GB.
    EXPECT_FALSE(limits.refuseResults(1000000000, 1));
    EXPECT_FALSE(limits.refuseResults(100000000, 10));
    const auto refusal = limits.refuseResults(1000000001, 1);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal, QStringLiteral("The results of this run hold 1000000001 values (1000000001 "
                                       "rows of 1), which need 4.0 GB of memory, more than the "
                                       "4.0 GB this machine has for them."));
    // The largest counts the callers can pass still give an exact need.
    const auto huge = limits.refuseResults(UINT32_MAX, UINT32_MAX);
    // The number of values still fits in 64 bits, but four times that number, the need in bytes,
    // does not, so the need must not be worked out in plain 64-bit arithmetic.
    ASSERT_TRUE(huge);
    EXPECT_TRUE(huge->contains(QStringLiteral("18446744065119617025 values")))
        << huge->toStdString();
    EXPECT_TRUE(huge->contains(QStringLiteral("73.8 EB"))) << huge->toStdString();
}

TEST(MemoryLimits, RowsNeedThirtyTwoBitNumbersAndAValueEachInMemory) {
    const MemoryLimits big(uint64_t(1) << 40);
    // These rows need about 17 GB of the 2^40 bytes allowed, so the refusal of one row more comes
    // from the row number and not from memory.
    EXPECT_FALSE(big.refuseRows(UINT32_MAX));
    const auto numbered = big.refuseRows(uint64_t(UINT32_MAX) + 1);
    ASSERT_TRUE(numbered);
    EXPECT_TRUE(numbered->contains(QStringLiteral("4294967295"))) << numbered->toStdString();
    // 251 rows of 4 bytes need 1004 bytes, just over the 1000 allowed.
    const auto memory = MemoryLimits(1000).refuseRows(251);
    ASSERT_TRUE(memory);
    EXPECT_TRUE(memory->contains(QStringLiteral("1.0 KB of memory, more than the 1.0 KB")))
        << memory->toStdString();
}

TEST(MemoryLimits, GridsNeedNumberedCellsAndTheirStateInMemory) {
    const MemoryLimits limits(uint64_t(8) << 20);
    // 1024 × 1024 cells at 8 bytes each fill the 8 MiB exactly, so one more line of cells is too
    // much.
    EXPECT_FALSE(limits.refuseGrid(1024, 1024));
    EXPECT_TRUE(limits.refuseGrid(1025, 1024));
    // Memory is ample here; the 10 billion cells are more than 32-bit numbers can count.
    EXPECT_TRUE(MemoryLimits(uint64_t(1) << 50).refuseGrid(100000, 100000));
    EXPECT_FALSE(limits.refuseGridState(8, 1024 * 1024));
    // At 80 bytes a cell the state needs 83886080 bytes, ten times the limit.
    const auto state = limits.refuseGridState(80, 1024 * 1024);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->contains(QStringLiteral("83.9 MB"))) << state->toStdString();
    EXPECT_TRUE(state->contains(QStringLiteral("8.4 MB"))) << state->toStdString();
    // Two copies of 3 MiB fit whole into 8 MiB. A copy larger than the limit still gives 1, not 0.
    EXPECT_EQ(limits.copiesThatFit(uint64_t(3) << 20), 2u);
    EXPECT_EQ(limits.copiesThatFit(uint64_t(9) << 20), 1u);
}

// A machine with 24 GB reads a billion values; every machine keeps a margin for the rest.
TEST(MemoryLimits, ThisMachineKeepsAMarginAndHoldsABillionValuesWithRoomForThem) {
    const uint64_t physical =
        uint64_t(::sysconf(_SC_PHYS_PAGES)) * uint64_t(::sysconf(_SC_PAGESIZE));
    const MemoryLimits machine = MemoryLimits::ofThisMachine();
    EXPECT_LE(machine.usableBytes(), physical - MemoryLimits::marginFor(physical));
    // The 95 percent allows for a 24 GB machine reporting somewhat less than its full memory;
    // smaller machines skip this check.
    if (physical >= uint64_t(24) * 1000 * 1000 * 1000 * 95 / 100) {
        EXPECT_FALSE(machine.refuseResults(100000000, 10));
    }
}

// Under ulimit -v the address space left, not the machine, is what a reading can have.
TEST(MemoryLimits, AnAddressSpaceLimitCapsWhatCanBeHeld) {
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &old), 0);
    if (old.rlim_cur != RLIM_INFINITY)
        GTEST_SKIP() << "the address space is limited already";
    const uint64_t before = MemoryLimits::ofThisMachine().usableBytes();
    // Sanitizer builds map terabytes of shadow memory; there the limit is on top of it.
    rlimit tighter = old;
    FILE* status = std::fopen("/proc/self/status", "r");
    ASSERT_TRUE(status);
    char line[256];
    uint64_t size = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmSize: %lu kB", &size) == 1)
            break;
    }
    std::fclose(status);
    // The limit is set 512 MiB above what the process has mapped already; VmSize is in units of
    // 1024 bytes. Only the soft limit is lowered, which lets the process raise it again.
    tighter.rlim_cur = size * 1024 + (uint64_t(512) << 20);
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &tighter), 0);
    const uint64_t capped = MemoryLimits::ofThisMachine().usableBytes();
    // The old limit is restored before the values are checked, so that a failed check cannot leave
    // later tests short of address space.
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &old), 0);
    EXPECT_LE(capped, uint64_t(512) << 20);
    // The lower bound shows that the space already mapped is taken off the limit only once,
    // leaving more than half of the 512 MiB.
    EXPECT_GT(capped, uint64_t(256) << 20);
    EXPECT_GE(before, capped);
}
