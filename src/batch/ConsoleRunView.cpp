#include "batch/ConsoleRunView.h"

#include "batch/BatchOutput.h"

namespace sorvane {

void ConsoleRunView::appendStatusText(const QString& text) {
    if (text.isEmpty())
        return;
    writeTo(stream_, text.toUtf8());
    atLineStart_ = text.endsWith(QLatin1Char('\n'));
}

void ConsoleRunView::finishLine() {
    if (!atLineStart_)
        appendStatusText(QStringLiteral("\n"));
}

} // namespace sorvane
