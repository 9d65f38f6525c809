#include "engine/EvaluatorFactory.h"

#include "engine/EngineError.h"
#include "engine/ExpressionEvaluator.h"
#include "engine/LookupEvaluator.h"
#include "engine/SplitterEvaluator.h"

#include <functional>
#include <map>

namespace sorvane::EvaluatorFactory {
namespace {

using Maker = std::function<std::unique_ptr<ComponentEvaluator>(const ComponentDefinition&)>;

template <class T> Maker maker() {
    return [](const ComponentDefinition& c) { return std::make_unique<T>(c); };
}

const std::map<QString, Maker>& makers() {
    static const std::map<QString, Maker> table{
        {QStringLiteral("QXEXPRESSION"), maker<ExpressionEvaluator>()},
        {QStringLiteral("QXLOOKUP"), maker<LookupEvaluator>()},
        {QStringLiteral("QXINPUTSPLITTER"), maker<SplitterEvaluator>()},
    };
    return table;
}

} // namespace

bool evaluates(const QString& className) {
    return makers().contains(className);
}

std::unique_ptr<ComponentEvaluator> make(const ComponentDefinition& component) {
    const auto found = makers().find(component.className);
    if (found == makers().end())
        throw EngineError(QStringLiteral("the engine cannot evaluate components of class %1 "
                                         "(%2)")
                              .arg(component.className, component.path));
    return found->second(component);
}

} // namespace sorvane::EvaluatorFactory
