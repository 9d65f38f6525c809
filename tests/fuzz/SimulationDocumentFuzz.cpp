// A simulation document read, written and read again keeps every setting it had (writing adds
// the elements a document may leave out), and from then on reading and writing change nothing.
#include "FuzzSupport.h"
#include "document/SimulationFile.h"

using namespace sorvane;

namespace {

// Everything `before` holds is in `after` with the same value; `after` may hold more (a row's
// field the document left out is written empty).
bool keeps(const QVariant& before, const QVariant& after) {
    if (before.typeId() == QMetaType::QVariantMap) {
        const QVariantMap a = before.toMap();
        const QVariantMap b = after.toMap();
        for (auto it = a.cbegin(); it != a.cend(); ++it) {
            if (!b.contains(it.key()) || !keeps(it.value(), b.value(it.key())))
                return false;
        }
        return true;
    }
    if (before.typeId() == QMetaType::QVariantList) {
        const QVariantList a = before.toList();
        const QVariantList b = after.toList();
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (!keeps(a[i], b[i]))
                return false;
        }
        return true;
    }
    return before == after;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::startQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const SettingsRecordPtr first =
        SimulationFile::loadDataRepresentation(fuzz::bytesOf(data, size));
    if (!first)
        return 0;
    const auto written = SimulationFile::fileBytes(*first);
    if (!written)
        return 0; // a character Mac OS Roman cannot hold, refused with a reason
    const SettingsRecordPtr second = SimulationFile::loadDataRepresentation(*written);
    fuzz::require(second != nullptr);
    fuzz::require(keeps(first->values(), second->values()));
    const auto rewritten = SimulationFile::fileBytes(*second);
    fuzz::require(rewritten == written);
    const SettingsRecordPtr third = SimulationFile::loadDataRepresentation(*rewritten);
    fuzz::require(third != nullptr && third->values() == second->values());
    return 0;
}
