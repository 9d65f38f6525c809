#pragma once

#include <QString>

#include <stdexcept>

namespace sorvane {

// A failure that ends a run of the engine: its message is the one line the user sees on standard
// error. Raised anywhere inside the engine and caught once, in the command's entry point.
class EngineError : public std::runtime_error {
public:
    explicit EngineError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace sorvane
