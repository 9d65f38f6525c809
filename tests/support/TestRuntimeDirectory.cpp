/*
 * Changes the process environment for the life of an object and undoes its own traces at the end.
 */
#include "support/TestRuntimeDirectory.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace sorvane::test {

TestRuntimeDirectory::TestRuntimeDirectory() {
    QByteArray name("/tmp/sorvane-rt-XXXXXX");
    // mkdtemp replaces the X's in place, so the name afterwards is the real path.
    if (::mkdtemp(name.data()) == nullptr)
        return; // the socket tests then report the missing directory themselves
    path_ = name;
    qputenv("XDG_RUNTIME_DIR", path_);
}

TestRuntimeDirectory::~TestRuntimeDirectory() {
    // An empty path would mean the current directory, which must not be removed.
    if (!path_.isEmpty())
        QDir(QFile::decodeName(path_)).removeRecursively();
}

ScopedEnvironment::ScopedEnvironment(const char* name, const QByteArray& value, bool set)
    : name_(name), wasSet_(qEnvironmentVariableIsSet(name)), previous_(qgetenv(name)) {
    if (set)
        qputenv(name, value);
    else
        qunsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment() {
    // An unset variable and an empty one both read as empty, hence the flag.
    if (wasSet_)
        qputenv(name_, previous_);
    else
        qunsetenv(name_);
}

} // namespace sorvane::test
