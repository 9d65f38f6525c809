#pragma once

#include <QString>
#include <QTemporaryDir>

namespace sorvane::test {

// A small tmpfs mounted for one test, to fill up: where the machine does not allow mounting
// (not root, no mount namespace) `problem` says why and the test skips.
class SmallDisk {
public:
    explicit SmallDisk(int kilobytes = 512);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const QString& problem() const { return problem_; }
    QString path(const QString& name) const;
    QString root() const { return dir_.path(); }

    // Fills the disk with a file of its own until about `bytes` (a multiple of the page size)
    // are left. False when that could not be done.
    bool leaveFree(qint64 bytes);
    // The names in the disk's top folder other than the filler.
    QStringList names() const;

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString problem_;
};

} // namespace sorvane::test
