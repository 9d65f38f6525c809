#pragma once

#include <QString>

#include <cstddef>
#include <vector>

namespace sorvane {

// One NetCDF-4 file being written with the NetCDF library, closed when it goes. Every call
// returns false once any call has failed, keeping the first failure's reason, so a writer can
// make its calls one after another and look once at the end.
class NetcdfFile {
public:
    NetcdfFile() = default;
    ~NetcdfFile();
    NetcdfFile(const NetcdfFile&) = delete;
    NetcdfFile& operator=(const NetcdfFile&) = delete;

    // Creates (or empties) the file at `path` as NetCDF-4 in define mode.
    bool create(const QString& path);
    int defineDimension(const QString& name, std::size_t length);
    // A variable of `type` (an nc_type) over `dimensions`, chunked as `chunks` (none:
    // contiguous) and then compressed with the shuffle filter and deflate level 1, the quickest
    // that still gains most of what floats allow; no fill values are written first.
    int defineVariable(const QString& name, int type, const std::vector<int>& dimensions,
                       const std::vector<std::size_t>& chunks = {});
    // Attributes of a variable, or of the file with `variable` NC_GLOBAL (-1).
    bool putText(int variable, const QString& name, const QString& text);
    bool putDouble(int variable, const QString& name, double value);
    // Leaves define mode.
    bool endDefinitions();
    bool putAll(int variable, const float* values);
    bool putAll(int variable, const double* values);
    bool putAll(int variable, const int* values);
    bool putSlab(int variable, const std::vector<std::size_t>& start,
                 const std::vector<std::size_t>& count, const float* values);
    // Writes what remains and closes the file.
    bool close();

    bool failed() const { return !reason_.isEmpty(); }
    const QString& reason() const { return reason_; }

private:
    bool check(int status);

    int id_ = -1;
    QString reason_;
};

} // namespace sorvane
