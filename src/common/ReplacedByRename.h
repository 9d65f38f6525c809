#pragma once

#include <QString>

namespace sorvane {

// The whole-or-nothing write of a file that a library writes by its path (rather than through
// SafeFile's bytes): the library writes a temporary file beside the destination, which replaces
// the destination only when commit() has synced it. Uncommitted, the temporary file is removed
// and the destination left as it was. The destination must be a regular file or not exist yet: a
// FIFO, a device or a directory is refused by name, since the file could not be put in its place.
class ReplacedByRename {
public:
    explicit ReplacedByRename(const QString& destination);
    ~ReplacedByRename();

    ReplacedByRename(const ReplacedByRename&) = delete;
    ReplacedByRename& operator=(const ReplacedByRename&) = delete;

    // Checks the destination and reserves the temporary file's name (an empty file, mode 0600).
    // False, with a reason naming the destination.
    bool prepare(QString* error);
    // Where the library writes; valid after prepare().
    const QString& temporaryPath() const { return temporaryPath_; }
    // Syncs the temporary file, gives it the destination's permissions (a new file those the
    // umask allows), renames it into place and syncs the folder. False, with a reason.
    bool commit(QString* error);

private:
    QString destination_;
    QString temporaryPath_;
    bool committed_ = false;
};

} // namespace sorvane
