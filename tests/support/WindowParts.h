#pragma once

#include "window/DocumentWindow.h"
#include "window/MyDocument.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

namespace sorvane::test {

// A control of the document's window by its name in the window layout; none before the window
// exists.
template <class Widget> Widget* windowPart(MyDocument& document, const char* name) {
    DocumentWindow* window = document.window();
    return window ? window->findChild<Widget*>(QString::fromLatin1(name)) : nullptr;
}

} // namespace sorvane::test
