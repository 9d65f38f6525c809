#pragma once

#include "common/Alerts.h"

#include <QString>

class QFontMetrics;

namespace sorvane {

// Alerts as message boxes: application-modal, or window-modal on the active window for a sheet.
// A box is wide enough for a usual path; a longer path is shortened in the middle, with the whole
// text in the box's details, where an engine's long log goes too.
class MessageBoxAlertPresenter : public AlertPresenter {
public:
    int present(const AlertRequest& request) override;

    // The width of a box's text: room for a path of about 70 characters, at most half a screen
    // `screenWidth` pixels wide.
    static int textWidth(const QFontMetrics& metrics, int screenWidth);
    // `text` with every path (a word holding a slash) wider than `width` pixels shortened in the
    // middle; `shortened`, when given, tells whether any was.
    static QString fitPaths(const QString& text, const QFontMetrics& metrics, int width,
                            bool* shortened = nullptr);
};

} // namespace sorvane
