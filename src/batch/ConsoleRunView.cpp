#include "batch/ConsoleRunView.h"

namespace sorvane {

void ConsoleRunView::appendStatusText(const QString& text) {
    if (text.isEmpty())
        return;
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream_);
    std::fflush(stream_);
    atLineStart_ = text.endsWith(QLatin1Char('\n'));
}

void ConsoleRunView::finishLine() {
    if (!atLineStart_)
        appendStatusText(QStringLiteral("\n"));
}

} // namespace sorvane
