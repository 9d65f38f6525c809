/*
 * Keeps the latest text and emits changed() only when it differs.
 */
#include "common/StatusLine.h"

namespace sorvane {

void StatusLine::show(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    emit changed(text_);
}

} // namespace sorvane
