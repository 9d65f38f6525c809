#pragma once

#include <QByteArray>

namespace sorvane::test {

// Gives the test binary a runtime directory of its own, short and private, under /tmp, and names
// it in XDG_RUNTIME_DIR for the binary and the programs it starts. Sockets then fit whatever
// TMPDIR is, and binaries that run at once never meet on one socket.
class TestRuntimeDirectory {
public:
    TestRuntimeDirectory();
    ~TestRuntimeDirectory();
    TestRuntimeDirectory(const TestRuntimeDirectory&) = delete;
    TestRuntimeDirectory& operator=(const TestRuntimeDirectory&) = delete;

private:
    QByteArray path_;
};

// Sets or clears an environment variable until it goes out of scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value, bool set = true);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    bool wasSet_;
    QByteArray previous_;
};

} // namespace sorvane::test
