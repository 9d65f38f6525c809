#pragma once

#include <QString>
#include <stdexcept>

namespace sorvane {

// The results file of a run could not be opened. The user has already been told; whoever
// started reading the results catches this in the slot that began the work.
class FileNotFoundException : public std::runtime_error {
public:
    explicit FileNotFoundException(const QString& path)
        : std::runtime_error("Data file Not Found"), path_(path) {}

    static const char* name() { return "FileNotFoundException"; }
    QString reason() const { return QString::fromLatin1(what()); }
    const QString& path() const { return path_; }

private:
    QString path_;
};

} // namespace sorvane
