/*
 * Writes a NetCDF-4 file through the C library, turning each status into a kept reason by way of
 * check. A non-empty reason_ is the failed state, which the defining and writing methods test
 * before they touch the library. The calls go in the order create, definitions and attributes,
 * endDefinitions, values, close.
 */
#include "results/NetcdfFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <netcdf.h>

namespace sorvane {

namespace {

constexpr int deflateLevel = 1;

} // namespace

// Closes a file that close() has not, but drops the status; a writer that must know whether the
// last data reached the disk has to call close() itself.
NetcdfFile::~NetcdfFile() {
    if (id_ >= 0)
        nc_close(id_);
}

// Only the first failure sets the reason, as later ones may merely follow from it. errno keeps old
// values until something overwrites it, hence the resets to 0 in create, putSlab and close.
bool NetcdfFile::check(int status) {
    if (status == NC_NOERR)
        return true;
    if (reason_.isEmpty()) {
        // A full disk or a quota comes back from the HDF5 layer as a plain "HDF error"; the
        // system's own reason says more.
        const int saved = errno;
        if (saved == ENOSPC || saved == EDQUOT || saved == EIO)
            reason_ = QString::fromLocal8Bit(std::strerror(saved));
        else
            reason_ = QString::fromUtf8(nc_strerror(status));
    }
    return false;
}

bool NetcdfFile::create(const QString& path) {
    errno = 0;
    return check(nc_create(QFile::encodeName(path).constData(), NC_NETCDF4 | NC_CLOBBER, &id_));
}

// Gives -1 on failure, which a writer may pass on unchecked because later calls do nothing once
// one has failed.
int NetcdfFile::defineDimension(const QString& name, std::size_t length) {
    int dimension = -1;
    if (!failed())
        check(nc_def_dim(id_, name.toUtf8().constData(), length, &dimension));
    return dimension;
}

int NetcdfFile::defineVariable(const QString& name, int type, const std::vector<int>& dimensions,
                               const std::vector<std::size_t>& chunks) {
    int variable = -1;
    if (failed() ||
        !check(nc_def_var(id_, name.toUtf8().constData(), type, static_cast<int>(dimensions.size()),
                          dimensions.data(), &variable)))
        return -1;
    // Each chunk is written whole, once: without a chunk cache the library compresses and writes
    // it at once instead of holding every variable's latest chunk until the file closes.
    if (!chunks.empty() && (!check(nc_def_var_chunking(id_, variable, NC_CHUNKED, chunks.data())) ||
                            !check(nc_def_var_deflate(id_, variable, 1, 1, deflateLevel)) ||
                            !check(nc_set_var_chunk_cache(id_, variable, 0, 0, 1.0f))))
        return -1;
    // Without fill values, elements that are never written hold undefined data, so a writer has to
    // cover the whole variable.
    check(nc_def_var_fill(id_, variable, NC_NOFILL, nullptr));
    return variable;
}

bool NetcdfFile::putText(int variable, const QString& name, const QString& text) {
    // The library takes the length in bytes, which differs from the number of characters outside
    // ASCII.
    const QByteArray bytes = text.toUtf8();
    return !failed() &&
           check(nc_put_att_text(id_, variable, name.toUtf8().constData(),
                                 static_cast<std::size_t>(bytes.size()), bytes.constData()));
}

bool NetcdfFile::putDouble(int variable, const QString& name, double value) {
    return !failed() &&
           check(nc_put_att_double(id_, variable, name.toUtf8().constData(), NC_DOUBLE, 1, &value));
}

bool NetcdfFile::endDefinitions() {
    return !failed() && check(nc_enddef(id_));
}

bool NetcdfFile::putAll(int variable, const float* values) {
    return !failed() && check(nc_put_var_float(id_, variable, values));
}

bool NetcdfFile::putAll(int variable, const double* values) {
    return !failed() && check(nc_put_var_double(id_, variable, values));
}

bool NetcdfFile::putAll(int variable, const int* values) {
    return !failed() && check(nc_put_var_int(id_, variable, values));
}

// `start` and `count` need one entry for each dimension of the variable, and `values` lies
// contiguous with the last dimension fastest.
bool NetcdfFile::putSlab(int variable, const std::vector<std::size_t>& start,
                         const std::vector<std::size_t>& count, const float* values) {
    errno = 0;
    return !failed() && check(nc_put_vara_float(id_, variable, start.data(), count.data(), values));
}

bool NetcdfFile::close() {
    if (id_ < 0)
        return !failed();
    errno = 0;
    const int status = nc_close(id_);
    // Reset before the status is looked at, so that the destructor does not close the same id
    // again after a failed close.
    id_ = -1;
    return check(status) && !failed();
}

} // namespace sorvane
