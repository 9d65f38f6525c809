/*
 * Takes over Qt's message handler while a capture lives; captures nest, and the innermost one
 * collects.
 */
#include "support/LogCapture.h"

namespace sorvane::test {
namespace {
LogCapture* current = nullptr;
}

LogCapture::LogCapture() : outer_(current) {
    current = this;
    previous_ = qInstallMessageHandler(&LogCapture::handler);
}

// Captures must end in the reverse order of their making, since each puts back what it found.
LogCapture::~LogCapture() {
    qInstallMessageHandler(previous_);
    current = outer_;
}

bool LogCapture::contains(const QString& text) const {
    for (const QString& line : lines_) {
        if (line.contains(text))
            return true;
    }
    return false;
}

void LogCapture::handler(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (current)
        current->lines_.push_back(message);
}

} // namespace sorvane::test
