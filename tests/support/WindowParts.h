#pragma once

#include "window/DocumentWindow.h"
#include "window/DocumentWindowController.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

namespace sorvane::test {

// A control of a document window by its name in the window layout; none without a window.
template <class Widget> Widget* windowPart(DocumentWindow* window, const char* name) {
    return window ? window->findChild<Widget*>(QString::fromLatin1(name)) : nullptr;
}
template <class Widget>
Widget* windowPart(const DocumentWindowController& shown, const char* name) {
    return windowPart<Widget>(shown.window(), name);
}

} // namespace sorvane::test
