/*
 * Maps a component's class name to a function that builds its evaluator. `evaluates` and `make`
 * look in the same table, so a class the first accepts is one the second finds; a new class needs
 * one entry there.
 */
#include "engine/EvaluatorFactory.h"

#include "engine/DelayEvaluator.h"
#include "engine/EngineError.h"
#include "engine/ExpressionEvaluator.h"
#include "engine/FileEvaluator.h"
#include "engine/LookupEvaluator.h"
#include "engine/RandomEvaluator.h"
#include "engine/SplitterEvaluator.h"
#include "engine/WeatherEvaluator.h"

#include <functional>
#include <map>

namespace sorvane::EvaluatorFactory {
namespace {

using Maker = std::function<std::unique_ptr<ComponentEvaluator>(const ComponentDefinition&,
                                                                EvaluatorContext&)>;

// Takes the context only to fit the signature of Maker and drops it; a class whose constructor
// needs the context goes through `readingMaker`.
template <class T> Maker maker() {
    return [](const ComponentDefinition& c, EvaluatorContext&) { return std::make_unique<T>(c); };
}

// For the classes that read files.
template <class T> Maker readingMaker() {
    return [](const ComponentDefinition& c, EvaluatorContext& context) {
        return std::make_unique<T>(c, context);
    };
}

// Built on the first call, which C++ makes safe between threads, and constant afterwards, so
// lookups need no lock.
const std::map<QString, Maker>& makers() {
    static const std::map<QString, Maker> table{
        {QStringLiteral("QXEXPRESSION"), maker<ExpressionEvaluator>()},
        {QStringLiteral("QXLOOKUP"), maker<LookupEvaluator>()},
        {QStringLiteral("QXINPUTSPLITTER"), maker<SplitterEvaluator>()},
        {QStringLiteral("QXTVDD"), maker<DelayEvaluator>()},
        {QStringLiteral("QXRANDOM"), maker<RandomEvaluator>()},
        {QStringLiteral("QXFILE"), readingMaker<FileEvaluator>()},
        {QStringLiteral("QXWEATHER"), readingMaker<WeatherEvaluator>()},
    };
    return table;
}

} // namespace

bool evaluates(const QString& className) {
    return makers().contains(className);
}

// The lookup is by exact, case-sensitive class name. What an evaluator's constructor throws passes
// through to the caller unchanged.
std::unique_ptr<ComponentEvaluator> make(const ComponentDefinition& component,
                                         EvaluatorContext& context) {
    const auto found = makers().find(component.className);
    if (found == makers().end())
        throw EngineError(QStringLiteral("the engine cannot evaluate components of class %1 "
                                         "(%2)")
                              .arg(component.className, component.path));
    return found->second(component, context);
}

} // namespace sorvane::EvaluatorFactory
