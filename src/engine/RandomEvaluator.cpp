/*
 * Produces random outputs that can be repeated exactly from the component's attributes and the
 * cell's place. The constructor checks the attributes and reduces both distributions to an offset
 * `a_` and a scale or upper bound `b_`. `start` then seeds the stream of one cell, and must have
 * run for that cell before `evaluate` draws from it, because `evaluate` indexes `streams_` without
 * a check.
 */
#include "engine/RandomEvaluator.h"

#include "engine/AttributeNumber.h"
#include "engine/EngineError.h"

namespace sorvane {
namespace {

// FNV-1a: a hash that is the same in every process, unlike qHash.
uint64_t stableHash(const QString& text) {
    uint64_t hash = 14695981039346656037ull;
    for (const char byte : text.toUtf8()) {
        // The cast keeps a byte above 127 from being sign-extended where char is signed, which
        // would flip the upper bits of the hash.
        hash ^= uint8_t(byte);
        hash *= 1099511628211ull;
    }
    return hash;
}

uint64_t seedAttribute(const ComponentDefinition& component) {
    const QString text = component.attributes.value(QStringLiteral("seed")).toString().trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    if (const qulonglong value = text.toULongLong(&ok); ok)
        return value;
    // Reached by negative seeds, which the unsigned parse refuses; they wrap, so "-1" becomes
    // 18446744073709551615.
    if (const qlonglong value = text.toLongLong(&ok); ok)
        return uint64_t(value);
    throw EngineError(QStringLiteral("the \"seed\" of %1 must be a whole number, not \"%2\"")
                          .arg(component.path, text));
}

} // namespace

RandomEvaluator::RandomEvaluator(const ComponentDefinition& component)
    : seed_(seedAttribute(component)), idHash_(stableHash(component.id)) {
    const QVariantMap& attributes = component.attributes;
    const QString distribution =
        attributes.value(QStringLiteral("distribution")).toString().trimmed().toLower();
    if (distribution.isEmpty() || distribution == QLatin1String("uniform")) {
        a_ = numberAttribute(attributes, QStringLiteral("min"), 0.0, component.path);
        b_ = numberAttribute(attributes, QStringLiteral("max"), 1.0, component.path);
        // Equal bounds pass and make every output that same number.
        if (b_ < a_)
            throw EngineError(QStringLiteral("the \"max\" of %1 (%2) is below its \"min\" (%3)")
                                  .arg(component.path)
                                  .arg(b_)
                                  .arg(a_));
    } else if (distribution == QLatin1String("normal")) {
        normal_ = true;
        a_ = numberAttribute(attributes, QStringLiteral("mean"), 0.0, component.path);
        b_ = numberAttribute(attributes, QStringLiteral("sd"), 1.0, component.path);
        if (b_ < 0)
            throw EngineError(
                QStringLiteral("the \"sd\" of %1 is below 0 (%2)").arg(component.path).arg(b_));
    } else {
        throw EngineError(QStringLiteral("the \"distribution\" of %1 is \"%2\"; it must be "
                                         "\"uniform\" or \"normal\"")
                              .arg(component.path, distribution));
    }
}

void RandomEvaluator::start(std::span<double>, const CellPlace& place) {
    if (streams_.size() <= place.local)
        streams_.resize(std::size_t(place.local) + 1);
    // A seed sequence keeps 32 bits of each value, so the 64-bit seed and hash go in as two halves
    // each; passed whole, their upper bits would be lost.
    std::seed_seq seeds{uint32_t(seed_),   uint32_t(seed_ >> 32),
                        uint32_t(idHash_), uint32_t(idHash_ >> 32),
                        place.run,         place.cell};
    Stream& stream = streams_[place.local];
    stream.engine.seed(seeds);
    // The distribution may hold back a spare number from its last draw; without the reset, a new
    // run could begin with one left from the run before.
    stream.normal.reset();
}

void RandomEvaluator::evaluate(std::span<const double>, std::span<double> outputs,
                               std::span<double>, const StepTime&, const CellPlace& place) {
    Stream& stream = streams_[place.local];
    // Outputs take successive numbers from one stream, so adding an output or changing their order
    // shifts the numbers the others get.
    for (double& output : outputs) {
        if (normal_) {
            output = a_ + b_ * stream.normal(stream.engine);
        } else {
            const double u = std::generate_canonical<double, 53>(stream.engine);
            // With min 2 and max 6, a `u` of 0.25 gives 3.
            output = a_ + (b_ - a_) * u;
        }
    }
}

} // namespace sorvane
