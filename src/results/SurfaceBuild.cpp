#include "results/SurfaceBuild.h"

#include "common/ParallelChunks.h"
#include "results/SurfaceQuadRow.h"
#include "results/SurfaceSmoothRow.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace sorvane {

namespace {

// The quad rows of every surface, shared out in chunks among threads: a thinned plot still has
// a few hundred thousand quads, whose 36 floats each are written faster by several cores than by
// one.
class SurfaceBuild {
public:
    SurfaceBuild(const PlotGrid& grid, const PlotSource& source, const IndexSet& indices,
                 std::span<const SurfaceColumn> surfaces, SurfaceNormals normals)
        : normals_(normals), source_(source), indices_(indices), surfaces_(surfaces),
          width_(source.columns.size()), xQuads_(uint32_t(grid.xQuads)),
          zQuads_(uint32_t(grid.zQuads)), zEdges_(uint64_t(grid.zEdges)), xs_(xQuads_ + 1),
          zs_(zQuads_ + 1) {
        const auto hx = static_cast<float>(grid.xQuads * 0.5);
        const auto hz = static_cast<float>(grid.zQuads * 0.5);
        for (uint32_t i = 0; i <= xQuads_; ++i)
            xs_[i] = static_cast<float>(i) / hx - 1.0f;
        for (uint32_t k = 0; k <= zQuads_; ++k)
            zs_[k] = static_cast<float>(k) / hz - 1.0f;
    }

    void run(float* vertices) {
        const uint64_t rows = uint64_t{xQuads_} * surfaces_.size();
        const SurfaceChunks plan = surfaceChunks(rows, zQuads_);
        const uint64_t rowsPerChunk = plan.rowsPerChunk;
        const size_t chunks = plan.chunks;
        const size_t workers = plan.workers;
        if (normals_ == SurfaceNormals::Smooth) {
            std::vector<SmoothScratch> scratch;
            scratch.reserve(workers);
            for (size_t w = 0; w < workers; ++w)
                scratch.emplace_back(zQuads_);
            runChunks(chunks, workers, [&](size_t chunk, size_t worker) {
                const uint64_t first = chunk * rowsPerChunk;
                buildSmoothRows(first, std::min(rows, first + rowsPerChunk), scratch[worker],
                                vertices);
                finishSmoothQuads();
            });
            return;
        }
        std::vector<Scratch> scratch;
        scratch.reserve(workers);
        for (size_t w = 0; w < workers; ++w)
            scratch.emplace_back(zQuads_);
        runChunks(chunks, workers, [&](size_t chunk, size_t worker) {
            const uint64_t first = chunk * rowsPerChunk;
            buildRows(first, std::min(rows, first + rowsPerChunk), scratch[worker], vertices);
        });
    }

private:
    static constexpr uint64_t floatsPerQuad = 6 * floatsPer3DVertex;

    // Heights along the depth axis at a quad row's two horizontal grid lines.
    struct Scratch {
        std::vector<float> near, far;
        explicit Scratch(uint32_t quads) : near(quads + 1), far(quads + 1) {}
    };

    // Quads written between two requests for the values of a later grid line: a few at a time,
    // because a processor holds only some ten reads from memory in flight and a request beyond
    // those waits for one of them; a whole grid line asked for at once held up the writing as
    // long as reading it would have.
    static constexpr uint32_t quadsPerPrefetch = 8;

    // Quad rows first ... end - 1, numbered through every surface in turn.
    void buildRows(uint64_t first, uint64_t end, Scratch& s, float* vertices) const {
        for (uint64_t r = first; r < end; ++r) {
            const SurfaceColumn& surface = surfaces_[r / xQuads_];
            const auto i = uint32_t(r % xQuads_);
            if (r == first || i == 0)
                heightsAt(surface, i, s.near);
            heightsAt(surface, i + 1, s.far);
            const bool prefetch = i + 2 <= xQuads_ && r + 1 < end;
            float* out = vertices + r * zQuads_ * floatsPerQuad;
            for (uint32_t k = 0; k < zQuads_; k += quadsPerPrefetch) {
                const uint32_t quads = std::min(quadsPerPrefetch, zQuads_ - k);
                if (prefetch)
                    prefetchRow(surface, i + 2, k, k + quads == zQuads_ ? quads + 1 : quads);
                const QuadRow row{xs_[i],           xs_[i + 1], zs_.data() + k, s.near.data() + k,
                                  s.far.data() + k, quads};
                out = writeQuadRow(row, out);
            }
            s.near.swap(s.far);
        }
    }

    // What a worker keeps for the smoothed build, four grid lines around the quad row written:
    // the heights on the lines i - 1 ... i + 2, the triangle normals of the quad rows i - 1 ... i +
    // 1 and the smoothed normals of the lines i and i + 1, each moved along as the row advances.
    struct SmoothScratch {
        std::vector<float> heights[4];
        TriangleNormalRow triangles[3];
        PointNormalLine points[2];
        explicit SmoothScratch(uint32_t quads)
            : heights{std::vector<float>(quads + 1), std::vector<float>(quads + 1),
                      std::vector<float>(quads + 1), std::vector<float>(quads + 1)},
              triangles{TriangleNormalRow(quads), TriangleNormalRow(quads),
                        TriangleNormalRow(quads)},
              points{PointNormalLine(quads), PointNormalLine(quads)} {}
    };

    // The smoothed build walks the grid once: each quad row's triangle normals are worked out
    // from the heights before the row is written, and each grid line's point normals from the
    // quad rows on both sides of it, so the vertex data are written once with their final
    // normals. A chunk starts by working out the line and the quad row before its first row.
    void buildSmoothRows(uint64_t first, uint64_t end, SmoothScratch& s, float* vertices) const {
        auto& [lineBefore, near, far, lineAfter] = s.heights;
        auto& [rowBefore, row, rowAfter] = s.triangles;
        auto& [nearPoints, farPoints] = s.points;
        for (uint64_t r = first; r < end; ++r) {
            const SurfaceColumn& surface = surfaces_[r / xQuads_];
            const auto i = uint32_t(r % xQuads_);
            if (r == first || i == 0) {
                heightsAt(surface, i, near);
                heightsAt(surface, i + 1, far);
                triangleNormalsOfRow(xs_[i], xs_[i + 1], zs_.data(), near.data(), far.data(),
                                     zQuads_, row);
                if (i > 0) {
                    heightsAt(surface, i - 1, lineBefore);
                    triangleNormalsOfRow(xs_[i - 1], xs_[i], zs_.data(), lineBefore.data(),
                                         near.data(), zQuads_, rowBefore);
                }
                pointNormalsOfLine(i > 0 ? &rowBefore : nullptr, &row, xs_[i], zs_.data(),
                                   near.data(), zQuads_, nearPoints);
            }
            const bool lastRow = i + 1 == xQuads_;
            if (!lastRow) {
                heightsAt(surface, i + 2, lineAfter);
                triangleNormalsOfRow(xs_[i + 1], xs_[i + 2], zs_.data(), far.data(),
                                     lineAfter.data(), zQuads_, rowAfter);
            }
            pointNormalsOfLine(&row, lastRow ? nullptr : &rowAfter, xs_[i + 1], zs_.data(),
                               far.data(), zQuads_, farPoints);
            const bool prefetch = i + 3 <= xQuads_ && r + 1 < end;
            const SmoothQuadRow quads{&row, &nearPoints, &farPoints};
            float* out = vertices + r * zQuads_ * floatsPerQuad;
            for (uint32_t k = 0; k < zQuads_; k += quadsPerPrefetch) {
                const uint32_t count = std::min(quadsPerPrefetch, zQuads_ - k);
                if (prefetch)
                    prefetchRow(surface, i + 3, k, k + count == zQuads_ ? count + 1 : count);
                out = writeSmoothQuads(quads, k, count, out);
            }
            lineBefore.swap(near);
            near.swap(far);
            far.swap(lineAfter);
            std::swap(rowBefore, row);
            std::swap(row, rowAfter);
            std::swap(nearPoints, farPoints);
        }
    }

    void heightsAt(const SurfaceColumn& surface, uint32_t i, std::vector<float>& heights) const {
        const uint32_t* rows = indices_.data() + i * zEdges_;
        for (uint32_t k = 0; k <= zQuads_; ++k) {
            heights[k] = surface.scaled ? source_.data[size_t{rows[k]} * width_ + surface.column] *
                                              surface.factor
                                        : 0.0f;
        }
    }

    // The rows of a thinned slice lie far apart in the results, each read a wait for memory:
    // asking for the values of a later grid line while this one is written lets them arrive in
    // the meantime. Depth positions k ... k + count - 1 of grid line i.
    void prefetchRow(const SurfaceColumn& surface, uint32_t i, uint32_t k, uint32_t count) const {
        const uint32_t* rows = indices_.data() + i * zEdges_ + k;
        const float* data = source_.data.data() + surface.column;
        for (uint32_t n = 0; n < count; ++n)
            __builtin_prefetch(data + size_t{rows[n]} * width_);
    }

    SurfaceNormals normals_;
    const PlotSource& source_;
    const IndexSet& indices_;
    std::span<const SurfaceColumn> surfaces_;
    size_t width_;
    uint32_t xQuads_, zQuads_;
    uint64_t zEdges_;
    std::vector<float> xs_, zs_;
};

} // namespace

SurfaceChunks surfaceChunks(uint64_t quadRows, uint32_t zQuads) {
    // Enough quads that handing a chunk to a thread costs little beside building it.
    constexpr uint64_t quadsPerChunk = 16384;
    constexpr uint64_t minQuadsPerChunk = 2048;
    // Several chunks a core, so that the cores finish together: a thinned plot's 160,000 quads
    // made only 10 chunks of the largest size, which left 5 of 15 cores idle.
    constexpr uint64_t chunksPerCore = 4;
    const uint64_t cores = chunkWorkers(std::numeric_limits<size_t>::max());
    const uint64_t chunkQuads = std::clamp<uint64_t>(quadRows * zQuads / (chunksPerCore * cores),
                                                     minQuadsPerChunk, quadsPerChunk);
    SurfaceChunks plan;
    plan.rowsPerChunk = std::max<uint64_t>(1, chunkQuads / std::max<uint32_t>(zQuads, 1));
    plan.chunks = size_t((quadRows + plan.rowsPerChunk - 1) / plan.rowsPerChunk);
    plan.workers = chunkWorkers(plan.chunks);
    return plan;
}

void buildSurfaces(const PlotGrid& grid, const PlotSource& source, const IndexSet& indices,
                   std::span<const SurfaceColumn> surfaces, SurfaceNormals normals,
                   float* vertices) {
    SurfaceBuild(grid, source, indices, surfaces, normals).run(vertices);
}

} // namespace sorvane
