/*
 * Turns a captured exception into text by rethrowing it and letting the catch clauses, ordered
 * from specific to general, pick the wording; `failure` must not be null.
 */
#include "engine/FailureMessage.h"

#include "engine/EngineError.h"

#include <new>

namespace sorvane {

QString failureMessage(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const EngineError& e) {
        return e.message();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("out of memory");
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("an unknown failure");
    }
}

} // namespace sorvane
