#pragma once

#include "window/DocumentWindow.h"
#include "window/DocumentWindowController.h"
#include "window/MyDocument.h"

#include <cassert>
#include <memory>

namespace sorvane::test {

// A document and, once made, the window that shows it, let go in the order the application lets
// them go: the window first, then the document it shows.
class WindowedDocument {
public:
    WindowedDocument() : document_(std::make_unique<MyDocument>()) {}
    WindowedDocument(WindowedDocument&&) = default;
    WindowedDocument& operator=(WindowedDocument&& other) noexcept {
        window_.reset();
        document_ = std::move(other.document_);
        window_ = std::move(other.window_);
        return *this;
    }
    ~WindowedDocument() { window_.reset(); }

    MyDocument* operator->() const { return document_.get(); }
    MyDocument& operator*() const { return *document_; }
    MyDocument* get() const { return document_.get(); }

    // Lets go of the window, then of the document.
    void reset() {
        window_.reset();
        document_.reset();
    }

    // Builds the window, once.
    DocumentWindowController& makeWindow() {
        if (!window_)
            window_ = std::make_unique<DocumentWindowController>(*document_);
        return *window_;
    }
    // The window's controller; the window must have been made.
    DocumentWindowController& shown() const {
        assert(window_);
        return *window_;
    }
    // None before the window is made.
    DocumentWindow* window() const { return window_ ? window_->window() : nullptr; }

private:
    std::unique_ptr<MyDocument> document_;
    std::unique_ptr<DocumentWindowController> window_;
};

} // namespace sorvane::test
