#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace sorvane {

// Where the application finds the programs it ships with it.
namespace EngineLocation {

inline QString engineName() {
    return QStringLiteral("Tarnel");
}

// The executable `name` beside the application's own executable, or else in the install's
// libexec folder ("<prefix>/libexec/sorvane"); nothing when neither is an executable file. The
// search path is never consulted.
std::optional<QString> pathForAuxiliaryExecutable(const QString& name);

// The same search in `directories`, in order.
std::optional<QString> findExecutableIn(const QString& name, const QStringList& directories);

} // namespace EngineLocation
} // namespace sorvane
