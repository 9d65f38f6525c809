#pragma once

#include "document/ModelReader.h"
#include "document/ModelTree.h"
#include "engine/ModelDefinition.h"

#include <QSet>

namespace sorvane {

// Turns a model document's objects and tree into the flattened model the engine evaluates.
//
// Wiring: an input takes its value from the port named by its "source" relationship, else from
// its "value" attribute (0 when absent). A level's ports relay: a level output (or any port that
// is not computed) with a "source" passes that port's value on. A port the simulation document
// sets (a stepper or an initialization) keeps its own value and ignores its "source".
namespace ModelBuilder {

// Refuses, before any tree is built, an object whose class the model tree does not know.
void checkClasses(const ObjectDictionaries& objects);

// Raises EngineError for a component class without an evaluator (naming class and path), a
// "source" that names no port, ports that relay each other's values in a loop, a cycle of
// components, and any component its class cannot work with.
ModelDefinition build(const ObjectDictionaries& objects, const ModelTree& tree,
                      const QSet<QString>& setPortIds);

} // namespace ModelBuilder
} // namespace sorvane
